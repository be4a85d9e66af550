/*
 * Runs one graph from the viewer's choices to the plotted series. The chart source supplies a
 * statement that fills the memory table ChartAll, key tables srcMem1 and srcMem2 are built beside
 * it, and the drawing then takes one of two paths: a single series is completed inside ChartAll
 * itself, while several series are each cut into their own ChartSort table and evened out against
 * a shared list of categories. The steps communicate through these memory tables and the Run
 * object, so their order matters. A refusal at a question ends the run as Declined, which is
 * distinct from NoData and Failed.
 */
#include "GraphRun.h"

#include "TimeAxisFill.h"
#include "WorkTable.h"

#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Progress.h"
#include "graphs/time/TimeLabels.h"
#include "platform/Clock.h"
#include "shared/TextLists.h"

#include <QLocale>
#include <QSet>

#include <tuple>

namespace {

// The DisplayDialog result that counts as consent; askYesNo takes every other result as a refusal.
constexpr int Yes = 6;

const QString ChartAll = QStringLiteral("ChartAll");

// The statements that list the series: by primary key, by location key, or by both. An empty
// primary key (stored as null) leaves the location key alone, as the statements key their
// location-only series.
const char *const seriesStatements[] = {
    R"(SELECT keyPrimary AS keyCombined, keyPrimary, "" AS keySecondary INTO MEMORY chartSeries FROM MEMORY srcMem1 GROUP BY keyCombined ORDER BY keyCombined)",
    R"(SELECT keySecondary AS keyCombined, "" AS keyPrimary, keySecondary INTO MEMORY chartSeries FROM MEMORY srcMem2 GROUP BY keyCombined ORDER BY keyCombined)",
    R"(SELECT IF((keyPrimary IS NULL) OR (keyPrimary = "") THEN keySecondary ELSE keySecondary || " " || keyPrimary) AS keyCombined, keyPrimary, keySecondary INTO MEMORY chartSeries FROM MEMORY srcMem1 a, MEMORY srcMem2 b GROUP BY keyCombined ORDER BY keyCombined)",
};

bool askYesNo(const QString &caption, const QString &text, const QString &question)
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(0, caption, text, question, QString(), false, unused) == Yes;
}

QString sortName(int n) { return QStringLiteral("ChartSort") + QString::number(n); }

// Drops the first `count` "/"-separated parts of a location key.
QString dropLevels(QString key, int count)
{
    // Each pass cuts through the first slash, so "A/B/C" with count 2 goes to "B/C" and then "C".
    // A key with fewer parts than count ends up empty.
    for (int i = 0; i < count; ++i) {
        const int slash = key.indexOf(QLatin1Char('/'));
        key = slash < 0 ? QString() : key.mid(slash + 1).trimmed();
    }
    // Only a slash that is both the first and the last left is removed: "B/" becomes "B", but
    // "B/C/" keeps its ending.
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash == key.size() - 1)
        key.chop(1);
    return key;
}

// The non-empty parts of a key joined by blanks; a part keeps its own blanks ("Taken    ").
QString joinedKey(std::initializer_list<QString> parts)
{
    // Empty parts are left out before joining, so a row without a location gives "A Hire" and not
    // " A Hire", which would fail to match as a key.
    QStringList present;
    for (const QString &part : parts)
        if (!part.isEmpty())
            present << part;
    return present.join(QLatin1Char(' '));
}

// Appends row(key) for each key that the column lacks and leaves existing rows as they are. The
// column is read once, before the loop, so the keys appended here are remembered in a list of
// their own; without it a key repeated in the input would be added twice.
void addMissing(WorkTable &to, const QString &toColumn, const QStringList &keys,
                const std::function<QVariantMap(const QString &)> &row)
{
    const QStringList present = to.values(toColumn);
    QStringList added;
    for (const QString &key : keys)
        if (!present.contains(key) && !added.contains(key)) {
            to.append(row(key));
            added << key;
        }
}

} // namespace

