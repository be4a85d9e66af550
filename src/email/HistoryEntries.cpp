/*
 * Reads the send flags of the history rows in one go, narrows the history cursor for the length of
 * a scope, and writes the cancel stamp on an entry.
 */
#include "HistoryEntries.h"

#include "engine/Field.h"
#include "platform/AppState.h"

namespace HistoryEntries {

QList<Row> states(const Engine::DataSet &history)
{
    QList<Engine::Field *> flags;
    for (const char *flag : {"SuccessFlag", "CancelFlag", "OverriddenFlag"})
        flags << history.fieldByName(QLatin1String(flag));
    QList<Row> rows;
    // Indexes 0, 1 and 2 follow the order of the flags list above and the member order of State,
    // so a change to one needs the same change in the others.
    for (const Engine::RowValues &row : history.columnValuesWithBookmarks(flags))
        rows << Row{row.bookmark, {row.values.value(0).toBool(), row.values.value(1).toBool(), row.values.value(2).toBool()}};
    return rows;
}

ScopedEntries::ScopedEntries(Engine::DataSet &history, const QString &filter)
{
    if (!(history.isFiltered() && history.filter() == filter))
        m_scope.emplace(history, filter);
}

// The caller puts the row into edit beforehand and posts it afterwards.
void stampCancelled(Engine::DataSet &history, const QDateTime &when)
{
    history.fieldByName(QStringLiteral("CancelFlag"))->setAsBoolean(true);
    history.fieldByName(QStringLiteral("CancelBy"))->setAsString(AppState::instance().userCode);
    history.fieldByName(QStringLiteral("CancelDate"))->setAsDate(when.date());
    history.fieldByName(QStringLiteral("CancelTime"))->setValue(when.time());
}

} // namespace HistoryEntries
