#pragma once

#include <QString>
#include <QStringList>

namespace Engine {
class DataSet;
}

// The save exports' pairs: words of field '^' value joined by '~', field names of the target
// table in any case. A name kind '*' field belongs to a sub-record of that kind.
namespace PairWriter {

// The integer value of the first word of that name; -1 when there is none. A value that is no
// integer throws "Invalid value for field '<name>'".
qint64 GetPairValueInt(const QString &name, const QString &pairs);

// Sub-record entries by kind ("address", "phone", "emergency", "incidentemployee"), each entry
// its own pairs text without the prefix.
struct SubRecords
{
    QStringList address, phone, emergency, incidentEmployee;
};

// Writes every word but the key into the table's fields (names no field has are ignored) and
// collects the sub-record words. A failure cancels the table's pending edit and is raised again.
void AssignPairsToTable(const QString &keyName, const QString &pairs, Engine::DataSet &table, SubRecords *subRecords);

} // namespace PairWriter
