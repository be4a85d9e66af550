// The viewer's criteria value lists: the sources of the field row's drop-down.
#include "TFReport.h"

#include "reports/catalogue/ReportErrors.h"
#include "reports/lists/CriteriaLists.h"

#include "data/modules/CommonTables.h"
#include "screens/main/ModuleLookup.h"
#include "toolkit/DataGrid.h"

#include <QApplication>
#include <QTableView>

namespace Reports {

// Focus counts whether it is on the grid's view itself or on a widget inside it, such as an open
// cell editor.
bool TFReport::criteriaColumnFocused() const
{
    QTableView *view = ExtendedGrid2->view();
    if (!view->hasFocus() && !view->isAncestorOf(QApplication::focusWidget()))
        return false;
    // Without a current cell the column is -1; value() then returns a default column, whose field
    // name matches neither criteria column.
    const QString field = ExtendedGrid2->columns().value(view->currentIndex().column()).fieldName;
    return field == QLatin1String("Criteria1") || field == QLatin1String("Criteria2");
}

// Asks the report's own component lookup first and the common tables second, so a set found by the
// former wins. The result is null when neither has it, and callers must check for that.
Engine::DataSet *TFReport::listSource(const QString &component) const
{
    if (Engine::DataSet *set = componentOf()(component))
        return set;
    TCommonTables *common = ModuleLookup::commonTables();
    return common ? common->component(component) : nullptr;
}

bool TFReport::SetCriteriaDropDown(const QString &fieldName)
{
    return SetCriteriaDropDown(fieldName, criteriaColumnFocused());
}

// Taking the focus as an argument lets a caller decide it; the overload above works it out from
// the grid. Without focus m_lookupList is left as it was.
bool TFReport::SetCriteriaDropDown(const QString &fieldName, bool criteriaFocused)
{
    bool filled = false;
    if (!criteriaFocused)
        return false;
    ReportCustom::Guarded(QStringLiteral("SetCriteriaDropDown"), [&] {
        const ReportCriteriaLists::Plan plan =
            ReportCriteriaLists::planFor(fieldName, m_dataSet, m_tables.baseFile);
        const auto fill = [&](const QList<ReportCriteriaLists::Source> &sources) {
            bool first = true;
            for (const ReportCriteriaLists::Source &source : sources) {
                // A source without a component carries its own values, so it goes on with a null
                // table. A named component that can't be found is skipped.
                Engine::DataSet *table = source.component.isEmpty() ? nullptr : listSource(source.component);
                if (!source.component.isEmpty() && !table)
                    continue; // a list whose cursor this installation lacks
                // first stays true until a source is really used, so a skipped one does not use it
                // up. filled keeps the result of the last source only.
                filled = SetFieldLookupList(table, table ? source.column : source.values, first);
                first = false;
            }
        };
        m_lookupList.clear();
        fill(plan.sources);
        // The fallback is tried only when the planned sources left the list empty, never in
        // addition to them.
        if (m_lookupList.isEmpty() && !plan.fallback.isEmpty())
            fill(plan.fallback);
    });
    return filled && !m_lookupList.isEmpty();
}

} // namespace Reports
