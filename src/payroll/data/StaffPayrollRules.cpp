/*
 * Keeps the staff record on show in step with the payroll connection of its company.
 * SynchronizeIntegration works out the current company, sets PayrollLookupActive, fills the key
 * list and moves the control locks; the field events build on that state, so it has to run before
 * a chosen key can start an import. PayrollKeyValidate then refuses a key in use or an unconfirmed
 * one, and PayrollKeyChange posts the record and imports the payroll's data for it. The one shared
 * object remembers a company id rather than a connection.
 */
#include "StaffPayrollRules.h"

#include "TemplateDatasets.h"

#include "payroll/link/PaylinkTables.h"

#include "data/RecordWindowServices.h"
#include "data/imports/FieldLocking.h"
#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "toolkit/BusyCursor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace PayrollData {

namespace {

constexpr int biographyKind = 2;
constexpr int dialogYes = 6;
const QString rosteringExport = QStringLiteral("RuvExport");
const QString payrollKeyField = QStringLiteral("PayrollKey");

struct TypeWidth
{
    const char *type;
    int width;
};

// Widths of the lookup columns by dictionary type. A type that is not listed gives 0 in widthOf,
// which keeps the column out of the list.
const TypeWidth typeWidths[] = {
    {"dtInteger", 5}, {"dtCurrency", 5}, {"dtFloat", 5}, {"dtDouble", 5}, {"dtBoolean", 5},
    {"dtDate", 10},   {"dtTime", 10},    {"dtMemo", 15}, {"dtString", 15},
};

int widthOf(const QString &type)
{
    for (const TypeWidth &entry : typeWidths) {
        if (type == QLatin1String(entry.type))
            return entry.width;
    }
    return 0;
}

bool biographyOnShow()
{
    return AppState::instance().currentRecordKind == biographyKind;
}

// Null also while the table is closed, so a caller that gets a dataset may read its fields.
Engine::DataSet *staffOnShow()
{
    TCustomTables *custom = TCustomTables::instance();
    Engine::DataSet *staff = custom ? custom->component(QStringLiteral("TStaff")) : nullptr;
    return staff && staff->isActive() ? staff : nullptr;
}

QString text(const Engine::DataSet &row, const QString &field)
{
    const Engine::Field *found = row.findField(field);
    return found ? found->asString().trimmed() : QString();
}

// Moves the employee list to the found row as well as answering, which chosenEmployee uses to read
// that row. The query must be open, as the callers check first.
bool payrollHolds(TPayroll &payroll, const QString &payrollKey)
{
    return payroll.EmployeeQuery.Rows().locate(payrollKeyField, payrollKey);
}

// The focused control gets an Escape, so that its text goes back to the field's value.
void revertFocusedControl()
{
    // Posted rather than sent, so the key press is handled once control is back in the event loop;
    // Qt deletes the event.
    if (QWidget *focused = QApplication::focusWidget())
        QCoreApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

} // namespace

const QString StaffPayrollRules::NotInPayrollMessage =
    QStringLiteral("(P13) Payroll Key is not found in Payroll.  Investigate this as soon as possible!");

QString PayrollFieldList::text() const
{
    QString joined;
    for (const QString &line : lines)
        joined += line + QStringLiteral("\r\n");
    return joined;
}

PayrollFieldList GetPayrollFieldList(const MapFields::TTemplate &templ, Engine::DataSet *dictionary)
{
    PayrollFieldList list;
    list.lines << QStringLiteral("PayrollKey\t10\tPayroll Key");
    if (dictionary && !dictionary->isActive())
        dictionary->open();
    for (const MapFields::TPayrollField &field : templ.PayrollFields) {
        if (field.DatasetName != QLatin1String("Employee") || !field.InPayrollKeysList)
            continue;
        // Taken before the checks below, so a field can sort the list without being a column of
        // it; with several sorted fields the last one counts.
        if (field.Sorted)
            list.sortField = field.Name;
        const MapFields::THRField *hr = field.HRFields.Items(0);
        // The payroll key already heads the list. The first HR field alone decides the type, so a
        // rule without HR fields adds no column.
        if (field.Name == payrollKeyField || !hr || !dictionary)
            continue;
        const QVariantList type = dictionary->lookup(QStringLiteral("Id"), {hr->Id}, QStringLiteral("DataType"));
        const int width = type.isEmpty() ? 0 : widthOf(type.first().toString().trimmed());
        // For example a dtDate field "Born" described as "Birth date" gives the line "Born", tab,
        // 10, tab, "Birth date".
        if (width > 0)
            list.lines << field.Name + u'\t' + QString::number(width) + u'\t' + field.Description;
    }
    return list;
}

StaffPayrollRules &StaffPayrollRules::instance()
{
    static StaffPayrollRules rules;
    return rules;
}

TPayroll *StaffPayrollRules::CurrentPayroll() const
{
    TPaylinkTables *module = TPaylinkTables::instance();
    // Looked up afresh by company id, so a connection that has gone from the list gives null and
    // not a stale pointer.
    return m_hasCurrent && module ? module->Payrolls().Find(m_currentCompany) : nullptr;
}

bool StaffPayrollRules::NoPayrollLink()
{
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!module)
        return true;
    for (int i = 0; i < module->Payrolls().Count(); ++i) {
        const TPayroll *payroll = module->Payrolls().Items(i);
        // A rostering export counts as a link even when its connection is not asked to be active.
        if (payroll->ActiveRequested || payroll->TemplateId == rosteringExport)
            return false;
    }
    return true;
}