// The state of a single run, created afresh by RefreshGraphClick and passed from step to step.
// Only m_seriesCount and the kept queries live on in GraphRun between runs.
struct GraphRun::Run
{
    GraphChoices choices;
    ChartRequest request;
    // False when the source has nothing to draw or ChartAll is empty, and also when the user
    // refuses the series limit. The first two are caught before drawing starts, which is how
    // process tells NoData from Declined.
    bool built = true;
    bool cancelled = false;
    // Set once source2Statement has run. Later steps look at srcMem2 for location keys of this run
    // only when it is true, except where the legend is the primary key.
    bool secondaryOpen = false;
    bool daily = false;
    // Spliced into SQL text as they stand: the order starts with a blank and the key column with a
    // comma. With date keys they are " ORDER BY key1" and ",key1"; otherwise the order is by
    // legend and the key column is empty, which leaves the column lists valid.
    QString order, keyColumn; // {O} and {K}
    // The ends of the time axis, filled only for a date-keyed graph with an even time line; empty
    // otherwise.
    QString first, last;
    QString pairFirst, pairSecond;
    QList<QStringList> series; // chartSeries rows: keyCombined, keyPrimary, keySecondary
    ChartPlot plot;
    WorkTable chartAll;
    Run(WorkStatements &statements, const GraphChoices &c)
        : choices(c)
        , chartAll(statements, ChartAll)
    {
    }
    // Packs the settings for the TimeAxisFill functions. Call it only after process has set order,
    // first and last, since they are copied here.
    TimeAxisFill::Walk walk(bool oneSeries) const
    {
        TimeAxisFill::Walk w;
        w.dateKeyed = request.dateKeyed;
        w.evenTime = choices.evenTime;
        w.calendar = request.calendarLegend;
        w.oneSeries = oneSeries;
        w.order = order;
        w.first = first;
        w.last = last;
        w.ask = [](const QString &text) { return askYesNo(QString(), text, QString()); };
        return w;
    }
};

GraphRun::GraphRun(Engine::Database &database, ChartSource &source)
    : m_database(database)
    , m_source(source)
    , m_statements(database)
{
}

GraphRun::~GraphRun() = default;

// Returns the query in slot n, counted from 1, creating it on first use. The vector holds
// pointers, so growing it does not move a query to which a caller still has a reference.
Engine::Query &GraphRun::kept(std::vector<std::unique_ptr<Engine::Query>> &queries, int n, const QString &sql)
{
    if (int(queries.size()) < n)
        queries.resize(n);
    std::unique_ptr<Engine::Query> &query = queries[n - 1];
    if (!query) {
        query = std::make_unique<Engine::Query>();
        query->setDatabase(&m_database);
    }
    // The query is closed before its text may change, and the text is set only when it differs, so
    // a rerun with the same columns and order keeps the statement already set.
    query->close();
    if (query->sql() != sql)
        query->setSql(sql);
    return *query;
}

ChartPlot GraphRun::RefreshGraphClick(const GraphChoices &choices)
{
    Run run(m_statements, choices);
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Processing"), true);
    m_seriesCount = 1;
    const bool done = TovrinCommon::Guarded(QStringLiteral("GraphForm.RefreshGraphClick"), [this, &run] { process(run); });
    // Overrides any outcome process had reached. The progress display is finished after this,
    // outside the guarded call, so a failed run ends it too.
    if (!done)
        run.plot.outcome = ChartPlot::Failed;
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
    return run.plot;
}

