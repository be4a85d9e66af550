#pragma once

#include <QString>
#include <vector>

// The record-kind forms are declared as data: per kind its pages in page order, per page its
// panels of data-aware controls (component name, control kind, data source, field, caption) in
// tab order, its child list (grid name and Tag, tab control) and named extras. The form builder
// lays each panel out as label and control pairs, two pairs a line, in the declared order; wide
// controls (memos, rich edits, pictures, lists) take a line of their own.
namespace RecordForms {

enum class Ctl {
    Auto,     // by the field's type: date, check box, number, code list or lookup, text
    Edit,     // one-line text
    Number,
    Date,
    Check,
    Lookup,   // key of a lookup list
    Memo,
    Rich,
    Picture,
    Label,    // data label (read-only)
    Button,   // plain push button, unbound
    FileEdit, // file-name edit with its browse button, unbound
    Caption,  // a plain label that heads a group of controls
    Stepper,  // up and down arrows stepping through a child table's rows
};

struct ControlDecl
{
    const char *field = nullptr;   // data field; nullptr for unbound controls
    const char *caption = nullptr; // the label beside it (button text); nullptr: from the field name
    const char *name = nullptr;    // component name; nullptr: made from the kind and the field
    Ctl kind = Ctl::Auto;
    const char *source = nullptr;  // data source; nullptr: the panel's
    bool wide = false;             // a line of its own
};

// A panel of detail controls; its caption (when given) heads it as a group box title.
struct PanelDecl
{
    const char *name = nullptr;
    const char *caption = nullptr;
    const char *source = nullptr; // data source of its controls
    std::vector<ControlDecl> controls{};
};

// The child list of a page: the grid over the child rows with its Tag, the tab control of its
// tab filters (none when empty) and the main record's name shown above it.
struct ListDecl
{
    const char *grid = nullptr;
    int tag = 0;
    const char *source = nullptr;
    const char *tabControl = nullptr;
    const char *panel = nullptr; // the list panel's name
};

// An inner page control of a page ("pcLeave" with "Details" and "Status").
struct InnerPagesDecl
{
    const char *name = nullptr;
    std::vector<const char *> pages{};      // captions
    std::vector<std::vector<int>> panels{}; // per inner page the indexes of the page's panels it holds
};

struct PageDecl
{
    const char *caption = nullptr;
    std::vector<PanelDecl> panels{};
    ListDecl list{};
    // The detail and list panels stand over a background panel captioned "NO ENTRIES".
    bool entriesArrangement = false;
    // The child rows have sub-navigator buttons (SubAdd + tab ...).
    bool subNavigator = false;
    const char *headerSource = nullptr; // the main record whose name heads the list
    const char *headerField = nullptr;
    InnerPagesDecl inner{};
    // A second list beside the first (positions' successors: the skills required).
    ListDecl secondList{};
};

struct KindFormDecl
{
    int kind;
    const char *className;  // TFBiog
    const char *objectName; // FBiog
    const char *caption;
    std::vector<PageDecl> pages;
};

// The declaration of a kind's form, nullptr for kinds without one (0, 1, 13 and above).
const KindFormDecl *kindFormDecl(int kind);

const KindFormDecl &biographyForm();
const KindFormDecl &knowledgeForm();
const KindFormDecl &issueForm();
const KindFormDecl &monetaryForm();
const KindFormDecl &hazardForm();
const KindFormDecl &incidentForm();
const KindFormDecl &equipmentForm();
const KindFormDecl &committeeForm();
const KindFormDecl &areaForm();
const KindFormDecl &structureForm();
const KindFormDecl &positionForm();

} // namespace RecordForms
