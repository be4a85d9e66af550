/*
 * Builds the inserts and column additions that upgrade scripts have in common and passes them to
 * the upgrade runner. The insert helpers and addColumns all go through step, which hands SQL,
 * number and values to Custom::UpgradeStep; selected instead queries the upgrade's database
 * directly and returns the rows. Database and version are not parameters but come from the Custom
 * namespace, so the functions that use them depend on the upgrade currently set there.
 */
#include "LaterScriptRows.h"

#include "ScriptRows.h"

#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"

#include "engine/DatabaseSql.h"

#include <QStringList>

namespace LaterScripts {

using ScriptRows::text;

QList<QList<QVariant>> selected(const QString &sql, const QVariantMap &values)
{
    // Each placeholder is looked up by name; one without an entry in the map gets an invalid
    // QVariant.
    return Engine::DatabaseSql::run(Custom::UpgradeDatabase(), sql, [&](const QString &name) { return values.value(name); }, true)
        .rows;
}

// Only builds the texts and runs nothing, unlike addColumns.
QStringList addColumnsSql(std::initializer_list<std::span<const Upgrade::AddedColumn>> tables)
{
    QStringList statements;
    for (std::span<const Upgrade::AddedColumn> columns : tables)
        statements << Upgrade::addColumnsSql(columns);
    return statements;
}

void step(int number, const QString &sql, const QVariantMap &values)
{
    // Note the order: the runner takes the SQL before the number.
    Custom::UpgradeStep(sql, number, values);
}

void addColumns(int number, std::span<const Upgrade::AddedColumn> columns)
{
    // All statements returned for the columns run under the same number.
    for (const QString &statement : Upgrade::addColumnsSql(columns))
        step(number, statement);
}

// Writes two rows under two separate step numbers; list.number ties them together, as "Table" in
// the first and Code in the second. The pointer to the key field is tested before it is converted,
// since nullptr stands for no key field.
void insertCodeList(const CodeList &list, int descriptionStep, int headerStep)
{
    step(descriptionStep,
         QStringLiteral("INSERT INTO \"Table\" NOAUTOINC (\"Table\", Description, ParameterFlag, KeyField) "
                        "VALUES (:Table, :Description, 'NNNNNNNNNNNNNN', :KeyField)"),
         {{QStringLiteral("Table"), list.number},
          {QStringLiteral("Description"), text(list.description)},
          {QStringLiteral("KeyField"), list.keyField ? QVariant(text(list.keyField)) : QVariant()}});
    step(headerStep,
         QStringLiteral("INSERT INTO TableCode NOAUTOINC (Code, DescriptionShort, DescriptionLong, ParentCode, Protected) "
                        "VALUES (:Code, :Short, :Long, :Parent, 'AN')"),
         {{QStringLiteral("Code"), list.number},
          {QStringLiteral("Short"), text(list.shortText)},
          {QStringLiteral("Long"), text(list.longText)},
          {QStringLiteral("Parent"), list.parent}});
}

void insertCounter(int number, int code, const char *shortText, const char *longText, int parent)
{
    // ParameterNumber1 is the column in which RenumberDuplicateCodes stores the last number it
    // gave out, so 0 means that none has been used.
    step(number,
         QStringLiteral("INSERT INTO TableCode NOAUTOINC (Code, DescriptionShort, DescriptionLong, ParentCode, "
                        "ParameterNumber1) VALUES (:Code, :Short, :Long, :Parent, 0)"),
         {{QStringLiteral("Code"), code},
          {QStringLiteral("Short"), text(shortText)},
          {QStringLiteral("Long"), text(longText)},
          {QStringLiteral("Parent"), parent}});
}

void insertListingReport(int number, const QString &table, int report, const char *name, int parent, int top,
                         const char *title)
{
    // :Parent is used twice, so ParentNumber and EquivKey get the same value. The table name is
    // put into the text because an identifier cannot be bound.
    step(number,
         QStringLiteral("INSERT INTO %1 (Number, Name, Type, ParentNumber, ParentTop, EquivKey, Title) "
                        "VALUES (:Number, :Name, 'S', :Parent, :Top, :Parent, :Title)")
             .arg(table),
         {{QStringLiteral("Number"), report},
          {QStringLiteral("Name"), text(name)},
          {QStringLiteral("Parent"), parent},
          {QStringLiteral("Top"), top},
          {QStringLiteral("Title"), text(title)}});
}

void insertListingFields(const QString &table, int report, std::span<const ListingField> fields, int firstStep,
                         bool plain)
{
    // Each field uses up one step number: three fields from 40 on take 40, 41 and 42. Their order
    // in the span therefore decides which number belongs to which field, and inserting one shifts
    // those after it.
    int number = firstStep;
    for (const ListingField &field : fields)
        step(number++,
             QStringLiteral("INSERT INTO %1 (Number, FieldName, \"Order\", SortOrder, Display, Total, \"Group\", "
                            "PageBreak, Op1, Crit1, Width, CaseSens) VALUES (:Number, :Field, :Order, :Sort, :Shown, "
                            "False, :Group, False, :Op, :Criterion, :Width, :CaseSens)")
                 .arg(table),
             {{QStringLiteral("Number"), report},
              {QStringLiteral("Field"), text(field.field)},
              {QStringLiteral("Order"), field.order},
              {QStringLiteral("Sort"), field.sort},
              {QStringLiteral("Shown"), field.shown},
              {QStringLiteral("Group"), field.group},
              {QStringLiteral("Op"), field.op ? QVariant(text(field.op)) : QVariant()},
              {QStringLiteral("Criterion"), field.criterion ? QVariant(text(field.criterion)) : QVariant()},
              {QStringLiteral("Width"), plain ? QVariant(0) : QVariant()},
              {QStringLiteral("CaseSens"), plain ? QVariant(false) : QVariant()}});
}

void appendListed(QString &list, const QString &value)
{
    if (value.isEmpty())
        return;
    // The separator is added only between values: "A" and then "B" give "A;B", with no semicolon
    // at either end. Values already in the list are not looked for.
    if (!list.isEmpty())
        list += QLatin1Char(';');
    list += value;
}

bool versionFinished()
{
    return Upgrade::itemFinished(Custom::UpgradeVersion);
}

} // namespace LaterScripts
