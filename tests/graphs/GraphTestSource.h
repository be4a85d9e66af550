#pragma once

#include "graphs/run/ChartSource.h"
#include "graphs/run/WorkTable.h"

#include <QDate>
#include <QList>

// A chart source for the tests: ChartAll is copied from the memory table Src that fill() makes,
// with one row per point of a date-keyed graph with series.
class GraphTestSource : public ChartSource
{
public:
    struct Point
    {
        QString legend;
        QString series;
        double value;
    };

    ChartRequest request;

    bool CreateChartAll(const GraphChoices &, ChartRequest &out) override
    {
        out = request;
        return true;
    }

    // The points as labels of interval queryType; the request reset to several series by date.
    void fill(Engine::Database &db, const QList<Point> &points, int queryType = 2)
    {
        WorkTable::run(db, QStringLiteral("DROP TABLE IF EXISTS MEMORY Src"));
        WorkTable::run(db, QStringLiteral("CREATE TABLE MEMORY Src (QueryType INTEGER, legend CHAR(100), SecondaryCombined CHAR(100), "
                                          "yaxis FLOAT, xaxis INTEGER, key1 DATE, KeyCombined CHAR(100), KeyPrimary CHAR(100), "
                                          "KeySecondary CHAR(100), keyPrimaryOrig CHAR(100), keyPrimaryExtra CHAR(100))"));
        WorkTable src(db, QStringLiteral("Src"));
        for (const Point &p : points)
            src.append({{QStringLiteral("QueryType"), queryType},
                        {QStringLiteral("legend"), p.legend},
                        {QStringLiteral("SecondaryCombined"), p.series},
                        {QStringLiteral("yaxis"), p.value},
                        {QStringLiteral("xaxis"), 0},
                        {QStringLiteral("key1"), QDate(2024, 1, 1)},
                        {QStringLiteral("KeyCombined"), p.series},
                        {QStringLiteral("KeyPrimary"), p.series},
                        {QStringLiteral("KeySecondary"), QString()},
                        {QStringLiteral("keyPrimaryOrig"), QString()},
                        {QStringLiteral("keyPrimaryExtra"), p.series.section(QLatin1Char(' '), -1)}});
        request = ChartRequest();
        request.statement = QStringLiteral("SELECT * INTO MEMORY ChartAll FROM MEMORY Src");
        request.dateKeyed = true;
        request.sourceKind = ChartRequest::SeriesByDate;
    }
};
