/*
 * Turns a user's view scope into a restriction on a data set's rows, written twice: as SQL on
 * alias A and as a filter on the bare field. The selection table picks the route: areas,
 * locations, or a code list that staff levels may narrow further. A default Visibility means no
 * restriction, whereas an empty code set still comes back as restricted.
 */
#include "ReportVisibility.h"

#include "engine/DataSet.h"

namespace ReportQuery {

namespace {

QSet<qint64> listCodes(const VisibilityInput &input)
{
    const QString column = CustomData::listColumn(input.selectionTable);
    // Without a callback, a list column or an active list the codes are empty, and the callers
    // still restrict by them.
    const Engine::DataSet *set = input.listOf && !column.isEmpty() ? input.listOf(input.selectionTable) : nullptr;
    return set && set->isActive() ? CustomData::visibleCodes(*set, column) : QSet<qint64>();
}

QString aliased(const QString &field)
{
    return QStringLiteral("A.'") + field + QLatin1Char('\'');
}

Visibility codeSet(const QString &keyField, const QSet<qint64> &codes)
{
    return {true, CustomData::codeSetSql(aliased(keyField), codes), CustomData::codeSetFilter(keyField, codes)};
}

} // namespace

Visibility RecordVisibility(const VisibilityInput &input)
{
    using namespace CustomData;
    const ViewScope &scope = input.scope;
    // The lowest bit lifts the limits whatever else is set: a which of 6 goes on, 7 returns
    // unrestricted.
    if (scope.which == 0 || (scope.which & 1) || input.keyField.isEmpty() || input.selectionTable.isEmpty())
        return {};
    const QString list = input.selectionTable.toLower();
    if (list == QLatin1String("memarea")) {
        if (!limitedByArea(scope))
            return {};
        const QSet<qint64> areas = listCodes(input);
        const QString areaField = input.hasAreaField ? QStringLiteral("AreaCode") : QString();
        return {true, areaSql(areaField.isEmpty() ? QString() : aliased(areaField), aliased(QStringLiteral("Code")), areas),
                areaFilter(input.hasAreaField, areas)};
    }
    if (list == QLatin1String("memlocation"))
        return limitedByList(scope) ? codeSet(input.keyField, listCodes(input)) : Visibility();

    const bool byList = limitedByList(scope);
    const bool byLevel = list == QLatin1String("memstaff") && limitedByLevel(scope);
    if (!byList && !byLevel)
        return {};
    if (!input.linked)
        return codeSet(input.keyField, {});
    QSet<qint64> codes;
    if (byList)
        codes = listCodes(input);
    if (byLevel) {
        QSet<qint64> atLevel;
        if (input.staffLevels)
            for (const auto &[code, level] : input.staffLevels())
                if (levelVisible(level, scope))
                    atLevel.insert(code);
        // Both limits must hold: codes {1,2,3} and levels {2,3,4} leave {2,3}.
        codes = byList ? codes.intersect(atLevel) : atLevel;
    }
    return codeSet(input.keyField, codes);
}

} // namespace ReportQuery
