#pragma once

namespace Engine {
class DataSet;
}

// The '@' fields of the employee, position and location tables and their histories, for the
// custom data modules' cursors and the report screen's memory tables. Each routine fills the
// fields of the dataset's current row that the dataset has, and leaves out what it lacks.
// Filled by the calculated-fields rules; until then they leave the fields empty.
namespace CustomDataCalc {

void TStaffCalcFields(Engine::DataSet &staff);
void TStaffMembershipCalcFields(Engine::DataSet &membership);
void FContactStaffLookupCalcFields(Engine::DataSet &contact);
void TPositionCalcFields(Engine::DataSet &position);
void FPositionSuccessorCalcFields(Engine::DataSet &successor);
void FSuccessorRequiredCalcFields(Engine::DataSet &required);
void TPositionStaffCalcFields(Engine::DataSet &positionStaff);
void TStaffPositionCalcFields(Engine::DataSet &positionStaff);
void TStaffSkillCalcFields(Engine::DataSet &skill);
void TStaffEmploymentCalcFields(Engine::DataSet &employment);
void TStaffEducationCalcFields(Engine::DataSet &education);
void TStaffPerformanceCalcFields(Engine::DataSet &performance);
void QAscoCalcFields(Engine::DataSet &asco);
void TLocationCalcFields(Engine::DataSet &location);
void TStaffIssueCalcFields(Engine::DataSet &issue);
void TStaffRemunerationCalcFields(Engine::DataSet &remuneration);
void TPositionSkillCalcFields(Engine::DataSet &positionSkill);
void TStaffChildrenCalcFields(Engine::DataSet &children);
void TMedicalHistoryCalcFields(Engine::DataSet &medicalHistory);
void TStaffLeaveAccrualCalcFields(Engine::DataSet &accrual);
void TStaffLeaveCalcFields(Engine::DataSet &leave);
void TCommitteeCalcFields(Engine::DataSet &committee);

} // namespace CustomDataCalc
