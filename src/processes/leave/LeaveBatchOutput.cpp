/*
 * Finds the report template named in the options, narrows it to one leave batch and sends it to
 * the printer or to a text file. run drives the steps in order: load, set the criterion, open the
 * data views, print. An export also settles the device and the target file before printing. Report
 * and database engine errors are shown to the user and become a false result.
 */
#include "LeaveBatchOutput.h"

#include "engine/Errors.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/ReportServices.h"
#include "platform/ScopedValue.h"
#include "platform/UiServices.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportPrinter.h"
#include "reportengine/TemplateStore.h"
#include "shared/OptionValues.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace LeaveBatchOutput {

namespace {

QString dialogFile(const QString &folder, const QString &fileName)
{
    QFileDialog dialog(nullptr, QString(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Text Files (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
}

// One static inside the function serves both setChooseFile and exportFile; it is built at first
// use, so it does not depend on the start-up order of other statics.
ChooseFile &chooser()
{
    static ChooseFile choose = dialogFile;
    return choose;
}

// The file the export writes: chosen, and free to be written; empty to write nothing.
QString exportFile(const ReportEngine::Report &report)
{
    // The configured folder is proposed only if EnsureExportDirectory accepts it; otherwise the
    // chooser gets an empty folder.
    const QString location = OptionValues::text(QStringLiteral("lveFileLocation"));
    QString folder;
    if (!location.isEmpty() && TovrinCommon::EnsureExportDirectory(location, 0))
        folder = location;
    QString name = OptionValues::text(QStringLiteral("lveFileName"));
    if (name.isEmpty())
        name = QFileInfo(report.outputFileName).fileName();
    const QString chosen = chooser()(folder, name);
    // A cancelled choice and a new file name both return as they are; only an existing file leads
    // to the question.
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return chosen;
    QVariant unused;
    if (TovrinCommon::DisplayDialog(0, QString(), FileExistsText, OverrideQuestion, QString(), false, unused)
        != int(DialogResult::Yes))
        return {};
    // The old file goes before printing starts, so one that cannot be deleted ends the export with
    // an empty name and nothing is printed.
    if (!QFile::remove(chosen)) {
        TovrinCommon::CallError(CannotDeleteText);
        return {};
    }
    return chosen;
}

// Only the batch shown.
void searchOnProcess(ReportEngine::Report &report, int process)
{
    // Criteria saved in the template are dropped, leaving the batch number as the only one. This
    // has to come after the load and before the data views open.
    report.criteria.clear();
    ReportEngine::SearchCriterion criterion;
    criterion.pipeline = report.masterPipeline;
    criterion.field = QStringLiteral("ProcessNumber");
    criterion.op = ReportEngine::SearchOperator::Equal;
    criterion.value = QString::number(process);
    report.criteria << criterion;
}

} // namespace

void setChooseFile(ChooseFile choose)
{
    // An empty function puts the standard file dialog back.
    chooser() = choose ? std::move(choose) : ChooseFile(dialogFile);
}

bool run(Kind kind, Engine::Database *library, int process)
{
    const QString name =
        OptionValues::text(kind == Print ? QStringLiteral("lveLeavePrintRepItem") : QStringLiteral("lveLeaveExportRepItem"));
    ScopedValue<bool> printing(ReportServices::values().ReportPrintingFlag, true);
    try {
        const ReportEngine::TemplateStore store(library);
        // An option without a name takes the same path as an item that is not found, and the store
        // is not asked.
        const int folder = name.isEmpty() ? -1 : store.folderOf(name);
        if (folder < 0) {
            TovrinCommon::CallError(NotFoundText);
            return false;
        }
        ReportEngine::Report report;
        store.load(report, name, folder);
        report.showPrintDialog = false;
        searchOnProcess(report, process);
        ReportEngine::DataViewRunner views;
        views.open(report, library);
        if (kind == Print) {
            ReportEngine::ReportPrinter::print(report);
            return true;
        }
        // Only the exact text "Text file" selects the quoted device; any other value, an empty one
        // included, gives the unquoted one.
        const QString device = OptionValues::text(QStringLiteral("lveFileType")) == QLatin1String("Text file")
                                   ? QStringLiteral("TextFile")
                                   : QStringLiteral("TextFileUnquoted");
        // Asked after the views are open, so a report whose data fails to open ends in the catch
        // blocks before an existing file is removed.
        const QString file = exportFile(report);
        if (file.isEmpty())
            return false;
        ReportEngine::ReportPrinter::print(report, device, file);
        return true;
    } catch (const ReportEngine::ReportError &failure) {
        TovrinCommon::CallError(failure.message());
    } catch (const Engine::EngineError &failure) {
        TovrinCommon::CallError(failure.message());
    }
    return false;
}

} // namespace LeaveBatchOutput
