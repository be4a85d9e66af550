// TCustomTables' forwarding methods of the staff pay, skill, termination, position and
// employment rules (src/data/staffpay): each hands the rule the module's own cursors.

#include "CustomTables.h"

#include "data/staffpay/Remuneration.h"
#include "data/staffpay/SkillAnalysis.h"
#include "foundation/ErrorReport.h"

using TovrinCommon::Guarded;

StaffPay::PayCursors TCustomTables::payCursors(Engine::DataSet &calc) const
{
    return {calc, m_second->dataSet(QStringLiteral("FStaffWork")), component(QStringLiteral("TStaff"))};
}

StaffPay::SkillCursors TCustomTables::skillCursors() const
{
    return {m_second->dataSet(QStringLiteral("FPositionWork")), m_second->dataSet(QStringLiteral("FPositionSkillWork")),
            m_second->dataSet(QStringLiteral("FStaffWork")), m_second->dataSet(QStringLiteral("FStaffSkillWork"))};
}

void TCustomTables::RemunerationChangeProcess(Engine::DataSet &calc, Engine::DataSet *second, Engine::Field &changed)
{
    Q_UNUSED(second) // one entry's rule never reads the bulk processing's totals
    StaffPay::RemunerationChangeProcess(payCursors(calc), changed);
}

void TCustomTables::RemunerationTotalCalc(Engine::DataSet &calc, Engine::DataSet *second, bool includeAll,
                                          qint64 staffCode, qint64 entryCode, const StaffPay::PaySums &start)
{
    StaffPay::RemunerationTotalCalc(payCursors(calc), second, includeAll, staffCode, entryCode, start);
}

void TCustomTables::CalculateSkillAnalysis(qint64 staffCode, qint64 skillCode, qint64 &largestPercent,
                                           qint64 &largestNumber, qint64 excludedPosition)
{
    Guarded(QStringLiteral("CustomData.CalculateSkillAnalysis"), [&] {
        StaffPay::Requirement largest{largestNumber, largestPercent};
        StaffPay::CalculateSkillAnalysis(skillCursors(), staffCode, skillCode, largest, excludedPosition);
        largestNumber = largest.number;
        largestPercent = largest.percent;
    });
}

void TCustomTables::SkillChange(qint64 staffCode, qint64 positionCode, qint64 requiredPercent, qint64 requiredNumber,
                                qint64 skillCode)
{
    SkillChange(staffCode, positionCode, StaffPay::Requirement{requiredNumber, requiredPercent}, skillCode);
}

void TCustomTables::SkillChange(qint64 staffCode, qint64 positionCode, const StaffPay::Requirement &required,
                                qint64 skillCode)
{
    Guarded(QStringLiteral("CustomData.SkillChange"),
            [&] { StaffPay::SkillChange(skillCursors(), staffCode, positionCode, required, skillCode); });
}

void TCustomTables::PositionGetSkills(QString &list, qint64 positionCode)
{
    Guarded(QStringLiteral("CustomData.PositionGetSkills"),
            [&] { StaffPay::PositionGetSkills(skillCursors(), list, positionCode); });
}

void TCustomTables::PositionAssignSkills(const QString &list, const QString &mode)
{
    Guarded(QStringLiteral("CustomData.PositionAssignSkills"),
            [&] { StaffPay::PositionAssignSkills(skillCursors(), list, mode); });
}

void TCustomTables::TStaffSkillAchieveChange(Engine::Field &changed)
{
    Guarded(QStringLiteral("CustomData.TStaffSkillAchieveChange"),
            [&] { StaffPay::TStaffSkillAchieveChange(skillCursors(), changed); });
}

// Termination, positions and employment: filled by the termination and position rules.
void TCustomTables::HRTerminateProcess(qint64, int, const QString &, const QDate &, const QDate &) {}
void TCustomTables::TStaffTerminateDateChange(Engine::Field &) {}
void TCustomTables::TPositionLocationCodeChange(Engine::Field &) {}
void TCustomTables::TPositionStaffStartFinishChange(Engine::Field &) {}
void TCustomTables::SetLocationDescriptions(Engine::Field &, bool) {}
void TCustomTables::AssignPosLocPrevious(Engine::DataSet &) {}
void TCustomTables::EmploymentChange(Engine::DataSet &, const QString &) {}
