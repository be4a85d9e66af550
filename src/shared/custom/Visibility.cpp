/*
 * Works out which staff and positions fall under given positions, and which tree rows lie under
 * given codes. Both rest on the tree's columns Level1, Level2 and so on: a subtree is one
 * comparison on the column of its root's level. The position functions gather codes in
 * AccessLists, going from positions to active holders and from their contacts to staff codes, and
 * the lists are written only in finish. AddSubtreeCodes and LoadUserKeys append straight to the
 * target table.
 */
#include "CustomShare.h"

#include "RuleSupport.h"

#include "shared/ShareState.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/MemTable.h"

#include <QHash>
#include <QSet>

namespace CustomShare {

namespace {

using RuleSupport::ScopedFilter;

constexpr int MaxLevel = 10;
// Up to this many keys a selection names them in its filter; past it the rows are read once and
// picked in memory, which costs one pass instead of a long condition.
constexpr int NamedKeysLimit = 100;

// The level of a tree row, or 0 when the row is missing or its level is out of range.
int levelOf(Engine::DataSet &tree, qint64 code)
{
    const QVariantList found = tree.lookup(QStringLiteral("Code"), {code}, QStringLiteral("Level"));
    const int level = found.isEmpty() ? 0 : found.first().toInt();
    // Callers take 0 as nothing to select, so no filter is built on a column such as Level0 or
    // Level11.
    return level >= 1 && level <= MaxLevel ? level : 0;
}

// Codes 4 and 9 with PositionCode give "(PositionCode = 4) or (PositionCode = 9)".
QString anyOf(const QString &field, const QList<qint64> &codes)
{
    QStringList terms;
    for (qint64 code : codes)
        terms << QStringLiteral("(%1 = %2)").arg(field).arg(code);
    return terms.join(QLatin1String(" or "));
}

QString quoted(const QString &text)
{
    // A quote inside the text would end the literal early, so it is doubled: O'Neil becomes
    // 'O''Neil'.
    QString doubled = text;
    doubled.replace(u'\'', QLatin1String("''"));
    return u'\'' + doubled + u'\'';
}

// Appends a row with one field set, and posts it.
void appendCode(Engine::DataSet &list, Engine::Field *field, qint64 code)
{
    list.append();
    try {
        field->setAsInteger(code);
        list.post();
    } catch (...) {
        // Drops the half-made row, so the list is not left in an unfinished append when the error
        // travels on.
        list.cancel();
        throw;
    }
}

// The lists being built, with what they already hold, and the staff code of each contact met.
class AccessLists
{
public:
    // The fields are looked up first, so a missing one stops the build before anything is
    // gathered. The staff codes the list already holds count as listed and are not added again;
    // positions get no such check. A null positionList means that positions are not collected.
    AccessLists(Engine::DataSet &staffList, Engine::DataSet *positionList, Engine::DataSet &positionStaff,
                Engine::DataSet &positions, Engine::DataSet &staff)
        : m_staffList(staffList)
        , m_staffCode(staffList.fieldByName(QStringLiteral("StaffCode")))
        , m_positionList(positionList)
        , m_positionCode(positionList ? positionList->fieldByName(QStringLiteral("PositionCode")) : nullptr)
        , m_positionStaff(positionStaff)
        , m_positions(positions)
        , m_staff(staff)
    {
        RuleSupport::requireFields(positionStaff, {QStringLiteral("PositionCode"), QStringLiteral("ContactCode"),
                                                   QStringLiteral("Active")});
        RuleSupport::requireFields(staff, {QStringLiteral("Code"), QStringLiteral("ContactCode")});
        for (const QVariantList &row : RuleSupport::readRows(staffList, {QStringLiteral("StaffCode")}))
            m_listed.insert(row.first().toLongLong());
    }

    void addStaff(qint64 code)
    {
        if (m_listed.contains(code))
            return;
        m_newStaff << code;
        m_listed.insert(code);
    }

    // The codes met go into the lists at the end: a memory table takes them in one bulk load,
    // which costs a fraction of a post per row.
    void finish()
    {
        store(m_staffList, m_staffCode, m_newStaff);
        if (m_positionList)
            store(*m_positionList, m_positionCode, m_newPositions);
    }

