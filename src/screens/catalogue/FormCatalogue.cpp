/*
 * Keeps the catalogue of record kinds and their tabs in two global arrays, filled through two
 * memory tables from the options or, where a section is empty, from built-in lists. The load
 * clears the arrays, fills each table and copies it into its array, then adds tabs that older
 * layouts lack and, if it added some, rebuilds both tables from the arrays. Visibility questions
 * from the main window are answered straight from the arrays. Writing goes the other way: the
 * table rows replace the option sections and update the arrays in the same pass.
 */
#include "FormCatalogue.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "shared/MemIniFile.h"
#include "shared/ShareState.h"

#include <QStringList>

namespace TovrinCommon {

// One entry more than NumberOfScreens, because kind 0, the program itself, has an entry too.
std::array<TSubFormInfo, NumberOfScreens + 1> FormInfo;
// All tabs of all kinds in one flat array, NumberOfTabs slots for each kind; tabIndex gives the
// place.
std::array<TTabs, (NumberOfScreens + 1) * NumberOfTabs> TabInfo;

// Kinds count from 0 but tabs from 1, hence the minus 1: kind 0 tab 1 is at 0, and kind 1 tab 1 is
// at NumberOfTabs. Anything out of range gives -1, without which tab 0 of one kind would land on
// the last tab of the kind before.
int tabIndex(int kind, int tab)
{
    if (kind < 0 || kind > NumberOfScreens || tab < 1 || tab > NumberOfTabs)
        return -1;
    return kind * NumberOfTabs + tab - 1;
}

// For numbers the code itself chooses: a bad one throws. Numbers that come from table rows or from
// other callers are tested with tabIndex first.
TTabs &tabOf(int kind, int tab)
{
    const int index = tabIndex(kind, tab);
    if (index < 0)
        throw Engine::StateError(QStringLiteral("No tab %1 of record kind %2").arg(tab).arg(kind));
    return TabInfo[size_t(index)];
}

} // namespace TovrinCommon

namespace {

using TovrinCommon::tabOf;

struct BuiltInKind
{
    const char *code;
    const char *description; // nullptr: the program's title
    int selectorType;
    bool visible;
};

// The position in this list is the kind's number, which builtInTabs and addLaterTabs use as a
// plain number. A row put in the middle would move the tabs of the kinds after it to the wrong
// kind.
const BuiltInKind builtInKinds[] = {
    {"TovrinHR", nullptr, 1, true},
    {"Payroll", "Payroll", 1, false},
    {"StaffBiog", "Staff - Biographical", 1, true},
    {"StaffKnow", "Staff - Knowledge", 1, true},
    {"StaffIssu", "Staff - Issue", 1, true},
    {"StaffMone", "Staff - Monetary", 1, true},
    {"OHSHazard", "OHS - Hazards", 1, true},
    {"OHSIncide", "OHS - Incidents", 1, true},
    {"OHSEquipm", "OHS - Equipment", 1, true},
    {"OHSCommit", "OHS - Committees", 2, true},
    {"OHSArea", "OHS - Areas", 2, true},
    {"CompStruc", "Company - Structure", 2, true},
    {"CompPos", "Company - Positions", 2, true},
};

struct BuiltInTab
{
    int kind;
    int number;
    const char *name;
    const char *caption; // nullptr: the name
};

// Kind, tab number, name and caption. This is the layout before addLaterTabs, which still adds to
// kinds 2, 7 and 12 after a load from this list; tab 3 of kind 10 is filled here, so that step is
// skipped.
const BuiltInTab builtInTabs[] = {
    {1, 1, "Details", nullptr}, {1, 2, "Tax", nullptr}, {1, 3, "Payrun", nullptr},
    {1, 4, "Leave", nullptr}, {1, 5, "Bank", nullptr}, {1, 6, "AllDed", "All/Deds"},
    {1, 7, "Dates", nullptr}, {1, 8, "Term", "Termination"},
    {2, 1, "Details", nullptr}, {2, 2, "Additional", nullptr}, {2, 3, "Emergency", nullptr},
    {2, 4, "Medical", nullptr}, {2, 5, "Prescription", nullptr}, {2, 6, "History", nullptr},
    {2, 7, "Accrual", nullptr}, {2, 8, "Leave", nullptr},
    {3, 1, "EducTrain", "Educ/Train"}, {3, 2, "Employment", nullptr}, {3, 3, "Performance", nullptr},
    {3, 4, "Memberships", nullptr}, {3, 5, "Skills", nullptr},
    {4, 1, "General", nullptr}, {4, 2, "Clothing", nullptr},
    {5, 1, "Remuneration", nullptr},
    {6, 1, "Details", nullptr}, {6, 2, "Actions", nullptr}, {6, 3, "Incidents", nullptr},
    {7, 1, "Details", nullptr}, {7, 2, "Victims", nullptr}, {7, 3, "Actions", nullptr},
    {7, 4, "Compensation", nullptr},
    {8, 1, "Details", nullptr}, {8, 2, "History", nullptr},
    {9, 1, "Details", nullptr}, {9, 2, "Meetings", nullptr}, {9, 3, "Audits", nullptr},
    {9, 4, "Issues", nullptr},
    {10, 1, "Details", nullptr}, {10, 2, "Guidelines", nullptr}, {10, 3, "Timesheets", nullptr},
    {11, 1, "Location", "Locations"}, {11, 2, "Policies", nullptr},
    {12, 1, "Position", "Positions"}, {12, 2, "Skills", nullptr}, {12, 3, "Successors", nullptr},
};

// Written to each tab row as its type; copyTabs does not read it back.
const QString TabType = QStringLiteral("TTabSheet");

// The fallback keeps the description of kind 0 from ending in a blank product name.
QString programTitle()
{
    QString product = ShareState::instance().ProductName;
    if (product.isEmpty())
        product = QStringLiteral("Dunsvale");
    return QStringLiteral("Tovrin ") + product;
}

// An option item that must be a whole number; anything else stops the fill.
int numberItem(const QStringList &items, int index, const QString &value)
{
    // A missing item reads as an empty string, which is not a number either, so an entry that is
    // too short throws as well.
    bool ok = false;
    const int number = items.value(index).trimmed().toInt(&ok);
    if (!ok)
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid integer value in '%2'")
                                          .arg(items.value(index), value));
    return number;
}

