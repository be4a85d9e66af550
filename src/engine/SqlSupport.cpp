/*
 * Runs SQL over a QSqlDatabase and turns driver failures into exceptions. PreparedStatements keeps
 * prepared queries for reuse, while runSql makes a new query for each call and serves selectValue
 * and selectRows. A failed prepare or exec ends in throwFailure, which picks Busy, DuplicateKey or
 * SqlError from the native error code. Callers therefore receive only executed queries, standing
 * before the first row until next() is called.
 */
#include "SqlSupport.h"

#include "Errors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

namespace Engine {

// One allocation: a cursor quotes every column of its table when it lays out its statements.
QString quoteName(const QString &name)
{
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : name) {
        // An embedded quote is doubled, so a"b becomes "a""b".
        if (c == QLatin1Char('"'))
            quoted += QLatin1Char('"');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// Each part is quoted by itself, so a dot inside a name stays part of that name.
QString quoteName(const QString &schema, const QString &name)
{
    return schema.isEmpty() ? quoteName(name) : quoteName(schema) + QLatin1Char('.') + quoteName(name);
}

QString sqlErrorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

bool isDuplicateKeyError(const QSqlError &error)
{
    // SQLite's extended codes for a unique or primary key violation; PostgreSQL's SQLSTATE.
    static const QStringList codes{QStringLiteral("2067"), QStringLiteral("1555"), QStringLiteral("23505")};
    return codes.contains(error.nativeErrorCode());
}

bool isBusyError(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    constexpr int SqliteBusy = 5, SqliteLocked = 6;
    // SQLite keeps the primary code in the low byte: 261 & 0xff is 5, which counts as busy. The
    // length test below keeps out five-character SQLSTATEs, since 42501 & 0xff is also 5.
    const int primary = code.toInt() & 0xff;
    return code.size() < 5 && (primary == SqliteBusy || primary == SqliteLocked);
}

QString busyText(const QString &reason, const QString &statement)
{
    // The two-argument arg() substitutes in one pass, so a %2 within the reason is left as it is.
    return QStringLiteral("Another program is writing to the data file; nothing was written (%1 in statement: %2)")
        .arg(reason, statement);
}

namespace {
[[noreturn]] void throwFailure(const QSqlError &error, const QString &statement)
{
    if (isBusyError(error))
        throw Busy(busyText(sqlErrorText(error), statement));
    const QString message = QStringLiteral("%1 in statement: %2").arg(sqlErrorText(error), statement);
    if (isDuplicateKeyError(error))
        throw DuplicateKey(message);
    throw SqlError(message);
}
} // namespace

// The returned query stays in the cache: running the same statement again discards its rows, and
// eviction or clear() removes it.
QSqlQuery &PreparedStatements::run(const QSqlDatabase &db, const QString &statement, const QVariantList &parameters)
{
    auto it = m_queries.find(statement);
    if (it == m_queries.end()) {
        // m_order runs from least to most recently used, so its first entry is the one to evict.
        if (m_queries.size() >= m_capacity)
            m_queries.remove(m_order.takeFirst());
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(statement))
            throwFailure(query.lastError(), statement);
        // Stored only after a successful prepare, so a failing statement enters neither container.
        it = m_queries.insert(statement, query);
    } else {
        m_order.removeOne(statement);
    }
    m_order.append(statement);
    QSqlQuery &query = it.value();
    for (int i = 0; i < parameters.size(); ++i)
        query.bindValue(i, parameters.at(i));
    if (!query.exec())
        throwFailure(query.lastError(), statement);
    return query;
}

void PreparedStatements::clear()
{
    m_queries.clear();
    m_order.clear();
}

QSqlQuery runSql(const QSqlDatabase &db, const QString &statement, const QVariantList &parameters)
{
    QSqlQuery query(db);
    // Has to be set before the query is prepared or executed.
    query.setForwardOnly(true);
    // Statements without values run directly: the server driver prepares every statement it is
    // given, and PostgreSQL prepares no DDL or transaction control.
    bool ok = false;
    if (parameters.isEmpty()) {
        ok = query.exec(statement);
    } else {
        if (!query.prepare(statement))
            throwFailure(query.lastError(), statement);
        for (int i = 0; i < parameters.size(); ++i)
            query.bindValue(i, parameters.at(i));
        ok = query.exec();
    }
    if (!ok)
        throwFailure(query.lastError(), statement);
    return query;
}

QVariant selectValue(const QSqlDatabase &db, const QString &statement, const QVariantList &parameters)
{
    QSqlQuery query = runSql(db, statement, parameters);
    // No row gives an invalid QVariant.
    return query.next() ? query.value(0) : QVariant();
}

QList<QVariantList> selectRows(const QSqlDatabase &db, const QString &statement, const QVariantList &parameters)
{
    QSqlQuery query = runSql(db, statement, parameters);
    QList<QVariantList> rows;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds the pointer itself, so constData() is the address of a sqlite3 pointer.
    // The type name check above makes this cast valid.
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace Engine
