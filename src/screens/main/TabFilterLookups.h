#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

// Which code list a list's tab filter n turns into tabs: by record kind, the list's component
// name and n, the lookup cursor and the key field its tabs carry (their caption is always
// DescriptionLong).
namespace MainLists {

struct TabFilterLookup
{
    QString cursor; // empty: no lookup
    QString keyField;
};
TabFilterLookup tabFilterLookup(int kind, const QString &listName, int n);

// The lookup cursor by name, in the custom module or the second custom module.
Engine::DataSet *tabFilterCursor(const QString &cursor);

} // namespace MainLists
