/*
 * Runs a table cursor's SQL through libpq on the handle that the Qt connection already holds, and
 * hands the rows back as QVariants. exec() drops the former result, checks that the handle is
 * still the same one, finds or makes the statement's entry, sends the values as text or bytes and
 * keeps the complete result in memory. next() then only moves a row index over that result, and
 * value() and fieldValue() convert a cell when asked. A statement runs unnamed the first time and
 * under a server-side name from its second run on. The result, the row count and the row index
 * belong together, so every exec() or finish() ends the reading of the rows before it.
 */
#include "CursorStatements.h"

#include "ColumnValues.h"
#include "Errors.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <QStringList>

#include <charconv>
#include <libpq-fe.h>

// The server's rows read straight from libpq on the Qt connection's own handle: the driver
// turns every value into text-backed QVariants first, and a walk then converts them again.
// Values travel as text both ways, the server inferring each parameter's type from where it
// stands, as it does for the driver's quoted literals.

namespace Engine {

// The form follows the type held by the QVariant, not the column it is meant for. Types not listed
// go through toString(), so integers and text take the default branch.
QByteArray parameterText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f");
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest digits that read back as the same double: 0.1 goes as 0.1, not with a tail
        // of rounding digits.
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // The time is written out by hand because Qt::ISODate leaves out the milliseconds: a
        // quarter second past nine goes as 09:00:00.250. No zone or offset is written, only the
        // date and time as the value shows them.
        return (dateTime.date().toString(Qt::ISODate) + QLatin1Char(' ') + dateTime.time().toString(QStringLiteral("hh:mm:ss.zzz"))).toLatin1();
    }
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

namespace {

// The server's type numbers this reader knows (they are fixed in its catalogue).
enum TypeOid : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

// Null for a closed connection or a driver whose handle is of another type. Besides creating the
// reader, it tells later whether the connection still has the handle the reader was made for.
PGconn *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The driver declares the handle under the struct's own name.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn *const *>(handle.constData());
    return nullptr;
}

// '?' outside quotes becomes $1, $2, ...
QByteArray numberedPlaceholders(const QString &statement, int &count)
{
    // Bytes can be scanned one by one, since in UTF-8 no part of a longer character equals a quote
    // or a question mark. For a = ? and b = '?' and c = ? the result is a = $1 and b = '?' and c =
    // $2, with count 2.
    const QByteArray text = statement.toUtf8();
    QByteArray out;
    out.reserve(text.size() + 16);
    char quote = 0;
    count = 0;
    for (const char c : text) {
        // Only the quote that opened a stretch ends it, so an apostrophe inside a double-quoted
        // name changes nothing. A doubled quote closes and opens again at once, which leaves the
        // scan inside the text.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++count);
            continue;
        }
        out += c;
    }
    return out;
}


// True only when the whole text is the number. Read as a whole number, 12.50 stops at the point
// and gives false, as does a value beyond the type's range, and the callers then fall back to
// another form. The locale plays no part.
template<typename Number>
bool parseWhole(const char *text, int size, Number &number)
{
    const auto [end, error] = std::from_chars(text, text + size, number);
    return error == std::errc() && end == text + size;
}

class PostgresStatements : public CursorStatements
{
public:
    PostgresStatements(const QSqlDatabase &db, PGconn *connection) : m_db(db), m_connection(connection) {}

    ~PostgresStatements() override
    {
        // The result is client memory and is freed in any case; only the server's statements
        // depend on the connection's condition.
        clearResult();
        // Statements die with the server session; a live one is told to drop them now.
        if (m_prepared.isEmpty() || handleOf(m_db) != m_connection || PQtransactionStatus(m_connection) != PQTRANS_IDLE)
            return;
        // The names go in one string, so dropping up to sixteen statements costs one round trip.
        // Entries that ran only once have no name and nothing to drop.
        QByteArray drop;
        for (const Prepared &prepared : std::as_const(m_prepared))
            if (!prepared.name.isEmpty())
                drop += "DEALLOCATE " + prepared.name + ";";
        if (drop.isEmpty())
            return;
        discardPending();
        PQclear(PQexec(m_connection, drop.constData()));
    }

