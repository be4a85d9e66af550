#pragma once

// The code lists and listing reports the custom steps deliver.
namespace Upgrade {

void insertStep2CodeLists();
void insertStep2Reports();
// Reports 745 and 750 and their fields, each where neither number exists yet.
void insertPrescriptionReports();

} // namespace Upgrade
