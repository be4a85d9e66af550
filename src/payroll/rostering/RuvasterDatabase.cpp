/*
 * Wraps one named Qt connection over ODBC and builds the statements that read, count, insert and
 * number rows. A successful connect must come first. Table and column names are then checked
 * against a cached column list, which also supplies the column spelling, and values are bound to
 * "?" marks in list order. The cache, the location and the transaction flag belong to the current
 * connection, and disconnect resets them together.
 */
#include "RuvasterDatabase.h"

#include "payroll/connections/OdbcConnectionText.h"

#include "engine/Errors.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

const QString RuvasterDatabase::FileName = QStringLiteral("Ruvaster.db");
const QString RuvasterDatabase::SqliteDriver = QStringLiteral("SQLite3");

namespace {

// A quote inside the name is doubled so that it cannot end the identifier: a"b becomes "a""b".
QString quotedName(const QString &name)
{
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// The rostering session's locking: 5 tries 100 ms apart, as the SQLite driver's busy time.
constexpr int LockRetryCount = 5;
constexpr int LockWaitTime = 100;

// Qt keeps connections in a registry by name, and adding a name again replaces the earlier
// connection. The counter gives each connect its own: DBRuvaster0, DBRuvaster1 and so on.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("DBRuvaster%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

RuvasterDatabase::RuvasterDatabase() = default;

RuvasterDatabase::~RuvasterDatabase()
{
    disconnect();
}

QString RuvasterDatabase::connectionText(const QString &location)
{
    if (location.contains(u'='))
        return location;
    // The Timeout comes out as 5 * 100 = "500".
    return OdbcConnectionText::compose({{QStringLiteral("Driver"), SqliteDriver},
                                        {QStringLiteral("Database"), QDir(location).filePath(FileName)},
                                        {QStringLiteral("NoCreat"), QStringLiteral("1")},
                                        {QStringLiteral("Timeout"), QString::number(LockRetryCount * LockWaitTime)}});
}

// An open connection to the same location is reused. Otherwise the old one is dropped first, even
// when the new location is blank.
bool RuvasterDatabase::connect(const QString &location, QString &message)
{
    if (connected() && location == m_location)
        return true;
    disconnect();
    if (location.trimmed().isEmpty())
        return false;
    try {
        // The name is stored before the connection is added, so that disconnect can find and
        // remove it if opening fails.
        m_connectionName = nextConnectionName();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
        db.setDatabaseName(OdbcConnectionText::qtDatabaseName(connectionText(location)));
        if (!db.open()) {
            message = QStringLiteral("The rostering database %1 cannot be opened: %2")
                          .arg(QDir::toNativeSeparators(location), db.lastError().text());
            disconnect();
            return false;
        }
    } catch (const Engine::EngineError &error) {
        message = error.message();
        disconnect();
        return false;
    }
    // Recorded only after a successful open, so a failed attempt is never taken for a connection
    // to reuse.
    m_location = location;
    return true;
}

bool RuvasterDatabase::connected() const
{
    return !m_connectionName.isEmpty() && database().isOpen();
}

// The cached state is cleared even when there is no connection, so a repeated call is harmless.
void RuvasterDatabase::disconnect()
{
    m_columns.clear();
    m_location.clear();
    m_inTransaction = false;
    if (m_connectionName.isEmpty())
        return;
    // The handle is a temporary that ends with this statement; Qt warns when a connection is
    // removed while a handle to it is still held.
    database().close();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

// The false keeps Qt from opening a closed connection during the lookup, so connected() can test
// it without side effects.
QSqlDatabase RuvasterDatabase::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

// The lower-case key lets "Staff" and "STAFF" share one entry. A table that fails is not cached
// and is queried again next time; a column added later is not seen until the connection is
// dropped.
QStringList RuvasterDatabase::columnsOf(const QString &table)
{
    const QString key = table.toLower();
    if (const auto found = m_columns.constFind(key); found != m_columns.constEnd())
        return *found;
    QSqlQuery query(database());
    // The condition is never true, so no rows are fetched, yet the result still describes the
    // table's columns.
    if (!query.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(quotedName(table))))
        throw Engine::NotFound(QStringLiteral("The rostering database has no table %1").arg(table));
    QStringList columns;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    m_columns.insert(key, columns);
    return columns;
}

// Answers false only for a missing column; a missing table still raises through columnsOf.
bool RuvasterDatabase::hasColumn(const QString &table, const QString &name)
{
    return columnsOf(table).contains(name, Qt::CaseInsensitive);
}

// Asked for "code" where the table has "Code", it returns "Code" with its quotes, ready to be
// placed in a statement.
QString RuvasterDatabase::column(const QString &table, const QString &name)
{
    for (const QString &column : columnsOf(table)) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return quotedName(column);
    }
    throw Engine::NotFound(QStringLiteral("The rostering table %1 has no column %2").arg(table, name));
}

QString RuvasterDatabase::quotedTable(const QString &table)
{
    // Called only for its check, which raises when the table is missing.
    columnsOf(table);
    return quotedName(table);
}

void RuvasterDatabase::run(const QString &table, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    // A failed prepare is carried in the flag and skips exec, so both failures reach the same
    // error below.
    bool done = query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    done = done && query.exec();
    if (!done)
        throw Engine::EngineError(QStringLiteral("The rostering table %1 could not be written: %2")
                                      .arg(table, query.lastError().text()));
}

void RuvasterDatabase::insert(const QString &table, const Values &values)
{
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    // The three lists grow together, so each mark lines up with its column and value. Two pairs
    // give two columns and "?, ?".
    for (const auto &[name, value] : values) {
        columns << column(table, name);
        marks << QStringLiteral("?");
        bound << value;
    }
    run(table, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(quotedTable(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        bound);
}

// Each pair yields exactly one mark, with or without UPPER, so callers must bind one value per
// pair in the same order. No pairs means no WHERE, which selects every row. A null value matches
// nothing, since SQL's "=" is not true for null.
QString RuvasterDatabase::conditions(const QString &table, const Values &where, bool caseless)
{
    QStringList parts;
    for (const auto &[name, value] : where) {
        const QString quoted = column(table, name);
        parts << (caseless && value.typeId() == QMetaType::QString ? QStringLiteral("UPPER(%1) = UPPER(?)").arg(quoted)
                                                                     : quoted + QStringLiteral(" = ?"));
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// The selected text enters the statement unchanged, which lets nextNumber pass an expression; a
// plain column name must already be quoted by the caller.
QVariant RuvasterDatabase::value(const QString &table, const QString &selected, const Values &where,
                                 const QString &orderBy)
{
    const QVariantList found = select(table, selected, where, orderBy, true);
    return found.isEmpty() ? QVariant() : found.first();
}

QVariantList RuvasterDatabase::columnValues(const QString &table, const QString &name, const Values &where,
                                            const QString &orderBy)
{
    return select(table, column(table, name), where, orderBy, false);
}

QVariantList RuvasterDatabase::select(const QString &table, const QString &selected, const Values &where,
                                      const QString &orderBy, bool firstOnly)
{
    QString statement = QStringLiteral("SELECT %1 FROM %2").arg(selected, quotedTable(table))
                        + conditions(table, where, false);
    // Without an order column the database chooses the row order, and so also which row value()
    // sees first.
    if (!orderBy.isEmpty())
        statement += QStringLiteral(" ORDER BY ") + column(table, orderBy);
    QSqlQuery query(database());
    query.setForwardOnly(true);
    bool done = query.prepare(statement);
    for (const auto &pair : where)
        query.addBindValue(pair.second);
    done = done && query.exec();
    if (!done)
        throw Engine::EngineError(QStringLiteral("The rostering table %1 could not be read: %2")
                                      .arg(table, query.lastError().text()));
    QVariantList found;
    while (query.next()) {
        found << query.value(0);
        if (firstOnly)
            break;
    }
    return found;
}

int RuvasterDatabase::count(const QString &table, const Values &where, bool caseless)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    bool done = query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quotedTable(table))
                              + conditions(table, where, caseless));
    for (const auto &pair : where)
        query.addBindValue(pair.second);
    // COUNT gives one row even when nothing matches, so a missing row is treated as a failure
    // rather than as zero.
    done = done && query.exec() && query.next();
    if (!done)
        throw Engine::EngineError(QStringLiteral("The rostering table %1 could not be read: %2")
                                      .arg(table, query.lastError().text()));
    return query.value(0).toInt();
}

qint64 RuvasterDatabase::nextNumber(const QString &table, const QString &name)
{
    const QString quoted = column(table, name);
    // The server reads the highest number under its own snapshot; the lock makes a second
    // program's draw wait for this one's commit. SQLite lets only one writer commit.
    if (database().driver()->dbmsType() == QSqlDriver::PostgreSQL)
        run(table, QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(quotedTable(table)), {});
    // On an empty table MAX is null, which COALESCE turns into 0, giving 1; a highest value of 41
    // gives 42.
    return value(table, QStringLiteral("COALESCE(MAX(%1), 0) + 1").arg(quoted)).toLongLong();
}

void RuvasterDatabase::begin()
{
    if (!database().transaction())
        throw Engine::EngineError(QStringLiteral("No transaction could be started on the rostering database: %1")
                                      .arg(database().lastError().text()));
    // Set only after the start succeeded, so a rollback following a failed begin does nothing.
    m_inTransaction = true;
}

void RuvasterDatabase::commit()
{
    m_inTransaction = false;
    if (!database().commit())
        throw Engine::EngineError(QStringLiteral("The rostering database did not commit: %1")
                                      .arg(database().lastError().text()));
}

void RuvasterDatabase::rollback() noexcept
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    database().rollback();
}