    void exec(const QString &statement, const QVariantList &parameters) override
    {
        clearResult();
        // A connection closed and opened again has another handle, and the old pointer may no
        // longer be used. Only the pointers are compared here; m_connection itself is not touched.
        if (handleOf(m_db) != m_connection)
            throw SqlError(QStringLiteral("The connection to the server is closed in statement: %1").arg(statement));
        // The driver may leave a forward-only query's rows unread; it drops them too before
        // its next statement.
        discardPending();
        // The reference points into the hash and holds until the next insertion, so nothing
        // between here and the run may add an entry.
        Prepared &prepared = prepare(statement);
        QByteArrayList texts;
        texts.reserve(parameters.size());
        // These arrays hold pointers into the byte arrays of texts, which must therefore live
        // until libpq has returned.
        QVarLengthArray<const char *, 16> values;
        QVarLengthArray<int, 16> lengths, formats;
        for (const QVariant &value : parameters) {
            const bool null = !value.isValid() || value.isNull();
            texts.append(null ? QByteArray() : parameterText(value));
            // A null pointer is SQL NULL to libpq. An empty string keeps a pointer to an empty
            // text, so the two stay distinct.
            values.append(null ? nullptr : texts.last().constData());
            lengths.append(int(texts.last().size()));
            // Format 1 marks the value as binary, and libpq then goes by its length. Text values
            // are read up to their closing zero and their length is ignored.
            formats.append(value.typeId() == QMetaType::QByteArray ? 1 : 0);
        }
        // The count comes from the placeholders found, so a mismatch is caught before anything is
        // sent. The entry stays cached, but the run is not counted.
        if (parameters.size() != prepared.parameterCount)
            throw SqlError(QStringLiteral("%1 values for %2 parameters in statement: %3")
                               .arg(parameters.size()).arg(prepared.parameterCount).arg(statement));
        // Run once, a statement goes unnamed with its values (one round trip); run again, it is
        // prepared under a name for the runs after.
        if (prepared.name.isEmpty() && prepared.runs > 0)
            prepareNamed(prepared, statement);
        ++prepared.runs;
        // The null list of types leaves them to the server, and the last 0 asks for text results,
        // which the conversions below rely on.
        m_result = prepared.name.isEmpty()
            ? PQexecParams(m_connection, prepared.text.constData(), int(parameters.size()), nullptr, values.constData(),
                           lengths.constData(), formats.constData(), 0)
            : PQexecPrepared(m_connection, prepared.name.constData(), int(parameters.size()), values.constData(),
                             lengths.constData(), formats.constData(), 0);
        // A null result, as when libpq runs out of memory, also reads as a failed status and so
        // ends in fail().
        const ExecStatusType status = PQresultStatus(m_result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            fail(statement);
        // A command that returns no rows has a count of 0, so next() is false at once. The index
        // starts before the first row: with three rows next() is true for 0, 1 and 2.
        m_rows = PQntuples(m_result);
        m_row = -1;
    }

    bool next() override
    {
        if (!m_result || m_row + 1 >= m_rows)
            return false;
        ++m_row;
        return true;
    }

    // Chooses the form by the column's type on the server. Call it only after next() has returned
    // true. A number that does not parse whole leaves the switch and comes back as text.
    QVariant value(int column) const override
    {
        if (PQgetisnull(m_result, m_row, column))
            return {};
        const char *text = PQgetvalue(m_result, m_row, column);
        const int size = PQgetlength(m_result, m_row, column);
        switch (PQftype(m_result, column)) {
        case BoolOid:
            return text[0] == 't';
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
        case OidOid: {
            qlonglong number = 0;
            if (parseWhole(text, size, number))
                return number;
            break;
        }
        case Float4Oid:
        case Float8Oid: {
            double number = 0;
            if (parseWhole(text, size, number))
                return number;
            break;
        }
        case DateOid:
            return ColumnValues::fromColumnText(FieldType::Date, text, size);
        case TimeOid:
            return ColumnValues::fromColumnText(FieldType::Time, text, size);
        case TimestampOid:
        case TimestampTzOid:
            return ColumnValues::fromColumnText(FieldType::DateTime, text, size);
        case ByteaOid:
            return bytes(text);
        default: // text, numeric (kept exact) and the rest
            break;
        }
        return QString::fromUtf8(text, size);
    }

    // Chooses by the field's type first, to convert once where the text can be read directly.
    // Whatever does not fit goes through value() and ColumnValues: a numeric 12.50 read for an
    // Integer field fails the whole-number parse and takes that way.
    QVariant fieldValue(int column, FieldType type) const override
    {
        if (PQgetisnull(m_result, m_row, column))
            return {};
        const char *text = PQgetvalue(m_result, m_row, column);
        const int size = PQgetlength(m_result, m_row, column);
        const Oid oid = PQftype(m_result, column);
        switch (type) {
        case FieldType::String:
        case FieldType::Memo:
            return QString::fromUtf8(text, size);
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Word:
        case FieldType::AutoInc: {
            qlonglong number = 0;
            if (parseWhole(text, size, number))
                return number;
            break;
        }
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD: {
            double number = 0;
            if (oid != BoolOid && parseWhole(text, size, number))
                return number;
            break;
        }
        case FieldType::Boolean:
            if (oid == BoolOid)
                return text[0] == 't';
            break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            if (oid == DateOid || oid == TimeOid || oid == TimestampOid || oid == TimestampTzOid)
                return ColumnValues::fromColumnText(type, text, size);
            break;
        case FieldType::Bytes:
        case FieldType::VarBytes:
        case FieldType::Blob:
        case FieldType::Graphic:
            if (oid == ByteaOid)
                return bytes(text);
            break;
        case FieldType::Unknown:
            break;
        }
        return ColumnValues::fromColumn(type, value(column));
    }

    // The count is part of the result, so it must be read before finish(), after which it is 0.
    // libpq gives an empty text for commands that have no count, and that also becomes 0.
    int rowsAffected() const override { return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : 0; }
    QVariant lastInsertId() const override { return {}; }
    void finish() override { clearResult(); }

private:
    struct Prepared
    {
        QByteArray name; // empty until prepared on the server
        QByteArray text; // with numbered placeholders
        int parameterCount = 0;
        int runs = 0;
    };
    // Counted for each reader, not for the connection: the seventeenth different text pushes out
    // the one used longest ago. m_order and m_prepared hold the same texts, and both must change
    // together.
    static constexpr int Capacity = 16;

    // The statement's entry, made on its first run; the least recently used goes past capacity.
    Prepared &prepare(const QString &statement)
    {
        const auto it = m_prepared.find(statement);
        if (it != m_prepared.end()) {
            m_order.removeOne(statement);
            m_order.append(statement);
            return it.value();
        }
        if (m_prepared.size() >= Capacity) {
            const Prepared dropped = m_prepared.take(m_order.takeFirst());
            // In a failed transaction the server refuses commands until the rollback, so the drop
            // is not sent then.
            if (!dropped.name.isEmpty() && PQtransactionStatus(m_connection) != PQTRANS_INERROR)
                PQclear(PQexec(m_connection, ("DEALLOCATE " + dropped.name).constData()));
        }
        Prepared prepared;
        prepared.text = numberedPlaceholders(statement, prepared.parameterCount);
        m_order.append(statement);
        return *m_prepared.insert(statement, prepared);
    }

    // The name is stored only after the server has accepted the statement. After a failure it
    // stays empty, and the next run tries to prepare again.
    void prepareNamed(Prepared &prepared, const QString &statement)
    {
        // The counter is shared by all readers in the process, since several may prepare
        // statements in one server session, where names must differ.
        static QAtomicInt serial;
        const QByteArray name = "engine_cursor_" + QByteArray::number(serial.fetchAndAddRelaxed(1) + 1);
        m_result = PQprepare(m_connection, name.constData(), prepared.text.constData(), prepared.parameterCount, nullptr);
        if (PQresultStatus(m_result) != PGRES_COMMAND_OK)
            fail(statement);
        clearResult();
        prepared.name = name;
    }

    static QByteArray bytes(const char *text)
    {
        size_t length = 0;
        // libpq allocates the decoded bytes, so they are copied into the QByteArray before its own
        // buffer is freed.
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
        const QByteArray result(reinterpret_cast<const char *>(raw), qsizetype(length));
        PQfreemem(raw);
        return result;
    }

    void discardPending()
    {
        // PQgetResult gives null once the connection has nothing more to deliver. Rows another
        // query left unread on this connection are lost to it.
        while (PGresult *pending = PQgetResult(m_connection))
            PQclear(pending);
    }

    void clearResult()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        m_row = -1;
    }

