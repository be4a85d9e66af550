/*
 * Turns table contents into text files and back, so that a new database can be given the rows the
 * upgrade chain would have seeded. Writing and reading mirror each other: literal and typed must
 * agree on each type's format, and parse relies on the quoting that literal produces. When
 * delivered rows are written, each table's rows are first tested against the database by their
 * presence key, and those found missing are then inserted. Nothing here opens a transaction; the
 * caller holds it.
 */
#include "UpgradeBaseline.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "shared/catalogue/Catalogue.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <iterator>

namespace UpgradeBaseline {

namespace {

using Engine::FieldType;

const QString resourceFolder = QStringLiteral(":/upgrade/baseline");
const QString fileSuffix = QStringLiteral(".rows");

const auto noParameters = [](const QString &) { return QVariant(); };

// Tables whose rows belong to an owner row: the fields of a listing report the set-up wrote
// itself are its own, and none are added to them.
struct OwnedRows
{
    // The owner is the column of this table that holds the owner's number, not the name of another
    // table.
    const char *table;
    const char *owner;
};

const OwnedRows ownedRows[] = {{"ReportFields", "Number"}, {"ReportFieldsDefault", "Number"}};

// The payroll templates a new database gets from the payroll link itself.
const char *const templateTables[] = {"PLProgram", "PLTemplate", "PLProgramDataset", "PLDelphiDatasets", "PLPayrollField",
                                      "PLRule"};

// Compared without regard to case, as table names are elsewhere in this code.
bool isTemplateTable(const QString &table)
{
    return std::any_of(std::begin(templateTables), std::end(templateTables),
                       [&](const char *name) { return table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; });
}

} // namespace

QStringList presenceKey(const Engine::TableDef &declared, const QStringList &columns)
{
    // For owned rows the key is the owner alone: if report 12 has any field row, none of its
    // delivered fields are added. The full primary key would mix delivered fields into a list the
    // set-up wrote.
    for (const OwnedRows &owned : ownedRows)
        if (declared.name.compare(QLatin1String(owned.table), Qt::CaseInsensitive) == 0)
            return {QLatin1String(owned.owner)};
    // A table without a key is told by its first column (PLGlobal's Id).
    return declared.primaryIndex() ? declared.primaryIndex()->fields : columns.mid(0, 1);
}

namespace {

bool isBinary(FieldType type)
{
    return type == FieldType::Blob || type == FieldType::Graphic;
}

QString literal(const Engine::ColumnDef &column, const QVariant &value)
{
    // NULL is written without quotes, which keeps it apart from an empty text ('') and from the
    // text 'NULL'.
    if (value.isNull())
        return QStringLiteral("NULL");
    if (isBinary(column.type))
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    QString text;
    switch (column.type) {
    case FieldType::Boolean:
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        // Fifteen significant digits keep a decimal such as 0.1 as 0.1 instead of exposing its
        // binary rounding.
        text = QString::number(value.toDouble(), 'g', 15);
        break;
    case FieldType::Date:
        text = value.toDate().toString(Qt::ISODate);
        break;
    case FieldType::Time:
        text = value.toTime().toString(QStringLiteral("HH:mm:ss"));
        break;
    case FieldType::DateTime:
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        break;
    default:
        text = value.toString();
    }
    // An inner quote is doubled, so O'Brien becomes 'O''Brien'. Line breaks inside a text are
    // written as they are, and parse must not take them for the end of a row.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QVariant typed(const Engine::ColumnDef *column, const QString &text, bool hex)
{
    if (hex)
        return QByteArray::fromHex(text.toLatin1());
    // A header name that the catalogue does not declare has no type to convert to, so its value
    // stays text.
    if (!column)
        return text;
    switch (column->type) {
    case FieldType::Boolean:
        // Matches the exact spelling that literal writes; any other text reads as false.
        return text == QLatin1String("True");
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return text.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return text.toDouble();
    case FieldType::Date:
        return QDate::fromString(text, Qt::ISODate);
    case FieldType::Time:
        return QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime:
        return QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    default:
        return text;
    }
}

QStringList quotedNames(const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names << QStringLiteral("\"%1\"").arg(column);
    return names;
}

} // namespace

QMap<QString, QString> filesOf(Engine::Database &database)
{
    QMap<QString, QString> files;
    for (const QString &stored : database.tableNames()) {
        const Engine::TableDef *declared = Catalogue::findTable(stored);
        // The declaration found must also carry the stored name itself, ignoring case, before the
        // table is exported.
        if (!declared || declared->name.compare(stored, Qt::CaseInsensitive) != 0 || isTemplateTable(declared->name))
            continue; // the upgrade's own tables and copies, the payroll templates
        QStringList columns, order;
        for (const Engine::ColumnDef &column : declared->columns)
            columns << column.name;
        // A fixed order makes the same contents give the same file. Without a primary key, all
        // columns together decide it.
        order = declared->primaryIndex() ? declared->primaryIndex()->fields : columns;
        const auto result = Engine::DatabaseSql::run(
            database,
            QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                .arg(quotedNames(columns).join(QStringLiteral(", ")), declared->name, quotedNames(order).join(QStringLiteral(", "))),
            noParameters, true);
        if (result.rows.isEmpty())
            continue;
        QString text = columns.join(QStringLiteral(", ")) + QLatin1Char('\n');
        for (const QList<QVariant> &row : result.rows) {
            QStringList values;
            for (qsizetype i = 0; i < columns.size(); ++i)
                values << literal(declared->columns.at(i), row.value(i));
            text += values.join(QStringLiteral(", ")) + QLatin1Char('\n');
        }
        files.insert(declared->name, text);
    }
    return files;
}

QMap<QString, QString> deliveredFiles()
{
    QMap<QString, QString> files;
    const QDir folder(resourceFolder);
    for (const QString &name : folder.entryList({QLatin1Char('*') + fileSuffix}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name.chopped(fileSuffix.size()), QString::fromUtf8(file.readAll()));
    }
    return files;
}

// Scans character by character instead of splitting lines, because quoted values may contain
// commas, quotes and line breaks. The number of values already in the row tells which header
// column, and so which type, the next value belongs to.
Rows parse(const QString &table, const QString &text)
{
    const Engine::TableDef *declared = Catalogue::findTable(table);
    Rows rows;
    const qsizetype header = text.indexOf(QLatin1Char('\n'));
    // A text without a line break has no complete header, so the result has neither columns nor
    // rows.
    if (header < 0)
        return rows;
    for (const QString &name : text.left(header).split(QLatin1Char(',')))
        rows.columns << name.trimmed();
    QVariantList row;
    for (qsizetype i = header + 1; i < text.size();) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u',') {
            ++i;
        } else if (c == u'\n') {
            // Blank lines are skipped. A row is stored when its line break is reached, so the last
            // row needs one too, as filesOf writes it.
            if (!row.isEmpty()) {
                if (row.size() != rows.columns.size())
                    throw Engine::ConversionError(QStringLiteral("A delivered row of %1 has %2 values, not %3")
                                                      .arg(table).arg(row.size()).arg(rows.columns.size()));
                rows.values << row;
            }
            row.clear();
            ++i;
        } else if (text.mid(i, 4) == QLatin1String("NULL")) {
            row << QVariant();
            i += 4;
        } else {
            const bool hex = c == u'X';
            // Skips the opening quote, and the X before it for binary values. X'4142' thus starts
            // reading at the first 4 and gives the two bytes 41 and 42.
            qsizetype at = hex ? i + 2 : i + 1;
            QString value;
            while (at < text.size()) {
                if (text.at(at) == u'\'') {
                    // Two quotes in a row stand for one inside the value; a single one ends it. In
                    // 'O''Brien' the pair adds one quote and reading goes on to the final quote.
                    if (at + 1 < text.size() && text.at(at + 1) == u'\'') {
                        value += QLatin1Char('\'');
                        at += 2;
                        continue;
                    }
                    break;
                }
                value += text.at(at++);
            }
            const Engine::ColumnDef *column = declared ? declared->column(rows.columns.value(row.size())) : nullptr;
            row << typed(column, value, hex);
            // Continues behind the closing quote.
            i = at + 1;
        }
    }
    return rows;
}

