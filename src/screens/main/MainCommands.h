#pragma once

#include <QString>

// The main window's menus, toolbar buttons and list popup as data: each item's component name,
// caption, command number (its Tag), and where it sits. The window builds its menu bar, toolbars
// and popups from these tables and runs every item through one dispatcher by its number.
namespace MainCommands {

enum class ItemKind {
    Menu,      // a menu of the menu bar, or a sub-menu of its parent
    Item,      // a command of its parent menu
    Separator, // a separator line of its parent menu
    Button,    // a toolbar button (parent: the toolbar)
};

struct ItemDecl
{
    ItemKind kind;
    const char *name;    // component name
    const char *parent;  // the parent menu, popup or toolbar; "" for a menu of the menu bar
    const char *caption; // with '&' before the access key
    int tag;             // command number; 0 for none
    const char *hint;    // "short|long" (long: the status line); "" for none
    bool clicks;         // the item runs its command when chosen
};

// Menu bar (MainMenu1), then the toolbar TBOptions and its report popup, then the list popup.
extern const ItemDecl items[];
extern const int itemCount;

// Visibility by the user's rights, in the order the rules run (a later rule for the same item
// overrides an earlier one). An item is visible when every condition of its rule holds: not a
// limited user (own details only) where asked, at least one of the rights positions where any is
// given, and at least one of the named items visible where any is named.
struct VisibilityRule
{
    const char *items;  // ';'-separated component names
    bool notLimited;    // hidden for a user who sees only his own details
    int rights[3];      // any of these positions; -1 unused
    const char *anyOf;  // ';'-separated items, any of which must be visible; "" for none
};
extern const VisibilityRule menuRules[];
extern const int menuRuleCount;
// The toolbar buttons in their left-to-right order with their rule.
extern const VisibilityRule buttonRules[];
extern const int buttonRuleCount;

// Left edge of the n-th shown toolbar button (from 0).
constexpr int buttonLeft(int n) { return n * 42 + 2; }

// What the dispatcher does around a command range.
enum Flag : unsigned {
    NeedsRecordWindow = 1,  // nothing without an open record window
    NeedsVisibleItem = 2,   // also the item carrying the number must be visible and enabled
    ClosesRecordWindow = 4, // closes the open record window first; stops while it stays open
    ShowsWait = 8,          // "Wait" on the status line while it runs
};

} // namespace MainCommands
