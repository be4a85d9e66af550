#pragma once

#include <QVariantList>

class TKindForm;

// The employee screen's leave marks and their two neighbours, on the forms: the five mark boxes
// of the biography's leave Status page ask the leave rules before they change, the status marks
// beside the leave list, the leave panels the options show, the lost-time button, and on the
// monetary form the super box and the component lookup's close-up. The rules are LeaveMarks'.
namespace LeaveMarkControls {

// Binds what the form's built pages hold (again for each page as it is made).
void wire(const TKindForm &form);

// The record window's routines of the same names. LeaveCheckBoxesEnable takes the entry's
// ApprovedYes, ApprovedNo, TakenYes, PayrolledFlag and TakenNo, in the after-scroll's order.
void LeaveCheckBoxesEnable(const QVariantList &states);
void LeaveStatusLabels();
void SetLeavePanels();

} // namespace LeaveMarkControls
