#pragma once

// Binds the rules of employees' pay, skills, termination, positions and employment to the two
// custom data modules by name: the handlers of TCustomTables, the twins of TCustomTables1 and
// the field events of TCustomTables' tables. Called once the modules' tables have their fields.

class TCustomTables;

namespace StaffPayRules {

void registerHandlers(TCustomTables &module);

} // namespace StaffPayRules
