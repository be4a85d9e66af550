#pragma once

#include <QString>

class QAbstractButton;
class TKindForm;

namespace Toolkit {
class DBLookupCombo;
}

// The handlers of the incident and committee forms: the Yes/No pairs that make linked entries,
// the at-time details, the person filters, the action and person close-ups and the staff-only
// boxes.
namespace Custom {

// One of the eight Yes/No boxes was clicked (after its field took the tick).
void YesNoClick(TKindForm &form, QAbstractButton &box);
// The Yes/No pairs' boxes by name.
bool isYesNoBox(const QString &name);

void IconFormDisplayClick(TKindForm &form);
void incBtnAtTimeDetailsClick(TKindForm &form);

void SetVictimFilter(Toolkit::DBLookupCombo &combo);
void CancelContactFilter(Toolkit::DBLookupCombo &combo);
void LinkedHazardFilter(Toolkit::DBLookupCombo &combo);
void CancelLinkedHazardFilter(Toolkit::DBLookupCombo &combo);

// The action combo closed: a leave type's preferred unit, the action's type and category.
void incActionCloseup(Toolkit::DBLookupCombo &combo, bool changed);
// The person at the time: incident kind from the chosen person, committee kind from the incumbent.
void PersonAtTimeCloseUp(int kind, Toolkit::DBLookupCombo &combo);
void IncumbentCloseUp(Toolkit::DBLookupCombo &combo, bool changed);
void IncidentVictimNotInList(Toolkit::DBLookupCombo &combo, const QString &text, bool &accept);

// The history and leave boxes of an action, the history box of a return to work, usable for
// employees only.
void VictimStaffCheck(TKindForm &form);
void RTWVictimStaffCheck(TKindForm &form);

} // namespace Custom
