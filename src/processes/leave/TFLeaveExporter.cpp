/*
 * Holds three in-memory tables and builds, on demand, an editable grid for each of them. The
 * constructor gives the tables their fields and hooks date checks onto the processed items, so
 * neither step depends on a grid. Each grid getter builds its grid on the first call, keeps the
 * pointer and hands back the same grid afterwards. The grids reach the tables through data sources
 * that hold the tables' addresses, so the tables have to outlive the grids, and the destructor
 * keeps that order.
 */
#include "TFLeaveExporter.h"

#include "LeaveDetails.h"
#include "LeaveToPay.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "screens/record/GridDrawEvents.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

namespace {

// The data source is made a child of the grid, so deleting the grid deletes it too and callers
// have one pointer to keep. The table is passed by address and must stay alive as long as the grid
// does. The grid as a whole is editable; each column's readOnly narrows that down.
Toolkit::DataGrid *makeGrid(Engine::MemTable &table, const char *name, const QList<Toolkit::GridColumn> &columns)
{
    auto *source = new Toolkit::DataSource(&table);
    auto *grid = new Toolkit::DataGrid;
    source->setParent(grid);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSource(source);
    grid->setColumns(columns);
    grid->setLoadAllRecords(true);
    grid->setEditable(true);
    grid->setMultiSelect(false);
    Custom::HookGridDrawEvents(grid);
    return grid;
}

// A plain column needs four arguments, but hiding one means spelling out its kind as well, because
// visible comes last.
Toolkit::GridColumn column(const char *field, const char *caption, int width, bool readOnly,
                           Toolkit::ColumnKind kind = Toolkit::ColumnKind::Mask, bool visible = true)
{
    Toolkit::GridColumn made{QLatin1String(field), QLatin1String(caption), kind};
    made.width = width;
    made.readOnly = readOnly;
    made.visible = visible;
    return made;
}

// An edited item's dates must stay in order, on the row being edited.
void guardDates(Engine::MemTable &processed)
{
    Engine::Field *start = processed.fieldByName(QStringLiteral("StartDate"));
    Engine::Field *finish = processed.fieldByName(QStringLiteral("FinishDate"));
    // The field pointers are captured by value, so the copies kept in the two handlers stay usable
    // after this function returns, for as long as the table keeps its fields. An empty message
    // means the dates are accepted.
    const auto check = [start, finish](bool startEdited) {
        const QString message = LeaveToPay::checkItemDates(start->asDate(), finish->asDate(), startEdited);
        if (message.isEmpty())
            return;
        TovrinCommon::CallError(message);
        // The message has been handed over already, so the exception carries no text and only
        // breaks off the validation.
        throw Engine::Abort();
    };
    // Both handlers check the same pair of dates; the flag tells checkItemDates which end was just
    // changed.
    start->onValidate = [check](Engine::Field &) { check(true); };
    finish->onValidate = [check](Engine::Field &) { check(false); };
}

} // namespace

TFLeaveExporter::TFLeaveExporter()
{
    LeaveToPay::definePickList(m_pick);
    LeaveToPay::defineProcessed(m_processed);
    // Looks up StartDate and FinishDate by name, so it has to follow defineProcessed.
    guardDates(m_processed);
    LeaveDetails::defineDetails(m_details);
}

TFLeaveExporter::~TFLeaveExporter()
{
    // This body runs before the member tables are destroyed, so the grids and their data sources
    // go while the tables still exist. A grid that was not asked for is null, and deleting null
    // does nothing.
    delete m_pickGrid;
    delete m_processedGrid;
    delete m_detailsGrid;
}

Toolkit::DataGrid *TFLeaveExporter::gridLveTypeToPayPick()
{
    if (!m_pickGrid)
        m_pickGrid = makeGrid(m_pick, "gridLveTypeToPayPick",
                              {column("Check", "Use?", 40, false, Toolkit::ColumnKind::Check),
                               column("LeaveType", "Type", 260, true)});
    return m_pickGrid;
}

