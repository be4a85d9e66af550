#include "CustomDataCalc.h"

namespace CustomDataCalc {

void TStaffCalcFields(Engine::DataSet &)
{
}

void TStaffMembershipCalcFields(Engine::DataSet &)
{
}

void FContactStaffLookupCalcFields(Engine::DataSet &)
{
}

void TPositionCalcFields(Engine::DataSet &)
{
}

void FPositionSuccessorCalcFields(Engine::DataSet &)
{
}

void FSuccessorRequiredCalcFields(Engine::DataSet &)
{
}

void TPositionStaffCalcFields(Engine::DataSet &)
{
}

void TStaffPositionCalcFields(Engine::DataSet &)
{
}

void TStaffSkillCalcFields(Engine::DataSet &)
{
}

void TStaffEmploymentCalcFields(Engine::DataSet &)
{
}

void TStaffEducationCalcFields(Engine::DataSet &)
{
}

void TStaffPerformanceCalcFields(Engine::DataSet &)
{
}

void QAscoCalcFields(Engine::DataSet &)
{
}

void TLocationCalcFields(Engine::DataSet &)
{
}

void TStaffIssueCalcFields(Engine::DataSet &)
{
}

void TStaffRemunerationCalcFields(Engine::DataSet &)
{
}

void TPositionSkillCalcFields(Engine::DataSet &)
{
}

void TStaffChildrenCalcFields(Engine::DataSet &)
{
}

void TMedicalHistoryCalcFields(Engine::DataSet &)
{
}

void TStaffLeaveAccrualCalcFields(Engine::DataSet &)
{
}

void TStaffLeaveCalcFields(Engine::DataSet &)
{
}

void TCommitteeCalcFields(Engine::DataSet &)
{
}

} // namespace CustomDataCalc
