#include "report/pages/print_job.h"

#include "common/error.h"
#include "report/pages/renderer.h"

#include <QStringList>
#include <QTemporaryDir>

#include <cups/cups.h>

namespace molvik::pages {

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
    return installed.contains(systemDefault) ? systemDefault : QString();
}

int submitToCups(const PrintSubmission& submission)
{
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : submission.options)
        count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, submission.printer.toUtf8().constData(),
                                   submission.file.toLocal8Bit().constData(), submission.title.toUtf8().constData(),
                                   count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw Error(QStringLiteral("印刷エラーが発生しました。\n") + QString::fromUtf8(cupsLastErrorString()));
    return job;
}

int printPages(const std::vector<Page>& pages, const QString& printer, const QString& title, int first, int last,
               int copies, const std::function<bool(int, int)>& progress, const Submitter& submit)
{
    if (printer.isEmpty())
        throw Error(QStringLiteral("プリンタが選択されていません。"));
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
    if (first > 1 || last < int(pages.size()))
        job.options[QStringLiteral("page-ranges")] = QStringLiteral("%1-%2").arg(first).arg(last);
    return submit ? submit(job) : submitToCups(job);
}

}  // namespace molvik::pages
