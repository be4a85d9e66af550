/*
 * Builds the option pages offered under the Screens group of the options tree, fills their widgets
 * from the option store and writes the edits back. The constructor builds every panel up front
 * from the field tables below; a control's object name is the key by which later steps find it
 * again. On a page visit beforeFill supplies the lists, afterFill sets what the tables cannot
 * express, and beforeStore and afterStore do the same for saving. Several pages also update state
 * shared with the rest of the program, such as the risk matrices, the pay settings and the
 * location level names. The super percentage and the case numbering keep a remembered baseline, so
 * an unchanged page asks nothing and rewrites no counter.
 */
#include "TFOptionCustom.h"

#include "IntegrationPage.h"
#include "OptionRules.h"
#include "TFHazardMatrixSetup.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/staffpay/Remuneration.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/MemoHelpers.h"
#include "foundation/MessageDialog.h"
#include "foundation/OptionsStore.h"
#include "foundation/RiskMatrix.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace Admin {

using OptionPage::ask;
using OptionPage::child;
using OptionPage::Field;
using OptionPage::Kind;
using OptionPage::Memory;

namespace {

// Marks the fields whose memory is InForce; entries without it take the default that Field
// declares.
constexpr Memory M = Memory::InForce;

struct PageEntry
{
    int page;
    const char *caption;
};
// The order here is the order of the items in the tree, since Options walks the table from top to
// bottom. A page missing from the table is still built but cannot be reached from the tree through
// Options.
const PageEntry pageEntries[] = {
    {TFOptionCustom::General, "General"},      {TFOptionCustom::Integration, "Integration"},
    {TFOptionCustom::Biographical, "Biographical"}, {TFOptionCustom::Knowledge, "Knowledge"},
    {TFOptionCustom::Issue, "Issue"},          {TFOptionCustom::Monetary, "Monetary"},
    {TFOptionCustom::Hazard, "Hazard"},        {TFOptionCustom::Incident, "Incident"},
    {TFOptionCustom::Equipment, "Equipment"},  {TFOptionCustom::Committee, "Committee"},
    {TFOptionCustom::Area, "Area"},            {TFOptionCustom::Structure, "Structure"},
    {TFOptionCustom::Position, "Position"},
};

const OptionPage::Fields generalFields = {{"chkNewContact", "Duplication check", "genNewContact", Kind::Check}};

// Biographical, tab "General": each box with the lookup it enables.
const OptionPage::Fields bioTermination = {
    {"chkExitInterview", "Add Exit event entry to Performance?", "bioExitInterview", Kind::Check},
    {"cboExitInterviewType", "Performance Type", "bioExitInterviewType", Kind::CodeList},
};
// The tick for the initial review governs two controls, the months and the type; the login tick
// governs none.
const OptionPage::Fields bioNewEmployee = {
    {"chkInitTrain", "Add Initiation entry to Training?", "bioInitTrain", Kind::Check},
    {"cboInitTrainType", "Course", "bioInitTrainType", Kind::CodeList},
    {"chkPositionAssign", "Assign Employee to a Position Immediately?", "bioPositionAssign", Kind::Check},
    {"cboPositionRole", "Default Role", "bioPositionRole", Kind::CodeList},
    {"chkInitReview", "Add Initial entry to Performance?", "bioInitReview", Kind::Check},
    {"edtInitReviewMonths", "Months", "bioInitReviewMonths", Kind::Number},
    {"cboInitReviewType", "After Hired Date", "bioInitReviewType", Kind::CodeList},
    {"chkUserLoginCreate", "Create a user login?", "bioUserLoginCreate", Kind::Check},
};
// Each lookup is live only while its box is ticked.
struct BoxLookup
{
    const char *box;
    const char *control;
};
// One row for each pair, so a box that governs two controls appears twice, as chkInitReview does.
// buildBiographical looks up both names on the General tab, so both must belong to a control
// created there.
const BoxLookup bioLookups[] = {
    {"chkExitInterview", "cboExitInterviewType"}, {"chkInitTrain", "cboInitTrainType"},
    {"chkPositionAssign", "cboPositionRole"},     {"chkInitReview", "cboInitReviewType"},
    {"chkInitReview", "edtInitReviewMonths"},
};
// The exit interview and the initial review both read list 371, so they offer the same codes under
// different titles.
const QList<OptionPageProvider::CodeListLookup> bioLists = {
    {"cboExitInterviewType", 371, "Performance", 30},
    {"cboInitTrainType", 351, "Course", 30},
    {"cboPositionRole", 521, "Roles", 30},
    {"cboInitReviewType", 371, "Performance Types", 30},
};

// Biographical, tab "Leave".
const OptionPage::Fields leaveStatus = {
    {"chkUseApprove", "Approve Use?", "lveUseApprove", Kind::Check, M},
    {"chkHideApprove", "Approve Hide", "lveHideApprove", Kind::Check, M},
    {"chkAutoApprove", "Approve Auto?", "lveUseAutoApprove", Kind::Check, M},
    {"chkUseConfirm", "Confirm Taken Use?", "lveUseConfirm", Kind::Check, M},
    {"chkHideConfirm", "Confirm Taken Hide", "lveHideConfirm", Kind::Check, M},
    {"chkAutoConfirm", "Confirm Taken Auto?", "lveUseAutoConfirm", Kind::Check, M},
    {"chkUsePayroll", "Payroll Use?", "lveUsePayroll", Kind::Check, M},
};
// buildBiographical inserts the browse button at form row 5, just after these first five fields.
// Adding, removing or moving an entry before the file name means that row number has to change as
// well.
const OptionPage::Fields leaveOutput = {
    {"chkPrint", "Print?", "lvePrintLeave", Kind::Check},
    {"cboPrintTemplate", "Template", "lveLeavePrintRepItem", Kind::Choice},
    {"chkExport", "Export?", "lveExportLeave", Kind::Check},
    {"cboExportTemplate", "Template", "lveLeaveExportRepItem", Kind::Choice},
    {"edtLeaveDirectory", "Directory", "lveFileLocation", Kind::Text},
    {"edtLeaveFileName", "File name", "lveFileName", Kind::Text},
};
const OptionPage::Fields leaveUnit = {
    {"cboLeavePrefUnit", "Preferred Unit", "bioLeavePrefUnit", Kind::Lookup, M},
};

const OptionPage::Fields knowledgeFields = {
    {"chkEducAutoApproved", "Auto-mark new entry as approved?", "educAutoApproved", Kind::Check, M}};

const OptionPage::Fields monetaryFields = {
    {"chkAutoCalcSuper", "Auto Calculate Super?", "remAutoCalcSuper", Kind::Check, M},
    {"edtSuperPercent", "Super Percentage %", "remSuperPercent", Kind::Number, M},
};

struct SafetyKeys
{
    const char *matrixKey;
    const char *copyCaption;
};
// Both safety pages name this box chkUseMatrix. That works because each lookup starts from the
// page's own panel; a search from a common parent could find the wrong one.
const OptionPage::Fields hazardMatrixFields = {{"chkUseMatrix", "Use Matrix?", "hzdMatrixEnabled", Kind::Check}};
const OptionPage::Fields incidentMatrixFields = {{"chkUseMatrix", "Use Matrix?", "incMatrixEnabled", Kind::Check}};

// The follow-up items of the Incident page, in the order the incident check reads them.
struct FollowUp
{
    // Tab number handed to tabOf together with 7; the caption it returns starts the heading of the
    // item.
    int tab;
    // Appended directly to the tab caption, which is why it begins with its own space and hyphen.
    const char *suffix;
    const char *addBox;
    const char *addKey;
    const char *action;
    const char *addCaption;
    const char *actionCaption;
    // Code list that beforeFill binds to the action lookup.
    int list;
    int group; // the exclusive pair of the item
};
// Items of one group must stay next to each other, because buildSafety starts a new heading
// whenever the group differs from the row before. The position of a row also picks its key from
// followUpActionKeys, so a row added or moved here needs the same change there. Rows of one group
// repeat the same tab and suffix, as they share one heading.
const FollowUp followUps[] = {
    {3, " - First Aid Administered", "chkFirstAidToActions", "incFirstAidToActions", "cboFirstAidAction",
     "Add to Actions?", "Default Action", 857, 10},
    {3, " - First Aid Administered", "chkFirstAidToRTW", "incFirstAidToRTW", "cboFirstAidRTWAction", "Add to RTW?",
     "Default RTW Action", 902, 10},
    {3, " - Followup Care Required", "chkFollowupCareToActions", "incFollowupCareToActions", "cboFollowupCareAction",
     "Add to Actions?", "Default Action", 857, 11},
    {3, " - Followup Care Required", "chkFollowupCareToRTW", "incFollowupCareToRTW", "cboFollowupCareRTWAction",
     "Add to RTW?", "Default RTW Action", 902, 11},
    {5, " - Insurer Notified", "chkInsurerToComp", "incInsurerToComp", "cboInsurerCompAction", "Add to Compensation?",
     "Default Action", 859, 12},
};
// The action keys, in the order of followUps.
const char *const followUpActionKeys[] = {"incFirstAidAction", "incFirstAidRTWAction", "incFollowupCareAction",
                                          "incFollowupCareRTWAction", "incInsurerCompAction"};

// buildArea cuts this table by position: entries 0 to 5 go to Timesheet, 6 to Confirmation and the
// rest to Guidelines. A new entry in the middle shifts those cuts.
const OptionPage::Fields areaFields = {
    {"cboTimeframe", "Timeframe", "areaTimeframeUnit", Kind::Lookup, M},
    {"cboAreaTimePrefUnit", "Duration Unit", "areaTimePrefUnit", Kind::Lookup, M},
    {"chkShowWorkedTime", "Show Worked Time?  ", "areaShowWorkedTime", Kind::Check, M},
    {"spnTimeDecimal", "Decimal Points", "areaTimeDecimal", Kind::Spin, M, 0, 4},
    {"chkShowHeadCount", "Show Head Count?", "areaShowHeadCount", Kind::Check, M},
    {"spnHeadDecimal", "Decimal Points", "areaHeadDecimal", Kind::Spin, M, 0, 4},
    {"chkConfirmInactive", "Show confirmation message for inactive areas?", "areaConfirmInactive", Kind::Check, M},
    {"chkGuidNewWebVisible", "web Visible?", "areaGuidNewWebVisible", Kind::Check, M},
    {"chkGuidNewToAll", "To All?", "areaGuidNewToAll", Kind::Check, M},
};
// The value is the number of months in the period, not the position in the list: Quarterly is the
// third entry and has 3, but Half Yearly is the fourth and has 6.
const OptionPage::Items timeframes = {{QStringLiteral("Monthly"), 1},
                                      {QStringLiteral("Bi-Monthly"), 2},
                                      {QStringLiteral("Quarterly"), 3},
                                      {QStringLiteral("Half Yearly"), 6},
                                      {QStringLiteral("Yearly"), 12}};

const OptionPage::Fields structureFields = {
    {"chkPolNewWebVisible", "web Visible?", "strucPolNewWebVisible", Kind::Check, M},
    {"chkPolNewToAll", "To All?", "strucPolNewToAll", Kind::Check, M},
};

// Cut by position in buildPosition: entry 0 stands alone, 1 to 3 are the education group and
// everything from 4 on is the skill group.
const OptionPage::Fields positionFields = {
    {"chkDeleteEmployment", "On deletion, also delete associated employment history entries?", "posDeleteEmployment",
     Kind::Check},
    {"chkEducQuickNotPresent", "Create only if not present?", "posEducQuickNotPresent", Kind::Check},
    {"chkEducQuickAutoEnter", "Auto Enter?", "posEducQuickAutoEnter", Kind::Check},
    {"chkEducQuickMandatory", "Mandatory Items Only?", "posEducQuickMandatory", Kind::Check},
    {"chkSkillQuickNotPresent", "Create only if not present?", "posSkillQuickNotPresent", Kind::Check},
    {"chkSkillQuickAutoEnter", "Auto Enter?", "posSkillQuickAutoEnter", Kind::Check},
    {"chkSkillQuickMandatory", "Mandatory Items Only?", "posSkillQuickMandatory", Kind::Check},
    {"chkSkillQuickHigher", "Update only if skill required is higher?", "posSkillQuickHigher", Kind::Check},
};



// The duration units as a lookup: position 1, 2 ... in the cache, an empty first entry for none.
OptionPage::Items durationUnits()
{
    // Value 0 stands for no unit, which is why the real units start at 1.
    OptionPage::Items items{{QString(), 0}};
    const QList<TUnitTypes> &units = ShareState::instance().UnitTypes;
    // Units without a description are left out but still count. With "Hours", an empty one and
    // "Days" in the cache, the list offers Hours as 1 and Days as 3, so a value still points at
    // the same cache position.
    for (int i = 0; i < units.size(); ++i)
        if (!units[i].Description.isEmpty())
            items.append({units[i].Description, i + 1});
    return items;
}

// Ties a control to a tick box for the life of both. With clearWhenOff the control also loses its
// value when the box goes off; otherwise it keeps the value and is merely disabled.
void enableWhileTicked(QCheckBox *box, QWidget *control, bool clearWhenOff = false)
{
    // Captures by value, because the connection runs this long after the function has returned.
    auto apply = [box, control, clearWhenOff](bool on) {
        control->setEnabled(on);
        // A database lookup is emptied through its value and a plain combo through its index. Any
        // other widget is disabled but not cleared.
        if (!on && clearWhenOff) {
            if (auto *lookup = qobject_cast<Toolkit::DBLookupCombo *>(control))
                lookup->setValue(QString());
            else if (auto *combo = qobject_cast<QComboBox *>(control))
                combo->setCurrentIndex(-1);
        }
    };
    // The control is the context object, so the connection ends when the control is destroyed and
    // the captured pointer is not used after that.
    QObject::connect(box, &QCheckBox::toggled, control, apply);
    // toggled fires only on a change, so the starting state has to be applied by hand.
    apply(box->isChecked());
}

// The leave rules over the widgets of the page: a changed tick runs the box's rule again.
class LeaveWidgets : public OptionRules::LeaveBoxes
{
public:
    // Holds the page without owning it. The object has no state of its own, so callers create one
    // on the stack for each run of the rules.
    explicit LeaveWidgets(QWidget *page) : m_page(page) {}
    // The box must exist on the page, since the result of the search is used directly; the same
    // holds for setChecked.
    bool checked(const QString &box) const override { return m_page->findChild<QCheckBox *>(box)->isChecked(); }
    // A real change emits toggled, which the handler connected in buildBiographical answers by
    // running that box's own rule. A rule can therefore set off others before it returns; setting
    // a box to the state it already has sets off nothing.
    void setChecked(const QString &box, bool on) override { m_page->findChild<QCheckBox *>(box)->setChecked(on); }
    void setEnabled(const QString &control, bool enabled) override
    {
        // A rule may name a control that is not on the page; it is then skipped.
        if (QWidget *widget = m_page->findChild<QWidget *>(control))
            widget->setEnabled(enabled);
    }
    void clearText(const QString &control) override
    {
        // The template combos are editable, so dropping the selection is not enough: typed text
        // that matches no item has to be cleared as well.
        if (auto *combo = m_page->findChild<QComboBox *>(control)) {
            combo->setCurrentIndex(-1);
            combo->clearEditText();
        }
    }

private:
    QWidget *m_page;
};

// Gives the name under which Guarded runs a box's rule. A box without an entry gets the fallback
// at the end, as chkAutoConfirm does.
const char *ruleTag(const QString &box)
{
    static const QHash<QString, const char *> tags = {
        {QStringLiteral("chkUsePayroll"), "Options.UsePayrollClick"},
        {QStringLiteral("chkPrint"), "Options.chkPrintClick"},
        {QStringLiteral("chkExport"), "Options.chkExportClick"},
        {QStringLiteral("chkUseApprove"), "Options.chkUseApproveClick"},
        {QStringLiteral("chkUseConfirm"), "Options.chkUseConfirmClick"},
        {QStringLiteral("chkAutoApprove"), "Options.chkAutoApproveClick"},
        {QStringLiteral("chkHideApprove"), "Options.CheckBox4Click"},
        {QStringLiteral("chkHideConfirm"), "Options.CheckBox5Click"},
    };
    return tags.value(box, "Options.CheckBox6Click");
}

} // namespace