void StaffPayrollRules::Reset()
{
    m_hasCurrent = false;
    m_currentCompany.clear();
    PayrollLookupActive = false;
}

QStringList StaffPayrollRules::OwnedTypes(bool phones) const
{
    const TPayroll *current = CurrentPayroll();
    const Engine::DataSet *staff = staffOnShow();
    if (!current || !current->ActiveRequested || !staff || text(*staff, payrollKeyField).isEmpty())
        return {};
    const QString &types = phones ? current->Template.PhoneTypes : current->Template.AddressTypes;
    QStringList names;
    for (const QString &name : types.split(u';', Qt::SkipEmptyParts))
        names << name.trimmed();
    return names;
}

void StaffPayrollRules::applyLocks(const QString &companyId, bool enabled) const
{
    FieldLocking::SetFormControlsEnabled(QString(), companyId, enabled);
}

void StaffPayrollRules::showKeyControls(bool biography) const
{
    if (!biography)
        return;
    RecordWindowServices &window = RecordWindowServices::instance();
    const TPayroll *current = CurrentPayroll();
    // The plain edit is locked as soon as a connection is asked for, even if its list cannot be
    // shown, so the key cannot be typed past the payroll.
    window.setControlEnabled(QStringLiteral("edtPayId"), !(current && current->ActiveRequested));
    window.setControlVisible(QStringLiteral("cboPayId"), PayrollLookupActive);
    window.setControlVisible(QStringLiteral("edtPayId"), !PayrollLookupActive);
}

void StaffPayrollRules::SynchronizeIntegration()
{
    // Cleared first, so that the returns for no payroll link and for no open staff table leave the
    // lookup off.
    PayrollLookupActive = false;
    Engine::DataSet *staff = staffOnShow();
    RecordWindowServices &window = RecordWindowServices::instance();
    const bool biography = biographyOnShow();
    if (NoPayrollLink()) {
        if (biography) {
            window.setControlVisible(QStringLiteral("cboPayId"), false);
            window.setControlVisible(QStringLiteral("edtPayId"), true);
        }
        return;
    }
    if (!staff)
        return;
    const QString payrollKey = text(*staff, payrollKeyField);
    const QString company = text(*staff, QStringLiteral("CompanyRegCode"));
    if (biography) {
        // The company stays fixed while a payroll key is set, because the key belongs to that
        // company's payroll.
        window.setControlEnabled(QStringLiteral("cboCompany"), payrollKey.isEmpty());
        window.setControlColour(QStringLiteral("cboCompany"), payrollKey.isEmpty()
                                                                  ? RecordWindowServices::Colour::Window
                                                                  : RecordWindowServices::Colour::Disabled);
    }
    // m_currentCompany still holds the company of the previous call here, which tells an unchanged
    // company from a switch.
    if (TPayroll *current = CurrentPayroll()) {
        if (company == current->CompanyId) {
            // The same company as before: its list is still the one shown.
            PayrollLookupActive = current->Active && current->EmployeeQuery.isOpen();
            if (current->ActiveRequested)
                applyLocks(company, payrollKey.isEmpty());
            if (!payrollKey.isEmpty() && current->EmployeeQuery.isOpen() && !payrollHolds(*current, payrollKey))
                TovrinCommon::CallError(NotInPayrollMessage);
            return;
        }
        // Must come before the new company is stored, since the id to unlock is only known until
        // then.
        if (current->ActiveRequested)
            applyLocks(current->CompanyId, true);
    }
    // Set before the next CurrentPayroll, which gives null without the flag; it is taken back
    // below when the company has no connection.
    m_hasCurrent = true;
    m_currentCompany = company;
    window.RecordKindRoutine(QStringLiteral("Custom.SubProcessMenus"), {});
    if (TPayroll *current = CurrentPayroll()) {
        PayrollLookupActive = current->Active && current->EmployeeQuery.isOpen();
        if (PayrollLookupActive) {
            if (!payrollKey.isEmpty() && !payrollHolds(*current, payrollKey))
                TovrinCommon::CallError(NotInPayrollMessage);
            TPaylinkTables *module = TPaylinkTables::instance();
            const PayrollFieldList list =
                GetPayrollFieldList(current->Template, module->component(QStringLiteral("TcomFieldDef")));
            Engine::MemTable &employees = current->EmployeeQuery.Rows();
            employees.setIndexFieldNames(list.sortField);
            m_shownColumns = list.lines;
            if (biography)
                window.setLookupList(QStringLiteral("cboPayId"), &employees, payrollKeyField, list.lines);
        }
        if (current->ActiveRequested)
            applyLocks(company, payrollKey.isEmpty());
    } else {
        m_hasCurrent = false;
    }
    showKeyControls(biography);
}

