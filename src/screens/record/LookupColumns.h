#pragma once

#include <QString>

namespace Toolkit {
class DBLookupCombo;
}

// The shared pieces of the forms' lookup combos: drop-down columns, sort orders while a list is
// dropped down, the answer to a typed name that is not listed, the close-ups that copy values of
// the chosen entry into the record, and the leave-type and duration-unit caches.
namespace Custom {

void StaffLookupColumns(Toolkit::DBLookupCombo &combo);
// A title beginning with "*" shows column titles and adds the short code as "Code".
void CodeLookupColumns(Toolkit::DBLookupCombo &combo, const QString &title, int width);
void LocationLookupColumns(Toolkit::DBLookupCombo &combo, const QString &title);
void EquipmentLookupColumns(Toolkit::DBLookupCombo &combo);

// OnDropDown of position, location and area combos.
void SetPositionIndex(Toolkit::DBLookupCombo &combo);
void SetLocationSortOrder(Toolkit::DBLookupCombo &combo);
void SetAreaSortOrder(Toolkit::DBLookupCombo &combo);

// Lists that take no new entries.
void NotInListRefuse(bool &accept);

// Close-ups; each acts only when the user changed the value.
void CodeCategoryCloseUp(Toolkit::DBLookupCombo &combo, bool modified);
void ShortCodeCloseUp(Toolkit::DBLookupCombo &combo, bool modified);
void CourseCloseUp(Toolkit::DBLookupCombo &combo, bool modified);
// The company field of the chosen contact, by the kind and combo.
void ContactCompanyCloseUp(int kind, Toolkit::DBLookupCombo &combo, bool modified);
// The leave-accrual row's hours from its chosen unit.
void LeaveUnitCloseUp(Toolkit::DBLookupCombo &combo, bool modified);
// An inactive area is chosen only after a question (option "areaConfirmInactive"); No gives the
// field its old value back.
void AreaCloseUpConfirm(Toolkit::DBLookupCombo &combo, bool modified);
// The company field a contact combo fills, empty when it fills none.
QString contactCompanyField(int kind, const QString &comboName);

// The caches of leave types and duration units, reloaded from their code lists.
void RefreshLeaveTypes();
void RefreshCourseDuration();
// The 1-based position of the last of the first 20 duration units whose description equals the
// text (case-sensitive), 0 when none does.
int DurationTypeIndex(const QString &description);

} // namespace Custom