// The panels are built once here, without values; these arrive through beforeFill and afterFill.
TFOptionCustom::TFOptionCustom(TFOption &host)
    : OptionPageProvider(host, {QStringLiteral("Options.OptionTreeViewChange"), QStringLiteral("Options.OptionTreeViewChanging")})
{
    buildGeneral();
    // IntegrationPage puts its own widgets on the panel. This class only forwards to it, with fill
    // after the page is filled and leave before it is stored.
    m_integration = std::make_unique<IntegrationPage>(addPanel(Integration, QString()), m_host.environment());
    buildBiographical();
    buildKnowledge();
    buildMonetary();
    buildSafety(Hazard);
    buildSafety(Incident);
    buildArea();
    buildStructure();
    buildPosition();
}

// Defined in this file because the owning pointer needs the complete type of IntegrationPage to
// delete it.
TFOptionCustom::~TFOptionCustom() = default;

// The user's rights are a string with one letter per position, and a page looks at index 405 plus
// its number: a page numbered 4 would read index 409. Only the letter N refuses. Any other letter,
// or a string too short to reach the position, lets the page through.
bool TFOptionCustom::OptionAccept(int page)
{
    const QString &rights = AdministrationServices::values().UserRights;
    const int position = 405 + page;
    return position >= rights.size() || rights.at(position) != QLatin1Char('N');
}

