/*
 * Turns the lists of visible codes into filters on the record tables. The two switch functions
 * find their rows in FilteredTables, read the list with visibleCodes, build the text for the row's
 * rule and pass it to applySecurityFilter. InstalledFilters remembers a dataset's own text apart
 * from the security text, so one can be replaced while the other stays. The texts hold the codes
 * as they were at that moment, so after a list changes the switch must be called again. Other
 * functions express the same limits for SQL statements and for single records, and must be kept in
 * step with the filter texts.
 */
#include "SecurityFilters.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/ShareState.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace CustomData {

namespace {

using namespace ViewBits;
constexpr int ListPage = 1000;

// Areas: an area table, held by its own Code; AreaRecords: rows tied to an area by AreaCode. Told
// apart here, since a lookup cursor gets its fields only when it opens.
enum class Rule { Staff, Codes, Areas, AreaRecords };

// Each filtered table, the list of codes it is held against and the rule.
struct FilteredTable
{
    SecurityFilterGroup group;
    const char *table;
    const char *list;
    const char *column;
    Rule rule;
};

// A table name may appear only once, because SwitchSecurityFilter stops at the first match. Rows
// that share a list must name the same column, because listColumn answers from the first of them.
const FilteredTable FilteredTables[] = {
    {SecurityFilterGroup::People, "TStaff", "memStaff", "StaffCode", Rule::Staff},
    {SecurityFilterGroup::People, "TPosition", "memPosition", "PositionCode", Rule::Codes},
    {SecurityFilterGroup::People, "TLocation", "memLocation", "LocationCode", Rule::Codes},
    {SecurityFilterGroup::People, "TcomContact", "memContact", "ContactCode", Rule::Codes},
    {SecurityFilterGroup::Areas, "TArea", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "FAreaLookup", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "FAreaWork", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "TCommittee", "memArea", "AreaCode", Rule::AreaRecords},
    {SecurityFilterGroup::Areas, "TEquipment", "memArea", "AreaCode", Rule::AreaRecords},
    {SecurityFilterGroup::Areas, "TIncident", "memArea", "AreaCode", Rule::AreaRecords},
    {SecurityFilterGroup::Areas, "THazard", "memArea", "AreaCode", Rule::AreaRecords},
    {SecurityFilterGroup::Areas, "TCommitteeAudit", "memArea", "AreaCode", Rule::AreaRecords},
    // The lookups behind the selection combos: a combo offers no row of a hidden area.
    {SecurityFilterGroup::Areas, "FCommitteeLookup", "memArea", "AreaCode", Rule::AreaRecords},
    {SecurityFilterGroup::Areas, "FEquipmentLookup", "memArea", "AreaCode", Rule::AreaRecords},
    {SecurityFilterGroup::Areas, "FIncidentLookup", "memArea", "AreaCode", Rule::AreaRecords},
    {SecurityFilterGroup::Areas, "FHazardLookup", "memArea", "AreaCode", Rule::AreaRecords},
};

// What was installed on each filtered dataset: its own filter text and the security filter,
// and the combined text set, to tell whether someone changed the filter since. An entry goes
// with its dataset.
class InstalledFilters : public Engine::DataSetListener
{
public:
    struct Entry
    {
        QString own;
        QString security;
        QString combined;
    };

    static InstalledFilters &instance()
    {
        static InstalledFilters filters;
        return filters;
    }

    // Works out what the dataset's own text is now. If own O and security S were installed as "(O)
    // and (S)" and the filter has since become X, then X is the own text and S is kept, so the
    // next install gives "(X) and (S)". If the filter has become just S, the own text is empty,
    // which avoids "(S) and (S)".
    Entry entryOf(const Engine::DataSet &dataSet) const
    {
        Entry entry = m_entries.value(&dataSet);
        if (entry.combined != dataSet.filter()) // set by someone else: that text is its own
            entry.own = entry.security.isEmpty() || dataSet.filter() != entry.security ? dataSet.filter() : QString();
        return entry;
    }

    void install(Engine::DataSet &dataSet, const QString &own, const QString &security)
    {
        // The brackets keep an "or" inside either text from reaching across the "and". Both texts
        // go into one arg() call, so a "%2" within the own text is not taken for a placeholder.
        QString combined = own.trimmed().isEmpty() ? security
                           : security.isEmpty()    ? own
                                                   : QStringLiteral("(%1) and (%2)").arg(own, security);
        if (!m_entries.contains(&dataSet))
            dataSet.addListener(this);
        m_entries.insert(&dataSet, {own, security, combined});
        dataSet.setFilter(combined);
        // A record-filter callback works only while filtering is on, so filtering stays on for it
        // even when the text is empty.
        dataSet.setFiltered(!combined.trimmed().isEmpty() || bool(dataSet.onFilterRecord));
    }

    void forget(Engine::DataSet &dataSet) { m_entries.remove(&dataSet); }

