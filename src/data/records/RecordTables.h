#pragma once

// What Insert and Delete of the record windows work from, as data: the main table and key counter
// of each record kind, the child table, counter and link field of each kind and tab, the defaults
// of new child rows and the words of the child-row delete question.

#include <QString>
#include <QVariant>

#include <span>

namespace RecordTables {

// Record kinds as the record windows number them.
enum Kind {
    Biography = 2,
    Knowledge = 3,
    Issue = 4,
    Monetary = 5,
    HazardKind = 6,
    IncidentKind = 7,
    EquipmentKind = 8,
    CommitteeKind = 9,
    AreaKind = 10,
    Structure = 11,
    Positions = 12,
};

struct MainTable
{
    int kind;
    const char *component; // the record window's main table
    const char *table;
    int counter;
};
// The kind's main table, or nullptr for a kind that Insert makes nothing of.
const MainTable *mainTableOf(int kind);

// A tab of 0 stands for every tab of the kind.
struct SubTable
{
    int kind;
    int tab;
    const char *table;
    int counter;
    const char *linkField;
    // The table numbers its own rows (an auto-increment Key): no key is drawn for it.
    bool ownKey = false;
};
std::span<const SubTable> subTables();
// The kind's child table on the tab, or nullptr when the tab has none.
const SubTable *subTableOf(int kind, int tab);

// How a default of a new child row gets its value.
enum class Source {
    Value,          // the value given
    Today,          // the clock's date
    Now,            // the clock's time of day
    UserContact,    // the user's contact code, when it is 0 or more
    OptionBoolean,  // the option named by the value
    DurationUnit,   // the duration unit at the 1-based position the option names; none: empty
    ParentCreated,  // Created of the parent row in the work cursor named by the value (1 January 1990 when empty)
    LaterOfTodayAndParentCreated, // the later of today and that Created
};
struct Default
{
    const char *table;
    const char *field;
    Source source;
    QVariant value = {};
    // The option (OptionBoolean, DurationUnit) or work cursor (ParentCreated ...) read.
    const char *name = nullptr;
    // Written only when this option is on (none: always).
    const char *whenOption = nullptr;
    // Only for this tab (0: every tab).
    int tab = 0;
};
// The defaults of the table's new rows, in the order they are written.
QList<const Default *> defaultsOf(const QString &table, int tab);

// The two words of "Delete  <item>  from  <table>  table?" for the kind's tab.
struct DeleteWords
{
    QString item;
    QString table;
};
DeleteWords deleteWordsOf(int kind, int tab);

} // namespace RecordTables
