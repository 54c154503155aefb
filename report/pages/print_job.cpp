/*
 * Prepares and submits print jobs: printPages writes the whole report to a PDF in a temporary
 * folder, adds copies, paper, no-scaling and range options, and passes the PrintSubmission to a
 * caller-supplied submitter or to submitToCups. clampPrintRange, choosePrinter and mediaName are
 * pure helpers for the dialog and the options.
 */
#include "report/pages/print_job.h"

#include "common/error.h"
#include "report/pages/renderer.h"

#include <QStringList>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <cmath>

namespace molvik::pages {

// The two steps run in order, so 12-15 of 10 pages becomes 10-10.
std::pair<int, int> clampPrintRange(int first, int last, int pageCount)
{
    if (first > pageCount)
        first = pageCount;
    else if (last < first)
        first = last;
    if (last > pageCount)
        last = pageCount;
    else if (last < first)
        last = first;
    return {first, last};
}

QString choosePrinter(const QString& wanted, const QStringList& installed, const QString& systemDefault)
{
    if (!wanted.isEmpty() && installed.contains(wanted))
        return wanted;
    // When neither name is installed the result is empty, which printPages rejects.
    return installed.contains(systemDefault) ? systemDefault : QString();
}

QString mediaName(const QSizeF& points)
{
    struct Paper {
        const char* name;
        double width, height;   // millimetres, upright
    };
    static const Paper papers[] = {
        {"iso_a3_297x420mm", 297, 420},   {"iso_a4_210x297mm", 210, 297},     {"iso_a5_148x210mm", 148, 210},
        {"jis_b4_257x364mm", 257, 364},   {"jis_b5_182x257mm", 182, 257},     {"na_letter_8.5x11in", 215.9, 279.4},
        {"na_legal_8.5x14in", 215.9, 355.6},
    };
    // Points to millimetres, short side first, matched within 1 mm: A4's 595.276 × 841.89 points
    // is 210 × 297 mm. Other sizes are rounded to 0.1 mm, so 600 × 800 points gives
    // Custom.211.7x282.2mm.
    const double a = points.width() * 25.4 / 72, b = points.height() * 25.4 / 72;
    const double width = std::min(a, b), height = std::max(a, b);
    for (const Paper& paper : papers)
        if (std::abs(width - paper.width) < 1 && std::abs(height - paper.height) < 1)
            return QString::fromLatin1(paper.name);
    return QStringLiteral("Custom.%1x%2mm").arg(std::round(width * 10) / 10).arg(std::round(height * 10) / 10);
}

int submitToCups(const PrintSubmission& submission)
{
    cups_option_t* options = nullptr;
    int count = 0;
    // Options are gathered into a CUPS-allocated array that is freed after the call whether or not
    // the job was accepted.
    for (const auto& [name, value] : submission.options)
        count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, submission.printer.toUtf8().constData(),
                                   submission.file.toLocal8Bit().constData(), submission.title.toUtf8().constData(),
                                   count, options);
    cupsFreeOptions(count, options);
    // cupsPrintFile2 returns job id 0 on failure.
    if (job == 0)
        throw Error(QStringLiteral("印刷エラーが発生しました。\n") + QString::fromUtf8(cupsLastErrorString()));
    return job;
}

int printPages(const std::vector<Page>& pages, const QString& printer, const QString& title, int first, int last,
               int copies, const std::function<bool(int, int)>& progress, const Submitter& submit)
{
    if (printer.isEmpty())
        throw Error(QStringLiteral("プリンタが選択されていません。"));
    // The folder and its PDF are removed when this function returns, after submit has handed the
    // file over.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw Error(QStringLiteral("印刷用の一時フォルダを作成できませんでした。"));
    PrintSubmission job;
    job.printer = printer;
    job.title = title;
    job.file = folder.filePath(QStringLiteral("print.pdf"));
    // The file holds the whole report so that CUPS numbers pages as the
    // preview does; the range goes with the job.
    writePdf(pages, job.file, title, 1, 0, progress);
    job.options[QStringLiteral("copies")] = QString::number(std::max(1, copies));
    // Paper is named after the first page printed, page 1 when first is below 1; writePdf has
    // already thrown for an empty report.
    job.options[QStringLiteral("media")] = mediaName(pages.at(size_t(std::max(1, first) - 1)).size);
    job.options[QStringLiteral("print-scaling")] = QStringLiteral("none");
    job.options[QStringLiteral("fit-to-page")] = QStringLiteral("false");
    // No page-ranges option when the range covers the whole report.
    if (first > 1 || last < int(pages.size()))
        job.options[QStringLiteral("page-ranges")] = QStringLiteral("%1-%2").arg(first).arg(last);
    return submit ? submit(job) : submitToCups(job);
}

}  // namespace molvik::pages