// Fills ChartAll, prepares the key tables, then draws by one of the two paths. ChartAll must be
// filled first because the key steps read its rows, and even the empty key tables are created by
// selecting from it.
void GraphRun::process(Run &run)
{
    run.built = m_source.CreateChartAll(run.choices, run.request);
    m_seriesCount = run.request.seriesCount;
    run.plot.format = run.request.format;
    if (run.built) {
        QVariantMap parameters;
        // Today's date is bound only when the statement mentions the parameter, in upper or lower
        // case; other statements run without parameters.
        if (run.request.statement.contains(QLatin1Char(':') + QLatin1String(GraphTime::TodayParameter), Qt::CaseInsensitive))
            parameters.insert(QLatin1String(GraphTime::TodayParameter), Clock::today());
        m_statements.run(run.request.statement, parameters);
        prepareSecondaryKeys(run);
        if (!run.request.pair.isEmpty()) {
            // The pair table has to exist before preparePrimaryKeys, whose lookup statement joins
            // it when the graph is paired.
            CreateSource1Extra(run.request.pair);
            const QStringList pair = WorkTable(m_statements, QStringLiteral("srcMem1Extra")).values(QStringLiteral("keyPrimaryExtra"));
            run.pairFirst = pair.value(0);
            run.pairSecond = pair.value(1);
        }
        preparePrimaryKeys(run);
        // Runs before the primary keys are copied from ChartAll below, so that the keys of the
        // added zero rows reach srcMem1 as well.
        if (!run.request.pair.isEmpty())
            AddQChartExtra(run.pairFirst, run.pairSecond);
        // Ensures that a key used by the data has its row in srcMem1 even if the code list lacks
        // it or no list was read.
        if (run.chartAll.hasColumn(QStringLiteral("keyPrimary"))) {
            WorkTable srcMem1(m_statements, QStringLiteral("srcMem1"));
            addMissing(srcMem1, QStringLiteral("keyPrimary"), run.chartAll.values(QStringLiteral("keyPrimary")),
                       [](const QString &key) { return QVariantMap{{QStringLiteral("keyPrimary"), key}}; });
            // With all series asked for, the empty key gets a row too, which stands for records
            // without a primary value.
            if (run.choices.primaryAllSeries && !srcMem1.values(QStringLiteral("keyPrimary")).contains(QString()))
                srcMem1.append({{QStringLiteral("keyPrimary"), QString()}});
        }
        run.built = run.chartAll.count() > 0;
    }
    if (!run.built) {
        run.plot.outcome = ChartPlot::NoData;
        QVariant unused;
        TovrinCommon::DisplayDialog(6, QString(), QStringLiteral("No graph data to display"),
                                    QStringLiteral("Check your selected graph options"), QString(), false, unused);
        return;
    }
    if (run.request.dateKeyed) {
        run.order = QStringLiteral(" ORDER BY key1");
        run.keyColumn = QStringLiteral(",key1");
        // Taken before the axis walk, which receives these two values as its limits.
        if (run.choices.evenTime)
            std::tie(run.first, run.last) = TimeAxisFill::GetFirstLastLegendValue(run.chartAll, run.order);
    } else {
        run.order = QStringLiteral(" ORDER BY legend");
    }
    // Source kinds 10 and 11 are the several-series ones, 0 and 1 the single ones; a new kind must
    // keep to this split.
    run.plot.severalSeries = run.request.sourceKind > 9;
    if (run.plot.severalSeries)
        severalSeries(run);
    else
        oneSeries(run);
    // Reached when the user turned down the series limit (built) or a question of the axis walk
    // (cancelled). Series are cleared so that the caller gets no partial plot.
    if (!run.built || run.cancelled) {
        run.plot.outcome = ChartPlot::Declined;
        run.plot.series.clear();
        return;
    }
    run.plot.outcome = ChartPlot::Drawn;
}

