/*
 * Turns a print job's signals into one progress bar that counts records first and pages
 * afterwards. The Cancel button feeds back into the job, and the job's finished signal closes the
 * dialog, which then deletes itself. Create it with new, before the job is started.
 */
#include "PrintProgressDialog.h"

#include "PrintJob.h"

namespace ReportEngine {

PrintProgressDialog::PrintProgressDialog(PrintJob *job, QWidget *parent)
    : QProgressDialog(parent)
{
    setWindowTitle(QStringLiteral("Printing"));
    setLabelText(QStringLiteral("Preparing the report..."));
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumDuration(500);
    // Reaching the maximum at the end of the layout must neither close nor reset the dialog, since
    // the pages still follow.
    setAutoClose(false);
    setAutoReset(false);
    connect(job, &PrintJob::layoutProgress, this, &PrintProgressDialog::showLayout);
    connect(job, &PrintJob::pageProgress, this, &PrintProgressDialog::showPages);
    connect(job, &PrintJob::finished, this, &QWidget::close);
    connect(this, &QProgressDialog::canceled, job, &PrintJob::cancel);
}

void PrintProgressDialog::showLayout(int records, int expected)
{
    // The estimate may be too low or 0, so the maximum never falls below the records done: 250
    // records of an expected 200 show as 250 of about 250. It is set before the value, which has
    // to lie within the range.
    setMaximum(std::max(expected, records));
    setValue(records);
    setLabelText(QStringLiteral("Reading record %1 of about %2...").arg(records).arg(std::max(expected, records)));
}

void PrintProgressDialog::showPages(int pages, int pageCount)
{
    setMaximum(pageCount);
    setValue(pages);
    setLabelText(QStringLiteral("Printing page %1 of %2...").arg(pages).arg(pageCount));
}

} // namespace ReportEngine
