/*
 * Runs a SQL text and serves its result as a dataset from memory. The first backendColumns or
 * backendOpen translates the text, executes it and copies the result into typed columns and rows;
 * later calls find the executed flag set and reuse them until a close or refresh clears it.
 * Fetches find a row by position or through an id-to-position index, then mapFields decides which
 * column feeds each field. Inserts, updates and deletes change these in-memory rows and need
 * requestLive. Every change to the row list must keep the index in step, since navigation relies
 * on it.
 */
#include "Query.h"

#include "Database.h"
#include "DatabaseSql.h"
#include "ColumnValues.h"
#include "Errors.h"
#include "FieldConversion.h"
#include "Session.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlField>
#include <QSqlRecord>
#include <QTime>

namespace Engine {

namespace {

// Chooses the field type from the type the driver reports. It decides where translation knows no
// type for the column; anything unlisted is treated as text.
FieldType typeOfField(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::Integer;
    case QMetaType::Short:
    case QMetaType::UShort: return FieldType::SmallInt;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

// The value in the form the field layer expects of its type: SQLite hands dates over as text
// and flags as numbers.
QVariant normalised(const QVariant &value, FieldType type)
{
    // A typed null becomes an invalid QVariant, so nulls look the same whatever the column type.
    if (value.isNull())
        return QVariant();
    // Numeric flags map zero to false and anything else to true, so 0 gives false and 2 gives
    // true.
    if (type == FieldType::Boolean && value.typeId() != QMetaType::Bool)
        return value.toLongLong() != 0;
    // Only text needs parsing here; a driver that already delivers a QDate, QTime or QDateTime has
    // its value passed through unchanged.
    const bool dated = type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
    return dated && value.typeId() == QMetaType::QString ? ColumnValues::fromColumn(type, value) : value;
}

} // namespace

struct Query::Private
{
    struct Param
    {
        QString name;
        QVariant value;
    };
    struct Row
    {
        qint64 id;
        // In column order, in the stored form of the column's type (as a record keeps them),
        // unless a value does not convert to it: then the row keeps the value forms.
        QList<QVariant> values;
        // Says which of the two forms values holds. Read through valueForm unless this flag has
        // been checked.
        bool stored = false;
    };

    Database *database = nullptr;
    QHash<QString, Param> params; // key: upper-cased name
    QList<TranslatedStatement> prepared;
    bool isPrepared = false;
    bool executed = false;
    QList<ColumnInfo> columns;
    std::vector<Row> rows;
    QHash<qint64, int> rowIndex;
    // Not reset on close or refresh, so an id from an earlier run never matches a row of a later
    // one.
    qint64 nextId = 1;
    int rowsAffected = 0;
    QList<int> fieldColumns; // per field index: column index or -1
    // Field count for which fieldColumns was built; -1 forces mapFields to rebuild it.
    int mappedFields = -1;
    bool fieldsAreColumns = false; // field i shows column i in its type and size: rows are shared

    FieldConversion::Target target(int column) const
    {
        const ColumnInfo &c = columns.at(column);
        return {c.type, c.size, c.name};
    }

    // Converts the row to stored forms in place; a value that does not convert leaves it as it was.
    void store(Row &row) const
    {
        // Built in a separate list so that a conversion failing halfway leaves values untouched: a
        // row is entirely in one form or the other, never mixed.
        QList<QVariant> stored(row.values.size());
        try {
            for (int c = 0; c < row.values.size() && c < columns.size(); ++c)
                stored[c] = FieldConversion::storedForm(row.values.at(c), target(c));
        } catch (const ConversionError &) {
            row.stored = false;
            return;
        }
        row.values = std::move(stored);
        row.stored = true;
    }

    // Gives the value form whichever form the row is kept in, converting back from storage when
    // needed.
    QVariant valueForm(const Row &row, int column) const
    {
        const QVariant &value = row.values.at(column);
        return row.stored ? FieldConversion::fromStorage(columns.at(column).type, value) : value;
    }

