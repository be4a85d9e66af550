#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace Engine {
class DataSet;
}

namespace Posting {

class RuleContext;

// Small reads the linked-entry rules share.
namespace Links {

// Opens a closed dataset; an open one is left where it is.
void ensureOpen(Engine::DataSet &dataSet);

// The code of a field as an integer, 0 for null.
qint64 codeOf(const Engine::DataSet &dataSet, const QString &field);

// The value of one field of the row whose key field equals the key, read without moving the
// cursor; an invalid value when there is no such row.
QVariant lookupValue(Engine::DataSet &dataSet, const QString &keyField, const QVariant &key, const QString &field);
bool hasRow(Engine::DataSet &dataSet, const QString &keyFields, const QVariantList &keys);

// The employee (staff Code) of a contact and the contact of an employee, through FStaffWork; 0
// for none.
qint64 staffOfContact(const RuleContext &context, qint64 contactCode);
qint64 contactOfStaff(const RuleContext &context, qint64 staffCode);

// The entry of the target code list with the same DescriptionLong as the source list's entry
// (added to the code table when missing and the user agrees); 0 when there is none, so that a
// refused or failed mapping writes nothing into the target.
qint64 mappedCode(const RuleContext &context, const QString &sourceList, const QString &targetList, qint64 code);

// The Code of the row of a code list whose text field (DescriptionLong, DescriptionShort) equals
// the text; 0 for an empty text or no such row.
qint64 codeOfText(const RuleContext &context, const QString &list, const QString &textField, const QString &text);

// The leave type (a QAccrualType code) named like the incident action code (QIncAction); 0 when
// there is none.
qint64 leaveTypeOfAction(const RuleContext &context, qint64 actionCode);

// A field's values written into a row, in order.
using Values = QList<QPair<QString, QVariant>>;
void writeValues(Engine::DataSet &row, const Values &values);

// The Yes/No question of the unlink rules (kind 0): true for Yes.
bool askYes(const QString &first, const QString &second);

} // namespace Links

} // namespace Posting
