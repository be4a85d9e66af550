#pragma once

class TDMDLL;

// The leave rows' own rules in the library: keys from counter 365 for new rows, and the checks
// that every code a leave row names exists (0 is looked up too).
namespace LeaveRules {

void registerHandlers(TDMDLL &dm);

} // namespace LeaveRules
