#pragma once

#include "CommonDataCalc.h"

namespace Engine {
class DataSet;
}

// The '@' fields of the custom tables, for the custom data modules' cursors and the report
// screen's memory tables. Each routine fills the fields of the dataset's current row that the
// dataset has, from the codes and dates it has, and leaves out what it lacks; it never writes a
// data field, posts, or moves the dataset.
namespace CustomDataCalc {

// The widest position box of the organisation chart is AppState::positionOrgWidth; the level
// names of the locations AppState::locationLevelNames.

// Employees, their history, skills, leave and remuneration.
void TStaffCalcFields(Engine::DataSet &staff);
void TStaffMembershipCalcFields(Engine::DataSet &membership);
void FContactStaffLookupCalcFields(Engine::DataSet &contact);
void TStaffSkillCalcFields(Engine::DataSet &skill);
void TStaffEmploymentCalcFields(Engine::DataSet &employment);
void TStaffEducationCalcFields(Engine::DataSet &education);
void TStaffPerformanceCalcFields(Engine::DataSet &performance);
void TStaffIssueCalcFields(Engine::DataSet &issue);
void TStaffRemunerationCalcFields(Engine::DataSet &remuneration);
void TStaffChildrenCalcFields(Engine::DataSet &children);
void TStaffEmergencyConCalcFields(Engine::DataSet &consideration);
void TMedicalCalcFields(Engine::DataSet &medical);
void TMedicalHistoryCalcFields(Engine::DataSet &medicalHistory);
void TStaffLeaveAccrualCalcFields(Engine::DataSet &accrual);
void TStaffLeaveCalcFields(Engine::DataSet &leave);
void FMedicationCalcFields(Engine::DataSet &medication);
void QAscoCalcFields(Engine::DataSet &asco);

// Positions and locations.
void TPositionCalcFields(Engine::DataSet &position);
void FPositionSuccessorCalcFields(Engine::DataSet &successor);
void FSuccessorRequiredCalcFields(Engine::DataSet &required);
void TPositionStaffCalcFields(Engine::DataSet &positionStaff);
void TStaffPositionCalcFields(Engine::DataSet &positionStaff);
void TPositionSkillCalcFields(Engine::DataSet &positionSkill);
void TLocationCalcFields(Engine::DataSet &location);
void TLocationPolicyCalcFields(Engine::DataSet &policy);

// Areas and committees.
void TAreaCalcFields(Engine::DataSet &area);
void TAreaContactCalcFields(Engine::DataSet &areaContact);
void TAreaGuidelineCalcFields(Engine::DataSet &guideline);
void TAreaTimesheetCalcFields(Engine::DataSet &timesheet);
void TCommitteeCalcFields(Engine::DataSet &committee);
void TCommitteePositionCalcFields(Engine::DataSet &committeePosition);
void TCommitteeMeetingCalcFields(Engine::DataSet &meeting);
void TCommitteeAuditCalcFields(Engine::DataSet &audit);
void TCommitteeIssueCalcFields(Engine::DataSet &issue);

// Hazards, equipment, incidents, prescriptions and the courses a position requires.
void THazardCalcFields(Engine::DataSet &hazard);
void THazardActionCalcFields(Engine::DataSet &action);
void TEquipmentCalcFields(Engine::DataSet &equipment);
void TEquipmentHistoryCalcFields(Engine::DataSet &history);
void TIncidentCalcFields(Engine::DataSet &incident);
void TIncidentActionCalcFields(Engine::DataSet &action);
void TIncidentCompensationCalcFields(Engine::DataSet &compensation);
void TIncidentEmployeeCalcFields(Engine::DataSet &person);
void TIncidentRTWCalcFields(Engine::DataSet &returnToWork);
void TPrescriptionCalcFields(Engine::DataSet &prescription);
void TPositionEducationCalcFields(Engine::DataSet &course);

// Shared by the routines above: "@AreaWithParents" and "@Area" of AreaCode (through the area
// lookup cursor, or the second module's area work cursor), "@LocationWithParents" and
// "@LocationName" of LocationCode, "@CommitteeNameWithParents" of CommitteeCode.
void SetAreaWithParents(Engine::DataSet &dataSet);
void SetAreaWithParentsWork(Engine::DataSet &dataSet);
void SetLocationWithParents(Engine::DataSet &dataSet);
void SetCommitteeWithParents(Engine::DataSet &dataSet);

} // namespace CustomDataCalc