    // Selects by the position's own level. Position 40 at level 3 gives the rows with Level3 = 40
    // and Level = 3, or with below those with Level3 = 40 and Level > 3, so below leaves out
    // position 40 itself. The active holders of each selected position are added as staff. A
    // position that is missing or has no usable level adds nothing.
    void addLevels(qint64 positionCode, bool below)
    {
        const int level = levelOf(m_positions, positionCode);
        if (level == 0)
            return;
        const QList<qint64> selected = positionsUnder(positionCode, level, below);
        const QHash<qint64, QList<QVariant>> holders = activeHolders(selected);
        // Fills the contact cache before the loop, so a large selection does not cost a lookup per
        // contact.
        resolveContacts(holders);
        for (qint64 position : selected) {
            for (const QVariant &contact : holders.value(position))
                addStaff(staffCodeOf(contact));
            if (m_positionList)
                m_newPositions << position;
        }
    }

    // addLevels for each position in turn: the position tree, the holdings and the staff rows are
    // read once for them all.
    void addLevelsOf(const QList<qint64> &positionCodes, bool below)
    {
        const PositionTree tree(m_positions);
        QList<QList<qint64>> selections;
        QList<qint64> all;
        for (qint64 positionCode : positionCodes) {
            const int level = tree.levelOf(positionCode);
            if (level == 0)
                continue;
            // A level without its own column in the tree has no index, so the filter path that
            // addLevels uses takes it.
            selections << (tree.indexes(level) ? tree.under(positionCode, level, below)
                                               : positionsUnder(positionCode, level, below));
            all += selections.last();
        }
        // Holders are read once for all the selections together, yet the loops below still go
        // selection by selection, so the lists get their codes in the order that separate
        // addLevels calls would give.
        const QHash<qint64, QList<QVariant>> holders = activeHolders(all);
        resolveContacts(holders);
        for (const QList<qint64> &selected : selections)
            for (qint64 position : selected) {
                for (const QVariant &contact : holders.value(position))
                    addStaff(staffCodeOf(contact));
                if (m_positionList)
                    m_newPositions << position;
            }
    }

private:
    static void store(Engine::DataSet &list, Engine::Field *field, QList<qint64> &codes)
    {
        auto *memory = dynamic_cast<Engine::MemTable *>(&list);
        if (!memory) {
            for (qint64 code : std::as_const(codes))
                appendCode(list, field, code);
        } else if (!codes.isEmpty()) {
            QList<QVariantList> rows;
            rows.reserve(codes.size());
            for (qint64 code : std::as_const(codes)) {
                QVariantList row(list.fieldCount());
                row[field->index()] = code;
                rows << row;
            }
            memory->appendRows(rows);
        }
        codes.clear();
    }

    // The position cursor read once, unfiltered as the selections of addLevels read it: each
    // row's level, and the rows under each code at each level in the cursor's order.
    class PositionTree
    {
    public:
        explicit PositionTree(Engine::DataSet &positions)
        {
            QStringList names{QStringLiteral("Code"), QStringLiteral("Level")};
            // Only the level columns the dataset has are read. This list records which they are:
            // its item 0 belongs to value 2 of a row, after Code and Level.
            QList<int> levels;
            for (int level = 1; level <= MaxLevel; ++level)
                if (positions.hasField(QStringLiteral("Level%1").arg(level))) {
                    names << QStringLiteral("Level%1").arg(level);
                    levels << level;
                }
            QList<QVariantList> rows;
            {
                ScopedFilter everything(positions, QString());
                rows = RuleSupport::readRows(positions, names);
            }
            for (const QVariantList &row : rows) {
                const qint64 code = row.at(0).toLongLong();
                const QVariant level = row.at(1);
                // The first row of a code decides its level. A null level is kept as 0, which
                // levelOf treats like a missing row.
                if (!m_levels.contains(code))
                    m_levels.insert(code, level.isNull() ? 0 : level.toInt());
                for (int column = 0; column < levels.size(); ++column) {
                    const QVariant at = row.at(column + 2);
                    // A row with Level1 = 7, Level2 = 12 and Level = 2 is filed under (1, 7) and
                    // (2, 12), so under(7, 1, true) and under(12, 2, false) both find it. A null
                    // column or a null level files nothing.
                    if (!at.isNull() && !level.isNull())
                        m_under[key(levels.at(column), at.toLongLong())] << Row{code, level.toInt()};
                }
            }
            // A column counts as indexed even when it holds no value, so an empty answer from
            // under is final and needs no filter.
            for (int level : levels)
                m_indexed.insert(level);
        }

        // The row's level as levelOf reads it.
        int levelOf(qint64 code) const
        {
            const int level = m_levels.value(code, 0);
            return level >= 1 && level <= MaxLevel ? level : 0;
        }

