/*
 * Recreates two tables of the product database from the catalogue's layouts and fills upd_rbfield
 * from a CSV file held in the program's Qt resources. The CSV's first line names the columns; each
 * later line becomes one INSERT, its text turned into the types the catalogue declares for
 * rbField. The tables must be made before the rows are loaded, and a line with the wrong number of
 * fields ends the load with an exception.
 */
#include "DeliveredFiles.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "shared/catalogue/Catalogue.h"

#include <QFile>
#include <QStringList>

namespace Upgrade {

namespace {

const QString fieldRows = QStringLiteral(":/upgrade/upd_rbfield.csv");

void makeFrom(Engine::Database &product, const QString &declared, const QString &name)
{
    // Dropping first means that rows or columns left from an earlier run cannot mix with the new
    // ones.
    if (product.tableExists(name))
        product.dropTable(name);
    // A copy is changed, so the catalogue's own definition keeps its name and database.
    Engine::TableDef table = *Catalogue::findTable(declared);
    table.name = name;
    table.database = product.name();
    product.ensureTable(table);
}

// One line of comma-separated values; a field in double quotes may hold commas and "" for ".
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the closing one: "a ""b"", c",d gives the
            // two fields a "b", c and d.
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here; an empty line gives one empty field.
    fields << field;
    return fields;
}

QVariant typed(const Engine::ColumnDef *column, const QString &text)
{
    // Empty text is stored as null, not as an empty string, 0 or False.
    if (text.isEmpty() || !column)
        return QVariant();
    if (column->type == Engine::FieldType::Boolean)
        return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (column->type == Engine::FieldType::Integer)
        return text.toLongLong();
    return text;
}

void loadFieldRows(Engine::Database &product)
{
    QFile file(fieldRows);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return; // this version delivers no dictionary rows
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return;
    const QStringList columns = csvFields(lines.first().trimmed());
    QStringList names, parameters;
    for (const QString &column : columns) {
        names << QStringLiteral("\"%1\"").arg(column);
        parameters << QLatin1Char(':') + column;
    }
    const QString insert = QStringLiteral("INSERT INTO \"upd_rbfield\" (%1) VALUES (%2)")
                               .arg(names.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", ")));
    const Engine::TableDef *declared = Catalogue::findTable(QStringLiteral("rbField"));
    const auto statements = Engine::DatabaseSql::translate(product, insert);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList values = csvFields(lines.at(i).trimmed());
        if (values.size() != columns.size())
            throw Engine::ConversionError(
                QStringLiteral("Line %1 of the delivered field dictionary has %2 fields, not %3")
                    .arg(i + 1).arg(values.size()).arg(columns.size()));
        Engine::DatabaseSql::run(
            product, statements,
            [&](const QString &name) {
                // The parameters are named after the header's columns, so a name's position in the
                // header is also its value's position in the line.
                const qsizetype at = columns.indexOf(name);
                return at < 0 ? QVariant() : typed(declared->column(name), values.at(at));
            },
            false);
    }
}

} // namespace

void loadDeliveredFiles(Engine::Database &product)
{
    makeFrom(product, QStringLiteral("rbField"), QStringLiteral("upd_rbfield"));
    makeFrom(product, QStringLiteral("rbItem"), QStringLiteral("upd_rbItem"));
    loadFieldRows(product);
}

} // namespace Upgrade
