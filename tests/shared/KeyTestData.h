#pragma once

#include "engine/Schema.h"

#include <QString>

// The tables the key generator tests draw on: the catalogue's code table for the counters and
// a small table whose codes the generator checks.
namespace KeyTestData {

inline const QString sessionName = QStringLiteral("sesDBCommon");
inline const QString databaseName = QStringLiteral("DBCommon");
inline const QString checkedTable = QStringLiteral("Drawn");

inline Engine::TableDef checkedTableDef()
{
    Engine::TableDef def;
    def.database = databaseName;
    def.name = checkedTable;
    Engine::ColumnDef code;
    code.name = QStringLiteral("Code");
    code.type = Engine::FieldType::Integer;
    def.columns = {code};
    def.indexes = {{QString(), {QStringLiteral("Code")}, Engine::IndexOption::Primary}};
    return def;
}

} // namespace KeyTestData