    [[noreturn]] void fail(const QString &statement)
    {
        // The state text lies inside the result, so it is compared and the message copied before
        // clearResult() frees both. Without a result the connection's own message is used.
        const char *state = m_result ? PQresultErrorField(m_result, PG_DIAG_SQLSTATE) : nullptr;
        const QString reason = QString::fromUtf8(m_result ? PQresultErrorMessage(m_result) : PQerrorMessage(m_connection)).trimmed();
        const bool duplicate = state && qstrcmp(state, "23505") == 0;
        clearResult();
        const QString message = QStringLiteral("%1 in statement: %2").arg(reason, statement);
        if (duplicate)
            throw DuplicateKey(message);
        throw SqlError(message);
    }

    // A copy that refers to the same Qt connection, kept so that its present handle can be asked
    // for again.
    QSqlDatabase m_db;
    PGconn *m_connection;
    QHash<QString, Prepared> m_prepared;
    QStringList m_order; // least recently used first
    PGresult *m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
};

} // namespace

// The handle stays the Qt connection's property: the reader uses it but does not close it.
std::unique_ptr<CursorStatements> postgresStatements(const QSqlDatabase &db)
{
    if (PGconn *connection = handleOf(db))
        return std::make_unique<PostgresStatements>(db, connection);
    return nullptr;
}

} // namespace Engine