// Fills srcMem2 with the location keys that may become series or categories. At level 0, or
// without a statement, it does nothing and secondaryOpen stays false.
void GraphRun::prepareSecondaryKeys(Run &run)
{
    const int level = run.choices.secondaryLevel;
    if (level <= 0 || run.request.source2Statement.isEmpty())
        return;
    m_statements.run(run.request.source2Statement);
    run.secondaryOpen = true;
    WorkTable srcMem2(m_statements, QStringLiteral("srcMem2"));
    const QStringList chartKeys = run.chartAll.values(QStringLiteral("keySecondary"), QString(), true);
    // Builds a full srcMem2 row from a key by taking one "/"-separated word per level: at level 2,
    // "A/B" gives LevelDescription1 "A" and LevelDescription2 "B".
    const auto keyRow = [level](const QString &key) {
        QVariantMap row{{QStringLiteral("keySecondary"), key}};
        for (int i = 1; i <= level; ++i)
            row.insert(QStringLiteral("LevelDescription") + QString::number(i),
                       TovrinCommonShare::ExtractWordN(i, key, QStringLiteral("/")));
        return row;
    };
    // All series keeps every location the statement listed, plus an empty key when no single item
    // is chosen. Otherwise the list is narrowed to the keys that ChartAll really uses.
    if (run.choices.secondaryAllSeries) {
        if (run.choices.secondaryItemAll && !srcMem2.values(QStringLiteral("keySecondary")).contains(QString()))
            srcMem2.append({{QStringLiteral("keySecondary"), QString()}});
    } else {
        if (chartKeys.contains(QString()))
            srcMem2.append(keyRow(QString()));
        // The loop goes over a list of keys fetched beforehand, so deleting rows from the table
        // does not disturb it.
        for (const QString &key : srcMem2.values(QStringLiteral("keySecondary"), QString(), true))
            if (!chartKeys.contains(key))
                srcMem2.removeWhere(QStringLiteral("keySecondary"), key);
    }
    // Needed in both cases: a key that is in the data but not in srcMem2 would otherwise get no
    // series, and its rows would not be drawn.
    addMissing(srcMem2, QStringLiteral("keySecondary"), chartKeys, keyRow);
}

// Creates srcMem1 in either case, because later steps append to it and read it. It holds the whole
// code list when all series are wanted, and no rows otherwise.
void GraphRun::preparePrimaryKeys(Run &run)
{
    const ChartRequest &request = run.request;
    if (!request.primaryLookupTable.isEmpty() && run.choices.primaryAllSeries) {
        const bool paired = !request.pair.isEmpty();
        // The two tables are joined without a condition, so each code is combined with each word
        // of the pair: codes A and B with "Hire^Term" give "A Hire", "A Term", "B Hire" and "B
        // Term".
        const QString field = paired ? request.primaryLookupField + QStringLiteral(R"( || " " || keyPrimaryExtra)")
                                     : request.primaryLookupField;
        const QString from = QLatin1Char('"') + request.primaryLookupTable + QStringLiteral("\" a")
                             + (paired ? QStringLiteral(", MEMORY srcMem1Extra b") : QString());
        // The code list is chosen by its number, bound as a value.
        m_statements.run(
                       QStringLiteral("SELECT %1 AS keyPrimary INTO MEMORY srcMem1 FROM %2 WHERE ParentCode = :List "
                                      "GROUP BY keyPrimary ORDER BY keyPrimary")
                           .arg(field, from),
                       {{QStringLiteral("List"), request.primaryLookupList}});
        return;
    }
    // The false condition copies no rows and yields just the table with its one column; process
    // then adds the keys found in ChartAll.
    m_statements.run(QStringLiteral(R"(SELECT CAST("" AS CHAR(80)) AS keyPrimary INTO MEMORY srcMem1 FROM MEMORY ChartAll WHERE 1 = 0)"));
}

// Makes one row per word, so "Hire^Term" gives "Hire" and "Term". Blanks inside a word are kept,
// since the words become part of keys that are compared as text.
void GraphRun::CreateSource1Extra(const QString &pair)
{
    m_statements.run(
                   QStringLiteral(R"(SELECT CAST("" AS CHAR(80)) AS keyPrimaryExtra INTO MEMORY srcMem1Extra FROM MEMORY ChartAll WHERE 1 = 0)"));
    WorkTable extra(m_statements, QStringLiteral("srcMem1Extra"));
    for (const QString &word : pair.split(QLatin1Char('^')))
        extra.append({{QStringLiteral("keyPrimaryExtra"), word}});
}

