// Many rows into a table in one statement on the server: the rows travel as one JSON text that
// the server turns into rows of the table's own type.
#include "Table.h"

#include "ColumnValues.h"
#include "CursorStatements.h"
#include "Errors.h"
#include "Field.h"
#include "SqlSupport.h"
#include "TablePrivate.h"

namespace Engine {

namespace {

// Only what JSON requires is escaped: the quote, the backslash and the control characters below
// 0x20. Other characters go in as they are.
void appendJsonString(QString &json, const QString &text)
{
    json += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            json += QLatin1Char('\\');
            json += c;
        } else if (c.unicode() < 0x20) {
            json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            json += c;
        }
    }
    json += QLatin1Char('"');
}

// A column value as the server's input for its type reads it: bytes as hex text.
QString serverText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("\\x") + QString::fromLatin1(value.toByteArray().toHex());
    return QString::fromUtf8(parameterText(value));
}

} // namespace

void Table::appendStoredRows(const QStringList &fieldNames, const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return;
    // Fills the back end and the columns. Before that, backend still holds its initial SQLite.
    if (!isActive())
        d->describe();
    if (d->backend != Backend::PostgreSQL) {
        appendRows(fieldNames, rows);
        return;
    }
    // The pointers lead into d->columns, so the table must not be described again before the text
    // is built. An unknown name throws here, with nothing written yet.
    QList<const ColumnDef *> columns;
    QStringList names;
    for (const QString &name : fieldNames) {
        const ColumnDef &column = d->column(name);
        columns.append(&column);
        names.append(quoteName(column.name));
    }
    QString json;
    // An estimate only: 100 rows of 3 columns reserve 4800 characters.
    json.reserve(int(rows.size()) * int(columns.size()) * 16);
    json += QLatin1Char('[');
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList &row = rows.at(r);
        json += r == 0 ? QLatin1String("{") : QLatin1String(",{");
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0)
                json += QLatin1Char(',');
            appendJsonString(json, columns.at(c)->name);
            json += QLatin1Char(':');
            // A row shorter than the field list gives an invalid QVariant here instead of an
            // access out of range.
            const QVariant value = ColumnValues::toColumn(columns.at(c)->type, row.value(c), d->backend);
            if (value.isNull())
                json += QLatin1String("null");
            else
                appendJsonString(json, serverText(value));
        }
        json += QLatin1Char('}');
    }
    json += QLatin1Char(']');
    const QString list = names.join(QLatin1String(", "));
    d->aboutToWrite();
    try {
        // Members are matched to columns by name, so the JSON uses the stored names. Both
        // arguments are filled in one pass, so a "%2" inside a table name stays as it is.
        runSql(d->db->connection(),
               QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM json_populate_recordset(NULL::%1, ?::json)")
                   .arg(d->qualified, list),
               {json});
    } catch (...) {
        // After a failure, too, the window and the count are dropped, and the next read takes them
        // from the server.
        d->invalidate();
        throw;
    }
    d->invalidate();
}

} // namespace Engine
