#pragma once

#include "ChartSource.h"
#include "GraphChoices.h"
#include "WorkTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Engine {
class Database;
class Query;
}

// One series as it is drawn: its title and its points along the shared x-axis, in order.
struct PlottedSeries
{
    QString title;
    QStringList labels;
    QList<double> values;
};

struct ChartPlot
{
    enum Outcome { Drawn, NoData, Declined, Failed };
    Outcome outcome = NoData;
    QList<PlottedSeries> series;
    QString format = QStringLiteral("#,##0");
    bool severalSeries = false;
};

// The viewer's processing driver (RefreshGraphClick): runs the graph's statement into the memory
// table ChartAll, cuts it into one table per series (ChartSort1 ...), gives every series the same
// x-axis categories and reads the series in plotting order. All work tables are memory tables of
// the custom database's session; the per-series statements are made once and kept.
class GraphRun
{
public:
    static constexpr int MaximumSeries = 104;
    static constexpr int MaximumPieSeries = 9;

    GraphRun(Engine::Database &database, ChartSource &source);
    ~GraphRun();

    // Runs the graph; messages and questions go through the dialog routine. A failure is
    // reported as "(PRG) GraphForm.RefreshGraphClick" and gives Failed.
    ChartPlot RefreshGraphClick(const GraphChoices &choices);

    // CreateSource1Extra: srcMem1Extra holds each "^"-separated word of the pair.
    void CreateSource1Extra(const QString &pair);
    // Every category of a paired graph shows both values of the pair.
    void AddQChartExtra(const QString &first, const QString &second);

    int seriesCount() const { return m_seriesCount; }

private:
    struct Run;
    void process(Run &run);
    void prepareSecondaryKeys(Run &run);
    void preparePrimaryKeys(Run &run);
    void severalSeries(Run &run);
    void oneSeries(Run &run);
    bool askSeriesLimit(Run &run);
    void cutSeries(Run &run, int n, const QString &key);
    void unionAndFill(Run &run);
    PlottedSeries readSeries(Run &run, int n);
    QString seriesTitle(const Run &run, const QStringList &row) const;
    Engine::Query &kept(std::vector<std::unique_ptr<Engine::Query>> &queries, int n, const QString &sql);

    Engine::Database &m_database;
    ChartSource &m_source;
    WorkStatements m_statements;
    int m_seriesCount = 1;
    std::vector<std::unique_ptr<Engine::Query>> m_sortQueries;
    std::vector<std::unique_ptr<Engine::Query>> m_seriesQueries;
};
