/*
 * Runs one of four queries about a position, lists the rows by code and description, and ticks
 * them by code, by a flag column or by another grid's selection. The loaders share load, which
 * leaves the query open because tickByFlag reads it again. SelectMandatory therefore belongs after
 * an education or skills load and SelectActive after a staff load, since only those statements
 * return the flag.
 */
#include "TFSelector.h"

#include "TFEmployeeSelector.h"

#include "toolkit/DataGrid.h"

namespace {

// The loaders' statements; the position code is bound.
constexpr const char *EducationSql =
    "select e.code Code, t.DescriptionLong Description, Mandatory from PositionEducation e join TableCode t on "
    "e.CourseCode = t.Code where e.PositionCode = :PositionCode order by t.DescriptionLong";
// Code is the key of the PositionSkill row, not the skill's own code, so that is what a tick
// stands for.
constexpr const char *SkillsSql =
    "select e.code Code, t.DescriptionLong Description, e.Mandatory from PositionSkill e join TableCode t on "
    "e.SkillCode = t.Code where e.PositionCode = :PositionCode order by t.DescriptionLong";
// Code is again the link row's key; StaffCode is fetched too, but the list does not take it.
constexpr const char *StaffSql =
    "select p.Code, s.Code StaffCode, s.Fullname Description, p.Active from PositionStaff p join Staff s on "
    "p.ContactCode = s.ContactCode where p.PositionCode = :PositionCode order by S.Fullname";
constexpr const char *OtherPositionsSql =
    "select Code, Description from Position where Code <> :PositionCode order by Description";

} // namespace

TFSelector::TFSelector(Engine::Database *database)
    : m_list(QStringLiteral("memSelector"), QStringLiteral("Code"), QStringLiteral("Description"), false)
{
    m_query.setName(QStringLiteral("qrySelector"));
    if (database) {
        m_query.setDatabase(database);
    } else {
        m_query.setSessionName(QStringLiteral("sesDBCustom"));
        m_query.setDatabaseName(QStringLiteral("DBCustom"));
    }
}

void TFSelector::Execute()
{
    gridList();
}

// Each statement given here must bind PositionCode and return columns named Code and Description.
// The SQL is set before the parameter, which belongs to it.
void TFSelector::load(const char *sql, qint64 positionCode)
{
    m_query.setFilter(QString());
    m_query.setFiltered(false);
    m_query.setSql(QLatin1String(sql));
    m_query.setParam(QStringLiteral("PositionCode"), positionCode);
    m_query.open();
    FillSelector(m_query, QStringLiteral("Code"), QStringLiteral("Description"));
}

void TFSelector::LoadPositionEducation(qint64 positionCode)
{
    load(EducationSql, positionCode);
}

void TFSelector::LoadPositionSkills(qint64 positionCode)
{
    load(SkillsSql, positionCode);
}

void TFSelector::LoadPositionStaff(qint64 positionCode)
{
    load(StaffSql, positionCode);
}

void TFSelector::LoadOtherPositions(qint64 positionCode)
{
    load(OtherPositionsSql, positionCode);
}

void TFSelector::FillSelector(Engine::DataSet &source, const QString &codeField, const QString &descriptionField)
{
    m_list.fill(source, codeField, descriptionField);
}

void TFSelector::SetSelected(qint64 itemCode, bool tick)
{
    m_list.setTick(itemCode, tick);
}

void TFSelector::GridSelect(bool tick)
{
    m_list.tickAll(tick);
}

void TFSelector::tickByFlag(const QString &flagField)
{
    // Before any load there are no flags to read, and the ticks stay as they are.
    if (!m_query.isActive())
        return;
    const QList<QVariantList> rows =
        m_query.columnValues({m_query.fieldByName(QStringLiteral("Code")), m_query.fieldByName(flagField)});
    // Sets and clears alike, so an unflagged item loses a tick made by hand, and a null flag
    // counts as false. No Bulk mark is held, so these changes can reach tickChanged.
    for (const QVariantList &row : rows)
        SetSelected(row.at(0).toLongLong(), row.at(1).toBool());
    m_list.table().first();
}

void TFSelector::SelectMandatory()
{
    tickByFlag(QStringLiteral("Mandatory"));
}

void TFSelector::SelectActive()
{
    tickByFlag(QStringLiteral("Active"));
}

void TFSelector::SelectFromGrid(Toolkit::DataGrid *grid)
{
    if (!grid)
        return;
    // Cleared first so that earlier ticks do not mix with the grid's. With no rows selected there,
    // the list ends up without ticks, as the current row is not used instead.
    GridSelect(false);
    for (qint64 key : gridKeys(grid, true, false))
        SetSelected(key, true);
}
