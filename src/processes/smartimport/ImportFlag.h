#pragma once

// The program-wide mark that employees are being updated in bulk from an outside program, under
// which the payroll-key uniqueness check of the staff rows stands aside. The smart import shares
// it with the payroll link; it is only ever set for a scope.
namespace ImportFlag {

bool &importRunning();

} // namespace ImportFlag
