#pragma once

#include "MapFields.h"

// How a template is read from and written to PLTemplate, PLRule and PLPayrollField.
namespace MapFields::TemplateStore {

// Fills an emptied template (its Id set) from the tables.
void load(TTemplate &templ, const TTemplate::Lookups &lookups);
void save(const TTemplate &templ);

// The payroll-link module's dictionary and the common module's address and phone types, where
// the given lookups leave them unset.
TTemplate::Lookups liveLookups(const TTemplate::Lookups &given);

} // namespace MapFields::TemplateStore
