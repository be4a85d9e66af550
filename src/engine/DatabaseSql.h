#pragma once

#include "SqlRunner.h"
#include "SqlSchema.h"
#include "SqlTranslator.h"

#include <memory>

namespace Engine {

class Database;

// Running the system's SQL on a database: the text translated against what the database's
// connection can see (its own tables, those of the session's other databases it reaches, and
// the session's memory tables), then run with every parameter bound.
class DatabaseSql
{
public:
    static const SqlTranslator &translator(Backend backend);
    static std::unique_ptr<ConnectionSchema> schemaOf(const Database &database);
    // Opens the database when needed. With prepared statements the text is not translated again.
    static QList<TranslatedStatement> translate(Database &database, const QString &text);
    static SqlRunResult run(Database &database, const QList<TranslatedStatement> &statements,
                            const SqlRunner::ParameterSource &parameters, bool wantRows);
    static SqlRunResult run(Database &database, const QString &text, const SqlRunner::ParameterSource &parameters,
                            bool wantRows);
};

} // namespace Engine