    // Rebuilds the whole index from the row order. Needed whenever positions shift; an append can
    // add its single entry instead.
    void reindex()
    {
        rowIndex.clear();
        rowIndex.reserve(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i)
            rowIndex.insert(rows[i].id, i);
    }
};

Query::Query()
    : d(std::make_unique<Private>())
{
    setReadOnly(true);
}

Query::~Query()
{
    // The base cannot call back into a half-destroyed subclass; close while Query still exists.
    if (isActive())
        close();
}

void Query::setDatabase(Database *database)
{
    d->database = database;
    if (database) {
        // The names are kept as well, so database() can still resolve through the session if the
        // pointer is later set to null.
        m_databaseName = database->name();
        m_sessionName = database->session()->name();
    }
    // A translation is made for one particular database, so the prepared one no longer counts and
    // the text is translated again.
    d->isPrepared = false;
}

Database *Query::database() const
{
    if (d->database)
        return d->database;
    Session *session = Session::find(m_sessionName);
    if (!session)
        throw NotFound(QStringLiteral("Query %1: unknown session \"%2\"").arg(name(), m_sessionName));
    return session->databaseByName(m_databaseName);
}

void Query::setSql(const QString &sql)
{
    if (isActive())
        close();
    m_sql = sql;
    d->isPrepared = false;
    d->prepared.clear();
}

void Query::setParam(const QString &paramName, const QVariant &value)
{
    // Keyed by the upper-cased name: setting "id" and then "ID" leaves one parameter holding the
    // second value.
    d->params.insert(paramName.toUpper(), Private::Param{paramName, value});
}

QVariant Query::param(const QString &paramName) const
{
    // A name that was never set gives an invalid QVariant rather than an error.
    return d->params.value(paramName.toUpper()).value;
}

QStringList Query::paramNames() const
{
    QStringList names;
    // Without a prepared translation the text is translated just for this answer, and the result
    // is not kept. A parameter used several times is listed once, in its first spelling.
    QList<TranslatedStatement> statements = d->prepared;
    if (!d->isPrepared)
        statements = DatabaseSql::translate(*database(), m_sql);
    for (const TranslatedStatement &statement : std::as_const(statements)) {
        for (const BackendStatement &step : statement.steps) {
            for (const QString &p : step.parameters) {
                if (!names.contains(p, Qt::CaseInsensitive))
                    names << p;
            }
        }
    }
    return names;
}

void Query::clearParams()
{
    d->params.clear();
}

void Query::prepare()
{
    d->prepared = DatabaseSql::translate(*database(), m_sql);
    d->isPrepared = true;
}

// The statements of the text, translated as a whole before any of them runs.
QList<TranslatedStatement> Query::statements()
{
    return d->isPrepared ? d->prepared : DatabaseSql::translate(*database(), m_sql);
}

void Query::execSql()
{
    if (isActive())
        close();
    // Parameter values are looked up through the callback when the text runs, so values set after
    // prepare() still take effect.
    const SqlRunResult result = DatabaseSql::run(*database(), statements(), [this](const QString &p) { return param(p); }, false);
    d->rowsAffected = result.rowsAffected;
}

int Query::rowsAffected() const
{
    return d->rowsAffected;
}

void Query::backendOpen()
{
    if (d->executed)
        return;
    const QList<TranslatedStatement> statements = this->statements();
    SqlRunResult result = DatabaseSql::run(*database(), statements, [this](const QString &p) { return param(p); }, true);
    if (!result.hasRows)
        throw SqlError(QStringLiteral("Query %1 returns no rows: %2").arg(name(), m_sql));
    // With several statements in the text, the column types come from the last one that returns
    // rows. They are matched to the result by position.
    QList<SqlResultColumn> known;
    for (const TranslatedStatement &statement : std::as_const(statements)) {
        if (statement.returnsRows)
            known = statement.columns;
    }
    d->columns.clear();
    QHash<QString, int> seen;
    for (int c = 0; c < result.record.count(); ++c) {
        const QSqlField field = result.record.field(c);
        // A join may return two columns of one name; the second becomes Name_2.
        QString columnName = field.name();
        // Counted in any case: ID, id, ID become ID, id_2, ID_3, which lets mapFields find each by
        // name.
        const int count = ++seen[columnName.toUpper()];
        if (count > 1)
            columnName += QStringLiteral("_%1").arg(count);
        ColumnInfo column{columnName, typeOfField(field), 0, false};
        if (c < known.size() && known.at(c).type != FieldType::Unknown) {
            // A type known from translation wins over the driver's. AutoInc becomes Integer, as
            // inserting into this result generates no numbers.
            column.type = known.at(c).type == FieldType::AutoInc ? FieldType::Integer : known.at(c).type;
            column.size = known.at(c).size;
        }
        d->columns << column;
    }
    d->rows.clear();
    d->rows.reserve(result.rows.size());
    for (QList<QVariant> &values : result.rows) {
        Private::Row row{d->nextId++, std::move(values)};
        // Must come before store(), which expects values already in the form of their column type.
        for (int c = 0; c < row.values.size(); ++c)
            row.values[c] = normalised(row.values.at(c), d->columns.at(c).type);
        d->store(row);
        d->rows.push_back(std::move(row));
    }
    d->reindex();
    d->rowsAffected = result.rowsAffected;
    // The columns may have changed while the field count stayed the same, so the mapping is
    // dropped explicitly.
    d->mappedFields = -1;
    d->executed = true;
}

QList<DataSet::ColumnInfo> Query::backendColumns()
{
    // Columns are known only from a result, so asking for them runs the query. The open that
    // follows finds it executed and does not run it again.
    backendOpen();
    return d->columns;
}

void Query::backendClose()
{
    d->executed = false;
    d->rows.clear();
    d->rowIndex.clear();
    d->mappedFields = -1;
}

bool Query::backendFetch(Move move, const QVariant &fromRowId, RowBuffer &row)
{
    if (d->rows.empty())
        return false;
    int index = -1;
    switch (move) {
    case Move::First: index = 0; break;
    case Move::Last: index = int(d->rows.size()) - 1; break;
    case Move::Next:
    case Move::Prior: {
        auto it = d->rowIndex.constFind(fromRowId.toLongLong());
        if (it == d->rowIndex.constEnd())
            return false;
        // Prior from the first row gives -1 and Next from the last gives the row count; both fall
        // outside the range backendFetchAt checks, which ends the move with false.
        index = *it + (move == Move::Next ? 1 : -1);
        break;
    }
    }
    // Indexes here count from 0 while backendFetchAt counts from 1.
    return backendFetchAt(index + 1, row);
}

bool Query::backendFetchById(const QVariant &rowId, RowBuffer &row)
{
    auto it = d->rowIndex.constFind(rowId.toLongLong());
    return it != d->rowIndex.constEnd() && backendFetchAt(*it + 1, row);
}

int Query::backendRecordCount()
{
    return int(d->rows.size());
}

int Query::backendRowNumber(const QVariant &rowId)
{
    auto it = d->rowIndex.constFind(rowId.toLongLong());
    // Row numbers start at 1, leaving 0 to mean that the id is unknown.
    return it == d->rowIndex.constEnd() ? 0 : *it + 1;
}

// Which result column each field shows, by name in any case; fields may be made before or
// after the query runs.
void Query::mapFields()
{
    const auto &fields = fieldObjects();
    // The field count alone decides whether the map is still valid, so this is cheap enough to
    // call on each fetch and edit.
    if (d->mappedFields == int(fields.size()))
        return;
    d->fieldColumns.clear();
    for (const auto &field : fields) {
        int column = -1;
        for (int c = 0; c < d->columns.size() && column < 0; ++c) {
            if (d->columns.at(c).name.compare(field->fieldName(), Qt::CaseInsensitive) == 0)
                column = c;
        }
        // Fields of another kind than Data get -1 even when a column shares their name, so they
        // read as null and are never written.
        d->fieldColumns << (field->fieldKind() == FieldKind::Data ? column : -1);
    }
    d->mappedFields = int(fields.size());
    d->fieldsAreColumns = fields.size() == size_t(d->columns.size());
    for (int i = 0; i < int(fields.size()) && d->fieldsAreColumns; ++i) {
        const Field &field = *fields[size_t(i)];
        const ColumnInfo &c = d->columns.at(i);
        // One field out of place, or differing in type or size, turns sharing off for all rows.
        // With columns A, B and fields B, A the map is {1, 0}, and each row is assembled value by
        // value.
        d->fieldsAreColumns = d->fieldColumns.at(i) == i && field.dataType() == c.type && field.size() == c.size;
    }
}

void Query::backendRefresh()
{
    // Without this backendOpen would return at once. The old rows stay until the new run succeeds,
    // and the new ones get fresh ids.
    d->executed = false;
    backendOpen();
}

bool Query::backendFetchAt(int rowNumber, RowBuffer &row)
{
    if (rowNumber < 1 || rowNumber > int(d->rows.size()))
        return false;
    const Private::Row &stored = d->rows[rowNumber - 1];
    mapFields();
    row.rowId = stored.id;
    if (stored.stored && d->fieldsAreColumns) {
        // The list is implicitly shared, so no values are copied until one side changes it.
        row.values = stored.values;
        row.storedForms = true;
        return true;
    }
    row.values.resize(d->fieldColumns.size());
    for (int i = 0; i < d->fieldColumns.size(); ++i) {
        const int column = d->fieldColumns.at(i);
        row.values[i] = column >= 0 && column < stored.values.size() ? d->valueForm(stored, column) : QVariant();
    }
    return true;
}

// Editable results keep their rows here; the before-post event writes the real tables.
static void requireLive(const Query &query)
{
    if (!query.requestLive())
        throw StateError(QStringLiteral("Query %1 is read-only").arg(query.name()));
}

QVariant Query::backendInsert(const QList<QVariant> &values)
{
    requireLive(*this);
    mapFields();
    // Starts with a null for every column; columns that no field shows stay null.
    Private::Row row{d->nextId++, QList<QVariant>(d->columns.size())};
    for (int i = 0; i < d->fieldColumns.size() && i < values.size(); ++i) {
        if (d->fieldColumns.at(i) >= 0)
            row.values[d->fieldColumns.at(i)] = values.at(i);
    }
    d->store(row);
    d->rows.push_back(row);
    // The row is appended, so no other position moves and one new entry keeps the index right.
    d->rowIndex.insert(row.id, int(d->rows.size()) - 1);
    return row.id;
}

void Query::backendUpdate(const QVariant &rowId, const QList<QVariant> &values, const QList<QVariant> &oldValues)
{
    Q_UNUSED(oldValues)
    requireLive(*this);
    mapFields();
    auto it = d->rowIndex.constFind(rowId.toLongLong());
    if (it == d->rowIndex.constEnd())
        throw NotFound(QStringLiteral("Query %1: the record is gone").arg(name()));
    Private::Row &row = d->rows[*it];
    // Incoming values are in value form while the row may be in stored form, so the row is first
    // brought to value form, then overlaid and stored again. Columns without a field keep their
    // content: with columns A, B, C and fields C, A the map is {2, 0} and B is carried over.
    QList<QVariant> columnValues(row.values.size());
    for (int c = 0; c < row.values.size(); ++c)
        columnValues[c] = d->valueForm(row, c);
    for (int i = 0; i < d->fieldColumns.size() && i < values.size(); ++i) {
        if (d->fieldColumns.at(i) >= 0)
            columnValues[d->fieldColumns.at(i)] = values.at(i);
    }
    row.values = std::move(columnValues);
    d->store(row);
}

void Query::backendDelete(const QVariant &rowId)
{
    requireLive(*this);
    auto it = d->rowIndex.constFind(rowId.toLongLong());
    if (it == d->rowIndex.constEnd())
        throw NotFound(QStringLiteral("Query %1: the record is gone").arg(name()));
    d->rows.erase(d->rows.begin() + *it);
    // Every row behind the erased one has moved up by one, so their index entries must be renewed.
    d->reindex();
}

} // namespace Engine
