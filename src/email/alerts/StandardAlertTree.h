#pragma once

#include <QString>

namespace Engine {
class DataSet;
class MemTable;
}

// The fixed upper levels of the alert definition tree: the root, one node per record kind and
// one per table of the kind that raises alerts, gated by the report-category rights and the
// record-kind and tab catalogues. A node's code is also the report-library folder of its
// definitions' merge templates, and its e-mail group the group those definitions carry.
namespace EmailCustom {

// The working list's fields: EmailDefault's from Code to ChangeFields, then FolderId, then the
// tree's key and parent (a node's code; a definition's code negated, so that the two never meet);
// call before opening. Unique on the tree key.
void defineDefinitionList(Engine::MemTable &list);

// Appends the nodes the logged-in user may see to the open list, in the tree's order. A failure
// is reported and the rows appended before it stay.
void EmailRecordsAdd(Engine::DataSet &list);

// The e-mail group whose definitions a record of the kind shows (tab -1 or 0: the kind's own
// record; else a record of that tab); empty when the tree names none.
QString emailGroupOf(int kind, int tab);

} // namespace EmailCustom
