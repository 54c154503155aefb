// Turns the manual's HTML source into the shipped file: every picture
// (src="images/NAME.png") goes into the page as a data address, so the one
// file opens complete in any browser, wherever it is copied.
//
// Usage: molvik-manual-build SOURCE.html OUTPUT.html. Exit status 1, with
// the reason on stderr, when a picture is missing; the output is then not
// written.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

namespace {

int fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: molvik-manual-build SOURCE.html OUTPUT.html"));

    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(source.fileName(), source.errorString()));
    const QString html = QString::fromUtf8(source.readAll());
    const QString folder = QFileInfo(source).absolutePath();

    static const QRegularExpression picture(QStringLiteral(R"re(src="(images/[A-Za-z0-9_.-]+\.png)")re"));
    QString shipped;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : picture.globalMatch(html)) {
        QFile image(folder + QLatin1Char('/') + match.captured(1));
        if (!image.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("%1: %2").arg(image.fileName(), image.errorString()));
        shipped += html.mid(done, match.capturedStart() - done);
        shipped += QStringLiteral("src=\"data:image/png;base64,%1\"").arg(QLatin1String(image.readAll().toBase64()));
        done = match.capturedEnd();
    }
    shipped += html.mid(done);

    // Replaced only once complete: a failed build leaves the last manual.
    QSaveFile output(args.at(2));
    if (!output.open(QIODevice::WriteOnly) || output.write(shipped.toUtf8()) < 0 || !output.commit())
        return fail(QStringLiteral("%1: %2").arg(output.fileName(), output.errorString()));
    return 0;
}
