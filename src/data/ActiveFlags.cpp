/*
 * Brings a table's active flag into line with its start and finish dates as they stand today. A
 * filter expression picks out the rows whose flag looks wrong, their bookmarks are collected, and
 * each row is then visited again and judged in code before it is written. The day is read once, so
 * a pass that runs over midnight judges its rows by one date. The filter text and the code's own
 * decision state the same rule twice and have to be changed together.
 */
#include "ActiveFlags.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "platform/Clock.h"
#include "shared/custom/RuleSupport.h"

#include <QList>

namespace CommonData {

QString activeFlagFilter(const QString &startField, const QString &finishField, const QString &activeField,
                         const QDate &today)
{
    const QString d = u'\'' + today.toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    const QString &s = startField;
    const QString &f = finishField;
    const QString &a = activeField;
    // Two halves joined by "or": inactive rows whose period covers the day, then active rows whose
    // period does not. Both halves test the finish against NULL, so an open-ended row counts as
    // running and not as past.
    return QStringLiteral("((((") + s + QStringLiteral(" <= ") + d + QStringLiteral(") and ((") + f
           + QStringLiteral(" >= ") + d + QStringLiteral(") or (") + f + QStringLiteral(" = NULL))) and ") + a
           + QStringLiteral(" = False) or (((") + s + QStringLiteral(" > ") + d + QStringLiteral(") or ((") + f
           + QStringLiteral(" < ") + d + QStringLiteral(") and (") + f + QStringLiteral(" <> NULL))) and ") + a
           + QStringLiteral(" = True))");
}

std::optional<bool> activeFlagFor(const QDate &start, const QDate &finish, const QDate &today)
{
    // Both ends are inclusive: with start 1 and finish 10, day 10 still gives true and day 11
    // falls through to false below.
    if (start.isValid() && start <= today && (!finish.isValid() || finish >= today))
        return true;
    if ((start.isValid() && start > today) || (finish.isValid() && finish < today))
        return false;
    // Reached without a start when the finish is empty or not yet past; the pass then leaves the
    // row's flag alone.
    return std::nullopt;
}

QDate dayOf(const Engine::Field &field)
{
    return field.isNull() ? QDate() : field.value().toDate();
}

int checkChangeActiveFlag(Engine::DataSet &table, const QString &startField, const QString &finishField,
                          const QString &activeField, const ActiveFlagSteps &steps)
{
    const QList<Engine::Field *> f = RuleSupport::requireFields(table, {startField, finishField, activeField});
    Engine::Field &start = *f[0];
    Engine::Field &finish = *f[1];
    Engine::Field &active = *f[2];
    const QDate today = Clock::today();

    // The rows are gathered in one pass and written with the table's own filter back: under the
    // pass's filter every post would look for the written row's neighbours among the rows that
    // still show, a scan of the table each time.
    QList<Engine::Bookmark> rows;
    {
        const QString stale = activeFlagFilter(startField, finishField, activeField, today);
        const RuleSupport::ScopedFilter selection(
            table, steps.condition.isEmpty() ? stale : u'(' + steps.condition + QStringLiteral(" and ") + stale + u')');
        for (table.first(); !table.eof(); table.next())
            rows.append(table.bookmark());
    }
    // Read after the selection's scope has closed, so this is the table's own state and not that
    // of the pass.
    const bool filtered = table.isFiltered();
    table.setFiltered(false);
    struct Refilter
    {
        Engine::DataSet &table;
        bool filtered;
        // Runs on return and also when a step or a post throws.
        ~Refilter() { table.setFiltered(filtered); }
    } refilter{table, filtered};

    int written = 0;
    for (const Engine::Bookmark &row : std::as_const(rows)) {
        table.gotoBookmark(row);
        const std::optional<bool> wanted = activeFlagFor(dayOf(start), dayOf(finish), today);
        // Rows that cannot be decided, or are right already, never enter edit, and neither step
        // runs for them.
        if (!wanted || active.asBoolean() == *wanted)
            continue;
        // Gets the value of the first decision, ahead of the edit; afterPost follows only a
        // completed post.
        if (steps.beforeWrite)
            steps.beforeWrite(table, *wanted);
        table.edit();
        // The edit read the row afresh: another workstation's pass may have set it meanwhile.
        const std::optional<bool> fresh = activeFlagFor(dayOf(start), dayOf(finish), today);
        if (!fresh || (!active.isNull() && active.asBoolean() == *fresh)) {
            table.cancel();
            continue;
        }
        active.setAsBoolean(*fresh);
        table.post();
        ++written;
        if (steps.afterPost)
            steps.afterPost(table);
    }
    return written;
}

} // namespace CommonData
