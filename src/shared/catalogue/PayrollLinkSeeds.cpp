/*
 * Fills in the payroll link's starting rows by looking for each row first and inserting it only
 * when the lookup finds none, so a repeated run adds nothing new. writeMissing drives the work,
 * addCategory handles one category, and both go through the run helper, which binds named
 * parameters from a map. Rows are written to the product database only; the common database is
 * just read for import categories.
 */
#include "PayrollLinkSeeds.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"

#include <QVariantMap>

namespace PayrollLinkSeeds {

namespace {

struct Category
{
    const char *id;
    const char *name;
};

// The first eleven came with the payroll link, the last three with later versions.
const Category deliveredCategories[] = {
    {"Address", "Address"},
    {"LeaveAccr", "Leave Accrual"},
    {"LeaveType", "Leave Types"},
    {"Name", "Name"},
    {"Personal", "Personal Details"},
    {"Phone", "Phone"},
    {"Remuneration", "Remuneration Details"},
    {"Residency", "Residency Details"},
    {"FrequencyTypes", "Frequency Types"},
    {"Biographical", "Biographical Details"},
    {"SkillType", "Skill Types"},
    {"Area Timesheets", "Area Timesheets"},
    {"Payroll", "Payroll"},
    {"PositionEducation", "Position Education"},
};

// Each ":Name" in the statement is looked up in values by that name without the colon; a name
// missing from the map yields an invalid QVariant. Pass wantRows when the result rows are needed,
// as exists does.
Engine::SqlRunResult run(Engine::Database &database, const QString &sql, const QVariantMap &values = {},
                         bool wantRows = false)
{
    return Engine::DatabaseSql::run(database, sql, [&values](const QString &name) { return values.value(name); },
                                    wantRows);
}

bool exists(Engine::Database &product, const QString &sql, const QVariantMap &values)
{
    return !run(product, sql, values, true).rows.isEmpty();
}

// Only Id decides whether the category is there, so a row whose Name has been changed keeps that
// name.
void addCategory(Engine::Database &product, const QString &id, const QString &name)
{
    const QVariantMap values{{QStringLiteral("Id"), id}, {QStringLiteral("Name"), name}};
    if (!exists(product, QStringLiteral("SELECT Id FROM PLDisplayCategory WHERE Id = :Id"), values))
        run(product, QStringLiteral("INSERT INTO PLDisplayCategory (Id, Name) VALUES (:Id, :Name)"), values);
}

} // namespace

void writeMissing(Engine::Database &product, Engine::Database &common)
{
    if (!exists(product, QStringLiteral("SELECT Id FROM PLGlobal WHERE Id = 1"), {}))
        run(product, QStringLiteral("INSERT INTO PLGlobal (Id) VALUES (1)"));
    for (const Category &category : deliveredCategories)
        addCategory(product, QString::fromLatin1(category.id), QString::fromLatin1(category.name));
    // Runs after the delivered categories so that their names win: an import category "LeaveAccr"
    // finds its row present and stays "Leave Accrual" instead of being named after its Id.
    const Engine::SqlRunResult imported =
        run(common, QStringLiteral("SELECT DISTINCT ImportCategory FROM rbField WHERE ImportCategory <> ''"), {}, true);
    for (const QList<QVariant> &row : imported.rows)
        addCategory(product, row.value(0).toString(), row.value(0).toString());
}

} // namespace PayrollLinkSeeds
