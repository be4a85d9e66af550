#pragma once

// The table catalogue: every table of the system declared once, as data, with its home database,
// its columns in the order a new table is created, its keys and indexes. Databases are built and
// brought up to date from these declarations (Engine::Database::ensureTable).

#include "engine/Schema.h"

#include <QList>
#include <QString>

namespace Catalogue {

// Every declared table, in a fixed order (security, shared, staff, structure, employee detail,
// safety, report dictionary, payroll link, e-mail).
const QList<Engine::TableDef> &tables();

// The declaration of a table by the name the system writes ("Staff", "STAFF.DAT", "'Leave.DAT'"),
// or nullptr.
const Engine::TableDef *findTable(const QString &name);
// The declaration of "Table.Column" (any case, with or without .DAT on the table), or nullptr.
const Engine::ColumnDef *findColumn(const QString &qualifiedName);

// The declarations of one home database (DBSecurity, DBCommon, DBCustom, DBPayLink, DBEmail).
QList<const Engine::TableDef *> tablesOf(const QString &database);

// Hands every declaration to the engine's schema catalogue; a second call replaces them alike.
void registerTables(Engine::SchemaCatalogue &catalogue = Engine::SchemaCatalogue::instance());

} // namespace Catalogue
