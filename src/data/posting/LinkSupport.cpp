/*
 * Shared reads and writes for the rules that keep linked entries in step. A code is a qint64 in
 * which 0 stands for null, missing and refused alike, so callers test a single value. The lookups
 * open their dataset before reading, and the contact, employee, code list and text searches all
 * end in such a code. writeValues assigns prepared values field by field and leaves starting the
 * edit and posting the row to its caller.
 */
#include "LinkSupport.h"

#include "RuleContext.h"

#include "data/contacts/ContactAssociations.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/CodeEntries.h"
#include "foundation/MessageDialog.h"

namespace Posting::Links {

namespace {

constexpr int YesNoBox = 0;
// askYes compares the dialog's result with this value, so any other result counts as a No.
constexpr int YesAnswer = 6;

} // namespace

void ensureOpen(Engine::DataSet &dataSet)
{
    if (!dataSet.isActive())
        dataSet.open();
}

qint64 codeOf(const Engine::DataSet &dataSet, const QString &field)
{
    const Engine::Field *found = dataSet.fieldByName(field);
    return found->isNull() ? 0 : found->asInteger();
}

QVariant lookupValue(Engine::DataSet &dataSet, const QString &keyField, const QVariant &key, const QString &field)
{
    ensureOpen(dataSet);
    const QVariantList found = dataSet.lookup(keyField, {key}, field);
    return found.isEmpty() ? QVariant() : found.first();
}

bool hasRow(Engine::DataSet &dataSet, const QString &keyFields, const QVariantList &keys)
{
    ensureOpen(dataSet);
    // Asks for the first key field back, so a non-empty result means the row exists; for the keys
    // "Code;Flag" the field read is "Code".
    return !dataSet.lookup(keyFields, keys, keyFields.section(u';', 0, 0)).isEmpty();
}

qint64 staffOfContact(const RuleContext &context, qint64 contactCode)
{
    if (contactCode <= 0)
        return 0;
    Engine::DataSet &staff = context.dataSet(QStringLiteral("FStaffWork"));
    ensureOpen(staff);
    return ContactAssociations::findStaffFromContact(staff, contactCode);
}

qint64 contactOfStaff(const RuleContext &context, qint64 staffCode)
{
    if (staffCode <= 0)
        return 0;
    Engine::DataSet &staff = context.dataSet(QStringLiteral("FStaffWork"));
    ensureOpen(staff);
    return ContactAssociations::findContactFromStaff(staff, staffCode);
}

qint64 mappedCode(const RuleContext &context, const QString &sourceList, const QString &targetList, qint64 code)
{
    // A null or zero code returns here, before any dataset is opened and before the user can be
    // asked about a new entry.
    if (code <= 0)
        return 0;
    Engine::DataSet &source = context.dataSet(sourceList);
    Engine::Table &target = context.table(targetList);
    Engine::DataSet &tableCode = context.dataSet(QStringLiteral("TcomTableCode"));
    ensureOpen(source);
    ensureOpen(target);
    ensureOpen(tableCode);
    const qint64 mapped = TovrinCommon::AddTableCodeEntry(source, target, tableCode, code, tableCode);
    // The routine hands back the source's own code when the user refuses the new entry.
    if (mapped <= 0 || !hasRow(target, QStringLiteral("Code"), {mapped}))
        return 0;
    return mapped;
}

qint64 codeOfText(const RuleContext &context, const QString &list, const QString &textField, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QVariant code = lookupValue(context.dataSet(list), textField, text, QStringLiteral("Code"));
    return code.isValid() ? code.toLongLong() : 0;
}

qint64 leaveTypeOfAction(const RuleContext &context, qint64 actionCode)
{
    if (actionCode <= 0)
        return 0;
    // Two lookups joined by the text: the action's Code gives its DescriptionLong, and that text
    // finds the accrual type. An unknown action gives an invalid value, which becomes an empty
    // text and so 0.
    const QString name = lookupValue(context.dataSet(QStringLiteral("QIncAction")), QStringLiteral("Code"), actionCode,
                                     QStringLiteral("DescriptionLong"))
                             .toString();
    return codeOfText(context, QStringLiteral("QAccrualType"), QStringLiteral("DescriptionLong"), name);
}

void writeValues(Engine::DataSet &row, const Values &values)
{
    for (const auto &[field, value] : values)
        row.fieldByName(field)->setValue(value);
}

bool askYes(const QString &first, const QString &second)
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(YesNoBox, QString(), first, second, QString(), false, unused) == YesAnswer;
}

} // namespace Posting::Links
