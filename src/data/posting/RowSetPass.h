#pragma once

#include "data/associations/RowSetWriter.h"
#include "engine/DataSet.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

namespace Engine {
class Table;
}

namespace Posting {

// One pass of a rule that rewrites many rows of a work cursor's table (a company's employees, a
// location's positions and their incumbents): the rows are read and written past the work
// cursor, whose post re-reads its window for every row. A cursor of the same stored table with
// only the fields the pass uses (typed and sized as the work cursor has them) and no events reads
// the rows: their few columns, with their identities, which their record locks are keyed by. The
// rows' locks are taken as one set (Associations::RowSetWriter) and kept until the pass goes;
// the rows that take the same values are written together, by their keys.
//
// Not usable where the work cursor is no stored table, or where its posts would run e-mail or
// tracking hooks: the caller then goes through the work cursor row by row.
class RowSetPass
{
public:
    struct Change
    {
        Engine::Bookmark row;
        qint64 code = 0;     // the row's Code
        QVariantList values; // one per written field, in their order
    };

    // read: the fields the pass reads, Code and the written ones among them; written: the fields
    // it writes.
    RowSetPass(Engine::DataSet &work, const QStringList &read, const QStringList &written);
    ~RowSetPass();
    RowSetPass(const RowSetPass &) = delete;
    RowSetPass &operator=(const RowSetPass &) = delete;

    bool usable() const { return m_writer && m_writer->usable(); }

    // The rows that pass the filter (the work cursor's filter language; "" for all), in key order,
    // each with the read fields' values at slot().
    QList<Engine::RowValues> rows(const QString &filter = QString());
    // The rows that meet every condition (none for all), read in one statement of the read
    // columns, in Code order, their values as the fields hold them. Their bookmarks are the rows'
    // lock keys, for write(): no place to move a cursor to.
    using Match = Associations::StoredTable::Match;
    QList<Engine::RowValues> rowsWhere(const QList<Match> &where);
    int slot(const QString &field) const;
    // Whether the row holds the value as the written field (by its place in written) stores it.
    bool holds(const Engine::RowValues &row, int written, const QVariant &value) const;
    // The value as the written field stores it.
    QVariant stored(int written, const QVariant &value) const;

    // Inside the caller's unit: each changed row locked (all at once) and written by its key; a
    // row another program holds goes through the work cursor, which waits for it and reports
    // through its edit-error handlers. The work cursor re-reads its rows afterwards.
    void write(const QList<Change> &changes);

private:
    // The changes by the values they write (as the fields store them), each with its rows' keys
    // (rowids or codes, see byRowId).
    QList<QPair<QVariantList, QList<qint64>>> byValues(const QList<const Change *> &changes) const;
    bool byRowId() const;
    void writeTogether(const QVariantList &values, const QList<qint64> &keys);
    const QString &update(int keys);
    void writeThroughWork(const Change &change);

    Engine::DataSet &m_work;
    QStringList m_read;
    QStringList m_written;
    std::unique_ptr<Engine::Table> m_cursor;
    Associations::StoredTable m_table; // m_cursor's, read and written past it
    QList<Engine::Field *> m_writtenFields; // of m_cursor
    std::optional<Associations::RowSetWriter> m_writer;
    QList<Engine::FieldType> m_writtenTypes; // the written columns' stored types
    QHash<int, QString> m_updates;           // by the number of keys
};

} // namespace Posting
