#pragma once

#include <QString>
#include <QStringList>

namespace Engine {
class DataSet;
}

// Import layouts as rows of the ImportDefinition table, read and written through one cursor
// (the common module's TcomImportDefinition, or a test's).
namespace ImportDefinitions {

struct Definition
{
    qint64 code = 0;
    QString description;
    bool fixed = true;
    QString separator;   // its first character counts
    QString quoteLetter; // its first character counts; empty for none
    QString fieldList;
    QString directoryFileLoc;
};

// The descriptions, in the cursor's order.
QStringList descriptions(Engine::DataSet &definitions);
// Moves the cursor to the definition of that description (exact); false when there is none.
bool find(Engine::DataSet &definitions, const QString &description);
// The row the cursor is on.
Definition current(Engine::DataSet &definitions);
// Writes the layout's field list, fixed flag and file location into the current row.
void saveLayout(Engine::DataSet &definitions, const QString &fieldList, bool fixed, const QString &fileLoc);
// Writes one column of the current row (Separator, QuoteLetter, FixedFlag ...).
void setValue(Engine::DataSet &definitions, const QString &column, const QVariant &value);
// Appends a fixed-width definition of that name with an empty field list and stays on it; its
// Code is the table's own.
void create(Engine::DataSet &definitions, const QString &description);
// Deletes the current row; the cursor is left on the row that follows it.
void remove(Engine::DataSet &definitions);

} // namespace ImportDefinitions
