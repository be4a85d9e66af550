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

// What was read of SQLite catalogues: stored table names, columns and indexes. The answers for
// one schema hold while its file and its schema version stay the same; SQLite bumps that version
// at every change of a table or index by any program, so a table that gained a column since is
// read again. A data file's answers are shared by every connection of the program to that file
// (each module opens its own), an in-memory schema's stay with its connection. Opening a cursor
// asks all three questions, which otherwise costs a handful of catalogue statements a cursor.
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
        QString file;   // empty for an in-memory schema
        QString schema; // lower case
        qint64 version = -1;
        bool isValid() const { return version >= 0; }
    };

    // Invalid when the version cannot be read (nothing is kept then).
    Stamp stamp(const QSqlDatabase &db, const QString &schema) const;
    // Runs use on the answers kept for the stamp's schema, emptied first when they were read at
    // another stamp. The answers are the program's: use must not run SQL.
    void withTables(const Stamp &stamp, const std::function<void(Tables &)> &use);
    // Forgets this connection's answers, and what the program kept of its files (a rolled-back
    // transaction may have changed and restored a version).
    void clear();

private:
    struct Stamped
    {
        Stamp stamp;
        Tables tables;
    };
    std::map<QString, Stamped> m_inMemory; // by schema
    // The version questions, prepared once per schema on the connection's handle.
    mutable std::map<QString, sqlite3_stmt *> m_versionStatements;
    mutable sqlite3 *m_handle = nullptr;
};

} // namespace Engine
