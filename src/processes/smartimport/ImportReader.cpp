/*
 * Turns a definition and a text file into rows of the work table. plan() fixes the fields, their
 * widths and the line format; createTable() builds the columns from that plan, and fill() splits
 * each line and appends the rows. Both must get the same plan, because rows are matched to columns
 * by position alone. Values that cannot be read are left null and their column names kept in the
 * row's own mark, which failedColumns() reads and clearFailed() shortens.
 */
#include "ImportReader.h"

#include "FieldValues.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/FieldDefinitions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace ImportReader {

namespace {

constexpr int NotWrittenTag = 9;
// Just holds "Update", the longer of the two actions.
constexpr int ActionSize = 6;
constexpr int MarksSize = 4000;

// Windows-1252's characters for the bytes 0x80 to 0x9F (0: undefined, kept as the byte).
constexpr char16_t windows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and miss the
        // range test.
        const auto value = static_cast<unsigned char>(byte);
        // Only 0x80 to 0x9F differ from Unicode: 0x80 becomes 0x20AC, while 0xE9 stays 0xE9.
        const char16_t mapped = value >= 0x80 && value < 0xA0 ? windows1252High[value - 0x80] : 0;
        text.append(QChar(mapped ? mapped : char16_t(value)));
    }
    return text;
}

Engine::Field *addColumn(Engine::MemTable &table, Engine::FieldType type, const QString &name, int size,
                         const QString &caption, int tag)
{
    // The argument after size is the size held between 6 and 30: 0 gives 6 and 4000 gives 30.
    return TovrinCommon::CreateField(Engine::FieldKind::Data, int(type), QStringLiteral("memTImport"), false, table,
                                     false, false, 0, tag, size, std::min(std::max(size, 6), 30), caption, name);
}

int sizeOf(const Item &item, bool fixed)
{
    const int size = FieldResolver::columnSize(item.resolution, fixed, item.width);
    // The column stores the translation, not the code: a "Sex" field one character wide in the
    // file still needs 6 for "Female".
    return std::max(size, FieldValues::translationWidth(item.name));
}

} // namespace

Plan plan(const ImportDefinitions::Definition &definition)
{
    Plan plan;
    plan.format.fixed = definition.fixed;
    const QString separator = definition.separator.trimmed();
    const QString quote = definition.quoteLetter.trimmed();
    if (!definition.fixed && separator.isEmpty()) {
        plan.error = QStringLiteral("The import definition %1 has no separator").arg(definition.description);
        return plan;
    }
    plan.format.separator = separator.isEmpty() ? QChar() : separator.at(0);
    // A null quote makes the parser split at separators only.
    plan.format.quote = quote.isEmpty() ? QChar() : quote.at(0);
    const QStringList entries = definition.fieldList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A plan with an error has no items, so the caller must look at error before using it.
    if (entries.size() > MaxFields) {
        plan.error = QStringLiteral("The import definition %1 lists %2 fields; at most %3 can be read")
                         .arg(definition.description)
                         .arg(entries.size())
                         .arg(MaxFields);
        return plan;
    }
    QSet<QString> seen;
    for (const QString &entry : entries) {
        Item item;
        item.name = entry.section(QLatin1Char('|'), 0, 0).trimmed();
        bool whole = false;
        item.width = std::max(entry.section(QLatin1Char('|'), 1).trimmed().toInt(&whole), 0);
        item.resolution = FieldResolver::resolve(item.name);
        // A name listed twice fills its column once; the second keeps its place in the line.
        if (item.hasColumn() && seen.contains(item.name))
            item.resolution.outcome = FieldResolver::Outcome::None;
        seen.insert(item.name);
        if (item.resolution.outcome == FieldResolver::Outcome::Unknown)
            plan.unknownNames.append(item.name);
        if (item.name == QLatin1String("PayrollKey"))
            plan.keyed = true;
        // Added for items without a column too, since their characters still take up the line:
        // with widths 10, 5 and 8 the third field starts at 15 whatever became of the second.
        plan.format.widths.append(item.width);
        plan.items.append(item);
    }
    // The parser pads or cuts each line to this count, which is why fill() can index the values by
    // item without a check.
    plan.format.fieldCount = int(plan.items.size());
    return plan;
}

bool createTable(const Plan &plan, Engine::MemTable &table)
{
    table.close();
    while (table.fieldCount() > 0)
        table.removeField(table.field(0)->fieldName());
    table.setName(QStringLiteral("memTImport"));
    // Comes first because fill() puts the action at position 0 of each row. After any failure here
    // the table is left closed and partly built.
    if (!addColumn(table, Engine::FieldType::String, QStringLiteral("Action"), ActionSize, QStringLiteral("Action"), 0))
        return false;
    for (const Item &item : plan.items) {
        if (!item.hasColumn())
            continue;
        if (!addColumn(table, item.resolution.type, item.name, sizeOf(item, plan.format.fixed), item.resolution.caption,
                       0))
            return false;
    }
    if (!addColumn(table, Engine::FieldType::Integer, QLatin1String(LineColumn), 0, QStringLiteral("Line"),
                   NotWrittenTag)
        || !addColumn(table, Engine::FieldType::String, QLatin1String(FailedColumn), MarksSize,
                      QStringLiteral("Not Read"), NotWrittenTag))
        return false;
    table.open();
    return true;
}

