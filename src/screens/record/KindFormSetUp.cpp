/*
 * Sets up the controls of a record form by its kind: combo handlers, sub-navigator buttons,
 * visibility by options, locks by user rights, and grid and drop-down columns. The entry points
 * run these steps over the pages already made, and SetUpBuiltPage repeats them for a single page
 * made later; a PageScope tells each step how far it may reach. State between the steps lives in
 * dynamic properties of the widgets: the not-in-list handler's name, the "tag" that marks a
 * read-only control, and the flags that stop a second connection. Rights must follow the extras,
 * which open every combo again. TabSheetChanging posts pending rows, and TabSheetChange then
 * points the sub-navigator at the list of the page in front.
 */
#include "KindFormSetUp.h"

#include "FormSources.h"
#include "KindForm.h"
#include "LeaveMarkControls.h"
#include "LookupColumns.h"
#include "TabFilters.h"
#include "handlers/FormHandlers.h"
#include "window/RecordWindowRoutines.h"
#include "window/TFSub.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DatePickerOptions.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "data/RecordWindowServices.h"
#include "platform/AppState.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataAware.h"
#include "screens/main/TFMain.h"
#include "toolkit/DataGrid.h"
#include "toolkit/GridSettings.h"
#include "toolkit/DataSource.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/FormHelpers.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using RecordForms::LookupKind;

namespace Custom {

namespace {

// Holds the routine's name on the combo itself. It is read at each event, so lockTab can change
// the outcome after the signal is connected, simply by emptying it.
constexpr const char *HandlerProperty = "notInListHandler";

// Controls the set-up shows, hides or locks by name, each group on its kind's form.
struct ControlGroup
{
    // Nothing checks this on its own: code using a group compares the kind first, since a control
    // name can occur on several kinds' forms.
    int kind;
    std::vector<const char *> names;
};
// Showing or hiding a group touches just the names in it, so a control's caption label ("lbl_" and
// its name) must be listed next to it, as in LostTimeCost below.
const ControlGroup EmailButtons{2, {"emlChildren", "emlCitizenship", "emlPassport", "emlVisa", "emlAllergy",
                                    "emlInoculation", "emlAilment", "emlDisability"}};
const ControlGroup LostTimeCost{2, {"edtBiogLostTime", "lbl_edtBiogLostTime", "btnBiogLostTime"}};
const ControlGroup SinglePosition{2, {"pnlPosition"}};
const ControlGroup MultiPosition{2, {"pnlPositions"}};
const ControlGroup SecurityLevel{2, {"spnSecurityLevel", "lbl_spnSecurityLevel"}};
const ControlGroup PayrollNumber{2, {"cboPayId"}};
// The first name matters: AllowControl reads that control's "tag" to learn whether the page is
// locked.
const ControlGroup EmploymentControls{3, {"edtPositionDescription", "wwDBLookupCombo8", "wwDBLookupCombo5",
                                          "DBDateEdit8", "DBDateEdit9"}};
const ControlGroup SuperFlag{5, {"cbRemSuper"}};
const ControlGroup SuperAmount{5, {"edtSuperAmount"}};
// Ordered by page: refreshIncidentPerson takes entry tab - 4, so page 4 uses the first name, page
// 5 the second and page 6 the third.
const ControlGroup IncidentPersons{7, {"incLookupCombo9", "incLookupComboRTWVictim", "incLookupCombo13"}};
const ControlGroup WorkedTime{10, {"edtWorkedTime", "lbl_edtWorkedTime", "lblWorkedUnit", "lbl_lblWorkedUnit"}};
const ControlGroup HeadCount{10, {"edtHeadCount", "lbl_edtHeadCount"}};
const ControlGroup LocationInherit{11, {"locCheckBox1"}};
// Address type 1 and 2, phone type 1 and 2, on the employee's and the location's forms.
const ControlGroup AddressPhoneCombos[] = {
    {2, {"wwDBLookupCombo3", "wwDBLookupCombo4", "wwDBLookupCombo12", "wwDBLookupCombo25"}},
    {11, {"wwDBLookupCombo3", "wwDBLookupCombo4", "wwDBLookupCombo12", "wwDBLookupCombo25"}},
};
// setUpControlNames walks this list, so a group left out of it is not reported there.
const ControlGroup *const Groups[] = {&EmailButtons, &LostTimeCost, &SinglePosition, &MultiPosition,
                                      &SecurityLevel, &PayrollNumber, &EmploymentControls, &SuperFlag,
                                      &SuperAmount, &IncidentPersons, &WorkedTime, &HeadCount,
                                      &LocationInherit, &AddressPhoneCombos[0], &AddressPhoneCombos[1]};

// The pages a set-up step acts on: every page made so far when the window sets the form up, or
// the one page just made. A step reaches no further, so a page made later has the step run on it
// alone and ends as it would have had it been made at once.
class PageScope
{
public:
    // Tab 0 stands for the whole form. The scope keeps a reference, so the form must outlive it.
    explicit PageScope(const TKindForm &form, int tab = 0)
        : m_form(form)
        , m_tab(tab)
    {
    }

