#pragma once

// Passes that rewrite many rows of one table at once (a tree's descendants, a company's contacts'
// phones) write them past the cursor: each row under its record lock, taken without waiting as
// another program's edit would find it, the values bound into one prepared UPDATE by key inside
// the caller's transaction. A locate, an edit and a post per row through the cursor cost a
// hundred times the write itself.
//
// Only where nothing watches the cursor's posts row by row: not while it edits, has edit or post
// events, e-mail or tracking hooks switched on, or change or validate handlers on a written
// field. A row whose lock another holds is the caller's to write through the cursor, which waits
// for it and reports through the edit-error handlers as before.

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Engine {
class Database;
class Field;
class Table;
struct Bookmark;
} // namespace Engine

namespace Associations {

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
    // Writes the values (in the order of fields, each through its field's conversion) into the
    // row with the keys; false when no row has them. Throws Engine::SqlError on a failed write.
    // With only given, just the fields it marks (a row whose other fields hold their values
    // already: fewer values to bind and store).
    bool write(const QVariantList &keys, const QVariantList &values, const QList<bool> &only = {});
    // When anything was written: the cursor re-reads its rows and the program's caches of the
    // table forget them.
    void finish();

private:
    bool quiet() const;
    bool lockKey(const QString &key);
    QSqlQuery &update(quint64 written);
    QString storedColumn(const QString &name);

    Engine::Table &m_cursor;
    Engine::Database *m_database = nullptr;
    QString m_lockTable;
    QList<Engine::Field *> m_keys;
    QList<Engine::Field *> m_fields;
    QStringList m_lockKeys;
    QSet<QString> m_locked;
    QHash<quint64, QSqlQuery> m_updates; // by the fields written, one bit each
    QHash<QString, QString> m_stored; // the columns' stored spelling by upper-case name
    bool m_usable = false;
    bool m_written = false;
};

} // namespace Associations
