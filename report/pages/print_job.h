#pragma once

#include "report/pages/page.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace molvik::pages {

// A print range as the print dialog hands it on: a start past the last page
// becomes the last page, else an end before the start moves the start to
// the end; then an end past the last page becomes the last page, else an end
// before the start becomes the start. 5-3 of 10 pages prints page 3; 8-20
// prints 8-10.
std::pair<int, int> clampPrintRange(int first, int last, int pageCount);

// The printer to use: `wanted` when it is installed, else the system's
// default; empty when there is none.
QString choosePrinter(const QString& wanted, const QStringList& installed, const QString& systemDefault);

// The paper of a page as CUPS names it (PWG media names, upright: A4 is
// "iso_a4_210x297mm" whichever way the page lies); a size without a name
// as "Custom.WxHmm".
QString mediaName(const QSizeF& points);

// What is handed to CUPS: the pages as one PDF file, the queue, the job's
// title and its options ("copies", "page-ranges", the paper as "media", and
// no scaling: "print-scaling" none, "fit-to-page" false, so that a queue
// set to another paper or to fit pages prints them at their own size).
struct PrintSubmission {
    QString printer;
    QString file;
    QString title;
    std::map<QString, QString> options;
};

// Prints pages `first`..`last` (1-based) of `pages`, `copies` times: the
// pages are written as a PDF into a temporary file and handed to CUPS, as
// Qt's own CUPS printing does. `progress` follows the writing and may stop
// it; `submit` hands the job over (CUPS unless a caller says otherwise) and
// returns the job id. Throws Error when the PDF cannot be written, the job
// is stopped or CUPS refuses it.
using Submitter = std::function<int(const PrintSubmission&)>;
int printPages(const std::vector<Page>& pages, const QString& printer, const QString& title, int first, int last,
               int copies, const std::function<bool(int, int)>& progress = {}, const Submitter& submit = {});

// Hands a submission to CUPS (cupsPrintFile2); returns the job id. Throws
// Error with CUPS's message.
int submitToCups(const PrintSubmission& submission);

}  // namespace molvik::pages
