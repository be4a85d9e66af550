/*
 * Runs the SQL of a report's data views and registers each open query with the report under the
 * view's pipeline name. The runner owns the queries while the report only points to them, so
 * close() withdraws them before destroying them. The report is held by plain pointer and must live
 * until close() or the end of the runner.
 */
#include "DataView.h"

#include "Report.h"
#include "ReportError.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Session.h"

namespace ReportEngine {

DataViewRunner::DataViewRunner() = default;

DataViewRunner::~DataViewRunner()
{
    close();
}

void DataViewRunner::open(Report &report, Engine::Database *database)
{
    // Ends an earlier run first. If a view below throws, the ones already opened stay registered
    // until close() or the destructor.
    close();
    m_report = &report;
    for (const DataView &view : report.dataViews) {
        if (view.pipeline.trimmed().isEmpty() || view.sql.trimmed().isEmpty())
            throw ReportError(QStringLiteral("Data view \"%1\" of report \"%2\" has no pipeline name or no SQL")
                                  .arg(view.name, report.name));
        Engine::Database *target = database;
        // The named database is looked up in the session of the given one; without a database or
        // session the view's own name has no effect.
        if (!view.databaseName.isEmpty() && database && database->session())
            target = database->session()->databaseByName(view.databaseName);
        auto query = std::make_unique<Engine::Query>();
        query->setName(view.pipeline);
        query->setDatabase(target);
        query->setSql(view.sql);
        query->setReadOnly(true);
        query->open();
        report.setPipeline(view.pipeline, query.get());
        m_queries.push_back(std::move(query));
    }
}

void DataViewRunner::close()
{
    for (auto &query : m_queries) {
        // A pipeline that was replaced under the same name since open() belongs to somebody else
        // and is left in place.
        if (m_report && m_report->pipeline(query->name()) == query.get())
            m_report->setPipeline(query->name(), nullptr);
        query->close();
    }
    m_queries.clear();
    m_report = nullptr;
}

} // namespace ReportEngine