    const TKindForm &form() const { return m_form; }
    // Even a scope for one page covers nothing until that page is built.
    bool covers(int tab) const { return (!m_tab || tab == m_tab) && m_form.isPageBuilt(tab); }
    QList<int> tabs() const
    {
        QList<int> tabs;
        for (int tab = 1; tab <= m_form.pageCount(); ++tab)
            if (covers(tab))
                tabs << tab;
        return tabs;
    }
    // The named control when its page is in scope; the page control's when the whole form is.
    QWidget *control(const QString &name) const
    {
        // Asks the plan for the page first, because the form's control() would make a missing
        // page. A name with no page (0) goes on to the form only in a whole-form scope; there an
        // unknown name gives nullptr.
        const int tab = m_form.pageOf(name);
        return (tab ? covers(tab) : !m_tab) ? m_form.control(name) : nullptr;
    }
    template<typename T>
    T *controlAs(const QString &name) const
    {
        return qobject_cast<T *>(control(name));
    }
    template<typename T>
    QList<T *> widgets() const
    {
        // Searches each covered page at any depth. The page widget itself is not among the
        // results.
        QList<T *> found;
        for (int tab : tabs())
            found << m_form.page(tab)->findChildren<T *>();
        return found;
    }
    // The child lists' tables of the pages not made yet, when the whole form is in scope.
    QList<Engine::DataSet *> unbuiltListTables() const
    {
        QList<Engine::DataSet *> tables;
        // With a single page in scope the condition fails at once, and the result is empty.
        for (int tab = 1; !m_tab && tab <= m_form.pageCount(); ++tab) {
            if (m_form.isPageBuilt(tab))
                continue;
            const RecordForms::PageDecl &page = m_form.declaration().pages[size_t(tab - 1)];
            // A list without a grid is not declared, and a source that is unknown or has no
            // dataset is passed over.
            for (const RecordForms::ListDecl *list : {&page.list, &page.secondList})
                if (Toolkit::DataSource *source = list->grid ? RecordForms::formSource(QLatin1String(list->source)) : nullptr)
                    if (Engine::DataSet *table = source->dataSet())
                        tables << table;
        }
        return tables;
    }
    QList<Toolkit::DBLookupCombo *> lookupCombos() const
    {
        QList<Toolkit::DBLookupCombo *> combos;
        for (int tab : tabs())
            combos << m_form.builtLookupCombos(tab);
        return combos;
    }

private:
    const TKindForm &m_form;
    int m_tab;
};

// --- Not-in-list handlers ---------------------------------------------------------------------

// The numbered combos of the biography and knowledge forms, whose handler goes by number.
struct NumberedHandlers
{
    // A number from 1 to last that stands in none of the lists gets the general "NotInList".
    int kind;
    int last; // "wwDBLookupCombo1" to this number
    std::vector<int> none, contact, company, choice;
};

// On form 2, combo 10 gets no handler, 13 "ContactNotInList", 49 "NotInListChoice" and 12
// "NotInList"; 57 lies past the last number, so its lookup decides.
const NumberedHandlers Numbered[] = {
    {2, 56, {9, 10, 29, 52, 54}, {13, 19, 26, 38, 45, 46, 47}, {}, {49}},
    {3, 18, {11, 15, 17}, {6}, {4, 5}, {2, 9, 10, 13}},
};

bool listed(const std::vector<int> &numbers, int number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// The combo's number when it is one of its form's numbered combos, else 0.
int comboNumber(const NumberedHandlers &rule, const QString &name)
{
    static const QString prefix = QStringLiteral("wwDBLookupCombo");
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    bool isNumber = false;
    // "wwDBLookupCombo12" gives 12. A suffix that is not a number, or one outside 1 to last, gives
    // 0, and the combo is treated like any other.
    const int number = name.mid(prefix.size()).toInt(&isNumber);
    return isNumber && number >= 1 && number <= rule.last ? number : 0;
}

// An empty name and "NotInListRefuse" end alike, because wireNotInList refuses the text for both.
QString handlerByLookup(LookupKind kind)
{
    switch (kind) {
    case LookupKind::CodeList: return QStringLiteral("NotInList");
    case LookupKind::Company: return QStringLiteral("CompanyNotInList");
    case LookupKind::Contact: return QStringLiteral("ContactNotInList");
    case LookupKind::None: return QString();
    default: return QStringLiteral("NotInListRefuse"); // areas, locations, parents, equipment, incumbents
    }
}

// The numbered rule goes before the lookup. The two disagree on purpose for listed combos, so a
// combo that looks up a code list may still get no handler. Unnumbered combos and the other kinds
// go by what they look up.
QString notInListHandler(int kind, const TKindForm &form, const Toolkit::DBLookupCombo &combo)
{
    for (const NumberedHandlers &rule : Numbered) {
        if (rule.kind != kind)
            continue;
        const int number = comboNumber(rule, combo.objectName());
        if (!number)
            break;
        if (listed(rule.none, number))
            return QString();
        if (listed(rule.contact, number))
            return QStringLiteral("ContactNotInList");
        if (listed(rule.company, number))
            return QStringLiteral("CompanyNotInList");
        if (listed(rule.choice, number))
            return QStringLiteral("NotInListChoice");
        return QStringLiteral("NotInList");
    }
    return handlerByLookup(form.lookupOf(&combo).kind);
}

void wireNotInList(Toolkit::DBLookupCombo &combo)
{
    // The set-up can run more than once on a combo; without this flag each run would connect again
    // and one entry would call the handler several times.
    if (combo.property("notInListWired").toBool())
        return;
    combo.setProperty("notInListWired", true);
    QObject::connect(&combo, &Toolkit::DBLookupCombo::notInList, &combo, [&combo](const QString &text, bool *accept) {
        // Read here and not captured, so the name in force at the moment of the event counts.
        const QString handler = combo.property(HandlerProperty).toString();
        *accept = false;
        // Besides lookups that refuse by rule, this catches combos whose handler lockTab has
        // emptied.
        if (handler.isEmpty() || handler == QLatin1String("NotInListRefuse")) {
            NotInListRefuse(*accept);
            return;
        }
        // With no routine installed nothing happens here and accept keeps the false set above.
        if (const auto &routine = RecordWindowRoutines::instance().NotInList)
            TovrinCommon::Guarded(QStringLiteral("Custom.") + handler,
                                  [&] { routine(handler, combo, text, *accept); });
    });
}

// --- Close-ups and drop-downs ---------------------------------------------------------------

enum class CloseUp { CodeCategory, ShortCode, Course, ContactCompany, LeaveUnit, AreaConfirm };

// The kind is part of the key because names such as "wwDBLookupCombo2" belong to the numbered
// combos of more than one form.
struct CloseUpBinding
{
    int kind;
    const char *combo;
    CloseUp handler;
};

// One row per combo: the first matching row sets "closeUpWired", and a further row for the same
// combo would be skipped.
const CloseUpBinding CloseUps[] = {
    {2, "wwDBLookupCombo49", CloseUp::CodeCategory}, {3, "wwDBLookupCombo13", CloseUp::CodeCategory},
    {12, "wwDBLookupCombo7", CloseUp::CodeCategory},
    {3, "wwDBLookupCombo2", CloseUp::Course},        {12, "wwDBLookupCombo10", CloseUp::Course},
    {6, "hzdLookupCombo3", CloseUp::ShortCode},      {6, "hzdLookupCombo4", CloseUp::ShortCode},
    {6, "hzdLookupCombo5", CloseUp::ShortCode},      {6, "hzdLookupCombo6", CloseUp::ShortCode},
    {7, "incLookupCombo3", CloseUp::ShortCode},      {7, "incLookupCombo5", CloseUp::ShortCode},
    {7, "incLookupCombo7", CloseUp::ShortCode},      {7, "incLookupCombo8", CloseUp::ShortCode},
    {7, "incLookupCombo10", CloseUp::ShortCode},     {7, "incLookupCombo11", CloseUp::ShortCode},
    {7, "incLookupCombo12", CloseUp::ShortCode},     {7, "incLookupCombo14", CloseUp::ShortCode},
    {7, "incLookupCombo16", CloseUp::ShortCode},     {7, "incLookupCombo29", CloseUp::ShortCode},
    {2, "wwDBLookupCombo38", CloseUp::ContactCompany}, {3, "wwDBLookupCombo6", CloseUp::ContactCompany},
    {4, "issLookupCombo1", CloseUp::ContactCompany}, {4, "issLookupCombo3", CloseUp::ContactCompany},
    {6, "hzdLookupCombo16", CloseUp::ContactCompany}, {7, "incLcCompensationClaimContact", CloseUp::ContactCompany},
    {7, "incLookupCombo33", CloseUp::ContactCompany}, {7, "incLookupCombo39", CloseUp::ContactCompany},
    {8, "eqpLookupCombo10", CloseUp::ContactCompany}, {8, "eqpLookupCombo12", CloseUp::ContactCompany},
    {9, "comLookupCombo5", CloseUp::ContactCompany}, {9, "comLookupCombo9", CloseUp::ContactCompany},
    {9, "comLookupCombo12", CloseUp::ContactCompany}, {9, "comLookupCombo14", CloseUp::ContactCompany},
    {12, "wwDBLookupCombo15", CloseUp::ContactCompany},
    {2, "wwDBLookupCombo51", CloseUp::LeaveUnit},
    {6, "hzdLookupCombo1", CloseUp::AreaConfirm},    {8, "eqpLookupCombo2", CloseUp::AreaConfirm},
    {9, "comLookupCombo2", CloseUp::AreaConfirm},    {3, "cboKnowledgeArea", CloseUp::AreaConfirm},
};

// Combos on pages not made yet come back as nullptr and are skipped; they are connected when
// SetUpBuiltPage runs for their page.
void wireCloseUps(int kind, const PageScope &scope)
{
    for (const CloseUpBinding &binding : CloseUps) {
        if (binding.kind != kind)
            continue;
        auto *combo = scope.controlAs<Toolkit::DBLookupCombo>(QLatin1String(binding.combo));
        if (!combo || combo->property("closeUpWired").toBool())
            continue;
        combo->setProperty("closeUpWired", true);
        const CloseUp handler = binding.handler;
        // The form's kind is captured as well, since the contact and company routine needs it
        // besides the combo.
        QObject::connect(combo, &Toolkit::DBLookupCombo::closeUp, combo, [combo, handler, kind](bool changed) {
            switch (handler) {
            case CloseUp::CodeCategory: CodeCategoryCloseUp(*combo, changed); break;
            case CloseUp::ShortCode: ShortCodeCloseUp(*combo, changed); break;
            case CloseUp::Course: CourseCloseUp(*combo, changed); break;
            case CloseUp::ContactCompany: ContactCompanyCloseUp(kind, *combo, changed); break;
            case CloseUp::LeaveUnit: LeaveUnitCloseUp(*combo, changed); break;
            case CloseUp::AreaConfirm: AreaCloseUpConfirm(*combo, changed); break;
            }
        });
    }
}

// Chooses a sort-order routine by what the combo looks up and runs it at every drop-down, not once
// at set-up. Other lookups are left unconnected and unmarked.
void wireDropDown(Toolkit::DBLookupCombo &combo, LookupKind kind)
{
    if (combo.property("dropDownWired").toBool())
        return;
    void (*order)(Toolkit::DBLookupCombo &) = kind == LookupKind::Location   ? SetLocationSortOrder
                                              : kind == LookupKind::Area     ? SetAreaSortOrder
                                              : kind == LookupKind::Position ? SetPositionIndex
                                                                             : nullptr;
    if (!order)
        return;
    combo.setProperty("dropDownWired", true);
    QObject::connect(&combo, &Toolkit::DBLookupCombo::dropDown, &combo, [&combo, order] { order(combo); });
}

// --- Rights -----------------------------------------------------------------------------------

// The tabs whose child rows have sub-navigator buttons.
struct TabRange
{
    // Both ends are included, and a kind has one unbroken range.
    int kind, first, last;
};
// Differs from CounterTabs for two kinds: kind 6 has buttons on tab 2 but counts on 1 to 3, and
// kind 7 has them on 3 to 6 but counts on 1 to 6.
const TabRange SubNavigatorTabs[] = {{2, 5, 8}, {3, 1, 5}, {4, 1, 2},  {5, 1, 1},  {6, 2, 2},  {7, 3, 6},
                                     {8, 2, 2}, {9, 1, 4}, {10, 2, 3}, {11, 1, 2}, {12, 1, 4}};
// The tabs whose page change sets the sub-navigator and the counter.
const TabRange CounterTabs[] = {{2, 5, 8}, {3, 1, 5}, {4, 1, 2},  {5, 1, 1},  {6, 1, 3},  {7, 1, 6},
                                {8, 2, 2}, {9, 1, 4}, {10, 2, 3}, {11, 1, 2}, {12, 1, 4}};

// The array size is part of the parameter type, so adding a row to one of the tables means
// changing it here and in the other table.
bool inRange(const TabRange (&ranges)[11], int kind, int tab)
{
    for (const TabRange &range : ranges)
        if (range.kind == kind && tab >= range.first && tab <= range.last)
            return true;
    return false;
}

// Finds the group boxes at any depth, nested ones too. A missing page gives an empty list.
QList<QWidget *> detailPanels(const TKindForm &form, int tab)
{
    QList<QWidget *> panels;
    if (QWidget *page = form.page(tab))
        for (QGroupBox *box : page->findChildren<QGroupBox *>())
            panels << box;
    return panels;
}

// Locks or opens a page by the user's right: it enables or disables the contents of the panels,
// shows or hides the add and delete buttons, and marks the data-aware controls. It must run after
// addFormExtra1, which would undo the combo part of a lock.
void lockTab(const TKindForm &form, int tab, bool mayChange)
{
    for (QWidget *panel : detailPanels(form, tab))
        Toolkit::setChildrenEnabled(panel, mayChange, false);
    // Pages without a sub-navigator have no such buttons, so the lookup may give nullptr.
    for (const char *button : {"SubAdd", "SubDelete"})
        if (QWidget *widget = form.control(QLatin1String(button) + QString::number(tab)))
            widget->setVisible(mayChange);
    QWidget *page = form.page(tab);
    if (!page)
        return;
    for (QWidget *control : page->findChildren<QWidget *>()) {
        if (!dynamic_cast<Toolkit::DataAware *>(control))
            continue;
        // Opening the page takes back just the value 1; a control with another tag value keeps it.
        if (!mayChange)
            control->setProperty("tag", 1); // read-only: other routines leave it locked
        else if (control->property("tag").toInt() == 1)
            control->setProperty("tag", 0);
        auto *combo = qobject_cast<Toolkit::DBLookupCombo *>(control);
        // A locked code-list combo accepts entries of its list only, and with its handler emptied,
        // typed text is refused and not offered as a new code. Opening restores the free typing
        // but not the handler; addFormExtra1 sets that.
        if (combo && form.lookupOf(combo).kind == LookupKind::CodeList) {
            combo->setListOnly(!mayChange);
            if (!mayChange)
                combo->setProperty(HandlerProperty, QString());
        }
    }
}

// --- Columns ----------------------------------------------------------------------------------

struct GridColumns
{
    // The same grid name serves several kinds ("dxDBGrid1" is on forms 2, 3, 4, 5 and 12), so kind
    // and name together find the entry.
    int kind;
    const char *grid;
    const char *columns;
};

// Fields are separated by ";" and stand in column order. Where the main window restores a saved
// layout, these are handed over as the default.
const GridColumns DefaultColumns[] = {
    {2, "dxDBGrid1", "@PositionDescription;Ratio;Start;Finish;Role"},
    {2, "dxDBGrid5", "@MedicationName;StartDate;EndDate;@DosageUnit;Method;@FrequencyUnit;ActiveFlag"},
    {2, "dxDBGrid6", "@ActionDescription;StartDate;FinishDate;AttendedFlag"},
    {2, "dxDBGrid7", "@LeaveDescription;@DurationTypeDescription;Accrued;Prorata;RolloverDate;Total"},
    {2, "dxDBGrid8", "@LeaveDescription;StartDate;FinishDate;Duration;@DurationTypeDescription"},
    {3, "dxDBGrid1", "@CourseDescription;StartDate;FinishDate;@CompanyName"},
    {3, "dxDBGrid2", "PositionDescription;FromDate;ToDate;@CompanyName"},
    {3, "dxDBGrid3", "@PerformDescription;Date;@FollowByName;FollowDate"},
    {3, "dxDBGrid4", "@MemberDescription;JoinedDate;ExpiryDate;@ContribCombined"},
    {3, "dxDBGrid5", "@SkillDescription;AchieveCurrent;AchievePercent;AchieveDate;ReviewDate"},
    {4, "dxDBGrid1", "@Description;Identifier;Value;IssueDate;ReplaceDate"},
    {4, "dxDBGrid2", "@Description;Identifier;Value;IssueDate;ReplaceDate"},
    {5, "dxDBGrid1", "@ComponentDescription;@IndicatorDescription;EffectiveDate;AmountTotalPlusFBT"},
    {6, "hzdGrid1", "@ActionDescription;StartDate;FinishDate;Duration;DurationType"},
    {6, "hzdGrid2", "OccurDate;Description;CaseCode;Category;Reference"},
    {7, "incGrid1", "@VictimName;PositionAtTime;@AgeAtTime"},
    {7, "incGrid2", "@ActionDescription;@StaffName;Date;Time"},
    {7, "incGrid3", "@ActionDescription;@StaffName;Date;Cost"},
    {7, "incGridRTW", "@ActionDescription;@StaffName;Status"},
    {8, "eqpGrid1", "@ActionDescription;StartDate;FinishDate;Cost"},
    {9, "comGrid1", "Type;@IncumbentName;StartDate;FinishDate"},
    {9, "comGrid2", "Type;StartDate;StartTime;FinishDate;FinishTime"},
    {9, "comGrid3", "Type;StartDate;FinishDate;Duration;DurationType"},
    {9, "comGrid4", "Description;ReportDate;Type;Id"},
    {10, "areGrid2", "Type;ReviseDate;Version;Target"},
    {10, "areGrid3", "Duration;PeriodStart;PeriodEnd"},
    {11, "dxDBGrid2", "Description;Equivalence;@ParentPosLocDesc"},
    {11, "locGrid2", "Type;ReviseDate;Version;Target"},
    {12, "dxDBGrid1", "@comNameCombined;Ratio;Start;Finish;Role"},
    {12, "dxDBGrid5", "@CourseDescription;@CompanyName"},
    {12, "dxDBGrid2", "@SkillDescription;Category;RequiredNbr;RequiredPercent"},
    {12, "dxDBGrid4", "@SkillDescription;RequiredNbr;RequiredPercent;@AttainedNbr;@AttainedPercent;@GapNbr;@GapPercent"},
};

// The drop-down columns of combos that look up neither a code list, an employee, a location
// nor equipment: field, width, title.
struct PlainColumns
{
    LookupKind kind;
    const char *field;
    int width;
    const char *title;
};
// Lookup kinds found neither here nor in the switch of displayColumns keep the columns they have.
const PlainColumns OtherColumns[] = {
    {LookupKind::Contact, "FullName", 30, "Name"},     {LookupKind::Company, "Name", 30, "Company"},
    {LookupKind::Area, "Name", 30, "Area"},           {LookupKind::Committee, "Name", 30, "Committee"},
    {LookupKind::Position, "Description", 30, "Position"}, {LookupKind::Hazard, "Description", 30, "Hazard"},
    {LookupKind::Country, "Name", 25, "Country"},     {LookupKind::Occupation, "Description", 40, "Occupation"},
    {LookupKind::Registration, "CompanyName", 30, "Company"},
};

// For "wwDBLookupCombo3" this reads the label "lbl_wwDBLookupCombo3". A control without a caption
// label gives an empty text.
QString labelOf(const TKindForm &form, const QWidget *control)
{
    const auto *label = form.controlAs<QLabel>(QStringLiteral("lbl_") + control->objectName());
    return label ? label->text() : QString();
}

// --- Page change ------------------------------------------------------------------------------

void postWhenEditing(Engine::DataSet *dataSet)
{
    if (dataSet && dataSet->isActive()
        && (dataSet->state() == Engine::DataSetState::Edit || dataSet->state() == Engine::DataSetState::Insert))
        dataSet->post();
}

// Gives nullptr for a missing grid, a grid without a source and a source without a dataset, so
// callers need test just the result.
Engine::DataSet *gridDataSet(const Toolkit::DataGrid *grid)
{
    return grid && grid->dataSource() ? grid->dataSource()->dataSet() : nullptr;
}

// The incident pages 4 to 6 name the person of their row with a combo over the incident-person
// lookup, which victims added on the victims page must have reached.
void refreshIncidentPerson(const TKindForm &form, int tab)
{
    // The table is refreshed before the combo, which would otherwise fill its list from the old
    // rows. A lookup that is closed or not browsing is left as it is.
    Engine::DataSet *people = RecordForms::formDataSet(QStringLiteral("FIncidentEmployeeLookup"));
    if (people && people->isActive() && people->state() == Engine::DataSetState::Browse)
        people->refresh();
    // The index is valid for tabs 4 to 6 only; at() throws for others, so the caller has to test
    // the range.
    if (auto *combo = form.controlAs<Toolkit::DBLookupCombo>(QLatin1String(IncidentPersons.names.at(size_t(tab - 4)))))
        combo->refreshList();
}

} // namespace

bool kindMayChange(int kind)
{
    // The right for form 2 is number 16, for form 12 number 26.
    return Rights::user(kind + 14);
}

// A tab needs the kind's right and its own. Tab rights come in blocks of ten: form 2 has 190 to
// 199 for tabs 1 to 10 and form 3 starts at 200, so an eleventh tab would read the next form's
// first right.
bool tabMayChange(int kind, int tab)
{
    return kindMayChange(kind) && Rights::user(kind * 10 + 169 + tab);
}

// Asks the form for the page's buttons by name, which makes the page if it is not made yet.
// Callers that want to avoid this test the scope first.
void AssignSubNavIcons(int tab, TFSub &window)
{
    TKindForm *form = window.kindForm();
    if (!form)
        return;
    const QString number = QString::number(tab);
    // On these buttons "tag" holds the page number; it is not the read-only mark that lockTab puts
    // on data-aware controls.
    if (auto *attach = form->controlAs<QToolButton>(QStringLiteral("SubAttach") + number))
        attach->setProperty("tag", tab);
    if (auto *email = form->controlAs<QToolButton>(QStringLiteral("SubEmail") + number))
        email->setProperty("tag", tab);
    window.wireSubButtons(tab);
    // In view 4 the email button stays hidden even where email is otherwise shown.
    const bool limited = ShareState::instance().UserViewWhich == 4;
    if (QWidget *email = form->control(QStringLiteral("SubEmail") + number))
        email->setVisible(RecordWindowRoutines::instance().emailShown() && !limited);
    if (QWidget *checklist = form->control(QStringLiteral("SubChecklist") + number)) {
        checklist->setProperty("tag", tab);
        // Decided per kind and tab, so the button can show on one page of a form and not on
        // another.
        checklist->setVisible(RecordWindowRoutines::instance().questionsExist(form->kind(), tab));
    }
}

namespace {

// Names whose page is out of scope or not made are skipped, and get their state when their page is
// set up.
void setVisible(const PageScope &scope, const std::vector<const char *> &names, bool visible)
{
    for (const char *name : names)
        if (QWidget *widget = scope.control(QLatin1String(name)))
            widget->setVisible(visible);
}

// Connects and prepares the controls in scope. It may run again over the same pages: connections
// and date options are guarded by flags, while the combo handlers and list-only states are set
// anew each time. For that reason the rights have to be applied after it.
void addFormExtra1(int kind, TFSub &window, const PageScope &scope)
{
    for (Toolkit::DBDateEdit *picker : scope.widgets<Toolkit::DBDateEdit>())
        if (!picker->property("dateOptionsSet").toBool()) {
            TovrinCommon::wollSetDateOptions(*picker, 5, 5);
            picker->setProperty("dateOptionsSet", true);
        }
    const TKindForm &form = scope.form();
    for (Toolkit::DBLookupCombo *combo : scope.lookupCombos()) {
        // Set before the signal is connected and again on each run, which also brings back a
        // handler that a lock had emptied.
        combo->setProperty(HandlerProperty, notInListHandler(kind, form, *combo));
        combo->setListOnly(false);
        wireNotInList(*combo);
        wireDropDown(*combo, form.lookupOf(combo).kind);
    }
    wireCloseUps(kind, scope);
    // Takes the whole form and not the scope, so it is called again for each page made later.
    LeaveMarkControls::wire(form);
    // The covers() test keeps this from making pages: AssignSubNavIcons would build each one it
    // asks for a button.
    for (const TabRange &range : SubNavigatorTabs)
        if (range.kind == kind)
            for (int tab = range.first; tab <= range.last; ++tab)
                if (scope.covers(tab))
                    AssignSubNavIcons(tab, window);
    // Any change in the payroll number combo clears the error line of the main window, if there is
    // one.
    if (kind == PayrollNumber.kind)
        if (auto *payroll = scope.controlAs<Toolkit::DBLookupCombo>(QLatin1String(PayrollNumber.names.front()));
            payroll && !payroll->property("errorLineWired").toBool()) {
            payroll->setProperty("errorLineWired", true);
            QObject::connect(payroll, &Toolkit::DBLookupCombo::valueChanged, payroll, [] {
                if (TFMain *main = TFMain::instance())
                    main->ClearStatusErrorLine();
            });
        }
    if (kind == EmailButtons.kind)
        setVisible(scope, EmailButtons.names, RecordWindowRoutines::instance().emailShown());
    // The handlers get their controls through the scope, so a name on a page outside it yields
    // nullptr and does not make that page.
    if (TKindForm *form = window.kindForm())
        FormHandlers::wire(kind, *form, [&scope](const QString &name) { return scope.control(name); });
}

// The security level is shown to the users who see the main window's security button.
bool securityIconShown()
{
    // Without a main window, or without that item in it, the answer is yes.
    const TFMain *main = TFMain::instance();
    const QAction *icon = main ? main->item(QStringLiteral("IconSecurity")) : nullptr;
    return !icon || icon->isVisible();
}

void displayFields(int kind, const PageScope &scope)
{
    if (kind == 2) {
        // With the structure on, an employee holds positions of it (the list); without, one
        // position of his own (the single-position panel).
        const bool structure = AdministrationServices::optionsInForce().StructureActive;
        // The two panels get opposite values, so one of them shows whichever way the option is
        // set.
        setVisible(scope, SinglePosition.names, !structure);
        setVisible(scope, MultiPosition.names, structure);
        setVisible(scope, SecurityLevel.names, securityIconShown());
    }
    if (kind == 10) {
        // Each option governs the control together with the labels listed in its group.
        setVisible(scope, WorkedTime.names, OptionValues::boolean(QStringLiteral("areaShowWorkedTime")));
        setVisible(scope, HeadCount.names, OptionValues::boolean(QStringLiteral("areaShowHeadCount")));
    }
}

// The risk-matrix button and the risk combo's width follow the kind's matrix being in use.
struct RiskControls
{
    // The neighbour is the combo whose width limits the risk combo takes over while the matrix is
    // off.
    int kind;
    const char *button, *risk, *neighbour, *option;
};
const RiskControls RiskMatrixControls[] = {
    {6, "btnHzdMatrix", "hzdLookupCombo15", "hzdLookupCombo7", "hzdMatrixEnabled"},
    {7, "btnIncMatrix", "incLookupComboRisk", "incLookupCombo16", "incMatrixEnabled"},
};
constexpr int RiskComboWidth = 218;

void showRiskMatrix(const PageScope &scope, int kind)
{
    for (const RiskControls &controls : RiskMatrixControls) {
        if (controls.kind != kind)
            continue;
        const bool active = OptionValues::boolean(QLatin1String(controls.option));
        setVisible(scope, {controls.button}, active);
        QWidget *risk = scope.control(QLatin1String(controls.risk));
        if (!risk)
            continue;
        // A fixed width sets the minimum and the maximum alike. Going back therefore has to set
        // both, and copies them from the neighbour; if that is not in scope the width stays as it
        // was.
        if (active) {
            risk->setFixedWidth(RiskComboWidth);
        } else if (QWidget *neighbour = scope.control(QLatin1String(controls.neighbour))) {
            risk->setMinimumWidth(neighbour->minimumWidth());
            risk->setMaximumWidth(neighbour->maximumWidth());
        }
    }
}

// Locks every page in scope by its right first. The steps below concern single controls on those
// pages and come after, so that the general enabling of lockTab cannot overrule them.
void applyFormRights(int kind, const PageScope &scope)
{
    for (int tab : scope.tabs())
        lockTab(scope.form(), tab, tabMayChange(kind, tab));
    // Independent of the rights.
    if (kind == LocationInherit.kind)
        if (QWidget *box = scope.control(QLatin1String(LocationInherit.names.front())))
            box->setEnabled(false);
    if (kind == SuperFlag.kind) {
        const bool autoSuper = OptionValues::boolean(QStringLiteral("remAutoCalcSuper"));
        // The flag is shown only while superannuation is calculated automatically.
        setVisible(scope, SuperFlag.names, autoSuper);
        if (QWidget *edit = scope.control(QLatin1String(SuperAmount.names.front())))
            Toolkit::setControlReadOnly(edit, !autoSuper);
    }
    if (kind == 6 || kind == 7)
        showRiskMatrix(scope, kind);
    // Both rights are needed; with one of them missing, the edit, its label and its button are
    // hidden together.
    if (kind == LostTimeCost.kind)
        setVisible(scope, LostTimeCost.names, Rights::user(4) && Rights::user(70));
}

// Lays out the grids first, then empties the child lists, then sets the drop-down columns of the
// combos. Grids and combos on pages not made are passed over, but the tables behind their lists
// are still emptied.
void displayColumns(int kind, const PageScope &scope)
{
    for (const GridColumns &entry : DefaultColumns) {
        if (entry.kind != kind)
            continue;
        auto *grid = scope.controlAs<Toolkit::DataGrid>(QLatin1String(entry.grid));
        if (!grid)
            continue;
        // Through the main window the user's saved layout and tab filter of the list come back.
        TFMain *main = TFMain::instance();
        // Both a main window and a dataset are needed for the saved layout. A grid lacking either
        // gets the plain default columns below.
        if (Engine::DataSet *rows = gridDataSet(grid); main && rows) {
            Toolkit::GridOptions options;
            options.loadFromSettings = true;
            options.defaultDisplayFields = QLatin1String(entry.columns);
            main->AssignGridSettings(*grid, *rows, options);
            continue;
        }
        const Engine::DataSet *rows = gridDataSet(grid);
        QList<Toolkit::GridColumn> columns;
        for (const QString &field : QString::fromLatin1(entry.columns).split(QLatin1Char(';'))) {
            Toolkit::GridColumn column;
            column.fieldName = field;
            // A field the dataset does not have still gets its column, just without a caption set
            // here.
            if (const Engine::Field *bound = rows ? rows->findField(field) : nullptr)
                column.caption = Toolkit::fieldCaption(*rows, *bound);
            columns << column;
        }
        grid->setColumns(columns);
    }
    // Every child list shows no row until the data module ties it to a current record, the
    // lists of pages not made yet too.
    for (Toolkit::DataGrid *grid : scope.widgets<Toolkit::DataGrid>())
        EmptyChildFilter(*grid);
    // These have no grid yet, so the filter goes on the table directly.
    for (Engine::DataSet *table : scope.unbuiltListTables())
        EmptyChildFilter(*table, QString());
    const TKindForm &form = scope.form();
    for (Toolkit::DBLookupCombo *combo : scope.lookupCombos()) {
        const RecordForms::LookupTarget target = form.lookupOf(combo);
        switch (target.kind) {
        // The caption label's text is passed along for code lists and locations; the other lookups
        // do without it.
        case LookupKind::CodeList: CodeLookupColumns(*combo, labelOf(form, combo), 15); break;
        case LookupKind::Staff: StaffLookupColumns(*combo); break;
        case LookupKind::Location: LocationLookupColumns(*combo, labelOf(form, combo)); break;
        case LookupKind::Equipment: EquipmentLookupColumns(*combo); break;
        default:
            // Each entry becomes one string with tabs between field, width and title, such as
            // "FullName", "30" and "Name" for a contact.
            for (const PlainColumns &plain : OtherColumns)
                if (plain.kind == target.kind)
                    combo->setSelectedColumns({QStringLiteral("%1\t%2\t%3").arg(QLatin1String(plain.field)).arg(plain.width).arg(QLatin1String(plain.title))});
            break;
        }
    }
    // Comes after the loop over all combos, so for these four the columns set here are the ones
    // that stay.
    for (const ControlGroup &group : AddressPhoneCombos)
        if (group.kind == kind) {
            // The position in the group decides the parameter, so reordering the names would hand
            // the widths to other combos.
            const auto combo = [&](int i) { return scope.controlAs<Toolkit::DBLookupCombo>(QLatin1String(group.names.at(size_t(i)))); };
            DisplayColumnsAddressPhone(combo(0), combo(1), combo(2), combo(3));
        }
}

} // namespace

// The second combo gets width 20 and the other three 10. Any of them may be nullptr, as happens
// when its page is not made or not in scope.
void DisplayColumnsAddressPhone(Toolkit::DBLookupCombo *addressType, Toolkit::DBLookupCombo *address,
                                Toolkit::DBLookupCombo *phoneType, Toolkit::DBLookupCombo *phone)
{
    const std::pair<Toolkit::DBLookupCombo *, int> widths[] = {{addressType, 10}, {address, 20}, {phoneType, 10}, {phone, 10}};
    for (const auto &[combo, width] : widths)
        if (combo)
            combo->setSelectedColumns({QStringLiteral("DescriptionLong\t%1\tDescription").arg(width)});
}

// Covers the pages made so far. Since it opens the combos again, ApplyFormRights has to follow
// whenever it is run.
void AddFormExtra1(int kind, TFSub &window)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.AddFormExtra1"), [&] {
        if (TKindForm *form = window.kindForm()) {
            const PageScope built(*form);
            addFormExtra1(kind, window, built);
            displayFields(kind, built);
        }
    });
}

