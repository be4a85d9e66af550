#pragma once

#include "engine/MemTable.h"

#include <QString>

class QSqlDatabase;

// A read-only list from an outside payroll database: the statement's rows read whole into a
// memory table, so that the screens can sort and locate in them.
class PayrollQuery
{
public:
    QString Sql;

    bool isOpen() const { return m_rows.isActive(); }
    // Runs Sql forward-only over the connection; a refusal raises an EngineError with the
    // driver's message.
    void Open(const QSqlDatabase &connection);
    void Close() { m_rows.close(); }

    Engine::MemTable &Rows() { return m_rows; }

private:
    Engine::MemTable m_rows;
};
