/*
 * Sets up the review tables and grids for bulk education and skill work, with a layout for each
 * mode string. SetupMode comes first: it records the mode and defines the table that mode uses,
 * and outside "EM" it also shapes the grid's columns. Each grid is made the first time it is asked
 * for and then reused; the item and approval grids both show m_items. Button clicks in the grids
 * lead to one notes dialog, and approval ticks go through toggleApproval, guarded by the busy
 * flag.
 */
#include "TFprocEducSkill.h"

#include "EducationApprovals.h"
#include "EducationFields.h"
#include "PositionCopy.h"
#include "ReviewModes.h"
#include "TFNotesDialog.h"

#include "screens/record/GridDrawEvents.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

using Toolkit::ColumnKind;
using Toolkit::GridColumn;

namespace {

GridColumn column(const char *field, const char *caption, ColumnKind kind = ColumnKind::Mask, int width = 0)
{
    GridColumn made{QLatin1String(field), QLatin1String(caption), kind};
    made.width = width;
    return made;
}

// The review rows' columns, in the grid's order.
QList<GridColumn> itemColumns()
{
    return {column("Add", "Add?", ColumnKind::Check, 40),
            column("CourseDescription", "Course", ColumnKind::Lookup, 140),
            column("EmployeeName", "Employee", ColumnKind::Mask, 120),
            column("CategoryLookup", "Category", ColumnKind::Lookup),
            column("Mandatory", "Mandatory?", ColumnKind::Check),
            column("Score", "Score"),
            column("FacilitatorDescription", "Facilitator", ColumnKind::Lookup),
            column("CompanyDescription", "Institution", ColumnKind::Lookup),
            column("StartDate", "Start Date", ColumnKind::Date),
            column("FinishDate", "Finish Date", ColumnKind::Date),
            column("Duration", "Duration"),
            column("DurationTypeLookup", "Duration Type", ColumnKind::Lookup),
            column("ExpiryDate", "Expiry Date", ColumnKind::Date),
            column("Cost", "Cost"),
            column("Contrib$", "Contrib$"),
            column("Contrib%", "Contrib%"),
            column("AchieveDate", "Achive Date", ColumnKind::Date),
            column("AchieveLevelLookup", "Achive Level", ColumnKind::Lookup),
            column("AttendFlag", "Attended", ColumnKind::Check),
            column("AreaName", "Area", ColumnKind::Lookup),
            column("LocationName", "Location", ColumnKind::Lookup),
            column("Notes", "Notes", ColumnKind::Button)};
}

// Controls that pick from codes or records become Lookup columns; a control not named here is
// shown as a plain Mask column.
ColumnKind kindOf(EducationFields::Control control)
{
    using EducationFields::Control;
    switch (control) {
    case Control::Course:
    case Control::CodeList:
    case Control::Contact:
    case Control::Company:
    case Control::Area:
    case Control::Location:
        return ColumnKind::Lookup;
    case Control::Check:
        return ColumnKind::Check;
    case Control::Date:
        return ColumnKind::Date;
    case Control::RichText:
        return ColumnKind::Button;
    default:
        return ColumnKind::Mask;
    }
}

// "Modify?", the employee, and each field's old value beside its new one.
QList<GridColumn> modifyColumns()
{
    QList<GridColumn> columns{column("Add", "Modify?", ColumnKind::Check, 50)};
    GridColumn employee = column("EmployeeName", "Employee", ColumnKind::Mask, 120);
    employee.readOnly = true;
    employee.disabledColour = true;
    columns << employee;
    for (const EducationFields::Choice &choice : EducationFields::choices()) {
        const ColumnKind kind = kindOf(choice.control);
        // The old value of a Lookup field gets a Mask column, since it is read-only and nothing is
        // picked there; the new value keeps the Lookup.
        GridColumn original{QLatin1String(choice.origColumn), QLatin1String(choice.caption) + QStringLiteral(" Orig"),
                            kind == ColumnKind::Lookup ? ColumnKind::Mask : kind};
        original.readOnly = true;
        original.disabledColour = true;
        columns << original;
        columns << GridColumn{QLatin1String(choice.modifyColumn), QLatin1String(choice.caption), kind};
    }
    return columns;
}

} // namespace

TFprocEducSkill::TFprocEducSkill() : TFprocEducSkill(Lists()) {}

TFprocEducSkill::TFprocEducSkill(Lists lists) : m_lists(std::move(lists))
{
    // A replaceable function, so a caller can do without the blocking dialog. openNotes expects it
    // to return only when the notes are finished with.
    showNotes = [](TFNotesDialog &dialog) { dialog.exec(); };
}

TFprocEducSkill::~TFprocEducSkill()
{
    // makeGrid gives the grids no parent, so they are deleted here. A grid that was not asked for
    // is null, which delete accepts. The tables are members and outlive this body, so no grid is
    // left pointing at a destroyed table.
    delete m_itemGrid.data();
    delete m_modifyGrid.data();
    delete m_approvalGrid.data();
    delete m_skillGrid.data();
}