void DisplayFields(int kind, TKindForm &form)
{
    displayFields(kind, PageScope(form));
}

void ApplyFormRights(int kind, TFSub &window)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.AllowChanges"), [&] {
        TKindForm *form = window.kindForm();
        if (!form)
            return;
        // Adding and deleting records needs the rights to tabs 1 and 2 on form 2 and to tab 1 on
        // forms 6 to 12. On forms 3, 4 and 5 it stays off.
        bool addDelete = false;
        if (kind == 2)
            addDelete = tabMayChange(kind, 1) && tabMayChange(kind, 2);
        else if (kind >= 6 && kind <= 12)
            addDelete = tabMayChange(kind, 1);
        window.AddDeleteOptions(addDelete);
        applyFormRights(kind, PageScope(*form));
    });
}

// The controls each company's payroll owns on the form, by company id, each name followed by ";".
QMap<QString, QString> &payrollControls()
{
    // One map for the whole program, filled by AllowChanges and read by PayrollFieldControls; it
    // describes the form set up last.
    static QMap<QString, QString> byCompany;
    return byCompany;
}

void AllowChanges(int kind, TFSub &window)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.AllowChanges"), [&] {
        // Cleared before the kind is tested, so opening a form other than 2 or 5 leaves no names
        // from the one before.
        payrollControls().clear();
        if (kind != 2 && kind != 5)
            return;
        PayrollServices::instance().RecordFormSetUp();
        TKindForm *form = window.kindForm();
        if (!form)
            return;
        const RecordWindowServices &services = RecordWindowServices::instance();
        const QMap<QString, QStringList> owned = PayrollServices::instance().PayrollOwnedStaffFields();
        for (auto it = owned.cbegin(); it != owned.cend(); ++it) {
            QString names;
            for (const QString &field : it.value()) {
                // A field may be shown through either dataset, so both are asked and two different
                // controls can result.
                for (const char *staff : {"TStaff", "FStaff"}) {
                    const QString control = services.controlOfField(QLatin1String(staff), field);
                    // Compares whole names after splitting; a plain text search would take
                    // "edtPay" as present once "edtPayRate" is. Two controls give "edtA;edtB;",
                    // with the closing separator kept.
                    if (!control.isEmpty() && !names.split(u';').contains(control))
                        names += control + u';';
                }
            }
            payrollControls().insert(it.key(), names);
        }
    });
}