// Empty means true; otherwise only "True" is.
bool visibleItem(const QString &item)
{
    // The comparison is exact: "true" in small letters hides the item, while an entry that ends
    // before this item leaves it visible.
    return item.isEmpty() || item == QLatin1String("True");
}

void appendForm(Engine::MemTable &memForm, int number, const QString &code, const QString &description,
                bool custom, int selectorType, const QString &name, bool visible)
{
    memForm.append();
    memForm.fieldByName(QStringLiteral("Number"))->setAsInteger(number);
    memForm.fieldByName(QStringLiteral("Code"))->setAsString(code);
    memForm.fieldByName(QStringLiteral("Description"))->setAsString(description);
    memForm.fieldByName(QStringLiteral("Custom"))->setAsBoolean(custom);
    memForm.fieldByName(QStringLiteral("SelectorType"))->setAsInteger(selectorType);
    memForm.fieldByName(QStringLiteral("Name"))->setAsString(name);
    memForm.fieldByName(QStringLiteral("Visible"))->setAsBoolean(visible);
    memForm.post();
}

void appendTab(Engine::MemTable &memTab, int kind, int number, const QString &name, const QString &caption,
               bool visible)
{
    memTab.append();
    memTab.fieldByName(QStringLiteral("FormNumber"))->setAsInteger(kind);
    memTab.fieldByName(QStringLiteral("Number"))->setAsInteger(number);
    memTab.fieldByName(QStringLiteral("Name"))->setAsString(name);
    memTab.fieldByName(QStringLiteral("Type"))->setAsString(TabType);
    memTab.fieldByName(QStringLiteral("Caption"))->setAsString(caption);
    memTab.fieldByName(QStringLiteral("Visible"))->setAsBoolean(visible);
    memTab.post();
}

// Moves tabs last..first of a kind one place up (last moves first).
void shiftTabsUp(int kind, int first, int last)
{
    // Going from the last tab down keeps each one from being overwritten before it is copied. The
    // slot at last + 1 is lost, so it must be empty, and it must exist or tabOf throws. The slot
    // at first keeps its old content until the caller sets it.
    for (int tab = last; tab >= first; --tab)
        tabOf(kind, tab + 1) = tabOf(kind, tab);
}

void setTab(int kind, int tab, const QString &name, bool visible)
{
    // The name serves as the caption too.
    tabOf(kind, tab) = TTabs{name, name, visible};
}

// An empty name marks a free slot; saveScreenLayout leaves such slots out by the same test.
bool tabEmpty(int kind, int tab)
{
    return tabOf(kind, tab).Name.isEmpty();
}

} // namespace

