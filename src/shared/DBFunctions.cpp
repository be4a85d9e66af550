/*
 * Makes queries bound to one named database and session, and runs a transaction through one of
 * them. CreateQuery is the common source: SelectValue lets its query go on return, while
 * StartTransaction keeps one open in m_transactionQuery as the way to the Database object. Commit
 * and Rollback need that query and free it only after the engine call has returned, so an
 * exception there leaves it in place.
 */
#include "DBFunctions.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"

TDBFunctions::~TDBFunctions() = default;

std::unique_ptr<Engine::Query> TDBFunctions::CreateQuery(const QString &statement, bool prepare,
                                                         const QVariantMap &parameters) const
{
    auto query = std::make_unique<Engine::Query>();
    query->setSessionName(SessionName);
    query->setDatabaseName(DatabaseName);
    query->setSql(statement);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        query->setParam(it.key(), it.value());
    if (prepare)
        query->prepare();
    return query;
}

void TDBFunctions::FreeQuery(std::unique_ptr<Engine::Query> &query)
{
    if (query && query->isActive())
        query->close();
    query.reset();
}

QString TDBFunctions::SelectValue(const QString &statement, const QString &fieldName, const QVariantMap &parameters) const
{
    std::unique_ptr<Engine::Query> query = CreateQuery(statement, false, parameters);
    // No field name means a statement run for its effect, so no cursor is opened.
    if (fieldName.isEmpty()) {
        query->execSql();
        return QString();
    }
    query->open();
    // On an empty result the field reads as empty text.
    return query->fieldByName(fieldName)->asString();
}

Engine::Field *TDBFunctions::AddStringField(Engine::DataSet &dataSet, const QString &componentName,
                                            const QString &fieldName, const QString &origin, int size)
{
    Engine::Field *field = dataSet.addField(fieldName, Engine::FieldType::String, size);
    field->setComponentName(componentName);
    field->setOrigin(origin);
    return field;
}

void TDBFunctions::StartTransaction()
{
    // A transaction this object started is still running: it goes on under the new query, so
    // that a second start neither loses nor nests it.
    const bool running = m_transactionQuery && m_transactionQuery->database()->inTransaction();
    std::unique_ptr<Engine::Query> previous = std::move(m_transactionQuery);
    FreeQuery(previous);
    m_transactionQuery = CreateQuery(QStringLiteral("select TemplateId from PLRule top 0;"), false);
    m_transactionQuery->open();
    // Starting twice and committing once ends the single engine transaction; a second Commit then
    // finds no query and throws StateError.
    if (!running)
        m_transactionQuery->database()->startTransaction();
}

Engine::Database *TDBFunctions::transactionDatabase(const char *what) const
{
    // The test is on the held query, not on the engine's transaction state.
    if (!m_transactionQuery)
        throw Engine::StateError(QStringLiteral("%1 without a transaction on database %2").arg(QLatin1String(what), DatabaseName));
    return m_transactionQuery->database();
}

void TDBFunctions::Commit()
{
    transactionDatabase("Commit")->commit();
    FreeQuery(m_transactionQuery);
}

void TDBFunctions::Rollback()
{
    transactionDatabase("Rollback")->rollback();
    FreeQuery(m_transactionQuery);
}
