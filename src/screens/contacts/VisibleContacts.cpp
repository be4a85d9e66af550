/*
 * Turns the position tree into a list of contact codes in a memory table, then switches on the
 * security filters. Positions carry their ancestors in the columns Level1 to Level10, so a subtree
 * is found by comparing one column, without recursion. The work tables are refreshed and read into
 * lists and hashes before the matching starts, and the filters come last, when the lists are
 * complete. A component the finder does not know ends the run with an exception.
 */
#include "VisibleContacts.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "shared/custom/RuleSupport.h"

#include <QHash>
#include <QSet>

namespace ContactWindows {

namespace {

constexpr int MaxLevels = 10;

// Turns a missing component into an exception, so callers can use the reference without a null
// check.
Engine::DataSet &get(const DataRules::DataSetFinder &find, const char *name)
{
    if (Engine::DataSet *found = find(QLatin1String(name)))
        return *found;
    throw Engine::NotFound(QStringLiteral("No component %1").arg(QLatin1String(name)));
}

void reopen(Engine::DataSet &list)
{
    list.close();
    list.open();
}

void append(Engine::DataSet &list, const char *field, qint64 code)
{
    list.append();
    list.fieldByName(QLatin1String(field))->setValue(code);
    list.post();
}

// The positions at and below a position: those whose "Level" + its level column holds it.
QList<qint64> positionsFrom(const QList<QVariantList> &positions, qint64 position)
{
    // Rows are Code, Level, Level1 to Level10, so the column of level n sits at index n + 1. For
    // position 7 at level 2 the test reads index 3: its own row holds 7 there, and so does a child
    // at level 3 whose Level2 is 7. An unknown position keeps level 0 and gives an empty list.
    int level = 0;
    for (const QVariantList &row : positions)
        if (row.at(0).toLongLong() == position)
            level = row.at(1).toInt();
    QList<qint64> below;
    if (level < 1 || level > MaxLevels)
        return below;
    for (const QVariantList &row : positions)
        if (row.at(1 + level).toLongLong() == position)
            below << row.at(0).toLongLong();
    return below;
}

} // namespace

void BuildVisibleContacts(const DataRules::DataSetFinder &find, qint64 linkedContact,
                          const CustomData::ViewScope &scope)
{
    Engine::DataSet &visible = get(find, "memContact");
    Engine::DataSet &visiblePositions = get(find, "memPosition");
    Engine::DataSet &staffList = get(find, "memStaff");
    // memContact starts over, while memPosition, if already open, keeps its rows; that is why its
    // codes are checked before positions are appended further down.
    reopen(visible);
    if (!visiblePositions.isActive())
        visiblePositions.open();
    if (!staffList.isActive())
        staffList.open();

    Engine::DataSet &staff = get(find, "FStaffWork");
    Engine::DataSet &positions = get(find, "FPositionWork");
    Engine::DataSet &holdings = get(find, "FStaffPositionWork");
    Engine::DataSet &contacts = get(find, "FcomContactWork");
    for (Engine::DataSet *table : {&staff, &positions, &holdings, &contacts})
        RuleSupport::openOrRefresh(*table);

    // Without a linked contact or a staff row this stays empty, the position part is skipped and
    // just the contacts of the other type are listed.
    QString current;
    if (linkedContact >= 1) {
        const QVariantList found =
            staff.lookup(QStringLiteral("ContactCode"), {linkedContact}, QStringLiteral("PositionCurrentCodes"));
        current = found.isEmpty() ? QString() : found.first().toString();
    }

    QHash<qint64, QString> contactTypes;
    {
        // The empty filter lasts for this block, so that the types are read without a restriction.
        // The hash later also tells which contact codes exist.
        TovrinCommon::ScopedFilter all(contacts, QString());
        for (const QVariantList &row : RuleSupport::readRows(contacts, {QStringLiteral("Code"), QStringLiteral("Type")}))
            contactTypes.insert(row.at(0).toLongLong(), row.at(1).toString());
    }
    QSet<qint64> listed;
    const auto add = [&](qint64 contact) {
        // A contact can hold several positions or be of the other type as well, yet it gets one
        // row.
        if (!listed.contains(contact)) {
            listed.insert(contact);
            append(visible, "ContactCode", contact);
        }
    };

    const QStringList currentCodes = current.split(u';', Qt::SkipEmptyParts);
    if (!currentCodes.isEmpty()) {
        QStringList columns{QStringLiteral("Code"), QStringLiteral("Level")};
        for (int level = 1; level <= MaxLevels; ++level)
            columns << QStringLiteral("Level%1").arg(level);
        QList<QVariantList> positionRows;
        QMultiHash<qint64, qint64> holders;
        {
            TovrinCommon::ScopedFilter all(positions, QString());
            positionRows = RuleSupport::readRows(positions, columns);
        }
        {
            TovrinCommon::ScopedFilter active(holdings, QStringLiteral("Active = True"));
            for (const QVariantList &row :
                 RuleSupport::readRows(holdings, {QStringLiteral("PositionCode"), QStringLiteral("ContactCode")}))
                holders.insert(row.at(0).toLongLong(), row.at(1).toLongLong());
        }
        const QSet<qint64> positionsListed = CustomData::visibleCodes(visiblePositions, QStringLiteral("PositionCode"));
        QSet<qint64> positionsAdded;
        for (const QString &code : currentCodes)
            for (qint64 position : positionsFrom(positionRows, code.trimmed().toLongLong())) {
                QList<qint64> contactsHere = holders.values(position);
                // The hash keeps holders in no useful order; sorting appends them by code within a
                // position.
                std::sort(contactsHere.begin(), contactsHere.end());
                for (qint64 contact : std::as_const(contactsHere))
                    if (contact >= 1 && contactTypes.contains(contact))
                        add(contact);
                // positionsListed was read before the loop and does not see rows appended here, so
                // the second set catches repeats: with current positions 7 and 9, and 9 below 7,
                // position 9 comes up twice but is appended once.
                if (!positionsListed.contains(position) && !positionsAdded.contains(position)) {
                    positionsAdded.insert(position);
                    append(visiblePositions, "PositionCode", position);
                }
            }
    }
    for (auto it = contactTypes.cbegin(); it != contactTypes.cend(); ++it)
        if (it.value() == OtherContactType)
            add(it.key());

    CustomData::SwitchSecurityFilter(QStringLiteral("TcomContact"), find, scope);
    if ((scope.which & CustomData::ViewBits::SecurityLevel) != 0)
        CustomData::SwitchSecurityFilter(QStringLiteral("TStaff"), find, scope);
}

} // namespace ContactWindows