namespace FormCatalogue {

// appendForm, copyForms and FormRecordsWrite find these columns by name, so a renamed column must
// change there too.
void defineFormTable(Engine::MemTable &memForm)
{
    memForm.setName(QStringLiteral("TmemForm"));
    memForm.addField(QStringLiteral("Number"), Engine::FieldType::SmallInt);
    memForm.addField(QStringLiteral("Code"), Engine::FieldType::String, 10);
    memForm.addField(QStringLiteral("Description"), Engine::FieldType::String, 25);
    memForm.addField(QStringLiteral("Custom"), Engine::FieldType::Boolean);
    memForm.addField(QStringLiteral("SelectorType"), Engine::FieldType::SmallInt);
    memForm.addField(QStringLiteral("Name"), Engine::FieldType::String, 25);
    memForm.addField(QStringLiteral("Visible"), Engine::FieldType::Boolean);
}

void defineTabTable(Engine::MemTable &memTab)
{
    memTab.setName(QStringLiteral("TmemTab"));
    memTab.addField(QStringLiteral("FormNumber"), Engine::FieldType::SmallInt);
    memTab.addField(QStringLiteral("Number"), Engine::FieldType::SmallInt);
    memTab.addField(QStringLiteral("Name"), Engine::FieldType::String, 25);
    memTab.addField(QStringLiteral("Type"), Engine::FieldType::String, 25);
    memTab.addField(QStringLiteral("Caption"), Engine::FieldType::String, 50);
    memTab.addField(QStringLiteral("Visible"), Engine::FieldType::Boolean);
}

void clearKinds()
{
    // Starts at 1, so kind 0 keeps its old entry until copyForms overwrites it with the first row.
    for (int kind = 1; kind <= TovrinCommon::NumberOfScreens; ++kind) {
        TovrinCommon::FormInfo[size_t(kind)] = TSubFormInfo();
        for (int tab = 1; tab <= TovrinCommon::NumberOfTabs; ++tab)
            tabOf(kind, tab) = TTabs();
    }
}

void copyForms(Engine::MemTable &memForm)
{
    memForm.first();
    // The row's position decides the kind, not its Number column, so the rows must be in kind
    // order. Rows past NumberOfScreens are ignored, and kinds without a row stay as they were.
    for (int kind = 0; !memForm.eof() && kind <= TovrinCommon::NumberOfScreens; ++kind, memForm.next()) {
        TSubFormInfo &info = TovrinCommon::FormInfo[size_t(kind)];
        info.Code = memForm.fieldByName(QStringLiteral("Code"))->asString();
        info.Description = memForm.fieldByName(QStringLiteral("Description"))->asString();
        info.Name = memForm.fieldByName(QStringLiteral("Name"))->asString();
        info.Custom = memForm.fieldByName(QStringLiteral("Custom"))->asBoolean();
        info.SelectorType = int(memForm.fieldByName(QStringLiteral("SelectorType"))->asInteger());
        info.Visible = memForm.fieldByName(QStringLiteral("Visible"))->asBoolean();
        info.Open = false;
    }
}

void copyTabs(Engine::MemTable &memTab)
{
    for (memTab.first(); !memTab.eof(); memTab.next()) {
        // Here the row's own numbers decide the slot, so the order of rows matters only for
        // duplicates, where the last one wins. Rows out of range are skipped, as tabOf would throw
        // and stop the load.
        const int index = TovrinCommon::tabIndex(int(memTab.fieldByName(QStringLiteral("FormNumber"))->asInteger()),
                                                 int(memTab.fieldByName(QStringLiteral("Number"))->asInteger()));
        if (index < 0)
            continue;
        TTabs &tab = TovrinCommon::TabInfo[size_t(index)];
        tab.Name = memTab.fieldByName(QStringLiteral("Name"))->asString();
        tab.Caption = memTab.fieldByName(QStringLiteral("Caption"))->asString();
        tab.Visible = memTab.fieldByName(QStringLiteral("Visible"))->asBoolean();
    }
}

// Each step runs only if the slot it would fill last is still empty, so a layout that already has
// the tabs is left alone. The result tells whether the arrays now differ from the tables.
bool addLaterTabs()
{
    bool added = false;
    if (tabEmpty(10, 3)) {
        setTab(10, 3, QStringLiteral("Timesheet"), true);
        added = true;
    }
    if (tabEmpty(2, 9)) {
        setTab(2, 9, QStringLiteral("Payroll"), true);
        added = true;
    }
    // Details, Victims, Actions, Compensation becomes Details, Occurrence, Victims, Actions,
    // Compensation. The new tab takes its visibility from Details, unlike the other added tabs,
    // which are always visible.
    if (tabEmpty(7, 5)) {
        shiftTabsUp(7, 2, 4);
        setTab(7, 2, QStringLiteral("Occurrence"), tabOf(7, 1).Visible);
        added = true;
    }
    // Skills and Successors move from 2 and 3 to 3 and 4, which frees place 2 behind Position.
    if (tabEmpty(12, 4)) {
        shiftTabsUp(12, 2, 3);
        setTab(12, 2, QStringLiteral("Educ/Train"), true);
        added = true;
    }
    // Must come after the step that fills tab 5 of this kind, because it moves that tab to 6 and
    // takes its place: the end is Actions, RTW, Compensation. A layout that already had five tabs
    // gets only this step.
    if (tabEmpty(7, 6)) {
        shiftTabsUp(7, 5, 5);
        setTab(7, 5, QStringLiteral("RTW"), true);
        added = true;
    }
    return added;
}

// Rebuilds both tables in full from the arrays, since moved tabs have new numbers that the old
// rows don't show. Kinds without a description and tabs without a name get no row.
void saveScreenLayout(Engine::MemTable &memForm, Engine::MemTable &memTab)
{
    memForm.emptyTable();
    for (int kind = 0; kind <= TovrinCommon::NumberOfScreens; ++kind) {
        const TSubFormInfo &info = TovrinCommon::FormInfo[size_t(kind)];
        if (!info.Description.isEmpty())
            appendForm(memForm, kind, info.Code, info.Description, info.Custom, info.SelectorType, info.Name,
                       info.Visible);
    }
    memTab.emptyTable();
    for (int kind = 0; kind <= TovrinCommon::NumberOfScreens; ++kind) {
        for (int number = 1; number <= TovrinCommon::NumberOfTabs; ++number) {
            const TTabs &tab = tabOf(kind, number);
            if (!tab.Name.isEmpty())
                appendTab(memTab, kind, number, tab.Name, tab.Caption, tab.Visible);
        }
    }
}

// The handlers read the arrays at the time of the question, so later changes show without setting
// them again. A kind or tab out of range is answered with false, not with an exception.
void answerVisibility()
{
    MainWindowServices::RecordKindServices &services = MainWindowServices::recordKindServices();
    services.FormVisible = [](int kind) {
        return kind >= 0 && kind <= TovrinCommon::NumberOfScreens && TovrinCommon::FormInfo[size_t(kind)].Visible;
    };
    services.TabVisible = [](int kind, int tab) {
        const int index = TovrinCommon::tabIndex(kind, tab);
        return index >= 0 && TovrinCommon::TabInfo[size_t(index)].Visible;
    };
}

// The order matters: the arrays are cleared before they are filled, and tabs are added only once
// the stored ones are in place. The add functions append without emptying, so the tables should
// come in empty; old form rows would otherwise be read first. True means tabs were added and the
// tables rebuilt; the options are not written here.
bool load(Engine::MemTable &memForm, Engine::MemTable &memTab, const MemIniFile &options)
{
    answerVisibility();
    clearKinds();
    if (!memForm.isActive())
        memForm.open();
    Custom::FormRecordsAdd(memForm, options);
    copyForms(memForm);
    if (!memTab.isActive())
        memTab.open();
    Custom::TabRecordsAdd(memTab, options);
    copyTabs(memTab);
    if (!addLaterTabs())
        return false;
    saveScreenLayout(memForm, memTab);
    return true;
}

} // namespace FormCatalogue