Toolkit::DataGrid *TFLeaveExporter::gridLveTypeToPayProcessed()
{
    if (m_processedGrid)
        return m_processedGrid;
    using Toolkit::ColumnKind;
    // The last four columns are hidden: they have width 0, are not visible and belong to none of
    // the bands below.
    m_processedGrid = makeGrid(m_processed, "gridLveTypeToPayProcessed",
                               {column("SendFlag", "Send?", 52, false, ColumnKind::Check),
                                column("EmployeeName", "Name", 120, true), column("LeaveType", "Type", 100, true),
                                column("StartDate", "Date", 80, false, ColumnKind::Date),
                                column("StartTime", "Time", 70, false),
                                column("FinishDate", "Date", 80, false, ColumnKind::Date),
                                column("FinishTime", "Time", 70, false), column("Duration", "Time", 60, false),
                                column("Calculatedin", "Unit", 60, true),
                                column("DurinTab", "DurinTab", 0, true, ColumnKind::Mask, false),
                                column("WorkHrsinDay", "WorkHrsinDay", 0, true, ColumnKind::Mask, false),
                                column("UseWorkHrs", "UseWorkHrs", 0, true, ColumnKind::Check, false),
                                column("UseLunchHr", "UseLunchHr", 0, true, ColumnKind::Check, false)});
    // The captions Date and Time repeat across the columns, so the band captions are what tells
    // start, finish and duration apart.
    m_processedGrid->setBands({{QString(), {QStringLiteral("SendFlag"), QStringLiteral("EmployeeName"), QStringLiteral("LeaveType")}},
                               {QStringLiteral("Start"), {QStringLiteral("StartDate"), QStringLiteral("StartTime")}},
                               {QStringLiteral("Finish"), {QStringLiteral("FinishDate"), QStringLiteral("FinishTime")}},
                               {QStringLiteral("Duration"), {QStringLiteral("Duration"), QStringLiteral("Calculatedin")}}});
    // The display only: the items keep the order they were added in (their Code).
    m_processedGrid->setSortFields({{QStringLiteral("SendFlag"), false}});
    return m_processedGrid;
}

Toolkit::DataGrid *TFLeaveExporter::gridLveDetails()
{
    if (m_detailsGrid)
        return m_detailsGrid;
    using Toolkit::ColumnKind;
    // Only the four Yes and No checks accept input here; the person, the leave type and the period
    // are read-only.
    m_detailsGrid = makeGrid(m_details, "gridLveDetails",
                             {column("FullName", "Name", 110, true), column("LeaveType", "Type", 90, true),
                              column("StartDate", "Date", 80, true, ColumnKind::Date),
                              column("StartTime", "Time", 64, true),
                              column("FinishDate", "Date", 80, true, ColumnKind::Date),
                              column("FinishTime", "Time", 64, true),
                              column("ApprovedYes", "Yes", 36, false, ColumnKind::Check),
                              column("ApprovedNo", "No", 36, false, ColumnKind::Check),
                              column("TakenYes", "Yes", 36, false, ColumnKind::Check),
                              column("TakenNo", "No", 36, false, ColumnKind::Check)});
    // Yes and No each occur twice as captions, and the Approved and Taken bands separate the
    // pairs.
    m_detailsGrid->setBands({{QString(), {QStringLiteral("FullName"), QStringLiteral("LeaveType")}},
                             {QStringLiteral("Start"), {QStringLiteral("StartDate"), QStringLiteral("StartTime")}},
                             {QStringLiteral("End"), {QStringLiteral("FinishDate"), QStringLiteral("FinishTime")}},
                             {QStringLiteral("Approved"), {QStringLiteral("ApprovedYes"), QStringLiteral("ApprovedNo")}},
                             {QStringLiteral("Taken"), {QStringLiteral("TakenYes"), QStringLiteral("TakenNo")}}});
    return m_detailsGrid;
}
