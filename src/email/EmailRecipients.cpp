/*
 * Turns one recipient line of an alert into contact codes, addresses and names. A line has four
 * parts separated by carets: a kind, a record column, the source of that column's value, and a
 * number. ResolveEmailRecipients finds the contact codes by kind, climbing from a person's
 * positions to their parent positions and back to the holders for managers, and then looks each
 * contact up. Lists of codes travel between the steps as caret-separated text.
 */
#include "EmailRecipients.h"

#include "RecordValues.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "shared/TextLists.h"

#include <set>

namespace EmailRecipients {

namespace {

const QString Caret = QStringLiteral("^");

// Parts are counted from 1, not from 0.
QString part(const QString &text, int n)
{
    return TovrinCommonShare::ExtractWordN(n, text, Caret);
}

// One column of the rows that pass the filter, in table order; the table's own filter comes back.
QList<qint64> columnWhere(Engine::DataSet &table, const QString &filter, const char *column)
{
    TovrinCommon::ScopedFilter scoped(table, filter);
    QList<qint64> values;
    // A null becomes 0, which callers drop by keeping only positive codes.
    for (const QVariantList &row : table.columnValues({table.fieldByName(QLatin1String(column))}))
        values << (row.value(0).isNull() ? 0 : row.value(0).toLongLong());
    return values;
}

// Empty parts are skipped, so an empty list gives no codes instead of a single empty one.
QStringList codesOf(const QString &list)
{
    return list.split(Caret, Qt::SkipEmptyParts);
}

qint64 personOf(const Tables &tables, const RecordValues &record, const QString &column, const QString &source)
{
    const qint64 value = record.integer(column);
    // With source S, in either case, the column holds a staff code and is translated; with
    // anything else it is taken as a contact code already.
    return source.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0 ? StaffToContactCode(tables, value) : value;
}

// Sorted as text, each once.
QStringList distinctAsText(const QStringList &codes)
{
    // The order is that of text, not of numbers: 9, 10, 9 comes out as 10, 9.
    std::set<QString> sorted(codes.cbegin(), codes.cend());
    return QStringList(sorted.cbegin(), sorted.cend());
}

// Appends to the three lists in step, so the same index means the same contact in each. A contact
// that is not found still takes its place, with an empty address and name.
void addContacts(const Tables &tables, const QStringList &codes, Recipients &recipients)
{
    tables.contact->refresh();
    for (const QString &code : codes) {
        const QVariantList found = tables.contact->lookup(QStringLiteral("Code"), {code.toLongLong()},
                                                          QStringLiteral("EmailAddress;Surname;FirstName"));
        const bool exists = found.size() == 3;
        recipients.codes << code;
        recipients.addresses << (exists ? found.at(0).toString() : QString());
        recipients.names << (exists ? QStringLiteral("<%1, %2>").arg(found.at(1).toString(), found.at(2).toString())
                                    : QString());
    }
}

} // namespace

// Gives 0 for an unknown staff member, for one without a contact and when the lookup raises an
// engine error, so one bad code does not stop the resolution.
qint64 StaffToContactCode(const Tables &tables, qint64 staffCode)
{
    try {
        const QVariantList found = tables.staff->lookup(QStringLiteral("Code"), {staffCode}, QStringLiteral("ContactCode"));
        return found.isEmpty() || found.at(0).isNull() ? 0 : found.at(0).toLongLong();
    } catch (const Engine::EngineError &) {
        return 0;
    }
}

// Returns the parents of the person's active positions. A position at the top, with no parent
// above 0, adds nothing, and a parent shared by two positions appears twice.
QString GetManagerPositions(const Tables &tables, qint64 contactCode)
{
    QStringList parents;
    const QString filter = QStringLiteral("(ContactCode = %1) and (Active = True)").arg(contactCode);
    for (qint64 position : columnWhere(*tables.positionStaff, filter, "PositionCode")) {
        if (position <= 0)
            continue;
        const QVariantList found = tables.position->lookup(QStringLiteral("Code"), {position}, QStringLiteral("ParentCode"));
        if (!found.isEmpty() && found.at(0).toLongLong() > 0)
            parents << QString::number(found.at(0).toLongLong());
    }
    return parents.join(Caret);
}

// Collects the active holders of all the given positions. Someone holding two of them is listed
// twice; ResolveEmailRecipients removes the repeats.
QString GetPositionHolders(const Tables &tables, const QString &positions)
{
    QStringList holders;
    for (const QString &position : codesOf(positions)) {
        const QString filter = QStringLiteral("(PositionCode = %1) and (Active = True)").arg(position.toLongLong());
        for (qint64 contact : columnWhere(*tables.positionStaff, filter, "ContactCode"))
            if (contact > 0)
                holders << QString::number(contact);
    }
    return holders.join(Caret);
}

// For example, I^StaffCode^S^0 on a record whose StaffCode is 12 gives the contact of staff member
// 12. An unknown kind gives empty lists, not an error.
Recipients ResolveEmailRecipients(const Tables &tables, const RecordValues &record, const QString &recipientLine)
{
    const QString kind = part(recipientLine, 1).trimmed().toUpper();
    const QString column = part(recipientLine, 2).trimmed();
    const QString source = part(recipientLine, 3).trimmed();
    bool isNumber = false;
    const qint64 number = part(recipientLine, 4).trimmed().toLongLong(&isNumber);
    // The number is used only by kind D, but a line of any other kind must carry one too.
    if (!isNumber)
        throw Engine::ConversionError(
            QStringLiteral("The recipient \"%1\" has no number as its fourth part").arg(recipientLine));

    QStringList codes;
    if (kind == QLatin1String("D")) {
        codes << QString::number(number);
    } else if (kind == QLatin1String("I")) {
        codes << QString::number(personOf(tables, record, column, source));
    } else if (kind == QLatin1String("1") || kind == QLatin1String("2")) {
        const qint64 person = personOf(tables, record, column, source);
        // Say person 7 holds position 20, whose parent is 5, and contacts 31 and 40 hold position
        // 5: the managers are 31^40.
        QString managers = GetPositionHolders(tables, GetManagerPositions(tables, person));
        if (kind == QLatin1String("2")) {
            QStringList positions;
            // Kind 2 repeats the climb once for each manager found. If 31 and 40 both lead up to
            // position 2, the joined list is 2^2 and its holders come twice, which is why
            // duplicates are removed below.
            for (const QString &manager : codesOf(managers)) {
                const QString above = GetManagerPositions(tables, manager.toLongLong());
                if (!above.isEmpty())
                    positions << above;
            }
            managers = GetPositionHolders(tables, positions.join(Caret));
        }
        codes = distinctAsText(codesOf(managers));
    }
    Recipients recipients;
    addContacts(tables, codes, recipients);
    return recipients;
}

// Appends the two manager entries to a list of recipient choices. CodeType, FldName and FldFrom
// take the values that form the first three parts of a recipient line, with the source fixed to S,
// so staffColumn must name a column of staff codes.
int AddManagerChoices(Engine::DataSet &choices, const QString &staffColumn)
{
    struct Choice
    {
        int code;
        const char *caption;
        const char *kind;
    };
    static const Choice managerChoices[] = {{-2, "Manager", "1"}, {-1, "Manager's Manager", "2"}};
    for (const Choice &choice : managerChoices) {
        choices.append();
        choices.fieldByName(QStringLiteral("Code"))->setAsInteger(choice.code);
        choices.fieldByName(QStringLiteral("DisplayID"))->setAsInteger(choice.code);
        choices.fieldByName(QStringLiteral("DisplayData"))->setAsString(QLatin1String(choice.caption));
        choices.fieldByName(QStringLiteral("CodeType"))->setAsString(QLatin1String(choice.kind));
        choices.fieldByName(QStringLiteral("FldName"))->setAsString(staffColumn);
        choices.fieldByName(QStringLiteral("FldFrom"))->setAsString(QStringLiteral("S"));
        choices.fieldByName(QStringLiteral("ShowFlag"))->setAsBoolean(true);
        choices.post();
    }
    // The code of the Manager entry, the first of the two added.
    return -2;
}

} // namespace EmailRecipients