void TFOptionCustom::Options(QTreeWidgetItem *group, int groupIndex)
{
    TovrinCommon::Guarded(QStringLiteral("Options.Options"), [&] {
        // Called with a group and its position; for other groups than Screens this provider adds
        // nothing.
        if (groupIndex != m_host.groupPosition(TFOption::Screens))
            return;
        for (const PageEntry &entry : pageEntries)
            if (OptionAccept(entry.page))
                m_host.OptAddItem(entry.page, QLatin1String(entry.caption), group);
    });
}

// Returns the matrix itself and not a copy, so a write through the result changes what the other
// users of that matrix see. Any page other than Incident gets the hazard matrix.
TMatrix &TFOptionCustom::matrixOf(int page) const
{
    return page == Incident ? IncidentMatrix() : HazardMatrix();
}

void TFOptionCustom::buildGeneral()
{
    addSectionsPanel(General, QString(), {{QStringLiteral("New Contact"), generalFields}});
}

void TFOptionCustom::buildBiographical()
{
    QWidget *page = addPanel(Biographical, QString());
    auto *tabs = new QTabWidget(page);
    tabs->setObjectName(QStringLiteral("pgcBiographical"));
    page->layout()->addWidget(tabs);

    auto *general = new QWidget(tabs);
    general->setObjectName(QStringLiteral("tabBioGeneral"));
    auto *generalLayout = new QVBoxLayout(general);
    auto *address = new QGroupBox(QStringLiteral("Business Address and Phone"), general);
    auto *addressLayout = new QHBoxLayout(address);
    // These two boxes are not in a field table because together they form one option, bioAddress:
    // 1 for the company, 2 for the position and 0 for neither. afterFill and storeBiographical
    // convert between the boxes and that number.
    for (const auto &[name, caption] : {std::pair{"chkDefaultCompany", "Default To Company"},
                                        std::pair{"chkDefaultPosition", "Default To Current Position"}}) {
        auto *box = new QCheckBox(QLatin1String(caption), address);
        box->setObjectName(QLatin1String(name));
        OptionPage::joinExclusiveGroup(box, 2);
        addressLayout->addWidget(box);
    }
    generalLayout->addWidget(address);
    section(general, QStringLiteral("Termination"), bioTermination);
    section(general, QStringLiteral("New Employee"), bioNewEmployee);
    // Kept out of the tables because its value lives in the user's own settings and not in
    // options(), and because storing it also switches the current company.
    OptionPage::Field company{"cboDefaultCompany", "Default Company", "bioCompany", Kind::CodeList};
    section(general, QString(), {company});
    generalLayout->addStretch();
    // Must come after the sections above, as child looks for controls that already exist.
    for (const BoxLookup &lookup : bioLookups)
        enableWhileTicked(child<QCheckBox>(general, lookup.box), child<QWidget>(general, lookup.control));
    tabs->addTab(general, QStringLiteral("General"));

    auto *leave = new QWidget(tabs);
    leave->setObjectName(QStringLiteral("tabBioLeave"));
    auto *leaveLayout = new QVBoxLayout(leave);
    section(leave, QString(), leaveUnit);
    section(leave, QStringLiteral("Status"), leaveStatus);
    QFormLayout *outputForm = nullptr;
    QGroupBox *output = section(leave, QStringLiteral("Output"), leaveOutput, &outputForm);
    auto *browse = new QToolButton(output);
    browse->setObjectName(QStringLiteral("btnLeaveDirectory"));
    browse->setText(QStringLiteral("..."));
    // Row 5 follows the directory field, the fifth entry of leaveOutput.
    outputForm->insertRow(5, QString(), browse);
    auto *type = new QComboBox(output);
    type->setObjectName(QStringLiteral("cboLeaveFileType"));
    type->addItems({QStringLiteral("Text file"), QStringLiteral("Text file unquoted")});
    outputForm->addRow(QStringLiteral("Type"), type);
    // The line edit is looked up at click time, so only the tab has to be captured.
    QObject::connect(browse, &QToolButton::clicked, output, [leave] {
        auto *folder = leave->findChild<QLineEdit *>(QStringLiteral("edtLeaveDirectory"));
        const QString chosen = QFileDialog::getExistingDirectory(leave, QStringLiteral("Directory"), folder->text());
        // A cancelled dialog returns an empty string; the folder already entered then stays.
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    // Editable, so the combos can also hold a template name that is not among the items.
    for (const char *name : {"cboPrintTemplate", "cboExportTemplate"})
        child<QComboBox>(leave, name)->setEditable(true);
    leaveLayout->addStretch();
    tabs->addTab(leave, QStringLiteral("Leave"));

    // Connected last, when every box and the controls the rules touch are in place.
    for (const QString &box : OptionRules::LeaveRuleBoxes()) {
        auto *widget = leave->findChild<QCheckBox *>(box);
        // The box name is captured by value, because the loop variable is gone by the time the
        // signal arrives.
        QObject::connect(widget, &QCheckBox::toggled, leave, [leave, box] {
            TovrinCommon::Guarded(QLatin1String(ruleTag(box)), [&] {
                LeaveWidgets boxes(leave);
                OptionRules::ApplyLeaveRule(boxes, box);
            });
        });
    }
    // The boxes and the texts each in their own guarded step (storeBiographical).
    setFields(Biographical, {});
}

void TFOptionCustom::buildKnowledge()
{
    addSectionsPanel(Knowledge, QString(), {{QStringLiteral("Education"), knowledgeFields}});
}

// The percentage and the tick depend on each other and on the pay records, so both get handlers
// beyond the plain fill and store.
void TFOptionCustom::buildMonetary()
{
    QWidget *page = addSectionsPanel(Monetary, QString(), {{QStringLiteral("Remuneration"), monetaryFields}});
    auto *box = child<QCheckBox>(page, "chkAutoCalcSuper");
    // Uses clicked and not toggled: clicked comes only from the user, so filling the page asks no
    // question and AutoCalcSuperClicked can set the box itself without being called again.
    QObject::connect(box, &QCheckBox::clicked, page, [this](bool on) {
        if (on)
            AutoCalcSuperClicked();
    });
    // Fires on Enter and when the field loses focus. beforeStore makes the same call for an edit
    // that has not gone through here.
    QObject::connect(child<QLineEdit>(page, "edtSuperPercent"), &QLineEdit::editingFinished, page,
                     [this] { SuperPercentLeft(); });
}

// One builder for Hazard and Incident. The numbering and matrix parts match, apart from captions,
// keys and the name of the Find Next button; the register warning and the follow-ups exist for
// Incident alone.
void TFOptionCustom::buildSafety(int pageNumber)
{
    const bool incident = pageNumber == Incident;
    QWidget *page = addPanel(pageNumber, QString());
    auto *numbering = new QGroupBox(QStringLiteral("Case Numbering"), page);
    auto *form = new QFormLayout(numbering);
    auto *autoNumber = new QCheckBox(QStringLiteral("Auto Number Case ID?"), numbering);
    autoNumber->setObjectName(QStringLiteral("chkAutoNumber"));
    auto *prefix = new QLineEdit(numbering);
    prefix->setObjectName(QStringLiteral("edtPrefix"));
    prefix->setMaxLength(4);
    auto *start = new QLineEdit(numbering);
    start->setObjectName(QStringLiteral("edtStartingAt"));
    start->setMaxLength(4);
    start->setInputMask(QString());
    auto *next = new QPushButton(QStringLiteral("  Find Next Number"), numbering);
    next->setObjectName(incident ? QStringLiteral("btnNextNbr2") : QStringLiteral("btnNextNbr"));
    form->addRow(autoNumber);
    form->addRow(QStringLiteral("Prefix With"), prefix);
    form->addRow(QStringLiteral("Starting At"), start);
    form->addRow(next);
    page->layout()->addWidget(numbering);
    QObject::connect(next, &QPushButton::clicked, page, [this, pageNumber] { FindNextNumber(pageNumber); });

    const OptionPage::Fields &matrixFields = incident ? incidentMatrixFields : hazardMatrixFields;
    QFormLayout *matrixForm = nullptr;
    QGroupBox *matrix = section(page, QStringLiteral("Risk Matrix"), matrixFields, &matrixForm);
    auto *set = new QPushButton(QStringLiteral("Set Matrix Values"), matrix);
    set->setObjectName(QStringLiteral("btnSetMatrix"));
    auto *copy = new QPushButton(incident ? QStringLiteral("Copy from Hazard") : QStringLiteral("Copy from Incident"), matrix);
    copy->setObjectName(QStringLiteral("btnCopyMatrix"));
    matrixForm->addRow(set);
    matrixForm->addRow(copy);
    // Only editing the matrix depends on the tick; the copy button stays usable while the matrix
    // is off.
    enableWhileTicked(child<QCheckBox>(matrix, "chkUseMatrix"), set);
    QObject::connect(set, &QPushButton::clicked, page, [this, pageNumber] { SetMatrixValues(pageNumber); });
    QObject::connect(copy, &QPushButton::clicked, page, [this, pageNumber] { CopyMatrixInto(pageNumber); });

    // Collects everything the page declares to setFields. The numbering controls are left out on
    // purpose: fillNumbering and storeNumbering handle them, since the starting number is a
    // counter and not a plain option.
    OptionPage::Fields fields = matrixFields;
    if (incident) {
        const OptionPage::Fields warning = {
            {"chkShowRegisterWarning", "Show warning if not marked as ", "incShowRegisterWarning", Kind::Check},
            {"edtRegisterMessage", "Warning Message", "incRegisterMessage", Kind::Text},
        };
        section(page, QStringLiteral("Register"), warning);
        fields += warning;
        auto *actions = new QGroupBox(QStringLiteral("Follow-up"), page);
        auto *actionsForm = new QFormLayout(actions);
        for (int i = 0; i < int(std::size(followUps)); ++i) {
            const FollowUp &item = followUps[i];
            const Field add{item.addBox, item.addCaption, item.addKey, Kind::Check};
            const Field action{item.action, item.actionCaption, followUpActionKeys[i], Kind::CodeList};
            // The cast relies on makeControl returning a QCheckBox for Kind::Check.
            auto *box = static_cast<QCheckBox *>(OptionPage::makeControl(add, actions));
            // Boxes of one group exclude each other, so first aid can go to Actions or to RTW but
            // not to both. Group 12 has a single box.
            OptionPage::joinExclusiveGroup(box, item.group);
            QWidget *lookup = OptionPage::makeControl(action, actions);
            // A heading opens each group. The test for the first row comes first so that
            // followUps[i - 1] is never read at i = 0.
            if (i == 0 || followUps[i - 1].group != item.group) {
                auto *title = new QLabel(actions);
                // The label stays empty here; afterFill writes the text, because the tab caption
                // is looked up on each fill. The group number in the name links the two.
                title->setObjectName(QStringLiteral("lblFollowUp%1").arg(item.group));
                actionsForm->addRow(title);
            }
            actionsForm->addRow(box, lookup);
            // Clearing is on here, so an unticked follow-up leaves no old action behind to be
            // stored.
            enableWhileTicked(box, lookup, true);
            // The box goes before its action: in a fill that follows this order, the tick has
            // already enabled or emptied the lookup when the action is set.
            fields << add << action;
        }
        page->layout()->addWidget(actions);
    }
    endPanel(page);
    setFields(pageNumber, fields);
}

void TFOptionCustom::buildArea()
{
    QWidget *page = addSectionsPanel(Area, QString(),
                                     {{QStringLiteral("Timesheet"), areaFields.mid(0, 6)},
                                      {QStringLiteral("Confirmation"), areaFields.mid(6, 1)},
                                      {QStringLiteral("Guidelines New Entry"), areaFields.mid(7)}});
    OptionPage::setItems(child<QComboBox>(page, "cboTimeframe"), timeframes);
    auto *worked = child<QCheckBox>(page, "chkShowWorkedTime");
    auto *heads = child<QCheckBox>(page, "chkShowHeadCount");
    // Each box passes itself first, so the rule knows which one the user just turned off and which
    // one to turn back on.
    QObject::connect(worked, &QCheckBox::toggled, page, [this, worked, heads] { atLeastOneShown(worked, heads); });
    QObject::connect(heads, &QCheckBox::toggled, page, [this, worked, heads] { atLeastOneShown(heads, worked); });
    // To All is live only while the guideline is visible on the web; its tick is kept when
    // disabled.
    enableWhileTicked(child<QCheckBox>(page, "chkGuidNewWebVisible"), child<QWidget>(page, "chkGuidNewToAll"));
}

// The timesheet has to show worked time or head count. Turning off the last one ticks the other:
// with only worked time on, unticking it turns head count on. The toggled signal this causes ends
// here again, since one box is now ticked. While the page loads the rule is off, because both
// boxes may be off for a moment between two values.
void TFOptionCustom::atLeastOneShown(QCheckBox *changed, QCheckBox *other)
{
    if (!loading() && !changed->isChecked() && !other->isChecked())
        other->setChecked(true);
}

void TFOptionCustom::buildStructure()
{
    QWidget *page = addPanel(Structure, QString());
    auto *levels = new QGroupBox(QStringLiteral("Location Level Descriptions"), page);
    levels->setObjectName(QStringLiteral("grpLevelDescriptions"));
    auto *form = new QFormLayout(levels);
    // The names run from edtLevel1 to edtLevel10, while the arrays they are copied to and from
    // start at 0.
    for (int n = 1; n <= 10; ++n) {
        auto *edit = new QLineEdit(levels);
        edit->setObjectName(QStringLiteral("edtLevel%1").arg(n));
        form->addRow(QString::number(n), edit);
    }
    page->layout()->addWidget(levels);
    section(page, QStringLiteral("Policies New Entry"), structureFields);
    endPanel(page);
    enableWhileTicked(child<QCheckBox>(page, "chkPolNewWebVisible"), child<QWidget>(page, "chkPolNewToAll"));
    // Only the policy ticks are declared. The level descriptions go through afterFill and
    // storeStructure, as they are shared beyond the option store.
    setFields(Structure, structureFields);
}

void TFOptionCustom::buildPosition()
{
    addSectionsPanel(Position, QString(),
                     {{QString(), positionFields.mid(0, 1)},
                      {QStringLiteral("Education / Training Quick Add"), positionFields.mid(1, 3)},
                      {QStringLiteral("Skill Quick Add"), positionFields.mid(4)}});
}

// Runs before values are put into the page, because a combo can only select a value once its items
// are there.
void TFOptionCustom::beforeFill(int pageNumber)
{
    QWidget *page = panel(pageNumber);
    const OptionsEnvironment &environment = m_host.environment();
    switch (pageNumber) {
    case Biographical: {
        bindCodeLists(Biographical, bioLists);
        OptionPage::setItems(child<QComboBox>(page, "cboLeavePrefUnit"), durationUnits());
        // The templates arrive as one text with a line for each. A run of line breaks counts as
        // one separator, so "A", a blank line and "B" give two items. Clearing first keeps a
        // second visit from doubling the list.
        auto templates = [&](const char *control, const QString &items) {
            auto *combo = child<QComboBox>(page, control);
            combo->clear();
            combo->addItems(items.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts));
        };
        // Without the common tables the combos keep the items they have.
        if (environment.common) {
            templates("cboPrintTemplate", environment.common->GetLeavePrintReportItems());
            templates("cboExportTemplate", environment.common->GetLeaveExportReportItems());
        }
        auto *company = child<Toolkit::DBLookupCombo>(page, "cboDefaultCompany");
        // The query needs the database of the registration table, so a registration data set that
        // is not an Engine::Table gives no company list.
        auto *registration = dynamic_cast<Engine::Table *>(environment.registration);
        // The lookup is set up once; later visits reuse the open query, so companies added
        // meanwhile do not appear in it.
        if (!company->lookupDataSet() && registration) {
            auto companies = std::make_unique<Engine::Query>();
            companies->setDatabase(registration->database());
            companies->setSql(QStringLiteral("SELECT CompanyCode, CompanyName, CompanyACN FROM Registration ORDER BY CompanyName"));
            companies->open();
            company->setLookupField(QStringLiteral("CompanyCode"));
            // The query has to outlive this block, since the combo reads from it whenever it is
            // used; keep takes over the ownership.
            company->setLookupDataSet(keep(std::move(companies)));
            company->setSelectedColumns({QStringLiteral("CompanyName\t30\tCompany"), QStringLiteral("CompanyACN\t11\tACN")});
            company->setShowTitles(true);
            company->setListOnly(true);
        }
        break;
    }
    case Incident:
        for (const FollowUp &item : followUps)
            bindCodeLists(Incident, {{item.action, item.list, "Action", 25}});
        // Incident also has the case numbering that Hazard fills below.
        [[fallthrough]];
    case Hazard:
        fillNumbering(pageNumber);
        break;
    case Area:
        OptionPage::setItems(child<QComboBox>(page, "cboAreaTimePrefUnit"), durationUnits());
        break;
    default:
        break;
    }
}

// Completes the page once its lists and declared fields are in place.
void TFOptionCustom::afterFill(int pageNumber)
{
    QWidget *page = panel(pageNumber);
    switch (pageNumber) {
    case Integration:
        m_integration->fill();
        break;
    case Biographical: {
        const qint64 address = OptionValues::integer(options(), QStringLiteral("bioAddress"));
        child<QCheckBox>(page, "chkDefaultCompany")->setChecked(address == 1);
        child<QCheckBox>(page, "chkDefaultPosition")->setChecked(address == 2);
        // The page declared no fields in setFields, so its values are filled here, from the same
        // list of tables that storeBiographical uses. A new table has to be added in both places.
        const OptionPage::Fields all = bioTermination + bioNewEmployee + leaveUnit + leaveStatus + leaveOutput;
        OptionPage::fill(page, all, options());
        // Read from the user settings, unlike the other fields of the page.
        OptionPage::fillField(page, {"cboDefaultCompany", "", "bioCompany", Kind::CodeList}, OptionsStore::UserIni());
        const QString type = OptionValues::text(options(), QStringLiteral("lveFileType"));
        auto *types = child<QComboBox>(page, "cboLeaveFileType");
        // A stored type that matches neither item exactly gives index -1, which shows an empty
        // combo.
        types->setCurrentIndex(types->findText(type, Qt::MatchExactly));
        // The rules hold for the filled state too, also where a tick did not change.
        LeaveWidgets boxes(page);
        for (const QString &box : OptionRules::LeaveRuleBoxes())
            OptionRules::ApplyLeaveRule(boxes, box);
        break;
    }
    case Monetary:
        // The percentage in force becomes the baseline that SuperPercentLeft compares with and
        // falls back to. The index 1 relies on the percentage being the second entry of
        // monetaryFields.
        m_superPercent = OptionPage::currentValue(monetaryFields[1], options()).toDouble();
        break;
    case Hazard:
    case Incident:
        // Keeps the matrix in step with the tick just filled, so both agree before the user
        // changes anything.
        matrixOf(pageNumber).Enabled = child<QCheckBox>(page, "chkUseMatrix")->isChecked();
        if (pageNumber == Incident) {
            // The field's own name serves as caption when the common tables are absent; otherwise
            // the user's alias is shown.
            QString registerCaption = QStringLiteral("RegisterFlag");
            if (m_host.environment().common)
                registerCaption = m_host.environment().common->GetUserAliasField(QStringLiteral("incident.DAT"),
                                                                                 QStringLiteral("RegisterFlag"));
            child<QCheckBox>(page, "chkShowRegisterWarning")->setText(QStringLiteral("Show warning if not marked as ")
                                                                       + registerCaption);
            // Two items of a group write the same label twice with the same text, which does no
            // harm.
            for (const FollowUp &item : followUps)
                if (auto *title = page->findChild<QLabel *>(QStringLiteral("lblFollowUp%1").arg(item.group)))
                    title->setText(TovrinCommon::tabOf(7, item.tab).Caption + QLatin1String(item.suffix));
        }
        break;
    case Structure: {
        const std::array<QString, 10> &levels = AppState::instance().locationLevelNames;
        const QStringList stored = RiskMatrix::items(OptionValues::text(options(), QStringLiteral("LocationList")), 10);
        // A name already in memory wins and the stored list only fills gaps. If levels[2] is
        // empty, edtLevel3 shows item 2 of the stored list, or nothing when the list is shorter.
        for (int n = 1; n <= 10; ++n)
            child<QLineEdit>(page, QStringLiteral("edtLevel%1").arg(n).toLatin1().constData())
                ->setText(levels[n - 1].isEmpty() ? stored.value(n - 1) : levels[n - 1]);
        // Only hidden: the edits still hold their texts, and storeStructure reads them either way.
        page->findChild<QWidget *>(QStringLiteral("grpLevelDescriptions"))
            ->setVisible(AdministrationServices::optionsInForce().StructureActive);
        break;
    }
    default:
        break;
    }
}

// Settles what must be decided before the fields are written. For Monetary this puts back a
// percentage that was invalid or declined, so that it does not reach the option store.
void TFOptionCustom::beforeStore(int pageNumber)
{
    if (pageNumber == Monetary)
        SuperPercentLeft();
    else if (pageNumber == Integration)
        m_integration->leave();
    else if (pageNumber == Biographical)
        storeBiographical();
}

void TFOptionCustom::afterStore(int pageNumber)
{
    switch (pageNumber) {
    case Monetary: {
        // Copies the values just stored into the pay settings in memory, so it depends on running
        // after the store.
        StaffPay::PaySettings &pay = StaffPay::PaySettings::instance();
        pay.autoCalcSuper = OptionValues::boolean(options(), QStringLiteral("remAutoCalcSuper"));
        pay.superPercent = OptionValues::real(options(), QStringLiteral("remSuperPercent"));
        break;
    }
    case Hazard:
    case Incident:
        // Comes before storeNumbering, which throws on a bad starting number; the matrix switch
        // has then already taken effect.
        matrixOf(pageNumber).Enabled = child<QCheckBox>(panel(pageNumber), "chkUseMatrix")->isChecked();
        storeNumbering(pageNumber);
        break;
    case Structure:
        storeStructure();
        break;
    case Position:
        writeOptions();
        break;
    default:
        break;
    }
}

// Each value in its own guarded step: a value that fails is skipped and the others are stored.
void TFOptionCustom::storeBiographical()
{
    QWidget *page = panel(Biographical);
    const OptionPage::Fields all = bioTermination + bioNewEmployee + leaveUnit + leaveStatus + leaveOutput;
    for (const Field &field : all)
        TovrinCommon::Guarded(QStringLiteral("Options.OptionTreeViewChanging"),
                              [&] { OptionPage::storeField(page, field, options()); });
    TovrinCommon::Guarded(QStringLiteral("Options.OptionTreeViewChanging"), [&] {
        // The company is tested first and would win if both boxes were ticked.
        const int address = child<QCheckBox>(page, "chkDefaultCompany")->isChecked()    ? 1
                            : child<QCheckBox>(page, "chkDefaultPosition")->isChecked() ? 2
                                                                                         : 0;
        OptionValues::setInteger(options(), QStringLiteral("bioAddress"), address);
        OptionValues::setText(options(), QStringLiteral("lveFileType"), child<QComboBox>(page, "cboLeaveFileType")->currentText());
    });
    // Changes the company the user works in as well as the option. The returns inside leave only
    // this step, so writeOptions at the end still runs when no company is chosen.
    TovrinCommon::Guarded(QStringLiteral("Options.OptionTreeViewChanging"), [&] {
        auto *company = child<Toolkit::DBLookupCombo>(page, "cboDefaultCompany");
        Engine::DataSet *registration = m_host.environment().registration;
        // Set by toLongLong; it stays false for an empty or non-numeric value, which tells that
        // apart from a real code 0.
        bool chosen = false;
        const qint64 code = company->value().toLongLong(&chosen);
        if (company->currentText().isEmpty() || !chosen || !registration)
            return;
        // Moves the shared registration data set to the chosen company, because
        // AssignCurrentCompanyVariables reads the row it stands on. An unknown code ends the step
        // before anything is changed.
        if (!registration->locate(QStringLiteral("CompanyCode"), code))
            return;
        TovrinCommon::AssignCurrentCompanyVariables(*registration);
        OptionValues::setInteger(OptionsStore::UserIni(), QStringLiteral("bioCompany"), code);
        if (m_host.environment().writeUserSettings)
            m_host.environment().writeUserSettings();
        // The locate above moved the data set for everyone who uses it, so it is put on the
        // primary row again.
        OptionsStore::locatePrimaryRow(*registration, m_host.environment().productCode);
    });
    // Outside the guarded steps, so the values that did succeed are written even if others failed.
    writeOptions();
}

void TFOptionCustom::fillNumbering(int pageNumber)
{
    QWidget *page = panel(pageNumber);
    // The numbering rules are chosen by number: 7 for Incident and 6 for Hazard. storeNumbering
    // and FindNextNumber must choose the same way.
    const OptionRules::CaseNumbering &numbering = OptionRules::caseNumbering(pageNumber == Incident ? 7 : 6);
    const bool autoNumber = OptionValues::boolean(options(), QLatin1String(numbering.autoKey));
    const QString prefix = OptionValues::text(options(), QLatin1String(numbering.prefixKey));
    // Without the code tables there is no counter to read, and the page shows 1.
    qint64 start = 1;
    if (Engine::DataSet *codes = m_host.environment().codes)
        start = OptionRules::StartingNumber(*codes, numbering);
    child<QCheckBox>(page, "chkAutoNumber")->setChecked(autoNumber);
    child<QLineEdit>(page, "edtPrefix")->setText(prefix);
    child<QLineEdit>(page, "edtStartingAt")->setText(QString::number(start));
    // Remembers number, tick and prefix as filled, for storeNumbering to detect a change. The
    // comparison used as index gives 0 for Hazard and 1 for Incident.
    m_numberingState[pageNumber == Incident] = OptionRules::NumberingState(start, autoNumber, prefix);
}

void TFOptionCustom::storeNumbering(int pageNumber)
{
    QWidget *page = panel(pageNumber);
    const OptionRules::CaseNumbering &numbering = OptionRules::caseNumbering(pageNumber == Incident ? 7 : 6);
    const bool autoNumber = child<QCheckBox>(page, "chkAutoNumber")->isChecked();
    const QString prefix = child<QLineEdit>(page, "edtPrefix")->text().trimmed();
    const QString startText = child<QLineEdit>(page, "edtStartingAt")->text().trimmed();
    bool ok = false;
    const qint64 start = startText.toLongLong(&ok);
    // Thrown before the counter or an option is touched, so a bad entry stores none of the
    // numbering. An empty field fails too, even when automatic numbering is off.
    if (!ok)
        throw Engine::ValidationError(QStringLiteral("'%1' is not a valid number for Starting At").arg(startText));
    // An untouched page stops here. Otherwise merely visiting it would write back the number read
    // at fill time, over a counter that may have moved on since.
    if (OptionRules::NumberingState(start, autoNumber, prefix) == m_numberingState[pageNumber == Incident])
        return;
    const OptionsEnvironment &environment = m_host.environment();
    // The counter needs both databases; when one is missing, the tick and the prefix are still
    // stored.
    if (environment.codes && environment.custom)
        OptionRules::StoreCounter(*environment.codes, *environment.custom, numbering, prefix, start);
    OptionValues::setBoolean(options(), QLatin1String(numbering.autoKey), autoNumber);
    OptionValues::setText(options(), QLatin1String(numbering.prefixKey), prefix);
    writeOptions();
    // The stored state is the new baseline, so storing again without an edit does nothing.
    m_numberingState[pageNumber == Incident] = OptionRules::NumberingState(start, autoNumber, prefix);
}

// Proposes the number after the highest case found for the prefix as typed, saved or not: a last
// case of 41 puts 42 in the field. Nothing is stored until the page is.
void TFOptionCustom::FindNextNumber(int pageNumber)
{
    TovrinCommon::Guarded(QStringLiteral("Options.FindNextNumberClick"), [&] {
        Engine::Database *cases = m_host.environment().custom;
        if (!cases)
            return;
        QWidget *page = panel(pageNumber);
        const OptionRules::CaseNumbering &numbering = OptionRules::caseNumbering(pageNumber == Incident ? 7 : 6);
        const qint64 last = OptionRules::LastCaseNumber(*cases, numbering, child<QLineEdit>(page, "edtPrefix")->text().trimmed());
        child<QLineEdit>(page, "edtStartingAt")->setText(QString::number(last + 1));
    });
}

void TFOptionCustom::SetMatrixValues(int pageNumber)
{
    TovrinCommon::Guarded(QStringLiteral("Options.SetMatrixClick"), [&] {
        TFHazardMatrixSetup editor(panel(pageNumber));
        // Hands the editor the matrix in force, before exec starts the dialog.
        editor.Execute(matrixOf(pageNumber));
        editor.exec();
        // Called however the dialog ends, also after a cancel.
        keysChanged();
    });
}

// The source is the matrix of the other page: the button on Incident copies from Hazard and the
// one on Hazard from Incident. The target's earlier values are overwritten without a question.
void TFOptionCustom::CopyMatrixInto(int pageNumber)
{
    TovrinCommon::Guarded(QStringLiteral("Options.CopyMatrixClick"), [&] {
        TMatrix &target = matrixOf(pageNumber);
        const TMatrix &source = pageNumber == Incident ? HazardMatrix() : IncidentMatrix();
        RiskMatrix::CopyMatrix(source, target, options());
        keysChanged();
    });
}

void TFOptionCustom::AutoCalcSuperClicked()
{
    auto *box = child<QCheckBox>(panel(Monetary), "chkAutoCalcSuper");
    // The click has already ticked the box. It is taken back until the user agrees, so that
    // declining simply leaves it off.
    box->setChecked(false);
    if (ask(1, QString(), QStringLiteral("This will override the previous Master Super Values"),
            QStringLiteral("Do you wish to continue?"))
        != 1)
        return;
    // Without the product tables there is nothing to recalculate, but the box is still ticked.
    if (TCustomTables *product = m_host.environment().product) {
        UiServices::instance().setBusy(true);
        product->RecalcSuperTotals(true);
        UiServices::instance().setBusy(false);
    }
    // The tick must be back before SuperPercentLeft runs, because that accepts a changed
    // percentage only while the box is on.
    box->setChecked(true);
    SuperPercentLeft();
}

// Accepts or takes back the percentage in the field. A new value is kept only if it is a number,
// automatic calculation is on and the user agrees to recalculate; in every other case the field
// returns to the value in force.
void TFOptionCustom::SuperPercentLeft()
{
    QWidget *page = panel(Monetary);
    auto *edit = child<QLineEdit>(page, "edtSuperPercent");
    bool ok = false;
    // The C locale expects a point as decimal sign, whatever the user's system uses; the text put
    // back below is written the same way.
    const double percent = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    // One is added to both sides because qFuzzyCompare is of no use when a value is 0. Equal
    // values return without a question, so leaving the field or the page repeatedly is quiet.
    if (ok && qFuzzyCompare(1 + percent, 1 + m_superPercent))
        return;
    // The order matters: the question comes last and appears only for a valid number with the box
    // ticked.
    const bool recalculate = ok && child<QCheckBox>(page, "chkAutoCalcSuper")->isChecked()
                             && ask(1, QString(), QStringLiteral("Changing the Super Percentage will affect all the current records."),
                                    QStringLiteral("Do you wish to continue?"))
                                    == 1;
    // With 9.5 in force, typing "abc", or typing 10 while the box is off, brings back 9.5.
    if (!recalculate) {
        edit->setText(QLocale::c().toString(m_superPercent, 'g', 12));
        return;
    }
    if (TCustomTables *product = m_host.environment().product) {
        UiServices::instance().setBusy(true);
        product->RecalcSuperAmounts(percent);
        UiServices::instance().setBusy(false);
    }
    // The accepted value becomes the baseline; the call from beforeStore then finds no change and
    // does not ask or recalculate again.
    m_superPercent = percent;
}

void TFOptionCustom::storeStructure()
{
    QWidget *page = panel(Structure);
    std::array<QString, 10> levels;
    for (int n = 1; n <= 10; ++n)
        levels[n - 1] = child<QLineEdit>(page, QStringLiteral("edtLevel%1").arg(n).toLatin1().constData())->text().trimmed();
    // 1. The descriptions in force and the stored list.
    AppState::instance().locationLevelNames = levels;
    const QString list = OptionRules::LocationList(levels);
    OptionValues::setText(options(), QStringLiteral("LocationList"), list);
    // The options in force keep their own copy under the upper-case key, which has to match what
    // was just stored.
    AdministrationServices::optionsInForce().values.insert(QStringLiteral("LOCATIONLIST"), list);
    // 2. The field dictionary's aliases of the levels described.
    if (TCommonTables *common = m_host.environment().common) {
        Engine::DataSet &fieldDef = common->dataSet(QStringLiteral("TcomFieldDef"));
        for (int n = 1; n <= 10; ++n) {
            // A level left blank keeps the alias it had in the dictionary.
            if (levels[n - 1].isEmpty())
                continue;
            // Needs a row for the table and field together; a level without one is passed over and
            // the next is tried.
            if (!fieldDef.locate(QStringLiteral("TableName;FieldName"),
                                 {QStringLiteral("location.DAT"), QStringLiteral("LevelDescription%1").arg(n)},
                                 Engine::LocateOption::CaseInsensitive))
                continue;
            fieldDef.edit();
            fieldDef.fieldByName(QStringLiteral("UserAlias"))->setAsString(levels[n - 1]);
            fieldDef.post();
        }
    }
    // 3. The level captions; the level count stays as read at start.
    AdministrationServices::SetLevelFields();
    // 4.
    OptionValues::setBoolean(options(), QStringLiteral("StructureActive"),
                             AdministrationServices::optionsInForce().StructureActive);
    writeOptions();
}

// Returns the heading of the first follow-up that is ticked but has no action, built as on the
// page, or an empty string when nothing is missing. It reads the widgets and not the stored
// options, so unsaved edits count. With several gaps only the first in table order is reported.
QString TFOptionCustom::CheckIncidentActions() const
{
    QWidget *page = panel(Incident);
    // Without a panel there is nothing to check, which counts as no gap.
    if (!page)
        return QString();
    for (const FollowUp &item : followUps) {
        auto *box = page->findChild<QCheckBox *>(QLatin1String(item.addBox));
        auto *action = page->findChild<QComboBox *>(QLatin1String(item.action));
        if (box && action && box->isChecked() && action->currentText().isEmpty())
            return TovrinCommon::tabOf(7, item.tab).Caption + QLatin1String(item.suffix);
    }
    return QString();
}

} // namespace Admin
