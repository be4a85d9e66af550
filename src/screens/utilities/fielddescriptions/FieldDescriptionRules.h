#pragma once

// What the custom field descriptions window does without widgets: which tables it offers, the
// main table component of a file, the description grid of a table (three fields to a row) and
// its saving into the field dictionary's user aliases, and the options written on closing.

#include <QList>
#include <QString>

#include <array>

class DataModule;
class MemIniFile;

namespace Engine {
class DataSet;
class MemTable;
} // namespace Engine

namespace FieldDescriptions {

// The tables the chooser leaves out.
bool offeredTable(const QString &tableName);

// The main table component ("T..." by its file name, letter case ignored) among the custom
// data module's components, then the common module's; nullptr when neither has one.
Engine::DataSet *mainComponent(const QString &tableName, const QList<DataModule *> &modules);

struct Slot
{
    QString label;       // the field's display label
    QString name;        // the field's name
    QString description; // what the users see
};
using Row = std::array<Slot, 3>;

// The rows of the table's fields whose Tag is below 3, three to a row, in field order. A
// dictionary row missing for a field is made with both aliases the label and IgnoreFlag true.
// A slot's description is the row's UserAlias when set and other than its FieldAlias, else the
// label.
QList<Row> fillRows(Engine::DataSet &table, Engine::DataSet &dictionary, const QString &tableName);

// Every filled slot: UserAlias the description when it differs from the label, else the row's
// own FieldAlias.
void saveRows(const QList<Row> &rows, Engine::DataSet &dictionary, const QString &tableName);

// The options written when the window closes: "Forms" and "Tabs" from the catalogue tables
// (their filters off), merged into the primary registration row, so that an option another
// workstation changed since start-up stays.
void writeCatalogue(Engine::MemTable &memForm, Engine::MemTable &memTab, MemIniFile &options,
                    Engine::DataSet &registration, const QString &productCode);

} // namespace FieldDescriptions
