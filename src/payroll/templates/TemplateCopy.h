#pragma once

#include <QString>
#include <QVariantMap>

namespace Engine {
class Database;
}

// Writing a new template: its PLTemplate row and, copied from another template, that template's
// datasets, payroll fields, rules (without their custom scripts) and program-table links.
namespace TemplateCopy {

// The columns each copied table carries over, besides TemplateId.
struct CopiedTable
{
    const char *table;
    const char *columns;
};
extern const CopiedTable copiedTables[4];

// One transaction: the PLTemplate row, then the copies when `copyFrom` is not empty. A failure
// rolls everything back and is raised again.
void create(Engine::Database &payLink, const QString &id, const QString &name, const QString &programId,
            const QString &copyFrom);

// Runs a statement with named values on the database; the rows when asked.
QList<QVariantList> run(Engine::Database &database, const QString &sql, const QVariantMap &values, bool wantRows = false);

} // namespace TemplateCopy
