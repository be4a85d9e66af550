#include "CustomShare.h"

#include "RuleSupport.h"

#include "shared/ShareState.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"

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
    return level >= 1 && level <= MaxLevel ? level : 0;
}

QString anyOf(const QString &field, const QList<qint64> &codes)
{
    QStringList terms;
    for (qint64 code : codes)
        terms << QStringLiteral("(%1 = %2)").arg(field).arg(code);
    return terms.join(QLatin1String(" or "));
}

QString quoted(const QString &text)
{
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
        list.cancel();
        throw;
    }
}

// The lists being built, with what they already hold, and the staff code of each contact met.
class AccessLists
{
public:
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
        appendCode(m_staffList, m_staffCode, code);
        m_listed.insert(code);
    }

    void addLevels(qint64 positionCode, bool below)
    {
        const int level = levelOf(m_positions, positionCode);
        if (level == 0)
            return;
        const QList<qint64> selected = positionsUnder(positionCode, level, below);
        const QHash<qint64, QList<QVariant>> holders = activeHolders(selected);
        resolveContacts(holders);
        for (qint64 position : selected) {
            for (const QVariant &contact : holders.value(position))
                addStaff(staffCodeOf(contact));
            if (m_positionList)
                appendCode(*m_positionList, m_positionCode, position);
        }
    }

private:
    QList<qint64> positionsUnder(qint64 positionCode, int level, bool below)
    {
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
        if (selected.isEmpty())
            return holders;
        const bool named = selected.size() <= NamedKeysLimit;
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
        m_staffByContact.insert(code, staffCode);
        return staffCode;
    }

    Engine::DataSet &m_staffList;
    Engine::Field *m_staffCode;
    Engine::DataSet *m_positionList;
    Engine::Field *m_positionCode;
    Engine::DataSet &m_positionStaff;
    Engine::DataSet &m_positions;
    Engine::DataSet &m_staff;
    QSet<qint64> m_listed;
    QHash<qint64, qint64> m_staffByContact;
};

} // namespace

void BuildAccessLevels(qint64 positionCode, Engine::DataSet &staffList, Engine::DataSet *positionList, bool below,
                       Engine::DataSet &positionStaff, Engine::DataSet &positions, Engine::DataSet &staff)
{
    AccessLists lists(staffList, positionList, positionStaff, positions, staff);
    lists.addLevels(positionCode, below || ShareState::instance().WebLibrary);
}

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
}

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
