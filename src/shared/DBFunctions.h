#pragma once

#include "engine/Query.h"

#include <QString>
#include <memory>

namespace Engine {
class DataSet;
class Field;
}

// The query helper: bound to one database and session by name, it makes queries on that
// database, fetches single values, adds string fields and wraps a transaction. Values always go
// in as parameters (":Name") of the statements; nothing here catches an engine error.
class TDBFunctions
{
public:
    TDBFunctions() = default;
    ~TDBFunctions();
    TDBFunctions(const TDBFunctions &) = delete;
    TDBFunctions &operator=(const TDBFunctions &) = delete;

    QString DatabaseName;
    QString SessionName;

    // A new query on the object's database and session with the statement as its text,
    // prepared when asked; the caller owns it.
    std::unique_ptr<Engine::Query> CreateQuery(const QString &statement, bool prepare,
                                               const QVariantMap &parameters = {}) const;
    // Closes and frees the query and empties the pointer.
    static void FreeQuery(std::unique_ptr<Engine::Query> &query);

    // With a field name: that field of the first row as text (empty when there is no row).
    // With an empty field name the statement is executed and the result is empty.
    QString SelectValue(const QString &statement, const QString &fieldName, const QVariantMap &parameters = {}) const;

    // A persistent string field with that component name, field name, origin and size.
    static Engine::Field *AddStringField(Engine::DataSet &dataSet, const QString &componentName,
                                         const QString &fieldName, const QString &origin, int size);

    // One transaction at a time on the object's database, held by TransactionQuery.
    void StartTransaction();
    void Commit();
    void Rollback();
    Engine::Query *TransactionQuery() const { return m_transactionQuery.get(); }

private:
    Engine::Database *transactionDatabase(const char *what) const;
    std::unique_ptr<Engine::Query> m_transactionQuery;
};
