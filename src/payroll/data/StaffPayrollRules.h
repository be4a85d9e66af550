#pragma once

#include <QString>
#include <QStringList>

class TPayroll;
namespace Engine {
class DataSet;
class Field;
}
namespace MapFields {
class TTemplate;
}

namespace PayrollData {

// The payroll-key lookup's columns: one line per column ("name\twidth\ttitle"), the payroll key
// first, and the field the employee list is sorted on (empty: no sort).
struct PayrollFieldList
{
    QStringList lines;
    QString sortField;
    // The lines each followed by CR LF.
    QString text() const;
};
// The template's employee fields that the payroll-key list shows; the dictionary gives each
// field's type, which gives its width (other types are not shown).
PayrollFieldList GetPayrollFieldList(const MapFields::TTemplate &templ, Engine::DataSet *dictionary);

// The payroll rules of the staff record on show: which connection is current, the payroll-key
// controls of the biography, the locks of the payroll-owned controls, and the payroll-key
// check, confirmation and import.
class StaffPayrollRules
{
public:
    static StaffPayrollRules &instance();

    // The connection of the company of the employee on show; null without one.
    TPayroll *CurrentPayroll() const;
    // The payroll key is chosen from the payroll's list.
    bool PayrollLookupActive = false;
    // No company's connection is asked to be active and none exports to the rostering program:
    // the payroll key is a plain edit.
    static bool NoPayrollLink();

    void Reset();
    void SynchronizeIntegration();
    // Aborts silently (the text reverted) for a key another employee of the company has, or
    // when the user does not confirm the change.
    void PayrollKeyValidate(Engine::Field &payrollKey);
    void PayrollKeyChange(Engine::Field &payrollKey);

    // The template's address (or phone) types, when the employee on show is linked to a payroll
    // asked to be active; else none.
    QStringList OwnedTypes(bool phones) const;

    static const QString NotInPayrollMessage;

private:
    void applyLocks(const QString &companyId, bool enabled) const;
    void showKeyControls(bool biography) const;
    QString chosenEmployee(const QString &payrollKey) const;

    QString m_currentCompany;
    bool m_hasCurrent = false;
    QStringList m_shownColumns;
};

} // namespace PayrollData
