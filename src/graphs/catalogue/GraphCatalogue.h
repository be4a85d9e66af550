#pragma once

#include <QString>

namespace Engine {
class MemTable;
}

// The standard graphs a user may see: one group per record kind and the graphs of each group,
// gated by the report-category rights and the record-kind and tab catalogues.
namespace GraphCatalogue {

// The fields of memGraph (the memory table "Graph", ordered and unique on Code); call before opening.
void defineGraphTable(Engine::MemTable &memGraph);

// GraphCustom.ReportRecordsAdd: appends the groups and graphs the logged-in user may see to the
// open memGraph. A failure is reported and the rows made so far stay.
void ReportRecordsAdd(Engine::MemTable &memGraph);

} // namespace GraphCatalogue