// Gives each category both halves of a pair. If legend "Jan" has "A Hire" but no "A Term", a copy
// of the row is added under "A Term" with a value of 0, so the partner series exists there too.
void GraphRun::AddQChartExtra(const QString &first, const QString &second)
{
    WorkTable chartAll(m_statements, ChartAll);
    // A snapshot of the rows, so those appended below are not visited in turn.
    const std::vector<QVariantMap> rows = chartAll.rows();
    QSet<QString> present; // legend + "\n" + SecondaryCombined
    const auto at = [](const QString &legend, const QString &combined) { return legend + QLatin1Char('\n') + combined; };
    for (const QVariantMap &row : rows)
        present.insert(at(row.value(QStringLiteral("legend")).toString(), row.value(QStringLiteral("secondarycombined")).toString()));
    for (const QVariantMap &row : rows) {
        const QString secondary = row.value(QStringLiteral("keysecondary")).toString();
        const QString original = row.value(QStringLiteral("keyprimaryorig")).toString();
        const QString extra = row.value(QStringLiteral("keyprimaryextra")).toString();
        const QString legend = row.value(QStringLiteral("legend")).toString();
        // Any value other than the first word, an empty one included, has the first word as its
        // partner.
        const QString other = extra == first ? second : first;
        const QString thisKey = joinedKey({secondary, original, extra});
        const QString newKey = joinedKey({secondary, original, other});
        // Skips rows whose stored combined key is not the plain joining of their parts, and those
        // whose partner is already there.
        if (!present.contains(at(legend, thisKey)) || present.contains(at(legend, newKey)))
            continue;
        QVariantMap copy = row;
        // The names are in lower case like those read from the row above; map keys are
        // case-sensitive, so another spelling would add an entry instead of replacing the copied
        // value.
        copy.insert(QStringLiteral("secondarycombined"), newKey);
        copy.insert(QStringLiteral("keycombined"), newKey);
        copy.insert(QStringLiteral("keyprimary"), joinedKey({original, other}));
        copy.insert(QStringLiteral("keyprimaryextra"), other);
        copy.insert(QStringLiteral("yaxis"), 0);
        chartAll.append(copy);
        // Recorded at once, so that a second row with the same legend and key does not add the
        // partner again.
        present.insert(at(legend, newKey));
    }
}

// Returns false only when the user refuses to go on. On consent it lowers m_seriesCount to the
// limit; run.series keeps its full length, so loops over the series must stop at m_seriesCount. A
// count equal to the limit raises no question.
bool GraphRun::askSeriesLimit(Run &run)
{
    const bool pie = run.choices.chartKind == GraphChoices::Pie;
    // The pie message spells out its 9 while the limit comes from a constant, so the two have to
    // be changed together.
    const int limit = pie ? MaximumPieSeries : MaximumSeries;
    if (m_seriesCount <= limit)
        return true;
    const QString text = pie ? QStringLiteral("There are more than 9 series for Pie Chart.  Only first 9 will be graphed")
                             : QStringLiteral("There are more than %1 series.  Only first %1 will be graphed").arg(limit);
    if (!askYesNo(QStringLiteral("Warning!"), text, QStringLiteral("Do you still wish to continue?")))
        return false;
    m_seriesCount = limit;
    return true;
}