// An unknown company gives an empty string, as does every company before AllowChanges has filled
// the map.
QString PayrollFieldControls(const QString &companyId)
{
    return payrollControls().value(companyId);
}

// Reacts to "Employment" alone, and then only while form 3 is open and its employment table is
// active.
void AllowControl(const QString &name)
{
    if (name != QLatin1String("Employment"))
        return;
    TovrinCommon::Guarded(QStringLiteral("Custom.AllowControl"), [] {
        TFSub *window = TFSub::instance();
        TKindForm *form = window ? window->kindForm() : nullptr;
        Engine::DataSet *employment = RecordForms::formDataSet(QStringLiteral("TStaffEmployment"));
        if (!form || form->kind() != 3 || !employment || !employment->isActive())
            return;
        const Engine::Field *holding = employment->findField(QStringLiteral("PositionStaffCode"));
        // The row is tied when the structure is on and its position code is 1 or more. A null
        // field object or a code of 0 leaves it untied.
        const bool tied = AdministrationServices::optionsInForce().StructureActive && holding && holding->asInteger() >= 1;
        // Tag 1 on the first control is the mark lockTab leaves, so a page closed by the user's
        // rights counts here as well as the tie to a position.
        QWidget *description = form->control(QLatin1String(EmploymentControls.names.front()));
        EmploymentControlsEditable(*form, !tied && !(description && description->property("tag").toInt() == 1));
    });
}

