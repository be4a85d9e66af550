#include "EmployeeHandlers.h"

#include "data/staff/PrescriptionActive.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/neighbours/PayrollServices.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ScreenState.h"
#include "screens/record/FormSources.h"
#include "screens/record/KindForm.h"
#include "screens/record/window/KindFiles.h"
#include "screens/record/window/RecordWindowRoutines.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace Custom {

namespace {

// The steppers' short names and their child tables.
struct ChildTable
{
    const char *shortName;
    const char *table;
};
const ChildTable ChildTables[] = {
    {"Passport", "TStaffPassport"}, {"Children", "TStaffChildren"}, {"Visa", "TStaffVisa"},
    {"Citizenship", "TStaffCitizenship"}, {"Allergy", "TMedical"}, {"Ailment", "TMedical2"},
    {"Disability", "TMedical3"}, {"Inoculation", "TInoculation"}, {"BodyPart", "FIncidentBodyParts"},
};

constexpr const char *LeaveDifference = "leaveHeightDifference";
// The status page's panels; the leave options decide which of the marks' panels show. The request
// panel shares the page on this form.
const char *const LeaveStatusPanels[] = {"pnlLeaveRequest", "Panel48", "Panel49", "Panel51"};

QString shortNameOf(const QWidget &control, int from)
{
    return control.objectName().mid(from);
}

void showCount(TKindForm &form, const QString &shortName, int count)
{
    if (auto *label = form.controlAs<QLabel>(QStringLiteral("lbl") + shortName))
        label->setText(QStringLiteral("(%1)").arg(count));
}

// Posts the row being left; a failure is reported once and the caller stays on the row.
bool leaveRow(Engine::DataSet &table, bool insertsToo)
{
    const Engine::DataSetState state = table.state();
    if (state != Engine::DataSetState::Edit && !(insertsToo && state == Engine::DataSetState::Insert))
        return true;
    try {
        table.post();
        return true;
    } catch (...) {
        TovrinCommon::CallError(TovrinCommon::routineErrorText(QStringLiteral("Custom.ChildRecord"),
                                                               TovrinCommon::exceptionMessage(std::current_exception())));
        return false;
    }
}

// The sum of the heights of the panels shown, as the page's column stacks them.
int stackedHeight(const QWidget &page, const QList<QWidget *> &panels)
{
    const auto *column = qobject_cast<const QBoxLayout *>(page.layout());
    int height = 0;
    for (const QWidget *panel : panels)
        height += panel->sizeHint().height();
    if (column && panels.size() > 1)
        height += column->spacing() * int(panels.size() - 1);
    return height;
}

// What the page control adds to the panels of a page: its tab bar and frame, and the page's margins.
int leaveFrameHeight(QTabWidget &leave, const QWidget &page)
{
    const auto *stack = leave.findChild<QStackedWidget *>();
    const int frame = stack ? leave.sizeHint().height() - stack->sizeHint().height() : 0;
    const QMargins margins = page.layout() ? page.layout()->contentsMargins() : QMargins();
    return std::max(0, frame) + margins.top() + margins.bottom();
}

} // namespace

Engine::DataSet *ChildTableByName(const QString &shortName)
{
    for (const ChildTable &child : ChildTables)
        if (shortName == QLatin1String(child.shortName))
            return RecordForms::formDataSet(QLatin1String(child.table));
    return nullptr;
}

namespace {

// The stepper's child table once its pending row is left; null when there is none to move in.
Engine::DataSet *steppedTable(const QString &shortName, bool backwards)
{
    Engine::DataSet *table = ChildTableByName(shortName);
    return table && table->isActive() && leaveRow(*table, backwards) ? table : nullptr;
}

} // namespace

void ChildRecordNext(TKindForm &form, QWidget &stepper)
{
    const QString shortName = shortNameOf(stepper, 2);
    Engine::DataSet *table = steppedTable(shortName, false);
    if (!table)
        return;
    try {
        table->next();
        if (table->eof() && stepper.property("tag").toInt() == 0) {
            const int count = table->recordCount();
            table->append();
            showCount(form, shortName, count + 1);
        }
    } catch (...) {
        // A stepper's own move fails quietly.
    }
}