void GraphRun::severalSeries(Run &run)
{
    // Read before zero rows are appended below, as those carry NotTimeLabel and must not decide
    // the query type. The type is also the fallback for series that turn out to have no rows.
    const QVariantMap first = run.chartAll.firstRow();
    run.daily = !first.isEmpty() && first.value(QStringLiteral("querytype")).toInt() == GraphTime::Day;
    const int queryType = first.isEmpty() ? GraphTime::NotTimeLabel : first.value(QStringLiteral("querytype")).toInt();
    WorkTable srcMem1(m_statements, QStringLiteral("srcMem1"));
    // Codes without data become categories here. Their SecondaryCombined is empty, so they belong
    // to no named series; they reach the others through ChartLegends, which groups the legends of
    // all ChartAll rows.
    if (run.request.legendIsPrimary && run.choices.primaryAllSeriesVisible && run.choices.primaryAllSeries)
        addMissing(run.chartAll, QStringLiteral("legend"), srcMem1.values(QStringLiteral("keyPrimary")), [](const QString &key) {
            return QVariantMap{{QStringLiteral("QueryType"), GraphTime::NotTimeLabel}, {QStringLiteral("legend"), key},
                               {QStringLiteral("SecondaryCombined"), QString()}, {QStringLiteral("yaxis"), 0},
                               {QStringLiteral("xaxis"), 0}};
        });

    // Index into seriesStatements: 0 by primary key, 1 by location key when the primary key
    // already serves as the legend, 2 by both.
    int kind = 0;
    if (run.request.legendIsPrimary) {
        kind = 1;
    } else if (run.secondaryOpen) {
        kind = 2;
        WorkTable srcMem2(m_statements, QStringLiteral("srcMem2"));
        // The statement pairs every row of srcMem1 with every row of srcMem2, so an empty srcMem2
        // would leave no series at all. One row with an empty key prevents that.
        if (srcMem2.count() == 0)
            srcMem2.append({{QStringLiteral("keySecondary"), QString()}});
    }
    m_statements.run(QString::fromUtf8(seriesStatements[kind]));
    for (const QVariantMap &row : WorkTable(m_statements, QStringLiteral("chartSeries")).rows(QStringLiteral(" ORDER BY keyCombined")))
        run.series << QStringList{row.value(QStringLiteral("keycombined")).toString(),
                                  row.value(QStringLiteral("keyprimary")).toString(),
                                  row.value(QStringLiteral("keysecondary")).toString()};
    // The real number of series replaces the one the request gave, and the limit is checked
    // against it.
    m_seriesCount = int(run.series.size());
    if (!askSeriesLimit(run)) {
        run.built = false;
        return;
    }
    for (int n = 1; n <= m_seriesCount && !run.cancelled; ++n)
        cutSeries(run, n, run.series[n - 1].value(0));
    if (run.cancelled)
        return;
    // All series must be cut and completed first, because the list of categories also takes in
    // legends that the axis walk added to single ChartSort tables.
    unionAndFill(run);
    for (int n = 1; n <= m_seriesCount; ++n) {
        WorkTable sort(m_statements, sortName(n));
        const QVariantMap sorted = sort.firstRow();
        // The inserted rows repeat the key and type of the series' own first row. A series without
        // rows takes its key from chartSeries and the type from ChartAll.
        QString combined = sorted.isEmpty() ? run.series[n - 1].value(0) : sorted.value(QStringLiteral("secondarycombined")).toString();
        const int type = sorted.isEmpty() ? queryType : sorted.value(QStringLiteral("querytype")).toInt();
        // The categories this series lacks, at zero.
        m_statements.run(
                       QStringLiteral("INSERT INTO MEMORY %1 (QueryType, legend, SecondaryCombined, YAxis, XAxis%2) "
                                      "SELECT %3, legend, CAST(:Combined AS CHAR(100)), 0, 0%2 FROM MEMORY ChartLegends "
                                      "WHERE legend NOT IN (SELECT legend FROM MEMORY %1)")
                           .arg(sortName(n), run.keyColumn, QString::number(type)),
                       {{QStringLiteral("Combined"), combined}});
    }
    // Reading waits until the gaps are filled. If the categories are Jan, Feb and Mar and a series
    // has only Jan and Mar, it now holds Feb at 0, so its values line up with those of the other
    // series.
    for (int n = 1; n <= m_seriesCount; ++n) {
        PlottedSeries series = readSeries(run, n);
        series.title = seriesTitle(run, run.series[n - 1]);
        // A lone series with a lone category shows both names in one text: title "North" and label
        // "2020" both become "North - 2020".
        if (m_seriesCount == 1 && series.labels.size() == 1) {
            if (!series.labels.first().isEmpty())
                series.title += QStringLiteral(" - ") + series.labels.first();
            series.labels.first() = series.title;
        }
        run.plot.series << series;
    }
}

