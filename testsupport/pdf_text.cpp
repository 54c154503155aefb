/*
 * Runs poppler's pdftotext and pdfinfo and parses their standard output. It yields a PDF's
 * laid-out text, each page's raw text, words with their boxes, and its page count. withoutBlanks
 * prepares text for comparing with that output.
 */
#include "testsupport/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>

namespace molvik::test {

namespace {

// Waits up to 60 seconds. It returns an empty string when the program did not finish, and
// otherwise its standard output whatever the exit code.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

QString pdfText(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

std::vector<QString> pdfPageTexts(const QString& pdf)
{
    // pdftotext ends every page with a form feed: "A\fB\f" splits into "A", "B" and "".
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).split(u'\f');
    if (!pages.isEmpty())
        pages.removeLast();   // after the form feed that ends the last page
    return {pages.begin(), pages.end()};
}

std::vector<PdfWord> pdfWords(const QString& pdf)
{
    // -bbox writes HTML with one page element per page and one word element per word.
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<PdfWord> words;
    int page = 0;
    // Matches either a page start or a word with its four coordinates. Counting page starts in
    // order makes the first page 1.
    static const QRegularExpression token(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // Decodes the four entities pdftotext writes in word text.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.push_back({page, text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

QString withoutBlanks(QString text)
{
    // \s covers ASCII blanks and line breaks, and \x{3000} the full-width space.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]"));
    return text.remove(blanks);
}

int pdfPageCount(const QString& pdf)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    // Reads the "Pages:" line of pdfinfo. It is 0 when the line is missing or pdfinfo failed.
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

}  // namespace molvik::test
