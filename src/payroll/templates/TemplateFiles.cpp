/*
 * Turns a payroll template into a text of INSERT statements and back into database rows. The text
 * starts with a line holding the template's name and program, which exportText writes and parse
 * takes apart before passing the remainder to Reading::readRows. import parses the whole text,
 * settles which template id to write to, and then replaces that template's rows in one
 * transaction. On the way in, the id chosen there takes the place of whatever template id the file
 * carries.
 */
#include "TemplateFiles.h"

#include "TemplateCopy.h"
#include "TemplateFileReader.h"

#include "payroll/link/PayrollTexts.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/TransactionScope.h"

#include <QHash>
#include <algorithm>

namespace TemplateFiles {

// The order is shared with exportStatements, which exportText reads with the same index, so both
// lists must change together. The file readers also match table names against this list.
const char *const tables[4] = {"PLProgramDataset", "PLPayrollField", "PLRule", "PLDelphiDatasets"};

namespace {

const QString templateIdColumn = QStringLiteral("TemplateId");

// The rows of each table the file writes: the payroll fields and links of the template's datasets.
const char *const exportStatements[4] = {
    "select * from PLProgramDataset where TemplateId = :TemplateId order by DatasetName",
    "select f.* from PLPayrollField f inner join PLProgramDataset d on d.TemplateId = f.TemplateId "
    "and d.DatasetName = f.DatasetName where f.TemplateId = :TemplateId order by f.DatasetName, f.FieldName",
    "select * from PLRule where TemplateId = :TemplateId order by DatasetName, PayrollFields",
    "select l.* from PLDelphiDatasets l inner join PLProgramDataset d on d.TemplateId = l.TemplateId "
    "and d.DatasetName = l.DatasetName where l.TemplateId = :TemplateId order by l.DatasetName, l.TableOrder",
};

} // namespace

// Throws NotFound when the id has no PLTemplate row. A template without datasets still gives a
// valid text, if only the first line and its rules.
QString exportText(Engine::Database &payLink, const QString &templateId)
{
    const QVariantMap id{{templateIdColumn, templateId}};
    const QList<QVariantList> head =
        TemplateCopy::run(payLink, QStringLiteral("select Name, ProgramId from PLTemplate where Id = :TemplateId"), id, true);
    if (head.isEmpty())
        throw Engine::NotFound(QStringLiteral("There is no template %1").arg(templateId));
    QStringList lines{head.first().value(0).toString() + u';' + head.first().value(1).toString()};
    for (int t = 0; t < 4; ++t) {
        Engine::Query rows;
        rows.setDatabase(&payLink);
        rows.setSql(QLatin1String(exportStatements[t]));
        rows.setParam(templateIdColumn, templateId);
        rows.open();
        // Names come from the opened result, not from a fixed list, so the file follows the
        // columns the table has at the time.
        const QString columns = rows.fieldNames().join(QLatin1String(", "));
        for (; !rows.eof(); rows.next())
            lines << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                         .arg(QLatin1String(tables[t]), columns,
                              Custom::FieldValuesSql(rows, Custom::TextQuotes::Single).trimmed());
    }
    // The join puts breaks only between lines, hence the extra one to end the last line.
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

Parsed parse(const QString &text, ReadWith how)
{
    Parsed parsed;
    const qsizetype firstBreak = text.indexOf(u'\n');
    // Trimming also drops the carriage return that a CRLF file leaves before the line feed.
    const QString first = text.left(firstBreak < 0 ? text.size() : firstBreak).trimmed();
    if (!first.contains(u';'))
        Reading::refuse(1, QStringLiteral("should be the template's name, \";\" and its program"));
    // Program ids hold no ";", names may.
    parsed.name = first.section(u';', 0, -2).trimmed();
    // Splitting at the last semicolon, "A;B;P1" gives the name "A;B" and the program "P1".
    parsed.programId = first.section(u';', -1).trimmed();
    if (parsed.name.isEmpty() || parsed.programId.isEmpty())
        Reading::refuse(1, QStringLiteral("should be the template's name, \";\" and its program"));
    Reading::readRows(firstBreak < 0 ? QString() : text.mid(firstBreak + 1), how, parsed);
    return parsed;
}

namespace {

// The INSERT of a row naming these columns, their values as :V0, :V1, ...; the template id added
// as its own column where the file names none.
QString insertSql(const QString &table, const QStringList &columns)
{
    // For the columns DatasetName and FieldName this gives the names DatasetName, FieldName,
    // TemplateId and the markers :V0, :V1, :TemplateId. Numbered markers tie each value to its
    // position in the row.
    QStringList names = columns, markers;
    bool idColumn = false;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        markers << QStringLiteral(":V%1").arg(c);
        idColumn = idColumn || columns.at(c).compare(templateIdColumn, Qt::CaseInsensitive) == 0;
    }
    if (!idColumn) {
        names << templateIdColumn;
        markers << QLatin1Char(':') + templateIdColumn;
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, names.join(QLatin1String(", ")), markers.join(QLatin1String(", ")));
}

} // namespace

// Returns the id written to, or an empty string when no template was chosen. Parsing and the
// program check come first, so a malformed file is refused before any choice is asked for or any
// row is changed.
QString import(Engine::Database &payLink, const QString &text, const Choices &choices)
{
    const Parsed parsed = parse(text);
    if (TemplateCopy::run(payLink, QStringLiteral("select Id from PLProgram where Id = :ProgramId"),
                          {{QStringLiteral("ProgramId"), parsed.programId}}, true)
            .isEmpty())
        Reading::refuse(1, QStringLiteral("names the program %1, which is not known").arg(parsed.programId));
    const QList<QVariantList> existing = TemplateCopy::run(
        payLink, QStringLiteral("select Id from PLTemplate where Name = :Name"), {{QStringLiteral("Name"), parsed.name}}, true);
    QString id;
    bool isNew = existing.isEmpty();
    if (isNew) {
        // The name is free: a new id is generated and the PLTemplate row is inserted further down.
        id = choices.generateId(parsed.programId);
    } else if (choices.overrideExisting && choices.overrideExisting(parsed.name)) {
        // Overriding keeps the existing id and leaves its PLTemplate row as it is; just the rows
        // in the dependent tables are replaced.
        id = existing.first().value(0).toString();
    } else {
        // A template of its own, made in the "New Template" window (which writes its row).
        id = choices.newTemplate ? choices.newTemplate(parsed.programId) : QString();
        // An empty id, from a missing callback or an abandoned choice, ends the import before this
        // function has written anything.
        if (id.isEmpty())
            return {};
    }

    // Opened after the callbacks have returned, so the transaction does not span the time they
    // take. Deletes and inserts share it: a failing row also brings back the rows deleted before
    // it.
    Engine::TransactionScope unit(&payLink);
    const QVariantMap idValue{{templateIdColumn, id}};
    if (isNew)
        TemplateCopy::run(payLink, QStringLiteral("insert into PLTemplate (Id, Name, ProgramId) values (:TemplateId, :Name, :ProgramId)"),
                          {{templateIdColumn, id}, {QStringLiteral("Name"), parsed.name}, {QStringLiteral("ProgramId"), parsed.programId}});
    // The reverse of the order in tables: PLProgramDataset goes last, as the rows of the others
    // refer to its datasets by DatasetName.
    for (const char *table : {"PLDelphiDatasets", "PLRule", "PLPayrollField", "PLProgramDataset"})
        TemplateCopy::run(payLink, QStringLiteral("delete from %1 where TemplateId = :TemplateId").arg(QLatin1String(table)), idValue);
    // The rows of a table name the same columns: their INSERT is made and translated once, and
    // each row binds its values by position (V0, V1, ...; the template id by its own name).
    struct Insert
    {
        QStringList columns;
        // Stays -1 when the file names no such column; no parameter position equals that, and
        // insertSql then adds the column itself.
        qsizetype idColumn = -1; // the template id's own column among them
        QList<Engine::TranslatedStatement> statements;
    };
    QHash<QString, Insert> inserts;
    Insert *insert = nullptr; // of the current row's table
    QString insertTable;
    const Row *current = nullptr;
    // The template id goes where the file names it, and into its own column in any case.
    const auto valueOf = [&id, &insert, &current](const QString &name) {
        if (name.compare(templateIdColumn, Qt::CaseInsensitive) == 0)
            return QVariant(id);
        // Drops the leading V: "V12" becomes position 12 in the row's values.
        const qsizetype c = QStringView(name).mid(1).toInt();
        // The chosen id wins in two cases: where the file wrote the parameter :TemplateId as a
        // value, and in the TemplateId column even if the file holds a literal there. Other
        // positions take the value read from the file.
        return current->templateIdAt.value(c) || c == insert->idColumn ? QVariant(id) : current->values.value(c);
    };
    for (const Row &row : parsed.rows) {
        current = &row;
        try {
            // Consecutive rows of one table skip the hash lookup. Adding a key can move the hash's
            // entries, so the pointer must not be kept across a change of table.
            if (!insert || row.table != insertTable) {
                insertTable = row.table;
                insert = &inserts[row.table]; // taken again whenever a key is added
            }
            // A row naming other columns than the previous one of its table replaces the cached
            // statement, since positions would no longer match.
            if (insert->statements.isEmpty() || insert->columns != row.columns) {
                const auto idAt = std::find_if(row.columns.begin(), row.columns.end(), [](const QString &column) {
                    return column.compare(templateIdColumn, Qt::CaseInsensitive) == 0;
                });
                *insert = {row.columns, idAt == row.columns.end() ? -1 : idAt - row.columns.begin(),
                           Engine::DatabaseSql::translate(payLink, insertSql(row.table, row.columns))};
            }
            Engine::DatabaseSql::run(payLink, insert->statements, valueOf, false);
        } catch (const Engine::EngineError &error) {
            // Adds the row's line in the file to the database's message; the exception then leaves
            // before commit is reached.
            throw Engine::ValidationError(QStringLiteral("Line %1 of the template file: %2").arg(row.line).arg(error.message()));
        }
    }
    unit.commit();
    return id;
}

} // namespace TemplateFiles