void EmploymentControlsEditable(TKindForm &form, bool editable)
{
    for (const char *name : EmploymentControls.names)
        if (QWidget *control = form.control(QLatin1String(name)))
            Toolkit::setControlReadOnly(control, editable);
}

void DisplayColumns(int kind, TKindForm &form)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.DisplayColumns"), [&] { displayColumns(kind, PageScope(form)); });
}

// Brings a page made after the form's set-up to the same state as the others. It uses the inner
// steps and not ApplyFormRights, because that also sets the window's add and delete options, which
// depend on the kind and not on this page.
void SetUpBuiltPage(int tab, TFSub &window)
{
    TKindForm *form = window.kindForm();
    if (!form)
        return;
    const int kind = form->kind();
    const PageScope page(*form, tab);
    // Extras come first and rights second, as the extras open the combos that the rights may lock.
    TovrinCommon::Guarded(QStringLiteral("Custom.AddFormExtra1"), [&] {
        addFormExtra1(kind, window, page);
        displayFields(kind, page);
    });
    TovrinCommon::Guarded(QStringLiteral("Custom.AllowChanges"), [&] { applyFormRights(kind, page); });
    TovrinCommon::Guarded(QStringLiteral("Custom.DisplayColumns"), [&] { displayColumns(kind, page); });
    // A page made with the form shows its record again at the scrolls that follow the set-up,
    // which has its controls follow their fields' editability over the locks; so does this one.
    for (QWidget *widget : page.widgets<QWidget>())
        if (auto *aware = dynamic_cast<Toolkit::DataAware *>(widget); aware && aware->dataSource())
            emit aware->dataLink()->refresh();
}

