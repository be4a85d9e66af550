#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace Engine {
class Database;
class DataSet;
class Query;
} // namespace Engine

namespace ReportEngine {

class Report;

// A data view of a template: SQL in the system's dialect that the engine translates for the back
// end, read through the pipeline of the given name.
struct DataView
{
    QString name;
    QString pipeline;
    QString databaseName; // which database of the session it runs on; empty: the one given at run time
    QString sql;
};

// Opens the data views of a report as queries and hands them to the report as its pipelines.
// Owns the queries. The auto-search criteria are applied by the pipeline as the report reads.
class DataViewRunner
{
public:
    DataViewRunner();
    ~DataViewRunner();

    // Throws ReportError for a view without SQL or pipeline name, EngineError for SQL the
    // engine refuses.
    void open(Report &report, Engine::Database *database);
    void close();

private:
    Report *m_report = nullptr;
    std::vector<std::unique_ptr<Engine::Query>> m_queries;
};

} // namespace ReportEngine