// Copies the ChartAll rows of one combined key into ChartSort n and completes its time axis. The
// table name is part of the SQL, so each n has its own kept query and only the key parameter
// changes between runs.
void GraphRun::cutSeries(Run &run, int n, const QString &key)
{
    Engine::Query &sort = kept(m_sortQueries, n,
                               QStringLiteral("select QueryType, Legend, SecondaryCombined, YAxis, XAxis%1, KeyCombined, KeyPrimary, "
                                              "KeySecondary into memory %2 from memory ChartAll where SecondaryCombined = :Key%3")
                                   .arg(run.keyColumn, sortName(n), run.order));
    sort.setParam(QStringLiteral("Key"), key);
    sort.execSql();
    WorkTable table(m_statements, sortName(n));
    const TimeAxisFill::Walk walk = run.walk(false);
    // A false result means the walk was not completed; it sets cancelled, which stops the loop
    // over the remaining series.
    const bool kept = run.request.sourceKind == ChartRequest::SeriesByDate ? TimeAxisFill::GroupDateSQL(table, walk)
                                                                           : TimeAxisFill::GroupTimeAsOfSQL(table, walk);
    run.cancelled = !kept;
}

// Builds ChartLegends, the list of categories across all series: first the legends of ChartAll,
// then those found only in the ChartSort tables. Legends are compared as text, so both sides must
// be written the same way.
void GraphRun::unionAndFill(Run &run)
{
    m_statements.run(QStringLiteral("SELECT legend, count(yaxis) AS cnt%1 INTO MEMORY ChartLegends FROM MEMORY ChartAll "
                                              "GROUP BY legend%2")
                                   .arg(run.keyColumn, run.order));
    WorkTable legends(m_statements, QStringLiteral("ChartLegends"));
    m_statements.run(QStringLiteral("DELETE FROM MEMORY ChartLegends WHERE legend IS NULL OR legend = ''"));
    const bool days = run.daily && run.request.sourceKind == ChartRequest::SeriesByDate;
    for (const QString &legend : legends.values(QStringLiteral("legend"))) {
        if (days) {
            // Daily legends arrive as yyyy-MM-dd and are rewritten in the locale's short form, so
            // 2024-03-05 becomes 3/5/24 in US English. The special texts NoDate and Future, and
            // anything that is not a valid date, stay unchanged.
            const QDate date = QDate::fromString(legend, QStringLiteral("yyyy-MM-dd"));
            if (legend != TimeAxisFill::NoDate && legend != TimeAxisFill::Future && date.isValid())
                legends.update(QStringLiteral("legend"), legend, {{QStringLiteral("legend"), QLocale().toString(date, QLocale::ShortFormat)}});
        } else if (run.request.dateKeyed) {
            // The table is grouped by legend alone, so the sort date is worked out again from the
            // legend text; rows copied from here into a series then sort into their place.
            legends.update(QStringLiteral("legend"), legend, {{QStringLiteral("key1"), GraphTime::GetDateKey(legend, run.request.calendarLegend)}});
        }
    }
    // Categories that only the completed series know, with the sort dates the series gave them.
    for (int n = 1; n <= m_seriesCount; ++n)
        m_statements.run(QStringLiteral("INSERT INTO MEMORY ChartLegends (legend, cnt%1) SELECT legend, 1%1 FROM MEMORY %2 "
                                                  "WHERE legend NOT IN (SELECT legend FROM MEMORY ChartLegends)")
                                       .arg(run.keyColumn, sortName(n)));
}

// Reads ChartSort n in axis order. Label and value are appended together, so equal positions in
// the two lists belong to the same category.
PlottedSeries GraphRun::readSeries(Run &run, int n)
{
    Engine::Query &query = kept(m_seriesQueries, n,
                                QStringLiteral("select CAST(legend as CHAR(100)) AS legend,yaxis,xaxis%1 FROM MEMORY %2%3")
                                    .arg(run.keyColumn, sortName(n), run.order));
    query.open();
    PlottedSeries series;
    for (query.first(); !query.eof(); query.next()) {
        const QString legend = query.fieldByName(QStringLiteral("legend"))->asString();
        series.labels << (legend.isEmpty() ? QStringLiteral(" None") : legend);
        series.values << query.fieldByName(QStringLiteral("yaxis"))->value().toDouble();
    }
    query.close();
    return series;
}

