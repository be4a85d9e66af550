/*
 * Runs the gateway's procedures over a Qt SQL connection: it builds the call statement, binds the
 * arguments by position and copies each result row into a map. The object keeps just the
 * connection's name and looks the connection up at each use, so it must stay registered under that
 * name.
 */
#include "HaldrowGateway.h"

#include "engine/Errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The procedures through the ODBC call escape, one marker per argument; the quoted name keeps
// its letter case and any trailing blank.
class OdbcHaldrowGateway final : public HaldrowGateway
{
public:
    explicit OdbcHaldrowGateway(const QSqlDatabase &connection)
        : m_connectionName(connection.connectionName())
    {
    }

    bool connected() const override { return connection().isOpen(); }

protected:
    QList<Row> call(const QString &procedure, const QList<Argument> &arguments) override
    {
        QStringList markers;
        for (qsizetype i = 0; i < arguments.size(); ++i)
            markers << QStringLiteral("?");
        QSqlQuery query(connection());
        // Has to be set before the query is prepared; the rows are read once, front to back.
        query.setForwardOnly(true);
        // Two arguments give {call "spTovrinEmployee"(?,?)}, none give empty parentheses.
        const QString statement = QStringLiteral("{call \"%1\"(%2)}").arg(procedure, markers.join(u','));
        if (!query.prepare(statement))
            throw Engine::EngineError(procedure.trimmed() + QStringLiteral(": ") + query.lastError().text());
        // The argument names are not sent; their order alone decides which parameter gets which
        // value.
        for (const Argument &argument : arguments)
            query.addBindValue(argument.value);
        if (!query.exec())
            throw Engine::EngineError(procedure.trimmed() + QStringLiteral(": ") + query.lastError().text());
        QList<Row> rows;
        while (query.next()) {
            const QSqlRecord record = query.record();
            Row row;
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), record.value(i));
            rows << row;
        }
        return rows;
    }

private:
    // The false keeps Qt from opening a closed connection, so connected() reports the state
    // without changing it.
    QSqlDatabase connection() const { return QSqlDatabase::database(m_connectionName, false); }

    QString m_connectionName;
};

} // namespace

std::unique_ptr<HaldrowGateway> HaldrowGateway::overConnection(const QSqlDatabase &connection)
{
    return std::make_unique<OdbcHaldrowGateway>(connection);
}