// Brings the window in line with the page in front. The order counts: pending rows are posted, the
// sub-navigator is given the page's list, the page's own steps run, and the buttons and counter
// come last because they work from the navigator's source.
void TabSheetChange(TFSub &window)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.TabSheetChange"), [&] {
        TKindForm *form = window.kindForm();
        if (!form)
            return;
        TFSub::showChildItems(false);
        const int kind = form->kind();
        const int tab = window.activePageTag();
        RecordWindowRoutines &routines = RecordWindowRoutines::instance();
        ScreenState &screen = ScreenState::instance();
        Toolkit::DataGrid *grid = form->pageGrid(tab);
        // Posted before refreshIncidentPerson further down, so that a person just entered is in
        // the table when the lookup is read again.
        if (kind == 7 && tab >= 3 && tab <= 6)
            postWhenEditing(RecordForms::formDataSet(QStringLiteral("TIncidentEmployee")));
        // The issue pages share one table: the page in front picks the entries' type.
        if (kind == 4) {
            if (routines.SynchronizeIssue)
                routines.SynchronizeIssue();
            else
                TabFilterChange(QStringLiteral("TFIssue.tbcGeneralTabFilterChange"));
        }
        // These two pages end here: they lie outside the tabs with a sub-navigator or counter, so
        // the rest does not concern them.
        if (kind == 2 && (tab == 1 || tab == 3)) {
            if (routines.SynchronizeAddressPhone)
                routines.SynchronizeAddressPhone(0);
            return;
        }
        // A page without a list leaves the current child grid and the navigator's source as they
        // were.
        if (grid) {
            screen.CurrentChildGrid = grid;
            window.NavigatorSub()->setDataSource(grid->dataSource());
            Engine::DataSet *child = gridDataSet(grid);
            // Coming to a page does not move its list to another row, so the routine that follows
            // a scroll is called directly for these pages.
            const bool afterScroll = (kind == 2 && tab >= 6) || (kind == 7 && tab >= 4);
            if (afterScroll && child && child->isActive() && routines.AllSubAfterScroll)
                routines.AllSubAfterScroll(*child);
        }
        if (kind == 7 && tab >= 4 && tab <= 6)
            refreshIncidentPerson(*form, tab);
        if (kind == 2 && tab == 5) {
            if (QWidget *background = form->entriesBackground(5)) {
                Engine::DataSet *prescriptions = gridDataSet(grid);
                // A missing or closed list is treated like an empty one, and the background then
                // covers the page.
                const bool rows = prescriptions && prescriptions->isActive() && !prescriptions->isEmpty();
                auto *caption = background->findChild<QLabel *>();
                if (caption) {
                    // With rows the caption is MS Sans Serif 8, not bold; without them it is Arial
                    // 12 in bold.
                    QFont font(rows ? QStringLiteral("MS Sans Serif") : QStringLiteral("Arial"), rows ? 8 : 12);
                    font.setBold(!rows);
                    caption->setFont(font);
                }
                if (rows) {
                    background->lower();
                    prescriptions->refresh();
                } else {
                    background->raise();
                }
            }
        }
        if (kind == 2 && tab == 8 && routines.SetLeavePanelHeights)
            routines.SetLeavePanelHeights();
        // Whether the employment controls are tied depends on the current row, so it is worked out
        // again at each visit.
        if (kind == 3 && tab == 2)
            AllowControl(QStringLiteral("Employment"));
        if (kind == 12 && tab == 4 && routines.RefreshButton)
            routines.RefreshButton();
        if (inRange(CounterTabs, kind, tab)) {
            window.AssignSubNavButtons(tab, window.NavigatorSub());
            window.UpdateSubCounter(tab, window.NavigatorSub(), 0);
        }
    });
}

