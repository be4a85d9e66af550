// The viewer's saved reports: the save check, saving as a new report, delete, rename and restore.
#include "TFReport.h"
#include "TFReportSave.h"

#include "reports/catalogue/ReportCatalogue.h"
#include "reports/catalogue/ReportErrors.h"
#include "reports/saved/ReportStore.h"

#include "data/modules/CommonTables.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "screens/main/ModuleLookup.h"
#include "toolkit/DataTreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace Reports {

namespace {

// The answers of DisplayDialog that let a delete (Yes) or a rename (OK) go on; with any other
// result nothing is changed.
constexpr int DialogYes = 6, DialogOk = 1;

// A partly checked box gives no value, which keeps "neither on nor off" apart from false in the
// saved settings.
std::optional<bool> flagOf(const QCheckBox *box)
{
    if (box->checkState() == Qt::PartiallyChecked)
        return std::nullopt;
    return box->isChecked();
}

} // namespace

// A data set linked to the viewer wins over the one of that name in the common tables. The result
// is null when there is no common module, so callers must test it.
Engine::DataSet *TFReport::commonComponent(Engine::DataSet *linked, const char *component) const
{
    if (linked)
        return linked;
    TCommonTables *common = ModuleLookup::commonTables();
    return common ? common->component(QLatin1String(component)) : nullptr;
}

// Asks to save before the tree leaves a changed report; a cancelled check keeps the tree on it.
void TFReport::treeMoved()
{
    // Methods here that move the tree's cursor themselves set the suppress flag, so their moves
    // don't ask to save or redraw the screen.
    if (m_treeChangeSuppressed || m_processing)
        return;
    // The tree already stands on the new row while m_currentReport still names the report being
    // left. Going from 12 to 15, a cancelled check puts the tree back on 12 and returns with the
    // screen untouched; otherwise it goes to 15 and the screen follows.
    const double target = m_memReport.fieldByName(QStringLiteral("Code"))->asFloat();
    if (m_changed && target != m_currentReport) {
        const bool goOn = CheckSave();
        const ScopedValue<bool> quiet(m_treeChangeSuppressed, true);
        focusReport(goOn ? target : m_currentReport);
        if (!goOn)
            return;
    }
    UpdateReportScreen();
    if (m_extended)
        SetCriteriaTab();
}

// Takes the settings from the controls as they stand on screen, not from the stored rows, so both
// overwriting and saving as new write what the user sees.
ReportLoading::ReportSettings TFReport::formattingSettings() const
{
    ReportLoading::ReportSettings s;
    s.title = repTitle->text();
    s.titleAlign = repTitleAlign->currentText();
    s.dateAlign = repDateAlign->currentText();
    s.pageAlign = repPageAlign->currentText();
    s.companyAlign = repCompanyAlign->currentText();
    s.dateFlag = flagOf(repDateFlag);
    s.pageFlag = flagOf(repPageFlag);
    s.companyFlag = flagOf(repCompanyFlag);
    s.iconFlag = flagOf(repIconFlag);
    s.dateText = repDateText->text();
    s.pageText = repPageText->text();
    s.companyText = repCompanyText->currentText();
    s.moneyFormat = repMoneyFormat->currentText();
    s.numberFormat = repNumberFormat->currentText();
    s.floatFormat = repFloatFormat->currentText();
    s.dateFormat = repDateFormat->currentText();
    s.printer = repPrinterDefault->currentText();
    s.paper = repPrinterPaper->currentText();
    s.orientation = repPrinterOrientation->currentText();
    s.alternateRow = repAlternateRow->isChecked();
    s.richTextAsImage = repRichTextAsImage->isChecked();
    return s;
}