    // Entries are keyed by address; without this removal, a new dataset created at the same
    // address would take over the old one's filters.
    void dataSetDestroyed(Engine::DataSet &dataSet) override { m_entries.remove(&dataSet); }

private:
    QHash<const Engine::DataSet *, Entry> m_entries;
};


bool has(const ViewScope &scope, int bit)
{
    return (scope.which & bit) != 0;
}

// These three views all put their staff into memStaff, so one test covers them; the security level
// is checked apart because it needs no list.
bool viewsByList(const ViewScope &scope)
{
    return has(scope, Subordinates) || has(scope, Chosen) || has(scope, OwnDetails);
}

} // namespace

ViewScope ViewScope::current()
{
    // The values are given in the member order of ViewScope: which, level, below.
    const auto &login = AdministrationServices::values();
    return {ShareState::instance().UserViewWhich, login.UserViewNbr, login.UserViewNbrBelow};
}

QSet<qint64> visibleCodes(const Engine::DataSet &list, const QString &column)
{
    QSet<qint64> codes;
    const Engine::Field *field = list.fieldByName(column);
    // Record numbers start at 1 and a short page ends the loop: 2500 rows are read from 1, 1001
    // and 2001, the last page holding 500. A list of exactly 1000 rows takes a second, empty page
    // to finish.
    for (int recNo = 1;; recNo += ListPage) {
        const QList<Engine::RowValues> rows = list.rowsAt(recNo, ListPage);
        for (const Engine::RowValues &row : rows)
            codes.insert(row.values.at(field->index()).toLongLong());
        if (rows.size() < ListPage)
            break;
    }
    return codes;
}

// The record-by-record form of staffFilter: being on the list or passing the level is enough, and
// neither can veto the other.
bool staffVisible(qint64 code, const QVariant &securityLevel, const QSet<qint64> &staff, const ViewScope &scope)
{
    if (viewsByList(scope) && staff.contains(code))
        return true;
    return has(scope, SecurityLevel) && levelVisible(securityLevel, scope);
}

bool levelVisible(const QVariant &securityLevel, const ViewScope &scope)
{
    // Tested before the conversion, since a null would become level 0 and pass for a user who also
    // sees lower levels.
    if (!securityLevel.isValid() || securityLevel.isNull())
        return false;
    const qint64 level = securityLevel.toLongLong();
    return scope.below ? level <= scope.level : level == scope.level;
}

QString listColumn(const QString &list)
{
    for (const FilteredTable &row : FilteredTables)
        if (list.compare(QLatin1String(row.list), Qt::CaseInsensitive) == 0)
            return QLatin1String(row.column);
    return {};
}

bool limitedByList(const ViewScope &scope)
{
    return viewsByList(scope);
}

bool limitedByLevel(const ViewScope &scope)
{
    return has(scope, SecurityLevel);
}

bool limitedByArea(const ViewScope &scope)
{
    return has(scope, Chosen);
}

