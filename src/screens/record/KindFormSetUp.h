#pragma once

#include <QString>
#include <QStringList>

class TFSub;
class TKindForm;

namespace Engine {
class DataSet;
}

namespace Toolkit {
class DBLookupCombo;
}

// The set-up of a kind form inside the record window and the rules that follow its pages: the
// handler wiring, what the user may change, the lookup and grid columns, the page change and
// page leaving and the employment-row locks (whether a kind may open is the main window's
// AllowScreen). The set-up reaches the pages the form has made; SetUpBuiltPage does the same
// for each page made afterwards.
namespace Custom {

void AddFormExtra1(int kind, TFSub &window);
void AssignSubNavIcons(int tab, TFSub &window);
void DisplayFields(int kind, TKindForm &form);
// Reported as "(PRG) Custom.AllowChanges".
void ApplyFormRights(int kind, TFSub &window);
// The employee forms' controls whose staff fields a company's payroll owns, per company (the
// payroll link's answer mapped onto the form's bound controls); the payroll state of the
// employee on show starts afresh.
void AllowChanges(int kind, TFSub &window);
// Those controls of the company, each name followed by ";"; empty for another company.
QString PayrollFieldControls(const QString &companyId);
void AllowControl(const QString &name);
// The knowledge form's employment controls that a position assignment owns: the position
// description, position family, company, from-date and to-date.
void EmploymentControlsEditable(TKindForm &form, bool editable);
void DisplayColumns(int kind, TKindForm &form);
// The "Description" columns of the address-type, address, phone-type and phone combos.
void DisplayColumnsAddressPhone(Toolkit::DBLookupCombo *addressType, Toolkit::DBLookupCombo *address,
                                Toolkit::DBLookupCombo *phoneType, Toolkit::DBLookupCombo *phone);
// The set-up above (extras, rights, columns) of a page the form makes after the window set the
// form up.
void SetUpBuiltPage(int tab, TFSub &window);

void TabSheetChange(TFSub &window);
void TabSheetChanging(TFSub &window);
void PanelEnable(int tab, int count, Engine::DataSet *child);
void OwnStaffFilter(int kind);

// Every control of the kind's form that the set-up's tables name.
QStringList setUpControlNames(int kind);

// The rights read by the set-up: the kind's change right, a tab's change right (within the
// kind's).
bool kindMayChange(int kind);
bool tabMayChange(int kind, int tab);

} // namespace Custom