// Moves the cursor of the report rows to the current report. An empty string can mean an empty
// column, but also no open data set or no such report.
QString TFReport::currentReportColumn(const char *column) const
{
    Engine::DataSet *reports = reportRows();
    if (!reports || !reports->isActive() || !reports->locate(QStringLiteral("Number"), qint64(m_currentReport)))
        return QString();
    return reports->fieldByName(QLatin1String(column))->asString();
}

bool TFReport::mayChangeCurrent(int change) const
{
    if (m_kind.isEmpty() || !treeNodeIsReport())
        return false;
    return ReportSaved::MayChangeReport(ReportSaved::ReportChange(change), m_kind, currentReportColumn("User"),
                                        ReportCustom::CurrentUserCode(), ReportCustom::AdministrationRights());
}

bool TFReport::CheckSave()
{
    // A second call while the check is still running answers false, so its caller stays where it
    // is and no second dialog opens.
    if (m_checkSaveBusy)
        return false;
    const ScopedValue<bool> busy(m_checkSaveBusy, true);
    bool answer = true;
    {
        const ReportFieldGrid::Guard guard(m_fieldGrid);
        if (m_changed) {
            const ScopedValue<bool> starting(AppState::instance().starting, true);
            // Rows still being edited are posted before the dialog opens, so a save reads finished
            // rows. This happens even if the user then cancels.
            for (Engine::DataSet *pending : {static_cast<Engine::DataSet *>(&m_memReport),
                                             static_cast<Engine::DataSet *>(&m_fieldGrid.table())})
                if (pending->isEditing())
                    pending->post();
            Engine::DataSet *reports = reportRows();
            Engine::DataSet *fields = reportFieldRows();
            TFReportSave::Allowed allowed;
            allowed.overwrite = mayChangeCurrent(int(ReportSaved::ReportChange::Overwrite));
            // There is no new report to test yet, so the right to overwrite a global report with
            // no owner stands in for the right to create one. Only the administration rights vary
            // in this call.
            allowed.newGlobal = ReportSaved::MayChangeReport(ReportSaved::ReportChange::Overwrite, QStringLiteral("G"),
                                                             QString(), QString(), ReportCustom::AdministrationRights());
            TFReportSave dialog(currentReportColumn("Name"), allowed, this);
            const int result = dialog.exec();
            if (result == QDialog::Accepted && reports && fields) {
                if (dialog.saveChoice() == 1) {
                    ReportSaved::ReportStore store(*reports, *fields);
                    answer = store.SaveReportDefault(int(m_currentReport), formattingSettings(), m_fieldGrid);
                } else {
                    answer = saveAsNew(dialog.saveChoice(), dialog.newName());
                }
            } else if (result != TFReportSave::DontSave) {
                answer = false;
            }
        }
    }
    // The grid's guard has ended by now. The changed mark goes only after a successful save, after
    // Dont Save, or when there was nothing to save.
    if (answer) {
        m_changed = false;
        btnSave->setEnabled(false);
        for (QAction *action : commands)
            if (action->property("tag").toInt() == 334)
                action->setEnabled(false);
    }
    return answer;
}

// Saves the screen as a new global (2) or user (3) report; its tree node follows the commit.
bool TFReport::saveAsNew(int choice, const QString &name)
{
    ReportSaved::NewReport report;
    report.name = name;
    report.type = choice == 2 ? QStringLiteral("G") : QStringLiteral("U");
    report.user = ReportCustom::CurrentUserCode();
    // With no current row the column is empty and toInt gives 0.
    report.parentTop = currentReportColumn("ParentTop").toInt();
    report.equivKey = m_dataSet;
    ReportSaved::ReportStore store(*reportRows(), *reportFieldRows());
    const int number = store.CreateReport(report, formattingSettings(), m_fieldGrid);
    // Number 0 means that no report was created, so the tree gets no row and the caller keeps the
    // changes.
    if (number == 0)
        return false;
    const ScopedValue<bool> quiet(m_treeChangeSuppressed, true);
    // Appending moves the tree's cursor, so its place is kept and restored. When treeMoved started
    // the save, that place is the row the user is going to, not m_currentReport.
    const double was = m_memReport.fieldByName(QStringLiteral("Code"))->asFloat();
    ReportCustom::appendTreeRow(m_memReport, number, name, repTitle->text(), choice == 2 ? 1 : 2, report.type,
                                m_dataSet, true);
    focusReport(was);
    // Puts the field rows back on the current report. The cast to qint64 keeps the number whole in
    // the filter text: as a double, 1234567 would be written as 1.23457e+06.
    if (Engine::DataSet *fields = reportFieldRows())
        fields->setFilter(QStringLiteral("Number = ") + QString::number(qint64(m_currentReport)));
    return true;
}

