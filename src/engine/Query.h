#pragma once

#include "DataSet.h"

#include <QMap>

namespace Engine {

class Database;
struct TranslatedStatement;

// SQL in the system's dialect, translated for the back end, with bound parameters (":Name").
// Open runs a statement that returns rows; ExecSQL runs the others (several statements in one
// text run in order). Results are read-only unless requestLive is set, in which case rows can be
// appended, edited and posted with the dataset events; the before-post event then writes the
// real tables and the query keeps the row.
class Query : public DataSet
{
public:
    Query();
    ~Query() override;

    void setSessionName(const QString &name) { m_sessionName = name; }
    const QString &sessionName() const { return m_sessionName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    const QString &databaseName() const { return m_databaseName; }
    void setDatabase(Database *database);
    Database *database() const;

    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }

    // Parameters by name without the colon, any case.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    QStringList paramNames() const;
    void clearParams();

    void prepare();
    void execSql();
    int rowsAffected() const;

    // A result that is not live is read-only.
    void setRequestLive(bool live)
    {
        m_requestLive = live;
        setReadOnly(!live);
    }
    bool requestLive() const { return m_requestLive; }

protected:
    QList<ColumnInfo> backendColumns() override;
    void backendOpen() override;
    void backendClose() override;
    bool backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row) override;
    bool backendFetchById(const QVariant &rowId, RowBuffer &row) override;
    int backendRecordCount() override;
    int backendRowNumber(const QVariant &rowId) override;
    bool backendFetchAt(int rowNumber, RowBuffer &row) override;
    QVariant backendInsert(const QList<QVariant> &values) override;
    void backendUpdate(const QVariant &rowId, const QList<QVariant> &values,
                       const QList<QVariant> &oldValues) override;
    void backendDelete(const QVariant &rowId) override;
    // Runs the statement again.
    void backendRefresh() override;

private:
    void mapFields();
    QList<TranslatedStatement> statements();

    struct Private;
    std::unique_ptr<Private> d;
    QString m_sessionName;
    QString m_databaseName;
    QString m_sql;
    bool m_requestLive = false;
};

} // namespace Engine