bool readLines(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Stateless makes a sequence cut off at the end of the file an error, not something held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The QString type matters: decode() converts only when its result is assigned, and hasError()
    // knows nothing before that.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    // A byte order mark left in place would become part of the first field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Pairs go first; otherwise each "\r\n" would turn into two line ends and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" gives two lines and an empty file none. Empty lines in between stay, so the list's
    // positions match the file's line numbers.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the end of the last line is not a line of its own
    return true;
}

QString normalisedPath(const QString &stored, const QString &importFolder)
{
    QString path = stored;
    path.remove(QLatin1Char('"'));
    path = path.trimmed();
    // Repeated until no pair is left, as one pass only halves a run: four backslashes become two,
    // then one.
    while (path.contains(QLatin1String("\\\\")))
        path.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    // The folder is tested, not the file: a missing file in an existing folder keeps its path. A
    // bare file name has the current folder as its directory.
    if (info.dir().exists() || importFolder.isEmpty())
        return path;
    return QDir(importFolder).filePath(info.fileName());
}

int fill(const Plan &plan, const QStringList &lines, Engine::MemTable &table, const KeyHeld &keyHeld)
{
    // The columns in the table's order: Action, the items that have one, the line, the marks.
    struct Column
    {
        // Index into the line's values, not into columns: if the second of three items has no
        // column, the third is column 1 but item 2.
        int item;
        QString name;
        Engine::FieldType type;
        bool translated;
    };
    QList<Column> columns;
    for (int i = 0; i < plan.items.size(); ++i)
        if (plan.items.at(i).hasColumn())
            columns.append({i, plan.items.at(i).name, plan.items.at(i).resolution.type,
                            FieldValues::translates(plan.items.at(i).name)});
    const auto keyAt = std::find_if(columns.cbegin(), columns.cend(),
                                    [](const Column &column) { return column.name == QLatin1String("PayrollKey"); });
    // Counted among the file's columns, -1 when the key has none; in a row it sits one further on,
    // after the action.
    const int keyColumn = keyAt == columns.cend() ? -1 : int(keyAt - columns.cbegin());
    QList<QVariantList> rows;
    rows.reserve(lines.size());
    for (int line = 0; line < lines.size(); ++line) {
        const QStringList values = LineParser::split(lines.at(line), plan.format);
        QVariantList row;
        row.reserve(columns.size() + 3);
        // Holds the action's place until the key has been read.
        row.append(QVariant());
        QStringList unread;
        for (const Column &column : std::as_const(columns)) {
            FieldValues::Converted converted = FieldValues::AssignField(values.at(column.item), column.type);
            if (converted.failed)
                unread.append(column.name);
            // Null keeps the later columns in position.
            if (converted.failed)
                row.append(QVariant());
            else
                row.append(column.translated ? FieldValues::translated(column.name, converted.value)
                                             : std::move(converted.value));
        }
        const QString payrollKey = keyColumn < 0 ? QString() : row.at(keyColumn + 1).toString().trimmed();
        // The lookup runs only for a non-empty key. Without a key, or without a lookup function,
        // the row is "New".
        const bool update = plan.keyed && !payrollKey.isEmpty() && keyHeld && keyHeld(payrollKey);
        row[0] = update ? QStringLiteral("Update") : QStringLiteral("New");
        row.append(qlonglong(line + 1));
        // Null when everything was read, which failedColumns() sees as no names.
        row.append(unread.isEmpty() ? QVariant() : QVariant(unread.join(QLatin1Char(';'))));
        rows.append(std::move(row));
    }
    // One bulk load: the work table has no events of its own to run for each row.
    const int count = int(rows.size());
    // The rows are moved away here, so the count is taken beforehand.
    table.appendRows(std::move(rows));
    table.first();
    return count;
}

QSet<QString> failedColumns(const Engine::DataSet &table)
{
    const Engine::Field *failed = table.findField(QLatin1String(FailedColumn));
    if (!failed)
        return {};
    const QStringList names = failed->asString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return {names.cbegin(), names.cend()};
}

} // namespace ImportReader

namespace ImportReader {

void clearFailed(Engine::DataSet &table, const QString &column)
{
    QSet<QString> failed = failedColumns(table);
    // A column that was not marked leaves the row untouched, with no edit and no post.
    if (!failed.remove(column))
        return;
    // Remembered so that only an edit begun here is posted; one the caller began stays open.
    const bool browsing = !table.isEditing();
    if (browsing)
        table.edit();
    QStringList names(failed.cbegin(), failed.cend());
    // A set has no fixed order; sorting gives the same names the same text each time.
    names.sort();
    table.fieldByName(QLatin1String(FailedColumn))->setValue(names.isEmpty() ? QVariant() : QVariant(names.join(QLatin1Char(';'))));
    if (browsing)
        table.post();
}

} // namespace ImportReader