// The mode has to be stored before setupSkills runs, because that reads m_mode. "EM" and the skill
// modes return early; any other mode works on m_items. Without a resolve function the lookups are
// not bound.
void TFprocEducSkill::SetupMode(const QString &mode)
{
    m_mode = mode;
    busy = false;
    m_notes = std::make_unique<TFNotesDialog>();
    if (mode == QLatin1String("EM")) {
        EducationBulk::defineBulkModify(m_modify);
        EducationBulk::attachRules(m_modify, nullptr);
        if (m_lists.resolve)
            EducationBulk::bindLookups(m_modify, m_lists.resolve);
        return;
    }
    if (mode == QLatin1String("S") || mode == QLatin1String("PS")) {
        setupSkills();
        return;
    }
    EducationBulk::defineItemPick(m_items, mode);
    if (m_lists.resolve)
        EducationBulk::bindLookups(m_items, m_lists.resolve);
    // Only "E" and "PE" get the rules on this path; "ED", for one, goes on without them.
    if (mode == QLatin1String("E") || mode == QLatin1String("PE"))
        EducationBulk::attachRules(m_items, m_lists.contacts);
    Toolkit::DataGrid *grid = gridEducItemPick();
    QList<GridColumn> columns = itemColumns();
    for (GridColumn &shown : columns) {
        // The replacement comes before the visibility test, so the test sees the new column name.
        // AchieveLevelLookup is tested as AchieveLevel, the name the hidden list holds: in "PE"
        // that column goes, while Cost stays.
        if (shown.fieldName == QLatin1String("EmployeeName") && ReviewModes::toPositions(mode))
            shown = column("Position", "Position", ColumnKind::Mask, 120);
        shown.visible = !ReviewModes::hides(mode, shown.fieldName == QLatin1String("AchieveLevelLookup")
                                                      ? QStringLiteral("AchieveLevel")
                                                      : shown.fieldName);
    }
    // The first column stays editable as the delete tick; the loop starts at 1 to lock the others.
    if (mode == QLatin1String("ED")) {
        columns.first().caption = QStringLiteral("Del?");
        for (int i = 1; i < columns.size(); ++i)
            columns[i].readOnly = true;
    }
    grid->setColumns(columns);
}

// Holds the settings the four grids share. The grid is also the connection's context object, so
// the click handler that captures it is dropped when the grid is destroyed.
Toolkit::DataGrid *TFprocEducSkill::makeGrid(Engine::MemTable &table, const char *name)
{
    auto *grid = new Toolkit::DataGrid;
    auto *source = new Toolkit::DataSource(&table, grid);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSource(source);
    grid->setLoadAllRecords(true);
    grid->setEditable(true);
    grid->setMultiSelect(false);
    grid->setAutoSort(false);
    Custom::HookGridDrawEvents(grid);
    QObject::connect(grid, &Toolkit::DataGrid::buttonClicked, grid,
                     [this, grid](int, const QString &field) { openNotes(grid, field); });
    return grid;
}

Toolkit::DataGrid *TFprocEducSkill::gridEducItemPick()
{
    if (!m_itemGrid) {
        m_itemGrid = makeGrid(m_items, "gridEducItemPick");
        m_itemGrid->setColumns(itemColumns());
    }
    return m_itemGrid;
}

Toolkit::DataGrid *TFprocEducSkill::gridEducBulkModify()
{
    if (!m_modifyGrid) {
        m_modifyGrid = makeGrid(m_modify, "gridEducBulkModify");
        m_modifyGrid->setColumns(modifyColumns());
    }
    return m_modifyGrid;
}

// Two columns change their field by mode: Position and RequiredNbr for "PS", EmployeeName and
// RequiredCurrent for "S", matching the names nameIn gives when the rows are filled.
void TFprocEducSkill::setupSkills()
{
    PositionCopy::defineSkillItems(m_skills, m_mode);
    if (m_lists.resolve)
        EducationBulk::bindLookups(m_skills, m_lists.resolve);
    EducationBulk::attachRules(m_skills, nullptr);
    const bool positions = ReviewModes::toPositions(m_mode);
    QList<GridColumn> columns{column("Add", "Add?", ColumnKind::Check, 40),
                              column("SkillDescription", "Skill", ColumnKind::Lookup, 140),
                              positions ? column("Position", "Position", ColumnKind::Mask, 120)
                                        : column("EmployeeName", "Employee", ColumnKind::Mask, 120),
                              column("TypeLookup", "Type", ColumnKind::Lookup),
                              column("CategoryLookup", "Category", ColumnKind::Lookup),
                              column("AchieveCurrent", "Current #"),
                              column("AchievePercent", "Current %"),
                              column("AchieveDate", "Achieved", ColumnKind::Date),
                              column("AchieveMethodLookup", "How Achieved", ColumnKind::Lookup),
                              positions ? column("RequiredNbr", "Required #") : column("RequiredCurrent", "Required #"),
                              column("RequiredPercent", "Required %"),
                              column("ReviewDate", "Review", ColumnKind::Date),
                              column("ReviewByName", "Reviewer", ColumnKind::Lookup),
                              column("Mandatory", "Mandatory?", ColumnKind::Check),
                              column("Notes", "Notes", ColumnKind::Button)};
    // The name columns stand for the fields they show.
    const QHash<QString, QString> shows{{QStringLiteral("AchieveMethodLookup"), QStringLiteral("AchieveMethod")},
                                        {QStringLiteral("ReviewByName"), QStringLiteral("ReviewBy")}};
    // A column missing from shows is tested under its own name. In "PS" this hides six columns:
    // current number and percent, achieved date, method, review date and reviewer.
    for (GridColumn &shown : columns)
        shown.visible = !ReviewModes::hides(m_mode, shows.value(shown.fieldName, shown.fieldName));
    gridSkillItemPick()->setColumns(columns);
}

