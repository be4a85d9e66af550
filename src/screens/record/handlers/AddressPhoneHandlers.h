#pragma once

#include <QPoint>
#include <QString>

class QWidget;
class TKindForm;

namespace Toolkit {
class DBLookupCombo;
}

// The address and phone slots of the biography and structure forms: the editors opened from the
// memos and edits, the set combos' choices, the emergency groups' enabled states and the
// considerations shown.
namespace Custom {

// Where an editor window of that width opens for the control: the first slot's editor at the
// control's left edge, the others' right edge at the control's right edge; top at its top.
QPoint slotEditorPosition(const QWidget &control, bool alignLeft, int windowWidth);

void ShowAddress(TKindForm &form, QWidget &memo);
void ShowPhone(TKindForm &form, QWidget &edit);
// OnCloseUp of a set combo ("(PRG) Custom.ChangeSetParams" when SetDetails fails).
void ChangeSetParams(TKindForm &form, Toolkit::DBLookupCombo &combo);
void SetDetails(TKindForm &form, Toolkit::DBLookupCombo &combo);
// The group of the combo number (3, 4, 12, 25 the own groups; 13, 14, 16, 17 and 18, 19, 21, 22
// the emergency groups; 1 and 2 stand for the emergency groups).
void DisplayAddressPhone(TKindForm &form, int comboNumber, bool readOnly);
void DisplayConsideration(TKindForm &form, bool storedTypes);

// The set combos whose close-up runs ChangeSetParams, per kind.
bool isSetCombo(int kind, const QString &name);

} // namespace Custom
