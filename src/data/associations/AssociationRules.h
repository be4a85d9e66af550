#pragma once

class DataModule;
class TCustomTables;

// Binds by name the handlers of the contact, emergency, dependency and tree rules: those of the
// custom module's own datasets, and the twins the second module's work cursors name.
namespace AssociationRules {

void registerHandlers(TCustomTables &custom);
void registerWorkHandlers(TCustomTables &custom, DataModule &second);
// Binds the custom module's own fields to the handlers, once its tables have their fields.
void bindFieldEvents(TCustomTables &custom);

} // namespace AssociationRules
