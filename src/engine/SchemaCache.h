#pragma once

#include "Schema.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

// What was read of the catalogue: stored table names, columns and indexes. The answers for one
// schema hold while its stamp stays the same, and are shared by every connection of the program
// to the same data (each module opens its own). On SQLite the stamp is the file's schema version,
// which SQLite bumps at every change of a table or index by any program. On PostgreSQL the stamp
// is one unprepared query summing the catalogue rows of the schema's tables (their row versions),
// so any program's committed change, and this connection's own, changes it; the same rows give the
// same answers whichever connection reads them (a connection's temporary schema keeps its own).
// Opening a cursor asks all three questions, which otherwise costs a handful of catalogue
// statements a cursor (on the server, several round trips each).
//
// On the server the stamp itself is a round trip and about a millisecond of the server's time, so
// work that opens many cursors at once holds it (SchemaCache::Hold).
class SchemaCache
{
public:
    SchemaCache() = default;
    ~SchemaCache();
    SchemaCache(const SchemaCache &) = delete;
    SchemaCache &operator=(const SchemaCache &) = delete;

    struct Tables
    {
        QHash<QString, QString> storedNames;      // lower-case base name -> stored spelling, "" when none
        QHash<QString, QList<ColumnDef>> columns; // lower-case table name
        QHash<QString, QList<IndexDef>> indexes;  // lower-case table name
    };

    // A schema as it stands now: which file and which version of its catalogue.
    struct Stamp
    {
        QString file;   // the data file or server database; empty for a schema of one connection
        QString schema; // lower case
        qint64 version = 0;
        qint64 rows = 0; // the server's catalogue rows counted
        bool valid = false;
        bool isValid() const { return valid; }
        bool sameCatalogue(const Stamp &other) const { return version == other.version && rows == other.rows; }
    };

    // Invalid when the version cannot be read (nothing is kept then). On the server, while a Hold
    // lives, the stamp first read for a schema is given again.
    Stamp stamp(const QSqlDatabase &db, Backend backend, const QString &schema) const;
    // Runs use on the answers kept for the stamp's schema, emptied first when they were read at
    // another stamp. The answers are the program's: use must not run SQL.
    void withTables(const Stamp &stamp, const std::function<void(Tables &)> &use);
    // Forgets this connection's answers, and what the program kept of its files (a rolled-back
    // transaction may have changed and restored a version).
    void clear();

    // While one lives in a thread, each connection asks the server for a schema's stamp once:
    // opening a module's cursors then checks the catalogue once instead of twice a cursor. What
    // this connection changes through the engine is seen at once (it clears the cache); another
    // program's change committed meanwhile is seen after the hold ends, as if it had committed
    // just after the work. Holds nest; SQLite's stamps need none (they cost no round trip).
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

private:
    Stamp sqliteStamp(const QSqlDatabase &db, const QString &schema) const;
    static Stamp postgresStamp(const QSqlDatabase &db, const QString &schema);
    Stamp heldPostgresStamp(const QSqlDatabase &db, const QString &schema) const;

    struct Stamped
    {
        Stamp stamp;
        Tables tables;
    };
    struct Held
    {
        Stamp stamp;
        quint64 hold = 0; // the hold it was read under
    };
    std::map<QString, Stamped> m_inMemory; // by schema: in-memory SQLite schemas, the server's temporary one
    mutable std::map<QString, Held> m_held; // by schema, on the server
    // The version questions, prepared once per schema on the connection's handle.
    mutable std::map<QString, sqlite3_stmt *> m_versionStatements;
    mutable sqlite3 *m_handle = nullptr;
};

// text as a PostgreSQL string constant, whatever the server's standard_conforming_strings: catalogue
// questions run unprepared (one round trip instead of three), so their names go in as constants.
QString serverTextLiteral(const QString &text);
// The oid of a server schema as an SQL expression ("pg_temp": this session's temporary schema).
QString serverNamespace(const QString &schema);

} // namespace Engine