// Makes the title from a chartSeries row of combined, primary and location key. With belongTo 1
// and a single item chosen, "A/B/C" loses two levels, so primary "Hire" gives "C - Hire". If
// nothing is left of the location, the primary key stands alone.
QString GraphRun::seriesTitle(const Run &run, const QStringList &row) const
{
    const QString combined = row.value(0), primary = row.value(1);
    if (combined.isEmpty())
        return QStringLiteral(" NONE");
    QString secondary = row.value(2);
    if (run.choices.secondaryLevel > 0 && !run.choices.secondaryItemAll)
        secondary = dropLevels(secondary, run.choices.belongTo + 1);
    if (secondary.isEmpty())
        return primary;
    return primary.isEmpty() ? secondary : secondary + QStringLiteral(" - ") + primary;
}

// Works on ChartAll directly, without a ChartSort table. The axis is completed first, then zero
// rows are appended for missing keys, and the final read sorts old and new rows together.
void GraphRun::oneSeries(Run &run)
{
    m_seriesCount = 1;
    const TimeAxisFill::Walk walk = run.walk(true);
    const bool kept = run.request.sourceKind == ChartRequest::OneByBand ? TimeAxisFill::GroupTimeAsOfSQL(run.chartAll, walk)
                                                                        : TimeAxisFill::GroupDateSQL(run.chartAll, walk);
    if (!kept) {
        run.cancelled = true;
        return;
    }
    const QStringList legends = run.chartAll.values(QStringLiteral("legend"));
    if (run.request.legendIsPrimary && !run.request.dateKeyed && !run.request.secondaryOnly
        && !run.request.primaryLookupTable.isEmpty())
        addMissing(run.chartAll, QStringLiteral("legend"), WorkTable(m_statements, QStringLiteral("srcMem1")).values(QStringLiteral("keyPrimary")),
                   [](const QString &key) {
                       return QVariantMap{{QStringLiteral("legend"), key}, {QStringLiteral("yaxis"), 0},
                                          {QStringLiteral("xaxis"), 0}, {QStringLiteral("keyPrimary"), key}};
                   });
    // Locations without data appear at zero. The check of secondaryOpen keeps this from reading
    // srcMem2 when this run has not filled it.
    if (run.request.secondaryOnly && run.secondaryOpen)
        addMissing(run.chartAll, QStringLiteral("legend"), WorkTable(m_statements, QStringLiteral("srcMem2")).values(QStringLiteral("keySecondary")),
                   [](const QString &key) {
                       return QVariantMap{{QStringLiteral("QueryType"), 0},     {QStringLiteral("legend"), key},
                                          {QStringLiteral("yaxis"), 0},         {QStringLiteral("xaxis"), 0},
                                          {QStringLiteral("keyCombined"), key}, {QStringLiteral("keySecondary"), key}};
                   });
    // Shortening has to follow the step above, which compares full location keys; done earlier,
    // each shortened legend would look missing and be added again. With belongTo 0, "A/B/C" is
    // shown as "B/C".
    if (run.request.secondaryOnly && run.choices.secondaryLevel > 0 && !run.choices.secondaryItemAll)
        for (const QString &legend : run.chartAll.values(QStringLiteral("legend"), QString(), true))
            if (!legend.isEmpty())
                run.chartAll.update(QStringLiteral("legend"), legend,
                                    {{QStringLiteral("legend"), dropLevels(legend, run.choices.belongTo + 1)}});
    PlottedSeries series;
    series.title = QStringLiteral("Single Series");
    for (const QVariantMap &row : run.chartAll.rows(QLatin1Char(' ') + run.order)) {
        const QString legend = row.value(QStringLiteral("legend")).toString();
        series.labels << (legend.isEmpty() ? QStringLiteral(" None") : legend);
        series.values << row.value(QStringLiteral("yaxis")).toDouble();
    }
    run.plot.series << series;
}