// The employee's shown columns in quotes, each value followed by a blank: 1042 and Reed give "1042
// Reed ". With the employee query closed, the key itself stands in.
QString StaffPayrollRules::chosenEmployee(const QString &payrollKey) const
{
    TPayroll *current = CurrentPayroll();
    if (!current || !current->EmployeeQuery.isOpen())
        return u'"' + payrollKey + u'"';
    Engine::MemTable &employees = current->EmployeeQuery.Rows();
    payrollHolds(*current, payrollKey);
    QString description;
    for (const QString &line : m_shownColumns) {
        const Engine::Field *column = employees.findField(line.section(u'\t', 0, 0));
        description += (column ? column->asString().trimmed() : QString()) + u' ';
    }
    return u'"' + description + u'"';
}

void StaffPayrollRules::PayrollKeyValidate(Engine::Field &payrollKey)
{
    const QString value = payrollKey.asString().trimmed();
    const PayrollServices &services = PayrollServices::instance();
    // The payroll's own writes (a bulk update, an import) are not the user choosing a key.
    if (value.isEmpty() || payrollKey.tag() == 1 || !PayrollLookupActive || services.UpdatingFromPayroll
        || services.PayrollImporting)
        return;
    const Engine::DataSet &row = *payrollKey.dataSet();
    TCustomTables *custom = TCustomTables::instance();
    if (!custom)
        return;
    Engine::Query others;
    others.setDatabase(custom->database());
    // The record's own Code is left out, or an employee who already holds the key would count as a
    // second owner.
    others.setSql(QStringLiteral("select Code from Staff where PayrollKey = :PayrollKey and CompanyCode = :CompanyCode "
                                 "and Code <> :Code"));
    others.setParam(QStringLiteral("PayrollKey"), value);
    others.setParam(QStringLiteral("CompanyCode"), row.fieldByName(QStringLiteral("CompanyCode"))->value());
    others.setParam(QStringLiteral("Code"), row.fieldByName(QStringLiteral("Code"))->value());
    others.open();
    if (!others.isEmpty()) {
        // The message comes first, then the control is put back, and Abort stops the field change.
        TovrinCommon::CallError(QStringLiteral("(10) ") + value + QStringLiteral(" is already assigned to an HR entry"));
        revertFocusedControl();
        throw Engine::Abort();
    }
    QVariant unused;
    const int answer = TovrinCommon::DisplayDialog(
        0, QStringLiteral("Confirm"),
        QStringLiteral("Current entry will be over-ridden with selected employee information\r\n\r\nAre you sure "
                       "you wish to change to ")
            + chosenEmployee(value) + u'?',
        QString(), QString(), false, unused);
    if (answer != dialogYes) {
        revertFocusedControl();
        throw Engine::Abort();
    }
}

void StaffPayrollRules::PayrollKeyChange(Engine::Field &payrollKey)
{
    Engine::DataSet &staff = *payrollKey.dataSet();
    const QString newKey = payrollKey.asString().trimmed();
    // Done ahead of the return below: clearing the key imports nothing but must free the company
    // choice again.
    if (biographyOnShow() && newKey.isEmpty())
        RecordWindowServices::instance().setControlEnabled(QStringLiteral("cboCompany"), true);
    const QString oldKey = payrollKey.oldValue().toString().trimmed();
    // A key set for the first time has an empty old value and goes on; one written again with the
    // same text stops here.
    if (newKey.isEmpty() || payrollKey.tag() == 1 || oldKey == newKey || PayrollServices::instance().PayrollImporting)
        return;
    const Toolkit::BusyCursor busy;
    TPayroll *current = CurrentPayroll();
    TPaylinkTables *module = TPaylinkTables::instance();
    if (!PayrollLookupActive || !current || !module)
        return;
    // Tag 1 makes this handler and PayrollKeyValidate ignore key changes made while the record is
    // posted and imported. Both the normal path and the catch block must set it back, or later
    // choices by the user would be ignored.
    payrollKey.setTag(1);
    try {
        // Remembered because the refresh below can move the dataset; the code finds the employee
        // again.
        const QVariant code = staff.fieldByName(QStringLiteral("Code"))->value();
        const QString company = text(staff, QStringLiteral("CompanyRegCode"));
        staff.post();
        TemplateDatasets &work = module->TemplateDatasets();
        // Only rows with the new key are asked for, without a comparison, and nothing is imported
        // when no dataset comes back.
        if (work.CreateTemplateDatasets(true, false, current->TemplateId, newKey, company, QString()))
            work.ImportTemplateDatasets(true, true, company);
        payrollKey.setTag(0);
        staff.refresh();
        staff.locate(QStringLiteral("Code"), code);
        RecordWindowServices::instance().RecordKindRoutine(QStringLiteral("Custom.RefreshKindTables"), {});
    } catch (...) {
        payrollKey.setTag(0);
        TovrinCommon::CallError(QStringLiteral("(PRG) CustomData.TStaffPayrollKeyChange\r\r")
                                + TovrinCommon::exceptionMessage(std::current_exception()));
    }
}

} // namespace PayrollData
