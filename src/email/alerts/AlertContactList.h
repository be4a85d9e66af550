#pragma once

#include "AlertDefinitionRules.h"

#include <QString>

namespace Engine {
class DataSet;
class MemTable;
class Table;
}

// The "Who To" list of the alert definition screen: the contacts with an address (positive
// codes), the contact fields of the alert's table and the two manager rows (negative positions).
// A row placed into a recipient list is hidden (ShowFlag off) until it is taken out again.
namespace AlertContacts {

// memContactList's fields, unique on DisplayID, filtered to the rows shown; call before opening.
void defineContactList(Engine::MemTable &list);

// One direct-contact row per contact with an e-mail address, in surname order. The cursor's
// index, filter and filter text are put back, also on failure.
void LoadContacts(Engine::Table &contacts, Engine::DataSet &list);

// Replaces the field rows with the table's contact fields in dictionary order and, when one of
// them holds a staff code, the manager rows on the last such field; every row shown again.
void rebuildFieldRows(Engine::DataSet &list, Engine::DataSet &fieldDefs, const QString &tableName);

// Moves to the row a stored line names (the list's filter must be off): a direct contact by its
// code, a contact field by its name, a manager row by its kind.
bool locateLine(Engine::DataSet &list, const AlertDefinitions::RecipientLine &line);
// The line stored for the current row.
AlertDefinitions::RecipientLine lineOfRow(Engine::DataSet &list);

} // namespace AlertContacts
