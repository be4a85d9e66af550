/*
 * Translates SQL text for the back end of a Database and runs the result on its connection. The
 * text overload of run goes through translate and then the statement overload, so both kinds of
 * call share one execution path. Each step opens the database and prepares the memory tables
 * first, because name resolution in schemaOf and the SqlRunner both work on the live connection.
 */
#include "DatabaseSql.h"

#include "Connection.h"
#include "Database.h"
#include "MemoryDatabase.h"
#include "Session.h"

namespace Engine {

const SqlTranslator &DatabaseSql::translator(Backend backend)
{
    // Both translators are built on the first call, whichever back end is asked for, and then
    // kept, so the returned reference stays valid between calls.
    static const std::unique_ptr<SqlTranslator> sqlite = SqlTranslator::create(Backend::SQLite);
    static const std::unique_ptr<SqlTranslator> postgres = SqlTranslator::create(Backend::PostgreSQL);
    return backend == Backend::SQLite ? *sqlite : *postgres;
}

std::unique_ptr<ConnectionSchema> DatabaseSql::schemaOf(const Database &database)
{
    auto schema = std::make_unique<ConnectionSchema>(database.connection(), database.backend(), database.schemaName());
    QStringList others;
    for (const Database *other : database.session()->databases()) {
        if (other == &database || !other->isOpen())
            continue;
        // Two names on one folder can yield the same schema, so the database's own schema and
        // repeats are dropped; an empty name adds nothing to search.
        const QString name = other->schemaNameOn(database);
        if (!name.isEmpty() && name != database.schemaName() && !others.contains(name))
            others << name;
    }
    schema->setSearchSchemas(others);
    return schema;
}

QList<TranslatedStatement> DatabaseSql::translate(Database &database, const QString &text)
{
    database.open();
    MemoryDatabase::prepare(&database);
    return translator(database.backend()).translate(text, *schemaOf(database));
}

SqlRunResult DatabaseSql::run(Database &database, const QList<TranslatedStatement> &statements,
                              const SqlRunner::ParameterSource &parameters, bool wantRows)
{
    database.open();
    MemoryDatabase::prepare(&database);
    // Only the last statement of a text returns rows; a text of one SELECT writes nothing.
    if (statements.size() > 1 || std::any_of(statements.begin(), statements.end(), [](const TranslatedStatement &statement) {
            // Two SELECTs in one text still count as a write, while an empty list does not. The
            // announcement has to come before the runner executes anything.
            return !statement.returnsRows || statement.changesSchema;
        }))
        database.connectionObject()->aboutToWrite();
    SqlRunner runner(database.connection(), parameters, &database.connectionObject()->statements());
    return runner.run(statements, wantRows);
}

SqlRunResult DatabaseSql::run(Database &database, const QString &text, const SqlRunner::ParameterSource &parameters,
                              bool wantRows)
{
    return run(database, translate(database, text), parameters, wantRows);
}

} // namespace Engine
