#pragma once

#include <QString>

class QWidget;
class TKindForm;

namespace Engine {
class DataSet;
}

// The biography form's handlers beside its addresses: the child-row steppers (also the incident
// form's body parts), prescriptions' active flag, the child rows' e-mail, the mail buttons, the
// employment type and the leave panels' height.
namespace Custom {

// The child table of a stepper's short name ("Passport" ... "BodyPart"); nullptr for any other.
Engine::DataSet *ChildTableByName(const QString &shortName);

// Bottom and top clicks of a stepper named "sb" + short name. A failed post of the row being left
// is reported once and the row stays; other failures pass silently.
void ChildRecordNext(TKindForm &form, QWidget &stepper);
void ChildRecordPrior(TKindForm &form, QWidget &stepper);

void PrescriptionActiveCheck();
void EmailClickOther(TKindForm &form, QWidget &button);
void btnMail1Click(TKindForm &form, QWidget &button);
void PayrollDBComboBoxCloseUp();
void SetLeavePanelHeights(TKindForm &form);

} // namespace Custom