void TFReport::DeleteReport()
{
    if (!mayChangeCurrent(int(ReportSaved::ReportChange::Delete)))
        return;
    const QString name = m_memReport.fieldByName(QStringLiteral("Name"))->asString();
    QVariant unused;
    if (TovrinCommon::DisplayDialog(0, QStringLiteral("Delete Custom Report!"),
                                    QStringLiteral("Are you sure you want to delete report"), name, QString(), false,
                                    unused)
        != DialogYes)
        return;
    ReportSaved::ReportStore store(*reportRows(), *reportFieldRows());
    // The stored report goes first; if that fails, the tree keeps its row.
    if (!store.DeleteReport(int(m_currentReport)))
        return;
    {
        const ScopedValue<bool> quiet(m_treeChangeSuppressed, true);
        // Deletes only when the row was found, as the cursor could otherwise stand on another
        // report.
        if (focusReport(m_currentReport))
            m_memReport.deleteRecord();
    }
    // The deleted report has nothing left to save. The screen is then redrawn for the row the tree
    // now stands on.
    m_changed = false;
    UpdateReportScreen();
}

void TFReport::RenameReport()
{
    if (!mayChangeCurrent(int(ReportSaved::ReportChange::Rename)))
        return;
    // This value goes in as the text to edit and comes back as the user's answer.
    QVariant name = m_memReport.fieldByName(QStringLiteral("Name"))->asString();
    if (TovrinCommon::DisplayDialog(1, QStringLiteral("Rename Custom Report!"),
                                    QStringLiteral("Please enter new report name"), QString(), QString(), true, name)
        != DialogOk)
        return;
    const QString newName = name.toString().trimmed();
    ReportSaved::ReportStore store(*reportRows(), *reportFieldRows());
    // The tree row and the name panel change only after the store has taken the new name, so they
    // don't show a name that was not saved.
    if (!store.RenameReport(int(m_currentReport), newName))
        return;
    const ScopedValue<bool> quiet(m_treeChangeSuppressed, true);
    if (focusReport(m_currentReport)) {
        m_memReport.edit();
        m_memReport.fieldByName(QStringLiteral("Name"))->setAsString(newName);
        m_memReport.post();
    }
    pnlReportName->setText(newName);
}

void TFReport::btnDefaultClick()
{
    Engine::DataSet *defaults = commonComponent(m_links.reportDefaults, "TcomReportDefault");
    Engine::DataSet *fieldDefaults = commonComponent(m_links.reportFieldDefaults, "TcomReportFieldsDefault");
    if (!defaults || !fieldDefaults || !reportRows() || !reportFieldRows())
        return;
    ReportSaved::ReportStore store(*reportRows(), *reportFieldRows());
    // Below 0 the restore failed as a whole, above 0 it is the number of failures in a restore
    // that was partly done, and only 0 redraws the screen.
    const int failures = store.RestoreDefault(int(m_currentReport), *defaults, *fieldDefaults);
    if (failures < 0)
        return; // the failed unit is reported already
    if (failures > 0) {
        TovrinCommon::CallError(QStringLiteral("(40) Restore of report was not completely successful"));
        return;
    }
    UpdateReportScreen();
}

} // namespace Reports
