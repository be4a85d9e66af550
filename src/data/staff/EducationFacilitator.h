#pragma once

// An education row takes the company of its facilitator.

#include <QString>

namespace Engine {
class DataSet;
class Field;
}

namespace StaffWork {

// The CompanyCode of the source row whose Code is the code goes into the target's named field; the
// target is put into edit when it is browsing. A code of 0 or less, one the source lacks, or a row
// without a company changes nothing.
void CopyCompanyCode(qint64 code, const QString &fieldName, Engine::DataSet &source, Engine::DataSet &target);

// OnChange of an education row's FacilitatorCode: the contacts are opened or refreshed and the
// facilitator's company becomes the row's CompanyCode.
void FacilitatorCodeChange(Engine::Field &facilitator, Engine::DataSet &contacts);

} // namespace StaffWork
