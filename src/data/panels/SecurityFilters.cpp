#include "SecurityFilters.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/ShareState.h"

#include <QStringList>
#include <algorithm>

namespace CustomData {

namespace {

constexpr int ViewSubordinates = 2;
constexpr int ViewOwnDetails = 4;
constexpr int ViewSecurityLevel = 8;
constexpr int ViewChosen = 16;
constexpr int ListPage = 1000;

enum class Rule { Staff, Codes, Areas };

// Each filtered table, the list of codes it is held against and the rule.
struct FilteredTable
{
    SecurityFilterGroup group;
    const char *table;
    const char *list;
    const char *column;
    Rule rule;
};

const FilteredTable FilteredTables[] = {
    {SecurityFilterGroup::People, "TStaff", "memStaff", "StaffCode", Rule::Staff},
    {SecurityFilterGroup::People, "TPosition", "memPosition", "PositionCode", Rule::Codes},
    {SecurityFilterGroup::People, "TLocation", "memLocation", "LocationCode", Rule::Codes},
    {SecurityFilterGroup::People, "TcomContact", "memContact", "ContactCode", Rule::Codes},
    {SecurityFilterGroup::Areas, "TArea", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "FAreaLookup", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "FAreaWork", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "TCommittee", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "TEquipment", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "TIncident", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "THazard", "memArea", "AreaCode", Rule::Areas},
    {SecurityFilterGroup::Areas, "TCommitteeAudit", "memArea", "AreaCode", Rule::Areas},
};

bool has(const ViewScope &scope, int bit)
{
    return (scope.which & bit) != 0;
}

bool viewsByList(const ViewScope &scope)
{
    return has(scope, ViewSubordinates) || has(scope, ViewChosen) || has(scope, ViewOwnDetails);
}

} // namespace

ViewScope ViewScope::current()
{
    const auto &login = AdministrationServices::values();
    return {ShareState::instance().UserViewWhich, login.UserViewNbr, login.UserViewNbrBelow};
}

QSet<qint64> visibleCodes(const Engine::DataSet &list, const QString &column)
{
    QSet<qint64> codes;
    const Engine::Field *field = list.fieldByName(column);
    for (int recNo = 1;; recNo += ListPage) {
        const QList<Engine::RowValues> rows = list.rowsAt(recNo, ListPage);
        for (const Engine::RowValues &row : rows)
            codes.insert(row.values.at(field->index()).toLongLong());
        if (rows.size() < ListPage)
            break;
    }
    return codes;
}

bool staffVisible(qint64 code, const QVariant &securityLevel, const QSet<qint64> &staff, const ViewScope &scope)
{
    if (viewsByList(scope) && staff.contains(code))
        return true;
    return has(scope, ViewSecurityLevel) && levelVisible(securityLevel, scope);
}

bool levelVisible(const QVariant &securityLevel, const ViewScope &scope)
{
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
    return has(scope, ViewSecurityLevel);
}

bool limitedByArea(const ViewScope &scope)
{
    return has(scope, ViewChosen);
}

QString codeSetSql(const QString &column, const QSet<qint64> &codes)
{
    if (codes.isEmpty())
        return QStringLiteral("1 = 0");
    QList<qint64> sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList numbers;
    numbers.reserve(sorted.size());
    for (qint64 code : std::as_const(sorted))
        numbers << QString::number(code);
    return column + QStringLiteral(" IN (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
}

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

QString staffFilter(const QSet<qint64> &staff, const ViewScope &scope)
{
    QStringList accepted;
    if (viewsByList(scope) && !staff.isEmpty())
        accepted << codeSetFilter(QStringLiteral("Code"), staff);
    if (has(scope, ViewSecurityLevel))
        accepted << QStringLiteral("(SecurityLevel %1 %2)").arg(scope.below ? "<=" : "=").arg(scope.level);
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

int SwitchSecurityFilters(SecurityFilterGroup group, const DataRules::DataSetFinder &find, const ViewScope &scope)
{
    if (scope.which == 0 || has(scope, 1))
        return 0;
    int filtered = 0;
    for (const FilteredTable &row : FilteredTables) {
        Engine::DataSet *table = row.group == group ? find(QLatin1String(row.table)) : nullptr;
        const Engine::DataSet *list = table ? find(QLatin1String(row.list)) : nullptr;
        if (!list)
            continue;
        const QSet<qint64> codes = visibleCodes(*list, QLatin1String(row.column));
        switch (row.rule) {
        case Rule::Staff:
            applySecurityFilter(*table, staffFilter(codes, scope));
            break;
        case Rule::Codes:
            applySecurityFilter(*table, codeSetFilter(QStringLiteral("Code"), codes));
            break;
        case Rule::Areas:
            applySecurityFilter(*table, areaFilter(table->findField(QStringLiteral("AreaCode")) != nullptr, codes));
            break;
        }
        ++filtered;
    }
    return filtered;
}

void applySecurityFilter(Engine::DataSet &dataSet, const QString &securityFilter)
{
    const QString current = dataSet.filter();
    if (current.contains(securityFilter)) // switched on already
        return;
    dataSet.setFilter(current.trimmed().isEmpty()
                          ? securityFilter
                          : QStringLiteral("(%1) and (%2)").arg(current, securityFilter));
    dataSet.setFiltered(true);
}

} // namespace CustomData
