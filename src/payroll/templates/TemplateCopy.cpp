/*
 * Creates a template inside one transaction, filling it with another template's rows when a source
 * id is given. create writes the PLTemplate row and then hands each entry of copiedTables to
 * copyTable, which selects the source rows and inserts them again under the new id. The column
 * list of an entry drives the select, the insert and the binding of values. run wraps
 * Engine::DatabaseSql for statements whose values come from a map.
 */
#include "TemplateCopy.h"

#include "engine/DatabaseSql.h"
#include "engine/TransactionScope.h"

#include <QStringList>

namespace TemplateCopy {

// Each column list is pasted into SQL and also split at a comma plus one space to get parameter
// names, so that separator must hold, even where a literal continues on a second line.
const CopiedTable copiedTables[4] = {
    {"PLProgramDataset", "DatasetName, DatasetSql, IsEmployeeSub, UseLinkingKeys"},
    {"PLPayrollField", "DatasetName, FieldName, FieldDescription, DisplayOrder, DisplayCategoryId, HRFieldId, "
                       "VisibleToUser, TableCode, AddNew, ReadOnly, Sorted"},
    {"PLRule", "DatasetName, PayrollFields, HRFields, ReferenceTableRule, IsActive, InPayrollKeysList, "
               "DisplayInProc, Rec, Lookup"},
    {"PLDelphiDatasets", "DatasetName, Unit, DelphiTable, TableOrder, OpenOnly"},
};

// The map lookup is case-sensitive, and a name missing from the map yields an invalid QVariant
// instead of an error here.
QList<QVariantList> run(Engine::Database &database, const QString &sql, const QVariantMap &values, bool wantRows)
{
    return Engine::DatabaseSql::run(database, sql, [&values](const QString &name) { return values.value(name); }, wantRows)
        .rows;
}

namespace {

// Row by row, so that every value keeps its column's type on either back end.
void copyTable(Engine::Database &payLink, const CopiedTable &copied, const QString &from, const QString &to)
{
    const QStringList columns = QString::fromLatin1(copied.columns).split(QLatin1String(", "));
    // Selecting by the same list puts the value of columns[i] at position i of a row, which the
    // binding below relies on.
    const QList<QVariantList> rows =
        run(payLink, QStringLiteral("select %1 from %2 where TemplateId = :From").arg(QLatin1String(copied.columns), QLatin1String(copied.table)),
            {{QStringLiteral("From"), from}}, true);
    QStringList markers;
    for (const QString &column : columns)
        markers << QLatin1Char(':') + column;
    const QString insert = QStringLiteral("insert into %1 (TemplateId, %2) values (:NewTemplateId, %3)")
                               .arg(QLatin1String(copied.table), QLatin1String(copied.columns), markers.join(QLatin1String(", ")));
    // Translated once, before the loop, because only the bound values differ between rows.
    const auto statements = Engine::DatabaseSql::translate(payLink, insert);
    for (const QVariantList &row : rows) {
        Engine::DatabaseSql::run(payLink, statements, [&](const QString &name) {
            if (name.compare(QLatin1String("NewTemplateId"), Qt::CaseInsensitive) == 0)
                return QVariant(to);
            // For PLPayrollField, the name FieldName is found at index 1, so the second value of
            // the row is bound.
            for (qsizetype column = 0; column < columns.size(); ++column) {
                if (columns.at(column).compare(name, Qt::CaseInsensitive) == 0)
                    return row.value(column);
            }
            return QVariant();
        }, false);
    }
}

} // namespace

void create(Engine::Database &payLink, const QString &id, const QString &name, const QString &programId,
            const QString &copyFrom)
{
    Engine::TransactionScope unit(&payLink);
    run(payLink, QStringLiteral("insert into PLTemplate (Id, Name, ProgramId) values (:Id, :Name, :ProgramId)"),
        {{QStringLiteral("Id"), id}, {QStringLiteral("Name"), name}, {QStringLiteral("ProgramId"), programId}});
    if (!copyFrom.isEmpty()) {
        for (const CopiedTable &copied : copiedTables)
            copyTable(payLink, copied, copyFrom, id);
    }
    // An exception thrown before this point leaves the scope uncommitted.
    unit.commit();
}

} // namespace TemplateCopy
