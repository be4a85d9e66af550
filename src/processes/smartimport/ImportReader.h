#pragma once

#include "FieldResolver.h"
#include "ImportDefinitions.h"
#include "LineParser.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace Engine {
class DataSet;
class MemTable;
}

// Reading an outside program's employee file into the smart import's work table "memTImport":
// the plan of its columns from the import definition, the file's text, and one row per line
// with its "Action" and the values that could not be read marked.
namespace ImportReader {

// A definition lists at most this many fields.
constexpr int MaxFields = 500;

// The work table's own columns after the file's: the line each row came from, and the columns
// whose value could not be read (";"-separated), which are never written. Both carry Tag 9.
inline constexpr char LineColumn[] = "ImportLineNbr";
inline constexpr char FailedColumn[] = "ImportFailedFields";

struct Item
{
    QString name;
    int width = 0; // declared width (fixed-width layouts)
    FieldResolver::Resolution resolution;
    bool hasColumn() const { return resolution.outcome == FieldResolver::Outcome::Column; }
};

struct Plan
{
    LineParser::Format format;
    bool keyed = false;        // lists "PayrollKey"
    QList<Item> items;         // every listed field, in order
    QStringList unknownNames;  // "@" names no rule takes, for the user
    QString error;             // a definition that cannot be read, named
};

Plan plan(const ImportDefinitions::Definition &definition);

// Rebuilds the table: closed, stripped and given "Action" (6), a column per item that resolves,
// and the two marks. False when a column could not be made (reported by CreateField).
bool createTable(const Plan &plan, Engine::MemTable &table);

// The file's lines: UTF-8 when it is valid UTF-8, else Windows-1252. A file that cannot be read
// gives false.
bool readLines(const QString &path, QStringList &lines);

// A stored file location as a path here: quotes removed, backslashes (doubled or not) as
// folder separators; when its folder does not exist, the file name in the import folder.
QString normalisedPath(const QString &stored, const QString &importFolder);

// Whether an employee of the import's company holds the payroll key.
using KeyHeld = std::function<bool(const QString &payrollKey)>;

// Appends a row for each line; the number of rows added.
int fill(const Plan &plan, const QStringList &lines, Engine::MemTable &table, const KeyHeld &keyHeld);

// The columns of the current row whose value could not be read.
QSet<QString> failedColumns(const Engine::DataSet &table);
// The user gave the column of the current row a value: it is written like the others. A row in
// edit stays in edit; a browsing one is posted.
void clearFailed(Engine::DataSet &table, const QString &column);

} // namespace ImportReader
