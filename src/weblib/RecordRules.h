#pragma once

class TDMDLL;

// The rules the library's tables apply when an export posts: every code a record names must
// exist, code texts and summaries are derived, notes and their plain copies kept in step, the
// contact's address and phone copied into the employee's flat fields, and new leave and
// incident-employee rows numbered. A failed check throws its message; the export cancels.
namespace RecordRules {

// The handler names the module's declarations use.
void registerHandlers(TDMDLL &dm);
// Gives the tables with field rules their stored fields (kept across openings) and binds the
// rules to them; run once the module's database is there.
void bindFieldEvents(TDMDLL &dm);

} // namespace RecordRules
