#pragma once

#include <QDateTime>

namespace Engine {
class DataSet;
}

namespace CustomData {

// Whether a prescription is in force at the moment given: started (no start date, or at or after
// it), and neither ended nor discontinued before the day before (so it stays in force through
// its end day and its discontinued day).
bool prescriptionActiveAt(const QDate &start, const QDate &end, const QDate &discontinued, const QDateTime &now);

// Custom.PrescriptionActiveCheck on the current prescription row: ActiveFlag set to the value
// above for now, the row posted only when the flag changes. True when it wrote the row.
bool PrescriptionActiveCheck(Engine::DataSet &prescription);

} // namespace CustomData