QString codeSetSql(const QString &column, const QSet<qint64> &codes)
{
    // An IN with empty brackets is not valid SQL, so a condition that is false for every row
    // stands in for it.
    if (codes.isEmpty())
        return QStringLiteral("1 = 0");
    // A QSet has no fixed order; sorting gives the same text for the same codes, so {7, 4} on
    // "s.Code" becomes "s.Code IN (4,7)".
    QList<qint64> sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList numbers;
    numbers.reserve(sorted.size());
    for (qint64 code : std::as_const(sorted))
        numbers << QString::number(code);
    return column + QStringLiteral(" IN (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
}

// For areas {3, 1} on "a.AreaCode" the result is "(a.AreaCode IS NULL) or (a.AreaCode = 0) or
// (a.AreaCode IN (1,3))". There are no brackets around the whole, so a caller that joins it to
// other conditions with "and" must add them.
QString areaSql(const QString &areaColumn, const QString &codeColumn, const QSet<qint64> &areas)
{
    if (areaColumn.isEmpty())
        return codeSetSql(codeColumn, areas);
    QString text = QStringLiteral("(%1 IS NULL) or (%1 = 0)").arg(areaColumn);
    if (!areas.isEmpty())
        text += QStringLiteral(" or (") + codeSetSql(areaColumn, areas) + QLatin1Char(')');
    return text;
}

bool areaCodeVisible(const QVariant &areaCode, const QSet<qint64> &areas)
{
    if (!areaCode.isValid() || areaCode.isNull() || areaCode.toLongLong() == 0)
        return true;
    return areas.contains(areaCode.toLongLong());
}

QString codeSetFilter(const QString &field, const QSet<qint64> &codes)
{
    // An empty set must still give a text, because install() treats an empty security text as no
    // limit at all.
    if (codes.isEmpty())
        return QStringLiteral("%1 = NULL").arg(field);
    QList<qint64> sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList terms;
    terms.reserve(sorted.size());
    for (qint64 code : std::as_const(sorted))
        terms << QStringLiteral("(%1 = %2)").arg(field).arg(code);
    return QStringLiteral("(") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// With codes {7, 4}, which = 10, level 3 and below set, the text is "((Code = 4) or (Code = 7)) or
// (SecurityLevel <= 3)". An empty list adds no term, so a view that also has a level is held by
// the level alone.
QString staffFilter(const QSet<qint64> &staff, const ViewScope &scope)
{
    QStringList accepted;
    if (viewsByList(scope) && !staff.isEmpty())
        accepted << codeSetFilter(QStringLiteral("Code"), staff);
    if (has(scope, SecurityLevel))
        accepted << QStringLiteral("(SecurityLevel %1 %2)").arg(scope.below ? "<=" : "=").arg(scope.level);
    // Neither a listed code nor a level applies, so the text for an empty set is used instead of
    // an empty one, which would lift the limit.
    if (accepted.isEmpty())
        return codeSetFilter(QStringLiteral("Code"), {});
    return accepted.join(QStringLiteral(" or "));
}

QString areaFilter(bool hasAreaField, const QSet<qint64> &areas)
{
    if (!hasAreaField)
        return codeSetFilter(QStringLiteral("Code"), areas);
    QString text = QStringLiteral("(AreaCode = NULL) or (AreaCode = 0)");
    if (!areas.isEmpty())
        text += QStringLiteral(" or ") + codeSetFilter(QStringLiteral("AreaCode"), areas);
    return text;
}

namespace {

void filterOne(const FilteredTable &row, Engine::DataSet &table, const Engine::DataSet &list, const ViewScope &scope)
{
    const QSet<qint64> codes = visibleCodes(list, QLatin1String(row.column));
    switch (row.rule) {
    case Rule::Staff:
        applySecurityFilter(table, staffFilter(codes, scope));
        break;
    case Rule::Codes:
        applySecurityFilter(table, codeSetFilter(QStringLiteral("Code"), codes));
        break;
    case Rule::Areas:
    case Rule::AreaRecords:
        // Only the rule decides whether AreaCode or Code is compared; the table's fields are not
        // consulted, as a closed lookup has none yet.
        applySecurityFilter(table, areaFilter(row.rule == Rule::AreaRecords, codes));
        break;
    }
}

// The All bit wins over the others, so which = 17 is unrestricted, and so is a scope with no bits
// set.
bool restricted(const ViewScope &scope)
{
    return scope.which != 0 && !has(scope, All);
}

} // namespace

int SwitchSecurityFilters(SecurityFilterGroup group, const DataRules::DataSetFinder &find, const ViewScope &scope)
{
    if (!restricted(scope))
        return 0;
    int filtered = 0;
    for (const FilteredTable &row : FilteredTables) {
        Engine::DataSet *table = row.group == group ? find(QLatin1String(row.table)) : nullptr;
        // The list is sought only once the table is found; if either is missing, the row is passed
        // over and not counted.
        const Engine::DataSet *list = table ? find(QLatin1String(row.list)) : nullptr;
        if (!list)
            continue;
        filterOne(row, *table, *list, scope);
        ++filtered;
    }
    return filtered;
}

bool SwitchSecurityFilter(const QString &tableName, const DataRules::DataSetFinder &find, const ViewScope &scope)
{
    if (!restricted(scope))
        return false;
    for (const FilteredTable &row : FilteredTables) {
        if (tableName.compare(QLatin1String(row.table), Qt::CaseInsensitive) != 0)
            continue;
        Engine::DataSet *table = find(QLatin1String(row.table));
        const Engine::DataSet *list = table ? find(QLatin1String(row.list)) : nullptr;
        if (!list)
            return false;
        filterOne(row, *table, *list, scope);
        return true;
    }
    return false;
}

void applySecurityFilter(Engine::DataSet &dataSet, const QString &securityFilter)
{
    // entryOf runs before install overwrites the entry, so own text set directly on the dataset
    // since the last call is picked up and kept.
    InstalledFilters &installed = InstalledFilters::instance();
    installed.install(dataSet, installed.entryOf(dataSet).own, securityFilter);
}

QString securityFilterOf(const Engine::DataSet &dataSet)
{
    return InstalledFilters::instance().entryOf(dataSet).security;
}

void setFilterKeepingSecurity(Engine::DataSet &dataSet, const QString &filter)
{
    InstalledFilters &installed = InstalledFilters::instance();
    installed.install(dataSet, filter, installed.entryOf(dataSet).security);
}

void clearFilterAndSecurity(Engine::DataSet &dataSet)
{
    // With the entry gone and the text emptied, a later applySecurityFilter starts with no own
    // text and brings nothing back from before.
    InstalledFilters::instance().forget(dataSet);
    dataSet.setFiltered(false);
    dataSet.setFilter(QString());
}

} // namespace CustomData
