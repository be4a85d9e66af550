#pragma once

#include <QProgressDialog>

namespace ReportEngine {

class PrintJob;

// Shows a print job's progress without blocking the window: the records laid out, then the pages
// written; Cancel stops the job. Closes itself when the job ends.
class PrintProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    PrintProgressDialog(PrintJob *job, QWidget *parent = nullptr);

private:
    void showLayout(int records, int expected);
    void showPages(int pages, int pageCount);
};

} // namespace ReportEngine
