#include "ActiveFlags.h"

#include "engine/DataSet.h"
#include "platform/Clock.h"

#include <QList>

namespace CommonData {

namespace {

struct FilterCleared
{
    Engine::DataSet &dataSet;
    ~FilterCleared()
    {
        dataSet.setFiltered(false);
        dataSet.setFilter(QString());
    }
};

} // namespace

QString activeFlagFilter(const QString &startField, const QString &finishField, const QString &activeField,
                         const QDate &today)
{
    const QString d = u'\'' + today.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    const QString &s = startField;
    const QString &f = finishField;
    const QString &a = activeField;
    return QStringLiteral("((((") + s + QStringLiteral(" <= ") + d + QStringLiteral(") and ((") + f
           + QStringLiteral(" >= ") + d + QStringLiteral(") or (") + f + QStringLiteral(" = NULL))) and ") + a
           + QStringLiteral(" = False) or (((") + s + QStringLiteral(" > ") + d + QStringLiteral(") or ((") + f
           + QStringLiteral(" < ") + d + QStringLiteral(") and (") + f + QStringLiteral(" <> NULL))) and ") + a
           + QStringLiteral(" = True))");
}

int checkChangeActiveFlag(Engine::DataSet &table, const QString &startField, const QString &finishField,
                          const QString &activeField)
{
    table.fieldByName(startField);
    table.fieldByName(finishField);
    Engine::Field *active = table.fieldByName(activeField);

    FilterCleared cleared{table};
    table.setFilter(activeFlagFilter(startField, finishField, activeField, Clock::today()));
    table.setFiltered(true);
    // The rows are gathered in one pass and flipped with the filter off: under the filter every
    // post would look for the flipped row's neighbours among the rows that still show, a scan of
    // the table each time.
    QList<Engine::Bookmark> stale;
    for (table.first(); !table.eof(); table.next())
        stale.append(table.bookmark());
    table.setFiltered(false);
    for (const Engine::Bookmark &row : std::as_const(stale)) {
        table.gotoBookmark(row);
        table.edit();
        active->setAsBoolean(!active->asBoolean());
        table.post();
    }
    const int count = int(stale.size());
    return count;
}

} // namespace CommonData
