// The main window's filter lines and "Tab filters" submenu, captioned for the current kind.

#include "TabFilters.h"

#include "KindForm.h"
#include "KindForms.h"

#include "data/filters/ListFilters.h"
#include "data/modules/CommonTables.h"
#include "foundation/OptionsStore.h"
#include "platform/AppState.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "shared/MemIniFile.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabBar>

#include <iterator>

namespace Custom {

namespace {

// A tab filter's column: its user alias in the field dictionary, else the default caption.
// A table of nullptr names a label of the biography form whose caption is taken instead.
struct MenuColumn
{
    // The biography form is kind 2's; it is searched on each call, so the label's present text is
    // used.
    const char *table;
    // A column name when there is a table, otherwise a component name. Unused slots of a row are
    // null here, and TabFilterMenu stops at the first of them.
    const char *field;
    const char *defaultCaption;
};

// A row is chosen by kind and grid name together, because the grid name alone is not unique:
// dxDBGrid1 stands under kinds 3, 4 and 5.
struct TabFilterMenuRow
{
    int kind;
    const char *grid;
    MenuColumn entries[9];
};

// An entry's position decides its menu item, the first going to Tabfilter1 and the ninth to
// Tabfilter9, so reordering a row moves its captions. The search stops at the first match, so a
// second row for the same kind and grid would not be reached.
const TabFilterMenuRow TabFilterMenuTable[] = {
    {2, "SelectGrid2", {{nullptr, "lbl_wwDBLookupCombo7", nullptr}, {"Staff.DAT", "Class", nullptr}}},
    {2, "dxDBGrid6", {{"MedicalHistory.DAT", "@ActionDescription", "Action"}, {"MedicalHistory.DAT", "Category", nullptr}}},
    {2, "dxDBGrid8", {{"Leave.DAT", "@LeaveDescription", "Leave Type"}, {"Leave.DAT", "Category", nullptr}}},
    {3, "dxDBGrid1", {{"Education.DAT", "@CourseDescription", "Course"}, {"Education.DAT", "Category", nullptr}}},
    {3, "dxDBGrid2", {{"Employment.DAT", "PositionFamily", nullptr}, {"Employment.DAT", "Reason", nullptr}}},
    {3, "dxDBGrid3", {{"Performance.DAT", "@PerformDescription", "Performance"}}},
    {3, "dxDBGrid4", {{"Membership.DAT", "@MemberDescription", "Membership"}}},
    {3, "dxDBGrid5",
     {{"Skill.DAT", "@SkillDescription", "Skill"}, {"Skill.DAT", "Type", nullptr}, {"Skill.DAT", "Category", nullptr}}},
    {4, "dxDBGrid1", {{"Issue.DAT", "@Description", "Description"}}},
    {5, "dxDBGrid1",
     {{"Remuneration.DAT", "@ComponentDescription", "Component"},
      {"Remuneration.DAT", "@IndicatorDescription", "Indicator"},
      {"Remuneration.DAT", "Reason", nullptr}}},
    {6, "SelectGrid5",
     {{"Hazard.DAT", "Category", nullptr},
      {"Hazard.DAT", "Category2", nullptr},
      {"Hazard.DAT", "Category3", nullptr},
      {"Hazard.DAT", "Category4", nullptr},
      {"Hazard.DAT", "Risk", nullptr}}},
    {6, "hzdGrid1", {{"HazardAction.DAT", "@ActionDescription", "Action"}, {"HazardAction.DAT", "Category", nullptr}}},
    {7, "SelectGrid6",
     {{"Incident.DAT", "Category", nullptr},
      {"Incident.DAT", "Category2", nullptr},
      {"Incident.DAT", "Category3", nullptr},
      {"Incident.DAT", "Category4", nullptr},
      {"Incident.DAT", "Category5", nullptr},
      {"Incident.DAT", "Category6", nullptr},
      {"Incident.DAT", "Category7", nullptr},
      {"Incident.DAT", "Category8", nullptr},
      {"Incident.DAT", "Category9", nullptr}}},
    {7, "incGrid2",
     {{"IncidentAction.DAT", "@ActionDescription", "Action"},
      {"IncidentAction.DAT", "Type", nullptr},
      {"IncidentAction.DAT", "Category", nullptr}}},
    {7, "incGridRTW", {{"IncidentRTW.DAT", "@ActionDescription", "Action"}}},
    {7, "incGrid3", {{"IncidentCompensation.DAT", "@ActionDescription", "Action"}}},
    {8, "SelectGrid7", {{"Equipment.DAT", "Category", nullptr}}},
    {8, "eqpGrid1",
     {{"EquipmentHistory.DAT", "@ActionDescription", "Action"}, {"EquipmentHistory.DAT", "Category", nullptr}}},
    {9, "comGrid1", {{"CommitteePosition.DAT", "Type", nullptr}, {"CommitteePosition.DAT", "Role", nullptr}}},
    {9, "comGrid2", {{"CommitteeMeeting.DAT", "Type", nullptr}}},
    {9, "comGrid3", {{"CommitteeAudit.DAT", "Type", nullptr}, {"CommitteeAudit.DAT", "Category", nullptr}}},
    {9, "comGrid4",
     {{"CommitteeIssue.DAT", "Type", nullptr},
      {"CommitteeIssue.DAT", "Category", nullptr},
      {"CommitteeIssue.DAT", "Category2", nullptr}}},
    {10, "areGrid2",
     {{"AreaGuideline.DAT", "Type", nullptr},
      {"AreaGuideline.DAT", "Category", nullptr},
      {"AreaGuideline.DAT", "Target", nullptr}}},
    {11, "locGrid2",
     {{"LocationPolicy.DAT", "Type", nullptr},
      {"LocationPolicy.DAT", "Category", nullptr},
      {"LocationPolicy.DAT", "Target", nullptr}}},
    {12, "SelectTrees4", {{"Position.DAT", "FamilyDescription", nullptr}}},
    {12, "dxDBGrid2",
     {{"PositionSkill.DAT", "@SkillDescription", "Skill"},
      {"PositionSkill.DAT", "Type", nullptr},
      {"PositionSkill.DAT", "Category", nullptr}}},
    {12, "dxDBGrid5",
     {{"PositionEducation.DAT", "@CourseDescription", "Educ/Train"}, {"PositionEducation.DAT", "Category", nullptr}}},
};

// The result is empty when the biography form or its label is missing, or when there is neither an
// alias nor a default. The caller shows the menu item even then.
QString captionOf(const MenuColumn &column)
{
    if (!column.table) {
        const TKindForm *biography = KindForm(2);
        const QString name = QLatin1String(column.field);
        // The form makes its pages on demand, so the label does not exist until its page is built;
        // without this step findChild would return null for a page not yet opened.
        if (biography)
            biography->ensurePage(biography->pageOf(name));
        const auto *label = biography ? biography->findChild<QLabel *>(name) : nullptr;
        return label ? label->text() : QString();
    }
    QString caption = column.defaultCaption ? QLatin1String(column.defaultCaption) : QString();
    QString alias;
    if (TCommonTables *common = ModuleLookup::commonTables())
        if (common->UserAliasFieldFound(QLatin1String(column.table), QLatin1String(column.field), alias))
            caption = alias;
    return caption;
}

void assign(QAction *entry, const QString &caption)
{
    if (!entry)
        return;
    entry->setText(caption);
    entry->setVisible(true);
}

void tick(QAction *entry)
{
    if (!entry)
        return;
    // A QAction reports itself checked only while it is checkable, so that comes first. No other
    // action is unticked here.
    entry->setCheckable(true);
    entry->setChecked(true);
}

} // namespace

// Hides the nine items, finds the grid's row, then captions and shows as many items as the row
// lists. For kind 3 and dxDBGrid5 that leaves Tabfilter1 to Tabfilter3 visible.
void TabFilterMenu(QWidget *grid)
{
    TFMain *main = TFMain::instance();
    if (!main || !grid)
        return;
    // Rows differ in length: after a nine-entry grid, a one-entry grid would otherwise keep eight
    // old captions on show.
    for (int n = 1; n <= 9; ++n)
        if (QAction *entry = main->item(QStringLiteral("Tabfilter%1").arg(n)))
            entry->setVisible(false);
    const int kind = AppState::instance().currentRecordKind;
    for (const TabFilterMenuRow &row : TabFilterMenuTable) {
        if (row.kind != kind || grid->objectName().compare(QLatin1String(row.grid), Qt::CaseInsensitive) != 0)
            continue;
        if (QAction *submenu = main->item(QStringLiteral("Tabfiltering")))
            submenu->setVisible(true);
        // Both tests are needed: SelectGrid6 fills all nine slots and has no null field to stop
        // at, while shorter rows end at one.
        for (int n = 0; n < int(std::size(row.entries)) && row.entries[n].field; ++n)
            assign(main->item(QStringLiteral("Tabfilter%1").arg(n + 1)), captionOf(row.entries[n]));
        break;
    }
    // The tab control beside the grid names the tab filter in use.
    const QTabBar *tabs = grid->parentWidget()
                            ? grid->parentWidget()->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)
                            : nullptr;
    // Reached whether or not a row matched, since the break leaves only the loop. A "tag" of 3
    // picks TabFilter3; an unset property reads as 0.
    if (tabs)
        tick(main->item(QStringLiteral("TabFilter%1").arg(tabs->property("tag").toInt())));
}

void AssignFilterLines()
{
    TFMain *main = TFMain::instance();
    if (!main)
        return;
    const QStringList captions = CustomData::filterLineCaptions(AppState::instance().currentRecordKind);
    // The list index is the line number. An empty caption leaves its action untouched and does not
    // shift the later ones, so captions.at(2) goes to gridFilter2 even if entry 1 is empty.
    for (int line = 0; line < captions.size(); ++line)
        if (!captions.at(line).isEmpty())
            assign(main->item(QStringLiteral("gridFilter%1").arg(line)), captions.at(line));
    const int slot = ScreenState::instance().CurrentKindSlot;
    // Both markers take the same slot, so slot 2 reads the section SelectGrid2_2.
    const QString section = QStringLiteral("SelectGrid%1_%1").arg(slot);
    const qint64 number = OptionsStore::UserIni().readInteger(section, QStringLiteral("FilterNumber"), 0);
    // A missing FilterNumber reads as 0 and ticks gridFilter0; 9 stands for the gridFilterEdit
    // item instead of a numbered line.
    tick(main->item(number == 9 ? QStringLiteral("gridFilterEdit") : QStringLiteral("gridFilter%1").arg(number)));
}

} // namespace Custom
