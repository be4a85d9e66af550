#pragma once

#include <QString>
#include <QVariantList>

namespace Engine {
class DataSet;
}

// The cursors the '@' fields read their names and texts from, and a per-cursor cache of their
// rows. A source is found by component name: one installed here (tests, the report screen), else
// the component of that name of a live data module. The first few keys asked of a source are
// searched one by one; past those the source is read once, in one pass. Neither moves it or
// computes its own '@' fields, and what was read is kept until that cursor is refreshed,
// refiltered, closed or written, or any table-class cursor of the program writes its table.
namespace CalcSources {

// Installs a dataset under a component name; nullptr removes the name.
void install(const QString &name, Engine::DataSet *dataSet);
void clear();

// The installed dataset, else a live module's component of that name; nullptr when none.
Engine::DataSet *find(const QString &name);

enum class Opening {
    AsIs,     // a closed source gives nothing
    OpenFirst // a closed source is opened once, then read as it stands
};

// The result fields (';' list) of the first row of the source whose key fields (';' list) hold
// the values; an empty list when the source is missing or closed or no row matches. A result
// or key field the source lacks is Engine::NotFound naming it.
QVariantList lookup(const QString &source, const QString &keyFields, const QVariantList &keys,
                    const QString &resultFields, Opening opening = Opening::AsIs);
// One result field, null when nothing is found.
QVariant lookupValue(const QString &source, const QString &keyFields, const QVariantList &keys,
                     const QString &resultField, Opening opening = Opening::AsIs);

// Forgets what was read of that table (name with or without .DAT, any case), and of everything.
void dropTable(const QString &tableName);
void dropAll();

} // namespace CalcSources