// Acts on the page still in front, before the change, so that entries do not stay pending on it.
void TabSheetChanging(TFSub &window)
{
    TovrinCommon::Guarded(QStringLiteral("Custom.TabSheetChanging"), [&] {
        TKindForm *form = window.kindForm();
        if (!form)
            return;
        const int kind = form->kind();
        const int tab = window.activePageTag();
        if (kind == 6 && RecordWindowRoutines::instance().RiskMatrixClose)
            RecordWindowRoutines::instance().RiskMatrixClose();
        if (kind == 7 && tab >= 3 && tab <= 6) {
            Engine::DataSet *child = gridDataSet(form->pageGrid(tab));
            // Reached in any state other than Browse, which is wider than the Edit and Insert that
            // postWhenEditing accepts.
            if (child && child->isActive() && child->state() != Engine::DataSetState::Browse)
                child->post();
        }
        if (kind == 12) {
            // Goes through the navigator, whose source is the list TabSheetChange set last, and
            // not through the page's grid.
            Toolkit::DataSource *source = window.NavigatorSub()->dataSource();
            postWhenEditing(source ? source->dataSet() : nullptr);
        }
    });
}

// Narrows the current main table to the user's own staff record, on forms 2 to 5 only. An
// installed routine takes over the whole task, and the filter below is then not set.
void OwnStaffFilter(int kind)
{
    if (kind < 2 || kind > 5)
        return;
    Engine::DataSet *staff = ScreenState::instance().CurrentMainTable;
    if (!staff || !staff->isActive())
        return;
    const qint64 contact = AdministrationServices::values().UserLinkedContact;
    qint64 code = 0;
    if (const auto &routine = RecordWindowRoutines::instance().OwnStaffFilter) {
        routine(*staff, contact);
        return;
    }
    if (contact > 0) {
        // Turns the contact into a staff code: a contact found on the record with code 12 gives
        // "Code = 12". Without a linked contact, or without a match, the code stays 0.
        const QVariantList found = staff->lookup(QStringLiteral("ContactCode"), {contact}, QStringLiteral("Code"));
        code = found.isEmpty() ? 0 : found.first().toLongLong();
    }
    staff->setFilter(QStringLiteral("Code = %1").arg(code));
    staff->setFiltered(true);
}

// Collects the names the tables of this file use for a kind, which allows them to be compared with
// the names a form declares. The numbered combo rules and the sub-navigator buttons are not
// included.
QStringList setUpControlNames(int kind)
{
    QStringList names;
    for (const ControlGroup *group : Groups)
        if (group->kind == kind)
            for (const char *name : group->names)
                names << QLatin1String(name);
    for (const CloseUpBinding &binding : CloseUps)
        if (binding.kind == kind)
            names << QLatin1String(binding.combo);
    for (const GridColumns &entry : DefaultColumns)
        if (entry.kind == kind)
            names << QLatin1String(entry.grid);
    for (const RiskControls &controls : RiskMatrixControls)
        if (controls.kind == kind)
            names << QLatin1String(controls.button) << QLatin1String(controls.risk) << QLatin1String(controls.neighbour);
    // A name can stand in several tables: on form 7 "incLookupCombo16" has a close-up and is also
    // the neighbour of the risk combo.
    names.removeDuplicates();
    return names;
}

} // namespace Custom