void ChildRecordPrior(TKindForm &form, QWidget &stepper)
{
    const QString shortName = shortNameOf(stepper, 2);
    Engine::DataSet *table = steppedTable(shortName, true);
    if (!table)
        return;
    try {
        table->prior();
        showCount(form, shortName, table->recordCount());
    } catch (...) {
    }
}

void PrescriptionActiveCheck()
{
    TovrinCommon::Guarded(QStringLiteral("Custom.PrescriptionActiveCheck"), [] {
        Engine::DataSet *prescription = RecordForms::formDataSet(QStringLiteral("TPrescription"));
        if (prescription && prescription->isActive() && !prescription->isEmpty())
            CustomData::PrescriptionActiveCheck(*prescription);
    });
}

void EmailClickOther(TKindForm &form, QWidget &button)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.EmailClickOther"), [&] {
        if (CurrentNameField.isEmpty())
            return;
        const QString shortName = shortNameOf(button, 3);
        Engine::DataSet *child = ChildTableByName(shortName);
        Engine::DataSet *main = ScreenState::instance().CurrentMainTable;
        const auto &show = RecordWindowRoutines::instance().ShowEmail;
        if (!child || !child->isActive() || !main || !show)
            return;
        const int kind = form.kind();
        const Engine::Field *name = main->findField(CurrentNameField);
        const QString title = QStringLiteral("Email for %1 - %2 - %3")
                                  .arg(TovrinCommon::FormInfo.at(size_t(kind)).Name, name ? name->asString() : QString(), shortName);
        const Engine::Field *key = child->findField(QStringLiteral("Key"));
        if (!key)
            key = child->findField(QStringLiteral("Code"));
        show(*child, QStringLiteral("HRStaff") + shortName, title, kind, key ? key->asInteger() : 0, form.pageOf(button.objectName()));
    });
}

void btnMail1Click(TKindForm &, QWidget &button)
{
    TovrinCommon::Guarded(QStringLiteral("formBiog.btnMail1Click"), [&] {
        Engine::DataSet *staff = RecordForms::formDataSet(QStringLiteral("TStaff"));
        const QString field = button.objectName() == QLatin1String("btnMail2") ? QStringLiteral("EmailAddress2")
                                                                               : QStringLiteral("EmailAddress");
        const Engine::Field *address = staff && staff->isActive() ? staff->findField(field) : nullptr;
        if (address && !address->asString().trimmed().isEmpty())
            TovrinCommon::SendMail(address->asString().trimmed());
    });
}

void PayrollDBComboBoxCloseUp()
{
    // The active payroll connection of the employee's company is looked up; what the payroll link
    // should do with the employment type is not settled, so the answer is not used.
    Engine::DataSet *staff = RecordForms::formDataSet(QStringLiteral("TStaff"));
    const Engine::Field *company = staff && staff->isActive() ? staff->findField(QStringLiteral("CompanyRegCode")) : nullptr;
    if (company)
        (void)PayrollServices::instance().ActiveTemplateOfCompany(company->asString());
}

void SetLeavePanelHeights(TKindForm &form)
{
    auto *leave = form.controlAs<QTabWidget>(QStringLiteral("pcLeave"));
    QWidget *details = form.control(QStringLiteral("pnlTabLeaveDetails"));
    QWidget *detailsPage = leave ? leave->widget(0) : nullptr;
    QWidget *statusPage = leave ? leave->widget(1) : nullptr;
    if (!leave || !details || !detailsPage || !statusPage)
        return;
    // The frame and the details panel's height, kept the first time (the details page's Tag).
    if (!leave->property(LeaveDifference).isValid())
        leave->setProperty(LeaveDifference, leaveFrameHeight(*leave, *detailsPage));
    if (!detailsPage->property("tag").isValid())
        detailsPage->setProperty("tag", details->sizeHint().height());
    int height = detailsPage->property("tag").toInt();
    if (leave->currentWidget() == statusPage) {
        QList<QWidget *> shown;
        for (const char *name : LeaveStatusPanels)
            if (QWidget *panel = form.control(QLatin1String(name)); panel && !panel->isHidden() && statusPage->isAncestorOf(panel))
                shown << panel;
        height = stackedHeight(*statusPage, shown);
    }
    // The page control takes exactly that height; the leave list below takes the rest.
    leave->setFixedHeight(height + leave->property(LeaveDifference).toInt());
}

} // namespace Custom