namespace Custom {

void FormRecordsAdd(Engine::MemTable &memForm, const MemIniFile &options)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.FormRecordsAdd"), [&] {
        const QString section = QStringLiteral("Forms");
        const QStringList keys = options.readSection(section);
        // An empty or missing section means there is no stored layout, so the built-in kinds are
        // used. The tabs make the same choice on their own, so stored forms can go with built-in
        // tabs.
        if (keys.isEmpty()) {
            for (const BuiltInKind &kind : builtInKinds) {
                const QString description = kind.description ? QString::fromLatin1(kind.description) : programTitle();
                // The distance from the start of the list is the kind's number.
                appendForm(memForm, int(&kind - builtInKinds), QString::fromLatin1(kind.code), description, false,
                           kind.selectorType, description, kind.visible);
            }
            return;
        }
        // The number comes from the key's position in the section, not from its text. The items
        // are code, description, custom, selector type, name and visible: "StaffIssu;Staff -
        // Issue;False;1;;" gets its description as the name and is visible.
        for (int number = 0; number < keys.size(); ++number) {
            const QString value = options.readString(section, keys.at(number));
            const QStringList items = value.split(QLatin1Char(';'));
            const QString description = items.value(1);
            const QString name = items.value(4).isEmpty() ? description : items.value(4);
            appendForm(memForm, number, items.value(0), description, items.value(2) == QLatin1String("True"),
                       numberItem(items, 3, value), name, visibleItem(items.value(5)));
        }
    });
}