        bool indexes(int level) const { return m_indexed.contains(level); }

        // What positionsUnder selects: Level<level> = code, and Level = level (or above it).
        QList<qint64> under(qint64 code, int level, bool below) const
        {
            QList<qint64> codes;
            for (const Row &row : m_under.value(key(level, code)))
                if (below ? row.level > level : row.level == level)
                    codes << row.code;
            return codes;
        }

    private:
        struct Row
        {
            qint64 code;
            int level;
        };
        static QPair<int, qint64> key(int level, qint64 code) { return {level, code}; }

        QHash<qint64, int> m_levels;
        QHash<QPair<int, qint64>, QList<Row>> m_under;
        QSet<int> m_indexed;
    };

    QList<qint64> positionsUnder(qint64 positionCode, int level, bool below)
    {
        // %1 stands twice in the text, so the level fills both places: level 3, position 40 and
        // below give "(Level3 = 40) and (Level > 3)".
        ScopedFilter selection(m_positions, QStringLiteral("(Level%1 = %2) and (Level %3 %1)")
                                                .arg(level)
                                                .arg(positionCode)
                                                .arg(below ? QLatin1String(">") : QLatin1String("=")));
        QList<qint64> codes;
        for (const QVariantList &row : RuleSupport::readRows(m_positions, {QStringLiteral("Code")}))
            codes << row.first().toLongLong();
        return codes;
    }

    // The contacts of the active holdings of each position, in the position-staff order.
    QHash<qint64, QList<QVariant>> activeHolders(const QList<qint64> &selected)
    {
        QHash<qint64, QList<QVariant>> holders;
        // Without codes the named filter would end in an empty condition.
        if (selected.isEmpty())
            return holders;
        const bool named = selected.size() <= NamedKeysLimit;
        // Needed past the limit, where the filter keeps only active holdings and each row's
        // position is checked here: 100 positions are named in the filter, 101 are picked from
        // this set.
        const QSet<qint64> wanted(selected.begin(), selected.end());
        ScopedFilter selection(m_positionStaff,
                               named ? QStringLiteral("(Active = True) and (%1)").arg(anyOf(QStringLiteral("PositionCode"), selected))
                                     : QStringLiteral("Active = True"));
        for (const QVariantList &row :
             RuleSupport::readRows(m_positionStaff, {QStringLiteral("PositionCode"), QStringLiteral("ContactCode")})) {
            const qint64 position = row.at(0).toLongLong();
            if (named || wanted.contains(position))
                holders[position] << row.at(1);
        }
        return holders;
    }

    // Many contacts are resolved with one read of the staff table's two columns, in its order
    // and selection as a lookup would find them; a few are looked up as they come.
    void resolveContacts(const QHash<qint64, QList<QVariant>> &holders)
    {
        QSet<qint64> unknown;
        for (const QList<QVariant> &contacts : holders)
            for (const QVariant &contact : contacts)
                if (contact.isValid() && !m_staffByContact.contains(contact.toLongLong()))
                    unknown.insert(contact.toLongLong());
        if (unknown.size() <= NamedKeysLimit)
            return;
        QHash<qint64, qint64> found;
        for (const QVariantList &row : RuleSupport::readRows(m_staff, {QStringLiteral("ContactCode"), QStringLiteral("Code")})) {
            if (row.at(0).isNull())
                continue;
            const qint64 contact = row.at(0).toLongLong();
            if (unknown.contains(contact) && !found.contains(contact))
                found.insert(contact, row.at(1).toLongLong());
        }
        // Contacts without a staff row are cached as 0, so staffCodeOf does not look them up
        // again.
        for (qint64 contact : unknown)
            m_staffByContact.insert(contact, found.value(contact, 0));
    }

    // The staff code of a holder's contact: 0 without a contact or a staff row, or when the
    // lookup fails.
    qint64 staffCodeOf(const QVariant &contact)
    {
        if (!contact.isValid())
            return 0;
        const qint64 code = contact.toLongLong();
        if (const auto known = m_staffByContact.constFind(code); known != m_staffByContact.cend())
            return known.value();
        qint64 staffCode = 0;
        try {
            const QVariantList found = m_staff.lookup(QStringLiteral("ContactCode"), {code}, QStringLiteral("Code"));
            staffCode = found.isEmpty() ? 0 : found.first().toLongLong();
        } catch (const Engine::EngineError &) {
        }
        // A miss or a failed lookup is remembered as 0 too, so the contact is not tried again in
        // this build.
        m_staffByContact.insert(code, staffCode);
        return staffCode;
    }

