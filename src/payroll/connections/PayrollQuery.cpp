/*
 * Runs a statement on a given connection and copies its result into a memory table. Open closes
 * the old rows, executes the statement, rebuilds the table's fields from the result's columns
 * through FieldTypeOf, and then appends row after row. The table is writable only while it is
 * being filled.
 */
#include "PayrollQuery.h"

#include "engine/Errors.h"
#include "engine/Field.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Texts without a usable length (or longer than a string column holds) become memos.
constexpr int longestString = 8000;

} // namespace

Engine::FieldType PayrollQuery::FieldTypeOf(int metaTypeId, int length)
{
    switch (metaTypeId) {
    case QMetaType::Bool:
        return Engine::FieldType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Engine::FieldType::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
        return Engine::FieldType::Float;
    case QMetaType::QDate:
        return Engine::FieldType::Date;
    case QMetaType::QTime:
        return Engine::FieldType::Time;
    case QMetaType::QDateTime:
        return Engine::FieldType::DateTime;
    case QMetaType::QByteArray:
        return Engine::FieldType::Blob;
    default:
        // Texts and types not listed above end here: length 50 gives a String, while 0, -1 or 9000
        // gives a Memo.
        return length > 0 && length <= longestString ? Engine::FieldType::String : Engine::FieldType::Memo;
    }
}

void PayrollQuery::Open(const QSqlDatabase &connection)
{
    Close();
    QSqlQuery query(connection);
    // Has to be set before the statement is prepared or executed; it suffices because the rows are
    // read once, with next() alone.
    query.setForwardOnly(true);
    bool done = false;
    if (Parameters.isEmpty()) {
        done = query.exec(Sql);
    } else if (query.prepare(Sql)) {
        for (const QVariant &value : Parameters)
            query.addBindValue(value);
        done = query.exec();
    }
    // A failed prepare leaves done false as well, so both kinds of refusal are reported here,
    // before the fields are touched.
    if (!done)
        throw Engine::EngineError(query.lastError().text());
    const QSqlRecord columns = query.record();
    // The fields of an earlier Open are removed first, since another statement may return
    // different columns.
    for (const QString &name : m_rows.fieldNames())
        m_rows.removeField(name);
    for (int i = 0; i < columns.count(); ++i) {
        const QSqlField column = columns.field(i);
        const Engine::FieldType type = FieldTypeOf(column.metaType().id(), column.length());
        m_rows.addField(column.name(), type, type == Engine::FieldType::String ? column.length() : 0);
    }
    // A previous Open left the table read-only, which has to be lifted before rows are appended.
    m_rows.setReadOnly(false);
    m_rows.open();
    while (query.next()) {
        m_rows.append();
        for (int i = 0; i < columns.count(); ++i)
            m_rows.field(i)->setValue(query.value(i));
        m_rows.post();
    }
    m_rows.setReadOnly(true);
    m_rows.first();
}