void TabRecordsAdd(Engine::MemTable &memTab, const MemIniFile &options)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.TabRecordsAdd"), [&] {
        const QString section = QStringLiteral("Tabs");
        const QStringList keys = options.readSection(section);
        if (keys.isEmpty()) {
            for (const BuiltInTab &tab : builtInTabs) {
                const QString name = QString::fromLatin1(tab.name);
                appendTab(memTab, tab.kind, tab.number, name, tab.caption ? QString::fromLatin1(tab.caption) : name,
                          true);
            }
            return;
        }
        for (const QString &key : keys) {
            // The items are kind, tab number, name, caption and visible; unlike for the forms, the
            // numbers are in the entry itself. "7;3;Victims;;False" is tab 3 of kind 7, with its
            // name as the caption, and hidden.
            const QString value = options.readString(section, key);
            const QStringList items = value.split(QLatin1Char(';'));
            const QString name = items.value(2);
            const QString caption = items.value(3).isEmpty() ? name : items.value(3);
            appendTab(memTab, numberItem(items, 0, value), numberItem(items, 1, value), name, caption,
                      visibleItem(items.value(4)));
        }
    });
}

namespace {

// The separator is part of the text, so callers add none after a flag.
QString flag(bool on)
{
    return on ? QStringLiteral("True;") : QStringLiteral("False;");
}

} // namespace

void FormRecordsWrite(Engine::MemTable &memForm, Engine::MemTable &memTab, MemIniFile &options)
{
    const auto text = [](Engine::DataSet &table, const char *name) {
        return table.fieldByName(QLatin1String(name))->asString();
    };
    const auto number = [](Engine::DataSet &table, const char *name) {
        return int(table.fieldByName(QLatin1String(name))->asInteger());
    };
    const auto boolean = [](Engine::DataSet &table, const char *name) {
        return table.fieldByName(QLatin1String(name))->asBoolean();
    };
    // The whole section goes first, or entries beyond the new number of rows would stay and be
    // read back as extra kinds.
    options.eraseSection(QStringLiteral("Forms"));
    int row = 0;
    for (memForm.first(); !memForm.eof(); memForm.next(), ++row) {
        // Also updates the array, by row position as in copyForms, so the visibility answers
        // change at once. Code, custom and selector type go only to the options. Rows past the
        // array are still written.
        if (row <= TovrinCommon::NumberOfScreens) {
            TSubFormInfo &info = TovrinCommon::FormInfo[size_t(row)];
            info.Description = text(memForm, "Description");
            info.Name = text(memForm, "Name");
            info.Visible = boolean(memForm, "Visible");
        }
        // Writes the items in the order FormRecordsAdd reads them, such as "StaffIssu;Staff -
        // Issue;False;1;Staff - Issue;True;". The last separator makes an empty seventh item,
        // which the reader ignores.
        options.writeString(QStringLiteral("Forms"), QString::number(row),
                            text(memForm, "Code") + u';' + text(memForm, "Description") + u';'
                                + flag(boolean(memForm, "Custom")) + QString::number(number(memForm, "SelectorType"))
                                + u';' + text(memForm, "Name") + u';' + flag(boolean(memForm, "Visible")));
    }
    options.eraseSection(QStringLiteral("Tabs"));
    row = 0;
    for (memTab.first(); !memTab.eof(); memTab.next()) {
        const int kind = number(memTab, "FormNumber");
        const int tab = number(memTab, "Number");
        // A row out of range is only kept from the array; it still goes to the options below, and
        // copyTabs skips it on the next load.
        if (TovrinCommon::tabIndex(kind, tab) >= 0) {
            TTabs &entry = TovrinCommon::tabOf(kind, tab);
            entry.Name = text(memTab, "Name");
            entry.Caption = text(memTab, "Caption");
            entry.Visible = boolean(memTab, "Visible");
        }
        // These keys start at 1 where the form keys start at 0. That does no harm, as
        // TabRecordsAdd uses a key only to fetch its entry.
        options.writeString(QStringLiteral("Tabs"), QString::number(++row),
                            QString::number(kind) + u';' + QString::number(tab) + u';' + text(memTab, "Name") + u';'
                                + text(memTab, "Caption") + u';' + flag(boolean(memTab, "Visible")));
    }
}

} // namespace Custom
