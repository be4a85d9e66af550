#include "SchemaCache.h"

#include "SqlSupport.h"

#include "Errors.h"

#include <QMutex>
#include <QSqlQuery>

#include <sqlite3.h>

namespace Engine {

namespace {

struct SharedFiles
{
    QMutex mutex;
    std::map<QString, SchemaCache::Tables> tables; // by file
    std::map<QString, SchemaCache::Stamp> stamps;
};

// The holds of this thread: how deep, and which outermost one (a stamp read under an earlier
// hold is not given again).
struct Holds
{
    int depth = 0;
    quint64 serial = 0;
};

Holds &holds()
{
    thread_local Holds current;
    return current;
}

SharedFiles &sharedFiles()
{
    static SharedFiles files;
    return files;
}

} // namespace

SchemaCache::~SchemaCache()
{
    for (const auto &[schema, statement] : m_versionStatements)
        sqlite3_finalize(statement);
}

QString serverTextLiteral(const QString &text)
{
    if (text.contains(QChar(0)))
        throw SqlError(QStringLiteral("A catalogue name cannot hold a NUL character"));
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1String("E'") + escaped + QLatin1Char('\'');
}

SchemaCache::Hold::Hold()
{
    if (holds().depth++ == 0)
        ++holds().serial;
}

SchemaCache::Hold::~Hold()
{
    --holds().depth;
}

SchemaCache::Stamp SchemaCache::stamp(const QSqlDatabase &db, Backend backend, const QString &schema) const
{
    if (backend == Backend::SQLite)
        return sqliteStamp(db, schema);
    return holds().depth > 0 ? heldPostgresStamp(db, schema) : postgresStamp(db, schema);
}

SchemaCache::Stamp SchemaCache::heldPostgresStamp(const QSqlDatabase &db, const QString &schema) const
{
    Held &held = m_held[schema];
    if (held.hold != holds().serial || !held.stamp.isValid()) {
        held.stamp = postgresStamp(db, schema);
        held.hold = holds().serial;
    }
    return held.stamp;
}

namespace {

// The catalogue rows a description reads, of the schema's tables and indexes: a row's version
// (ctid, xmin) changes at each update, so their count and hash sum change with any change of a
// table, index, column, default or column comment, committed by another program or made in this
// connection's open transaction. Index rows follow their index's pg_class row. The tables' oids
// are gathered first so that each catalogue is read through its index (about a millisecond).
// %1 is the schema's namespace.
const char postgresStampSql[] =
    "WITH t AS (SELECT array_agg(oid) AS o FROM pg_class WHERE relnamespace = %1 AND relkind IN ('r', 'p')) "
    "SELECT count(*), COALESCE(sum(hashtext(v)), 0) FROM ("
    "SELECT ctid::text || xmin::text AS v FROM pg_class WHERE relnamespace = %1 "
    "UNION ALL SELECT ctid::text || xmin::text FROM pg_attribute WHERE attrelid = ANY((SELECT o FROM t)::oid[]) "
    "AND attnum > 0 "
    "UNION ALL SELECT ctid::text || xmin::text FROM pg_attrdef WHERE adrelid = ANY((SELECT o FROM t)::oid[]) "
    "UNION ALL SELECT ctid::text || xmin::text FROM pg_description WHERE objoid = ANY((SELECT o FROM t)::oid[]) "
    "AND classoid = 'pg_class'::regclass) u";

} // namespace

QString serverNamespace(const QString &schema)
{
    // "pg_temp" stands for this session's temporary schema (no oid until its first table).
    if (schema == QLatin1String("pg_temp"))
        return QStringLiteral("pg_my_temp_schema()");
    if (schema.isEmpty())
        return QStringLiteral("(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
    return QStringLiteral("(SELECT oid FROM pg_namespace WHERE nspname = %1)").arg(serverTextLiteral(schema));
}

SchemaCache::Stamp SchemaCache::postgresStamp(const QSqlDatabase &db, const QString &schema)
{
    Stamp stamp;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(postgresStampSql).arg(serverNamespace(schema))) || !query.next())
        return stamp;
    stamp.rows = query.value(0).toLongLong();
    stamp.version = query.value(1).toLongLong();
    stamp.schema = schema.toLower();
    // The same catalogue rows mean the same tables, whichever connection reads them; a temporary
    // schema is the connection's own.
    if (schema != QLatin1String("pg_temp"))
        stamp.file = QStringLiteral("server %1:%2/%3 %4").arg(db.hostName()).arg(db.port()).arg(db.databaseName(), stamp.schema);
    stamp.valid = true;
    return stamp;
}

SchemaCache::Stamp SchemaCache::sqliteStamp(const QSqlDatabase &db, const QString &schema) const
{
    Stamp stamp;
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return stamp;
    if (handle != m_handle) {
        for (const auto &[name, statement] : m_versionStatements)
            sqlite3_finalize(statement);
        m_versionStatements.clear();
        m_handle = handle;
    }
    const QByteArray name = schema.toUtf8();
    // The statement is tiny but runs at every catalogue question, so it stays prepared.
    sqlite3_stmt *&statement = m_versionStatements[schema];
    if (!statement) {
        const QByteArray sql = "PRAGMA \"" + QByteArray(name).replace('"', "\"\"") + "\".schema_version";
        if (sqlite3_prepare_v3(handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr)
            != SQLITE_OK) {
            sqlite3_finalize(statement);
            statement = nullptr;
            m_versionStatements.erase(schema);
            return stamp;
        }
    }
    stamp.valid = sqlite3_step(statement) == SQLITE_ROW;
    stamp.version = stamp.valid ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_reset(statement);
    const char *path = sqlite3_db_filename(handle, name.constData());
    stamp.file = path ? QString::fromUtf8(path) : QString();
    stamp.schema = schema.toLower();
    return stamp;
}

void SchemaCache::withTables(const Stamp &stamp, const std::function<void(Tables &)> &use)
{
    if (!stamp.isValid())
        return;
    if (stamp.file.isEmpty()) {
        Stamped &kept = m_inMemory[stamp.schema];
        if (!kept.stamp.isValid() || !kept.stamp.sameCatalogue(stamp)) {
            kept.tables = Tables();
            kept.stamp = stamp;
        }
        use(kept.tables);
        return;
    }
    SharedFiles &files = sharedFiles();
    QMutexLocker lock(&files.mutex);
    Stamp &kept = files.stamps[stamp.file];
    Tables &tables = files.tables[stamp.file];
    if (!kept.isValid() || !kept.sameCatalogue(stamp)) {
        tables = Tables();
        kept = stamp;
    }
    use(tables);
}

void SchemaCache::clear()
{
    m_inMemory.clear();
    m_held.clear();
    SharedFiles &files = sharedFiles();
    QMutexLocker lock(&files.mutex);
    files.tables.clear();
    files.stamps.clear();
}

} // namespace Engine
