#pragma once

// Passes that rewrite many rows of one table at once (a tree's descendants, a company's contacts'
// phones) write them past the cursor: each row under its record lock, taken without waiting as
// another program's edit would find it, the values bound into one prepared UPDATE by key inside
// the caller's transaction. A locate, an edit and a post per row through the cursor cost a
// hundred times the write itself. Reads and writes go to the back end's library straight, as
// the cursors' own statements do, with every value in the form a cursor's post would store.
//
// Only where nothing watches the cursor's posts row by row: not while it edits, has edit or post
// events, e-mail or tracking hooks switched on, or change or validate handlers on a written
// field. A row whose lock another holds is the caller's to write through the cursor, which waits
// for it and reports through the edit-error handlers as before.

#include "engine/Schema.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace Engine {
class CursorStatements;
class DataSet;
class Database;
class Field;
class Table;
struct Bookmark;
} // namespace Engine

namespace Associations {

// A row's identity as the cursors key their record locks: the parts of a composite identity
// joined by the unit separator.
QString lockKeyOf(const QVariant &rowId);

// The stored table behind a cursor, read past it in one statement of only the columns asked for,
// whatever the cursor's filter, range or position: plain values as the back end gives them.
class StoredTable
{
public:
    // A condition on a stored column: its value compared (=, <>, <, <=, >, >=) with value.
    struct Match
    {
        QString column;
        QString comparison;
        QVariant value;
    };
    struct Row
    {
        QString key; // the row's identity as the cursors key their record locks, when asked for
        QVariantList values;
    };
    using RowFilter = std::function<bool(const QVariantList &values)>;

    // The table of that name in the database; none without a database.
    StoredTable(Engine::Database *database, const QString &tableName);
    ~StoredTable();
    StoredTable(const StoredTable &) = delete;
    StoredTable &operator=(const StoredTable &) = delete;

    // False for a cursor without a database and for a work table of the memory database.
    bool isStored() const { return !m_name.isEmpty(); }
    const QString &name() const { return m_name; }
    Engine::Database *database() const { return m_database; }
    // The column by any spelling of its name; nullptr when the table has none.
    const Engine::ColumnDef *column(const QString &name);
    QString columnSql(const QString &name); // quoted, as stored
    QString tableSql() const;               // schema-qualified and quoted
    // The rows that meet every condition (and wanted, when given); with keys, each with its key.
    QList<Row> select(const QStringList &columns, const QList<Match> &where, const RowFilter &wanted = {},
                      bool keys = false);
    // The table's statements, kept prepared; one runs at a time.
    Engine::CursorStatements &statements();

private:
    const QStringList &identity();

    Engine::Database *m_database = nullptr;
    QString m_name;
    QHash<QString, int> m_byName; // m_columns by upper-case name
    QList<Engine::ColumnDef> m_columns;
    QStringList m_identity; // what selects a row's identity
    std::unique_ptr<Engine::CursorStatements> m_statements;
};

class RowSetWriter
{
public:
    // keyFields pick one row (the primary key); fields are the columns written, plain texts,
    // numbers or flags.
    RowSetWriter(Engine::Table &cursor, const QStringList &keyFields, const QStringList &fields);
    ~RowSetWriter(); // lets go of the locks it took
    RowSetWriter(const RowSetWriter &) = delete;
    RowSetWriter &operator=(const RowSetWriter &) = delete;

    bool usable() const { return m_usable; }

    // Takes the rows' locks, without waiting: all at once where no one else holds any of them,
    // else each that is free. isLocked() then tells which the writer holds.
    void lockAll(const QList<Engine::Bookmark> &rows);
    bool isLocked(const Engine::Bookmark &row) const;
    // One row's lock, without waiting; false when another holds it or the writer is not usable.
    bool lock(const Engine::Bookmark &row);
    // The columns of the stored rows whose column holds value, read past the cursor (plain
    // values as the back end gives them); usable writers only.
    QList<QVariantList> storedRows(const QStringList &columns, const QString &column, const QVariant &value);

    using Match = StoredTable::Match;
    using RowFilter = StoredTable::RowFilter;
    // A stored row: the values of the columns asked for, and whether the writer holds its lock.
    struct StoredRow
    {
        QVariantList values;
        bool locked = false;
    };
    // The stored rows that meet every condition (and wanted, when given), read past the cursor
    // in one statement of those columns and the rows' identities, whatever the cursor's filter,
    // range or position; each is locked as lockAll locks. What comes back is what is stored
    // under the locks: where another program could have written a row between the read and its
    // lock, the rows are read again once locked. Usable writers only.
    QList<StoredRow> lockRowsWhere(const QStringList &columns, const QList<Match> &where,
                                   const RowFilter &wanted = {});
    // Writes the values (in the order of fields, each through its field's conversion) into the
    // row with the keys; false when no row has them. Throws Engine::SqlError (DuplicateKey for a
    // unique index) on a failed write.
    // With only given, just the fields it marks (a row whose other fields hold their values
    // already: fewer values to bind and store).
    bool write(const QVariantList &keys, const QVariantList &values, const QList<bool> &only = {});
    // When anything was written: the cursor re-reads its rows and the program's caches of the
    // table forget them.
    void finish();

private:
    void lockKeys(QStringList keys);
    bool lockKey(const QString &key);
    const QString &update(quint64 written);
    const QList<Engine::FieldType> &columnTypes();

    Engine::Table &m_cursor;
    StoredTable m_table;
    QList<Engine::Field *> m_keys;
    QList<Engine::Field *> m_fields;
    QStringList m_lockKeys;
    QSet<QString> m_locked;
    QHash<quint64, QString> m_updates; // by the fields written, one bit each
    QList<Engine::FieldType> m_types; // see columnTypes
    bool m_usable = false;
    bool m_written = false;
};

// The table behind a work cursor with only the given columns and no events, filtered when a
// filter is given: its rows are read and positioned on without the work cursor's other columns,
// and without moving it. None when the work cursor is no stored table.
std::unique_ptr<Engine::Table> narrowTable(Engine::DataSet &work, const QStringList &columns,
                                           const QString &filter = QString());

} // namespace Associations
