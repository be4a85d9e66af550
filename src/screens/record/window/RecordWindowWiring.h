#pragma once

// Fills the record window's routines with the program's rules: the after-scroll steps of the
// synchroniser, the not-in-list adders of the common data module, the checklist and e-mail
// questions, the own-record filter, the save step and the attachment and e-mail windows. The
// routines other units own are left as they are.
namespace RecordWindow {

void installRoutines();

} // namespace RecordWindow
