#pragma once

// The employment and performance entries the position and termination rules make for an
// employee, each with the next key of its table's counter. These are the record windows'
// routines of the same names; they take the cursors they write.

#include <QDate>
#include <QString>

namespace CommonDataShare {
struct KeyCursors;
}
namespace Engine {
class DataSet;
}

namespace Custom {

// An employment entry of the employee for an assignment (counter 303), from today, carrying
// the position's texts and the company when it is above 0; appended to the employment cursor
// and posted. Returns the new entry's code, or 0 or below when none was made (a failure is
// reported as "(PRG) Custom.CreateEmployment").
qint64 CreateEmployment(const CommonDataShare::KeyCursors &keys, Engine::DataSet &employment, qint64 staffCode,
                        qint64 companyCode, qint64 positionStaffCode, const QString &identifier,
                        const QString &family, const QString &description);

// A performance entry of the employee (counter 304) of the type and date; returns its code, 0 or
// below when none was made (a failure is reported as "(PRG) Custom.CreatePerformance").
qint64 CreatePerformance(const CommonDataShare::KeyCursors &keys, Engine::DataSet &performance, qint64 staffCode,
                         qint64 performanceType, const QDate &date);

} // namespace Custom
