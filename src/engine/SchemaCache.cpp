#include "SchemaCache.h"

#include "SqlSupport.h"

#include <QMutex>

#include <sqlite3.h>

namespace Engine {

namespace {

struct SharedFiles
{
    QMutex mutex;
    std::map<QString, SchemaCache::Tables> tables; // by file
    std::map<QString, qint64> versions;
};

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

SchemaCache::Stamp SchemaCache::stamp(const QSqlDatabase &db, const QString &schema) const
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
    stamp.version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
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
        if (kept.stamp.version != stamp.version) {
            kept.tables = Tables();
            kept.stamp = stamp;
        }
        use(kept.tables);
        return;
    }
    SharedFiles &files = sharedFiles();
    QMutexLocker lock(&files.mutex);
    qint64 &version = files.versions[stamp.file];
    Tables &tables = files.tables[stamp.file];
    if (version != stamp.version) {
        tables = Tables();
        version = stamp.version;
    }
    use(tables);
}

void SchemaCache::clear()
{
    m_inMemory.clear();
    SharedFiles &files = sharedFiles();
    QMutexLocker lock(&files.mutex);
    files.tables.clear();
    files.versions.clear();
}

} // namespace Engine
