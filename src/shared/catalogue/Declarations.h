#pragma once

// The groups of table declarations that make up the catalogue (one source file each).

#include "engine/Schema.h"

#include <QList>

namespace Catalogue {

QList<Engine::TableDef> securityTables();
QList<Engine::TableDef> sharedTables();
QList<Engine::TableDef> staffTables();
QList<Engine::TableDef> structureTables();
QList<Engine::TableDef> employeeDetailTables();
QList<Engine::TableDef> safetyTables();
QList<Engine::TableDef> reportDictionaryTables();
QList<Engine::TableDef> payrollLinkTables();
QList<Engine::TableDef> emailTables();

} // namespace Catalogue
