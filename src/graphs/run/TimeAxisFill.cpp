/*
 * Gives a work table's rows their x-axis numbers and, for an even time line, adds zero rows for
 * the intervals without data. Both entry points read the rows in plotting order and use plain
 * numbering unless the graph is date keyed with an even line. Otherwise they number the "NO DATE"
 * and "FUTURE" rows first and then walk from the first time label to the last, placing one label
 * per step. The legend text is the key throughout: a label from the walk must equal the stored
 * legend exactly, or a zero row is added beside the real one.
 */
#include "TimeAxisFill.h"

#include "WorkTable.h"
#include "graphs/time/TimeLabels.h"

#include <QDate>
#include <QLocale>

#include <optional>

namespace TimeAxisFill {
namespace {

// A span of exactly this many days is plotted without a question.
constexpr int MaximumDays = 1000;
// Ends a label walk that never meets its last label.
constexpr int MaximumSteps = 1000;

QString shortDate(const QDate &date) { return QLocale().toString(date, QLocale::ShortFormat); }

// Labels come either as year-month-day or already in the user's short date, so both are tried. Ten
// characters cut off a time: "2024-03-05 00:00:00" reads as 5 March 2024. Other text gives an
// invalid date, which the caller must test.
QDate readDate(const QString &label)
{
    const QDate iso = QDate::fromString(label.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return iso.isValid() ? iso : QLocale().toDate(label.trimmed(), QLocale::ShortFormat);
}

QString legendOf(const QVariantMap &row) { return row.value(QStringLiteral("legend")).toString(); }
// The rows must not be empty; both callers return before this when they are. The first row's type
// stands for the whole table.
int queryTypeOf(const std::vector<QVariantMap> &rows) { return rows.front().value(QStringLiteral("querytype")).toInt(); }

// Step 8: one number per run of equal legends, and the label's sort date for calendar and band
// labels other than days.
void plainNumbering(WorkTable &table, const Walk &walk)
{
    const std::vector<QVariantMap> rows = table.rows(walk.order);
    // Starting below zero makes the first label 0: legends A, A, B get 0, 0, 1. The even walk
    // counts from 1 instead.
    int counter = -1;
    QString previous;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString legend = legendOf(rows[i]);
        if (i == 0 || legend != previous)
            ++counter;
        previous = legend;
        QVariantMap values{{QStringLiteral("xaxis"), counter}};
        const int type = rows[i].value(QStringLiteral("querytype")).toInt();
        if (walk.dateKeyed && type != GraphTime::Day && type != GraphTime::NotTimeLabel)
            values.insert(QStringLiteral("key1"), GraphTime::GetDateKey(legend, walk.calendar));
        // The update reaches every row with this legend, so the order has to keep equal legends
        // together; one that came up again later would renumber its earlier rows too.
        table.update(QStringLiteral("legend"), legend, values);
    }
}

// Step 9.3: leading "NO DATE" rows count from 1, trailing "FUTURE" rows go on from there. Returns
// the counter and the rows between.
int numberOutsiders(WorkTable &table, const std::vector<QVariantMap> &rows, size_t &begin, size_t &end)
{
    // One "NO DATE" row gets 1, one "FUTURE" row gets 2, and the caller's first time label then
    // gets 3. Rows are found by legend, so two "NO DATE" rows both end at 2.
    int counter = 0;
    begin = 0;
    end = rows.size();
    while (begin < end && legendOf(rows[begin]) == NoDate)
        table.update(QStringLiteral("legend"), legendOf(rows[begin++]), {{QStringLiteral("xaxis"), ++counter}});
    while (end > begin && legendOf(rows[end - 1]) == Future)
        table.update(QStringLiteral("legend"), legendOf(rows[--end]), {{QStringLiteral("xaxis"), ++counter}});
    return counter;
}

// Step 9.6: the label's row gets its place and key, or a zero row is added for it.
void place(WorkTable &table, const Walk &walk, const QStringList &legends, int queryType, const QString &label,
           int counter, const QDate &key)
{
    // A label that has data keeps its yaxis; only its place and sort key change.
    if (legends.contains(label)) {
        table.update(QStringLiteral("legend"), label, {{QStringLiteral("xaxis"), counter}, {QStringLiteral("key1"), key}});
        return;
    }
    QVariantMap row{{QStringLiteral("QueryType"), queryType}, {QStringLiteral("legend"), label},
                    {QStringLiteral("yaxis"), 0},           {QStringLiteral("xaxis"), counter},
                    {QStringLiteral("key1"), key}};
    // The key columns differ by table: ChartAll of a one-series graph takes the label as
    // keyCombined, a ChartSort table as KeyPrimary with its other keys empty.
    if (walk.oneSeries) {
        row.insert(QStringLiteral("keyCombined"), label);
    } else {
        row.insert(QStringLiteral("SecondaryCombined"), QString());
        row.insert(QStringLiteral("KeyCombined"), QString());
        row.insert(QStringLiteral("KeyPrimary"), label);
        row.insert(QStringLiteral("KeySecondary"), QString());
    }
    table.append(row);
}

bool askDays(const Walk &walk, qint64 days, const char *warning)
{
    // Without an ask function a long axis is plotted unasked.
    if (days <= MaximumDays)
        return true;
    return !walk.ask || walk.ask(QStringLiteral("There are ") + QString::number(days) + QStringLiteral(" days to plot.  ")
                                 + QLatin1String(warning) + QStringLiteral("\r\rWould you still like to continue"));
}

// Rewrites day labels from year-month-day to the user's short date, in keyPrimary too.
void showDays(WorkTable &table, const std::vector<QVariantMap> &rows)
{
    const bool hasPrimary = table.hasColumn(QStringLiteral("keyPrimary"));
    for (const QVariantMap &row : rows) {
        const QString legend = legendOf(row);
        if (legend == NoDate || legend == Future)
            continue;
        const QDate date = QDate::fromString(legend.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            continue;
        QVariantMap values{{QStringLiteral("legend"), shortDate(date)}};
        if (hasPrimary)
            values.insert(QStringLiteral("keyPrimary"), shortDate(date));
        // The old legend is the search key, so the first of several equal rows rewrites them all
        // and later ones find nothing left to change.
        table.update(QStringLiteral("legend"), legend, values);
    }
}

} // namespace

std::pair<QString, QString> GetFirstLastLegendValue(const WorkTable &table, const QString &order)
{
    const QStringList legends = table.values(QStringLiteral("legend"), order);
    if (legends.isEmpty())
        return {};
    // This stands only when every label is "NO DATE". The two scans each skip just one marker, so
    // a table of "NO DATE" then "FUTURE" gives "FUTURE" as first and "NO DATE" as last.
    QString first = legends.last();
    for (const QString &legend : legends)
        if (legend != NoDate) {
            first = legend;
            break;
        }
    QString last = legends.first();
    for (auto it = legends.crbegin(); it != legends.crend(); ++it)
        if (*it != Future) {
            last = *it;
            break;
        }
    return {first, last};
}

bool GroupDateSQL(WorkTable &table, const Walk &walk)
{
    std::vector<QVariantMap> rows = table.rows(walk.order);
    if (rows.empty())
        return true;
    const int queryType = queryTypeOf(rows);
    const bool days = queryType == GraphTime::Day;
    if (walk.dateKeyed && days) {
        showDays(table, rows);
        // Read again because the legends have just been rewritten and are compared below with
        // short dates.
        rows = table.rows(walk.order);
    }
    if (!walk.evenTime || !walk.dateKeyed) {
        plainNumbering(table, walk);
        return true;
    }
    size_t begin = 0, end = 0;
    int counter = numberOutsiders(table, rows, begin, end);
    QStringList legends;
    for (size_t i = begin; i < end; ++i)
        legends << legendOf(rows[i]);

    if (days) {
        const QDate first = readDate(walk.first), last = readDate(walk.last);
        if (!first.isValid() || !last.isValid())
            return true;
        // The difference leaves out one end: 1 to 31 January is 30, though 31 days are placed.
        const qint64 span = first.daysTo(last);
        // The question comes before the first zero row is added; the day labels and outsiders have
        // been updated by then.
        if (!askDays(walk, span, "It may take a while!"))
            return false;
        for (QDate day = first; day <= last && day.isValid(); day = day.addDays(1))
            place(table, walk, legends, queryType, shortDate(day), ++counter, day);
        return true;
    }

    // The walk starts at the graph's first label, not this table's, so the tables of several
    // series can get the same categories.
    std::optional<GraphTime::Step> step =
        GraphTime::Step{walk.first, GraphTime::GetDateKey(walk.first, true)};
    for (int steps = 0; step && steps < MaximumSteps; ++steps) {
        place(table, walk, legends, queryType, step->label, ++counter, step->key);
        // Tested after placing, so the last label gets its place too.
        if (step->label == walk.last)
            break;
        step = GraphTime::nextCalendarLabel(step->label, queryType);
    }
    return true;
}

bool GroupTimeAsOfSQL(WorkTable &table, const Walk &walk)
{
    const std::vector<QVariantMap> rows = table.rows(walk.order);
    if (rows.empty())
        return true;
    if (!walk.evenTime || !walk.dateKeyed) {
        plainNumbering(table, walk);
        return true;
    }
    const int queryType = queryTypeOf(rows);
    size_t begin = 0, end = 0;
    int counter = numberOutsiders(table, rows, begin, end);
    // With only outsiders there is no first or last label to take from the list below.
    if (begin == end)
        return true;
    QStringList legends;
    for (size_t i = begin; i < end; ++i)
        legends << legendOf(rows[i]);
    // Unlike the calendar walk, the ends come from this table's own rows; walk.first and walk.last
    // are not used.
    const QString first = legends.first(), last = legends.last();

    if (queryType == GraphTime::Day) {
        bool firstRead = false, lastRead = false;
        const int from = first.toInt(&firstRead), to = last.toInt(&lastRead);
        if (!firstRead || !lastRead)
            return true;
        // The span is counted downwards: a first label of 400 and a last of 30 give 370. Widening
        // before the subtraction keeps it from overflowing int.
        if (!askDays(walk, qint64(from) - to, "It may take a long time!"))
            return false;
    }
    std::optional<GraphTime::Step> step = GraphTime::Step{first, GraphTime::GetDateKey(first, false)};
    for (int steps = 0; step && steps < MaximumSteps; ++steps) {
        place(table, walk, legends, queryType, step->label, ++counter, step->key);
        if (step->label == last)
            break;
        step = GraphTime::nextBandLabel(step->label, queryType);
    }
    return true;
}

} // namespace TimeAxisFill
