#pragma once

class TCustomTables;
namespace Engine {
class DataSet;
}

namespace Posting {
class RuleContext;
}

// The posting rules of the custom data module: new-record defaults, active flags, linked entries
// kept in step on post and unlinked on delete, the incident's body parts and victim texts, the
// area contacts and timesheets, and the location, position and staff rules. Every handler is bound
// by name from here.
namespace PostingRules {

// Registers the dataset handlers (called once while the module is made).
void registerHandlers(TCustomTables &module);
// Binds the field handlers of the module's tables and registers the second module's twins;
// called once the module's tables have their fields.
void bindFieldEvents(TCustomTables &module);

// The sub-record posting rule of a record window's table: the checklist of the page in front,
// then the table's linked entries as one unit with its post (a failure aborts the post).
void AllSubBeforePost(TCustomTables &module, Engine::DataSet &table);

// The datasets the rules reach through the module: its own, the second module's, the common
// module's.
Posting::RuleContext context(TCustomTables &module);

} // namespace PostingRules