void writeDeliveredRows(const std::function<Engine::Database *(const QString &home)> &databaseOf)
{
    const QMap<QString, QString> files = deliveredFiles();
    for (auto file = files.begin(); file != files.end(); ++file) {
        const Engine::TableDef *declared = Catalogue::findTable(file.key());
        // Files for tables the catalogue does not know are passed over, like those whose home has
        // no database.
        Engine::Database *database = declared ? databaseOf(declared->database) : nullptr;
        if (!database)
            continue;
        const Rows rows = parse(file.key(), file.value());
        QStringList marks, key;
        // Parameters are numbered by column position: the fourth column is :c3, and the lookups
        // below turn c3 back into index 3. Both statements use this numbering, so one row of
        // values serves either.
        for (qsizetype i = 0; i < rows.columns.size(); ++i)
            marks << QStringLiteral(":c%1").arg(i);
        // The position is found by exact spelling, so the file's header must contain the key
        // fields written as the catalogue writes them.
        for (const QString &field : presenceKey(*declared, rows.columns))
            key << QStringLiteral("\"%1\" = :c%2").arg(field).arg(rows.columns.indexOf(field));
        // Both statements are translated once per table and then run for each row with other
        // values.
        const auto exists = Engine::DatabaseSql::translate(
            *database, QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(declared->name, key.join(QStringLiteral(" AND "))));
        const auto insert = Engine::DatabaseSql::translate(
            *database, QStringLiteral("INSERT INTO \"%1\" NOAUTOINC (%2) VALUES (%3)")
                           .arg(declared->name, quotedNames(rows.columns).join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        // Presence is judged before any row goes in, so that an owner's rows come in together.
        QList<bool> missing;
        // If report 12 comes with three fields and each were tested just before its insert, the
        // first would make the other two look present and they would be lost.
        for (const QVariantList &row : rows.values) {
            const auto value = [&](const QString &name) { return row.value(name.mid(1).toInt()); };
            missing << (Engine::DatabaseSql::run(*database, exists, value, true).rows.value(0).value(0).toInt() == 0);
        }
        for (qsizetype i = 0; i < rows.values.size(); ++i)
            if (missing.at(i))
                Engine::DatabaseSql::run(*database, insert, [&](const QString &name) { return rows.values.at(i).value(name.mid(1).toInt()); },
                                         false);
    }
}

} // namespace UpgradeBaseline
