#pragma once

#include "engine/MemTable.h"

#include <QString>
#include <QVariantList>

class QSqlDatabase;

// A read-only list from an outside payroll database: the statement's rows read whole into a
// memory table, so that the screens can sort and locate in them.
class PayrollQuery
{
public:
    QString Sql;
    // Bound by position to the statement's "?" markers.
    QVariantList Parameters;

    bool isOpen() const { return m_rows.isActive(); }
    // Runs Sql forward-only over the connection; a refusal raises an EngineError with the
    // driver's message.
    void Open(const QSqlDatabase &connection);
    void Close() { m_rows.close(); }

    Engine::MemTable &Rows() { return m_rows; }

    // The field type of a payroll value's type; texts without a usable length become memos.
    static Engine::FieldType FieldTypeOf(int metaTypeId, int length);

private:
    Engine::MemTable m_rows;
};