Toolkit::DataGrid *TFprocEducSkill::gridSkillItemPick()
{
    if (!m_skillGrid)
        m_skillGrid = makeGrid(m_skills, "gridSkillItemPick");
    return m_skillGrid;
}

Toolkit::DataGrid *TFprocEducSkill::gridEducApprovals()
{
    if (m_approvalGrid)
        return m_approvalGrid;
    m_approvalGrid = makeGrid(m_items, "gridEducApprovals");
    QList<GridColumn> columns{column("ApprovedYes", "Yes", ColumnKind::Check, 60),
                              column("ApprovedNo", "No", ColumnKind::Check, 60),
                              column("ApprovedReasonLookup", "Reason", ColumnKind::Lookup, 246)};
    QStringList entry;
    for (GridColumn shown : itemColumns()) {
        if (shown.fieldName == QLatin1String("Add"))
            continue;
        shown.readOnly = true;
        shown.disabledColour = true;
        entry << shown.fieldName;
        columns << shown;
    }
    m_approvalGrid->setColumns(columns);
    m_approvalGrid->setBands({{QStringLiteral("Approved"),
                               {QStringLiteral("ApprovedYes"), QStringLiteral("ApprovedNo"),
                                QStringLiteral("ApprovedReasonLookup")}},
                              {QString(), entry}});
    // toggleApproval changes the row itself, so the rule returns false afterwards. While busy it
    // returns true and leaves the row alone, so a change made during a toggle does not start
    // another.
    m_approvalGrid->setCheckToggleRule([this](int row, const QString &field, bool on) {
        if (busy)
            return true;
        toggleApproval(row, field, on);
        return false;
    });
    return m_approvalGrid;
}

// Does nothing while another toggle is running or while the table is not open.
void TFprocEducSkill::toggleApproval(int row, const QString &field, bool on)
{
    if (busy || !m_items.isActive())
        return;
    busy = true;
    try {
        Toolkit::BusyCursor hourglass;
        if (m_items.isEditing())
            m_items.post();
        // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. A pending edit
        // is posted first, before the cursor leaves its row.
        m_items.setRecNo(row + 1);
        EducationApprovals::ToggleApproval(m_items, field, on);
    } catch (...) {
        // Without this reset an exception would leave busy set, and later toggles would be ignored
        // until SetupMode clears it.
        busy = false;
        throw;
    }
    busy = false;
}

// Relies on ticksOf giving at least Count entries in the order of choices(): entry i shows or
// hides both the old and the new column of choice i.
void TFprocEducSkill::showModifyColumns(const QString &valueFlags)
{
    Toolkit::DataGrid *grid = gridEducBulkModify();
    const QList<bool> ticks = EducationFields::ticksOf(valueFlags);
    for (int i = 0; i < EducationFields::Count; ++i) {
        const EducationFields::Choice &choice = EducationFields::choices().at(i);
        grid->setColumnHidden(QLatin1String(choice.origColumn), !ticks.at(i));
        grid->setColumnHidden(QLatin1String(choice.modifyColumn), !ticks.at(i));
    }
}

void TFprocEducSkill::openNotes(Toolkit::DataGrid *grid, const QString &field)
{
    Toolkit::DataSource *source = grid ? grid->dataSource() : nullptr;
    Engine::DataSet *rows = source ? source->dataSet() : nullptr;
    // Returns without a message when there is no row to show or SetupMode has not yet made the
    // dialog.
    if (!rows || !rows->isActive() || rows->isEmpty() || !m_notes)
        return;
    // "ED" makes the notes read-only whatever the column says; otherwise the column's own setting
    // decides, matched without regard to case.
    bool readOnly = m_mode == QLatin1String("ED");
    for (const GridColumn &shown : grid->columns())
        if (shown.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            readOnly = readOnly || shown.readOnly;
    m_notes->bindTo(source, field, readOnly);
    if (showNotes)
        showNotes(*m_notes);
    // Runs as soon as showNotes returns, so showNotes has to block until the user is done.
    // Unbinding leaves the kept dialog without a source, and only then is an edit still open on
    // the row posted.
    m_notes->bindTo(nullptr, QString(), true);
    if (rows->isEditing())
        rows->post();
}
