#pragma once

#include "Types.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3_stmt;

namespace Engine {

// The prepared SQLite statements of one connection that no cursor holds, by their text: a cursor
// opened again (a record window's tables, a module's) runs the statements it ran before, and
// preparing a select over a wide table costs more than reading its first rows. The least
// recently kept go beyond the capacity.
class IdleCursorStatements
{
public:
    explicit IdleCursorStatements(int capacity = 256) : m_capacity(capacity) {}
    ~IdleCursorStatements() { clear(); }
    IdleCursorStatements(const IdleCursorStatements &) = delete;
    IdleCursorStatements &operator=(const IdleCursorStatements &) = delete;

    // A statement kept for the text, taken out; nullptr when none is kept.
    sqlite3_stmt *take(const QString &text);
    // Keeps a statement, reset, for the text.
    void keep(const QString &text, sqlite3_stmt *statement);
    void clear();

private:
    struct Kept
    {
        QString text;
        sqlite3_stmt *statement;
    };
    QList<Kept> m_kept; // least recently kept first
    int m_capacity;
};

// A data column of a row read straight into its field's stored form (FieldConversion::storedForm).
struct StoredColumn
{
    StoredColumn(int slot, FieldType columnType, FieldType fieldType, int fieldSize, const QString &fieldName);

    int slot; // the field's place in the row's values
    FieldType columnType;
    FieldType fieldType;
    int fieldSize;
    QString fieldName;
    // What the column may hold that is already the field's stored form, taken without conversion:
    // integers, Booleans kept as integers, and text (when it fits the field).
    bool integersAsIs;
    bool booleansAsIs;
    bool textAsIs;
};

// A PostgreSQL parameter as the text the server reads for its type (bytes as they are: they go
// as binary).
QByteArray parameterText(const QVariant &value);

// Runs a table cursor's statements, kept prepared, and reads their rows one statement at a time.
// On SQLite it goes to the library itself through the connection's handle: Qt SQL sets up a
// column record on every run, which over a wide table costs more than the read. On PostgreSQL
// it is libpq on the connection's handle: the driver parses every value into a QVariant that
// the cursor would convert again. Values come back as the back end holds them
// (QSqlQuery::value's forms).
class CursorStatements
{
public:
    // On SQLite the statements come from and go back to the connection's idle ones, when given.
    static std::unique_ptr<CursorStatements> create(const QSqlDatabase &db, Backend backend,
                                                    const std::shared_ptr<IdleCursorStatements> &idle = {});
    virtual ~CursorStatements() = default;

    // Runs the statement with positional ('?') values; throws SqlError or DuplicateKey quoting it.
    virtual void exec(const QString &statement, const QVariantList &parameters) = 0;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // The value in the value form of a field of the type (see ColumnValues).
    virtual QVariant fieldValue(int column, FieldType type) const;
    // The row's columns from first on, one for each entry, into values[slot] in their stored
    // forms; a null column leaves its slot null.
    virtual void readStored(int first, const QList<StoredColumn> &columns, QVariant *values) const;
    virtual int rowsAffected() const = 0;
    virtual QVariant lastInsertId() const = 0;
    // Ends reading, so that the statement holds no snapshot of the database.
    virtual void finish() = 0;
};

// The server's statements through libpq on the Qt connection's own handle (see
// CursorStatementsPostgres.cpp); nullptr when db is no open server connection.
std::unique_ptr<CursorStatements> postgresStatements(const QSqlDatabase &db);

} // namespace Engine
