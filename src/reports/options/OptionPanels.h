#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ReportFieldGrid;

// The option panels of the standard reports: per report its radio groups, labels and date
// pickers, and per choice the field options it writes. The panels are data (OptionPanelTable.cpp);
// one interpreter builds them and applies a click. Widget-free: the report screen makes the
// controls from the PanelSpec and hands the clicks back.
namespace ReportOptions {

// What one choice does to a field of the grid. Values may hold date words in braces ("{today}",
// "{finStart}" ...) and "{user}", worked out at the click.
enum class ActionKind { Set, Clear, Show, Hide, SortFirst };
struct FieldAction
{
    ActionKind kind = ActionKind::Set;
    QString field;
    QString op1, value1, andOr, op2, value2;
};
using ChoiceActions = QList<FieldAction>;

enum class GroupKind {
    Plain,      // items and choices as given
    GroupBy,    // "None" + aliases (or items) + level captions; groups by the click list
    LevelsOnly, // "None" + level captions; its clicks are the generic group's
    Active,     // "All;" + alias of Active + " Only"
    Expiry,     // "All;Current;Expires Next Month;Expires By End of Year" on a date field
    Month,      // "All;Next Month;To End Of Year" on a month-number field
    Period,     // group 99, "For Period" on a date field
    Year,       // calendar and financial years on a date field
    IssueType,  // the issue reports' Type group
};

struct GroupDef
{
    int number = 1;
    GroupKind kind = GroupKind::Plain;
    QString caption;
    QString items;       // Plain and Active: the items, "{n}" standing for the n-th alias; GroupBy: the
                         // items after "None" when there are no aliases
    QString aliases;     // "Staff.dat:FullName|Passport.dat:Name": the captions from the user aliases
    int defaultItem = 0;
    QString clickList;   // GroupBy: the names grouped by; empty: the aliased field names
    bool levels = true;  // GroupBy: the level captions and fields follow
    QString field;       // the field of the Active, Expiry, Month, Period and Year groups
    QList<ChoiceActions> choices; // Plain: one list per item
    int sortItems = 0;   // GroupBy: the first so many items after "None" sort rather than group
};

// A label or an unbound date picker; top counts from the bottom of group 1 when belowGroup.
struct PlacedDef
{
    bool datePicker = false;
    QString name;
    QString text;    // a label's caption, or "Table.dat:Field" for its alias
    int left = 0;
    int top = 0;
    bool belowGroup = false;
};

struct PanelDef
{
    QList<int> reports;
    QList<GroupDef> groups;
    bool levelsFlag = false;
    QList<PlacedDef> placed;
};

// The panel of a report number; null when it has none. Captions keep "&&", which Qt shows as one "&".
const PanelDef *panelOf(int report);

// What the interpreter reads besides the table.
struct OptionContext
{
    ReportFieldGrid *grid = nullptr;
    QDate today;
    QString userCode;
    QStringList levelCaptions;
    QStringList levelFields;
    // The user aliases of a ';' list of fields of a table file, in order.
    std::function<QStringList(const QString &table, const QString &fields)> aliases;
    // A tab caption of the tab catalogue (kind, tab).
    std::function<QString(int kind, int tab)> tabCaption;
};

struct RadioSpec
{
    int number = 1;
    QString caption;
    QStringList items;
    int defaultItem = 0;
    bool issueType = false; // aligned to the top, 66 high
};

struct PanelSpec
{
    QList<RadioSpec> groups;
    QList<PlacedDef> placed;  // texts resolved
    int genericGroup = 0;     // the number of the generic group-by group; 0 without one
};

// The controls of the report's panel, in creation order, with the generic group-by group when
// levels exist and no group of the panel offers them.
PanelSpec buildPanel(int report, const OptionContext &context);

// Applies a choice of group n; false when the report's table has no such click (and no level
// fields take it as the generic group's).
bool applyClick(int report, int groupNumber, int item, const OptionContext &context);

// A date picker's new text: an empty text clears, an invalid one changes nothing (false).
bool applyDate(int report, const QString &picker, const QString &text, const OptionContext &context);

} // namespace ReportOptions
