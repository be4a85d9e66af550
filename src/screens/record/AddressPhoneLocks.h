#pragma once

#include <QString>
#include <QStringList>

// The biography's address memos and phone edits that a linked employee's payroll owns are
// locked: those whose type (the combo beside them) is one of the payroll's types.
namespace Custom {

// Whether the payroll owns an edit whose type combo shows the text: whole type names only, so
// that "Home" owned leaves "Home Postal" editable; an empty type owns nothing.
bool EditOwnedByPayroll(const QString &typeText, const QStringList &ownedTypes);

void AddressEditLock();
void PhoneEditLock();

} // namespace Custom