    Engine::DataSet &m_staffList;
    Engine::Field *m_staffCode;
    // Null when the caller wants no positions; m_positionCode is null then too.
    Engine::DataSet *m_positionList;
    Engine::Field *m_positionCode;
    Engine::DataSet &m_positionStaff;
    Engine::DataSet &m_positions;
    Engine::DataSet &m_staff;
    QSet<qint64> m_listed;
    QList<qint64> m_newStaff, m_newPositions; // not yet in the lists, in the order met
    QHash<qint64, qint64> m_staffByContact;
};

} // namespace

// The lists are added to, not emptied first. WebLibrary in ShareState forces the selection below
// the position even when below is false.
void BuildAccessLevels(qint64 positionCode, Engine::DataSet &staffList, Engine::DataSet *positionList, bool below,
                       Engine::DataSet &positionStaff, Engine::DataSet &positions, Engine::DataSet &staff)
{
    AccessLists lists(staffList, positionList, positionStaff, positions, staff);
    lists.addLevels(positionCode, below || ShareState::instance().WebLibrary);
    lists.finish();
}

void BuildAccessLevelsOf(const QList<qint64> &positionCodes, Engine::DataSet &staffList,
                         Engine::DataSet *positionList, bool below, Engine::DataSet &positionStaff,
                         Engine::DataSet &positions, Engine::DataSet &staff)
{
    if (positionCodes.isEmpty())
        return;
    AccessLists lists(staffList, positionList, positionStaff, positions, staff);
    lists.addLevelsOf(positionCodes, below || ShareState::instance().WebLibrary);
    lists.finish();
}

// The employee goes in first, then the staff below each of the positions in PositionCurrentCodes,
// a ';' list such as "12;15;". An unknown staff code leaves both lists untouched; an employee
// without positions is still added.
void BuildCurrentPositions(qint64 staffCode, Engine::DataSet &staffList, Engine::DataSet *positionList,
                           Engine::DataSet &positionStaff, Engine::DataSet &positions, Engine::DataSet &staff)
{
    const QVariantList employee =
        staff.lookup(QStringLiteral("Code"), {staffCode}, QStringLiteral("PositionCurrentCodes"));
    if (employee.isEmpty())
        return;
    AccessLists lists(staffList, positionList, positionStaff, positions, staff);
    lists.addStaff(staffCode);
    for (const QString &code : employee.first().toString().split(u';', Qt::SkipEmptyParts))
        lists.addLevels(code.trimmed().toLongLong(), true);
    lists.finish();
}

// The filter compares one column and not Level itself, so unlike addLevels it takes rows of every
// depth under the code. For code 15 at level 2 it is "Level2 = 15". The codes are appended without
// a check for repeats.
void AddSubtreeCodes(qint64 code, const QString &fieldName, Engine::DataSet &memoryTable, Engine::DataSet &tree)
{
    Engine::Field *target = memoryTable.fieldByName(fieldName);
    const int level = levelOf(tree, code);
    if (level == 0)
        return;
    QList<QVariantList> rows;
    {
        ScopedFilter subtree(tree, QStringLiteral("Level%1 = %2").arg(level).arg(code));
        rows = RuleSupport::readRows(tree, {QStringLiteral("Code")});
    }
    for (const QVariantList &row : rows)
        appendCode(memoryTable, target, row.first().toLongLong());
}

// The user's keys are copied and the filter of userAccess put back before the first subtree is
// read. Each key brings in its whole subtree, so keys whose subtrees overlap append the shared
// codes once per key.
void LoadUserKeys(const QString &userCode, const QString &fieldName, int keyType, Engine::DataSet &tree,
                  Engine::DataSet &memoryTable, Engine::DataSet &userAccess)
{
    RuleSupport::openOrRefresh(userAccess);
    QList<QVariantList> keys;
    {
        ScopedFilter chosen(userAccess,
                            QStringLiteral("(UserCode = %1) and (KeyType = %2)").arg(quoted(userCode)).arg(keyType));
        keys = RuleSupport::readRows(userAccess, {QStringLiteral("Key")});
    }
    for (const QVariantList &key : keys)
        AddSubtreeCodes(key.first().toLongLong(), fieldName, memoryTable, tree);
}

} // namespace CustomShare
