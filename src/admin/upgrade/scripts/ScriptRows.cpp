/*
 * Turns the plain structs and string literals of the version scripts into SQL inserts with bound
 * values for the database being upgraded. Writes go out through Custom::UpgradeStep, while single
 * asks the engine directly because it needs the rows back. C strings pass through text on the way,
 * so a nullptr in a seed table ends up as an empty string. Nothing is kept between calls, and
 * apart from addDisplayCategory the inserts do not look for an existing row, so calling one twice
 * sends its insert twice.
 */
#include "ScriptRows.h"

#include "admin/upgrade/UpgradeRunner.h"

#include "engine/DatabaseSql.h"

#include <QStringList>

namespace ScriptRows {

void run(const QString &sql, const QVariantMap &values)
{
    Custom::UpgradeStep(sql, 0, values);
}

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// The lambda answers the engine's request for a named parameter out of values; a name missing from
// the map gives an invalid QVariant. Callers that use toInt() on the result get 0 when the query
// finds nothing.
QVariant single(const QString &sql, const QVariantMap &values)
{
    const auto rows = Engine::DatabaseSql::run(
                          Custom::UpgradeDatabase(), sql, [&](const QString &name) { return values.value(name); }, true)
                          .rows;
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void addDisplayCategory(const QString &id)
{
    const QVariantMap values{{QStringLiteral("Id"), id}};
    // Looking first keeps a second call with the same id from running into the primary key of
    // PLDisplayCategory.
    if (!Custom::UpgradeHasRows(QStringLiteral("SELECT Id FROM PLDisplayCategory WHERE Id = :Id"), values))
        run(QStringLiteral("INSERT INTO PLDisplayCategory (Id, Name, LinkingKey) VALUES (:Id, :Id, '')"), values);
}

void insertFolder(int id, const QString &name, int parent, const QString &type, int number)
{
    // NOAUTOINC lets the given id go into an autoinc FolderId; callers name parents by exact id,
    // so a generated number would break the tree.
    Custom::UpgradeStep(QStringLiteral("INSERT INTO rbFolder NOAUTOINC (FolderId, Name, ParentId, CanDelete, Type) "
                                       "VALUES (:Id, :Name, :Parent, False, :Type)"),
                        number,
                        {{QStringLiteral("Id"), id},
                         {QStringLiteral("Name"), name},
                         {QStringLiteral("Parent"), parent},
                         {QStringLiteral("Type"), type}});
}

void insertCodeEntry(const CodeEntry &entry)
{
    // A missing protection is bound as a null value, not as the empty string that text would make
    // of it.
    run(QStringLiteral("INSERT INTO TableCode (Code, DescriptionShort, DescriptionLong, ParentCode, Protected, "
                       "ParameterNumber1) VALUES (:Code, :Short, :Long, :Parent, :Protected, :Counter)"),
        {{QStringLiteral("Code"), entry.code},
         {QStringLiteral("Short"), text(entry.shortText)},
         {QStringLiteral("Long"), text(entry.longText)},
         {QStringLiteral("Parent"), entry.parent},
         {QStringLiteral("Protected"), entry.protection ? QVariant(text(entry.protection)) : QVariant()},
         {QStringLiteral("Counter"), entry.counter}});
}

// Column names double as parameter names: DateText in more adds "DateText" to the column list and
// :DateText to the values. Both lists are built from columns, so they stay aligned whatever order
// the map has.
void insertListingReport(const QString &table, const ListingReport &report, const QVariantMap &more)
{
    QStringList columns{QStringLiteral("Number"), QStringLiteral("Name"), QStringLiteral("Type"),
                        QStringLiteral("ParentNumber"), QStringLiteral("ParentTop"), QStringLiteral("EquivKey"),
                        QStringLiteral("Title")};
    QVariantMap values{{QStringLiteral("Number"), report.number},
                       {QStringLiteral("Name"), text(report.name)},
                       {QStringLiteral("Type"), QStringLiteral("S")},
                       {QStringLiteral("ParentNumber"), report.parent},
                       {QStringLiteral("ParentTop"), report.top},
                       {QStringLiteral("EquivKey"), report.parent},
                       {QStringLiteral("Title"), text(report.title)}};
    for (auto it = more.begin(); it != more.end(); ++it) {
        // A key that repeats one of the fixed columns would be listed twice in the insert, so more
        // may hold only further columns.
        columns << it.key();
        values.insert(it.key(), it.value());
    }
    QStringList names, parameters;
    for (const QString &column : columns) {
        names << QStringLiteral("\"%1\"").arg(column);
        parameters << QLatin1Char(':') + column;
    }
    run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", "))),
        values);
}

void insertReportFields(const ReportField *fields, qsizetype count)
{
    // The two tables receive identical rows, the first table completely before the second. Order
    // and Group are quoted in the statement because they are SQL keywords.
    for (const char *table : {"ReportFields", "ReportFieldsDefault"})
        for (qsizetype i = 0; i < count; ++i) {
            const ReportField &field = fields[i];
            run(QStringLiteral("INSERT INTO %1 (Number, FieldName, \"Order\", SortOrder, Display, Total, \"Group\", "
                               "PageBreak, Op1, Crit1, AndOr, Op2, Crit2, Title, Width, Format, CaseSens) VALUES "
                               "(:Number, :Field, :Order, :Sort, :Shown, :Total, :Group, :PageBreak, '', '', '', '', '', "
                               ":Title, :Width, :Format, :CaseSens)")
                    .arg(QLatin1String(table)),
                {{QStringLiteral("Number"), field.report},
                 {QStringLiteral("Field"), text(field.field)},
                 {QStringLiteral("Order"), field.order},
                 {QStringLiteral("Sort"), field.sort},
                 {QStringLiteral("Shown"), field.shown},
                 {QStringLiteral("Total"), field.total},
                 {QStringLiteral("Group"), field.group},
                 {QStringLiteral("PageBreak"), field.pageBreak},
                 {QStringLiteral("Title"), text(field.title)},
                 {QStringLiteral("Width"), field.width},
                 {QStringLiteral("Format"), text(field.format)},
                 {QStringLiteral("CaseSens"), field.caseSensitive}});
        }
}

} // namespace ScriptRows
