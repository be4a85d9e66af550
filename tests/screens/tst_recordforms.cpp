// The record-kind forms over the real data modules: every kind's pages in page order, each
// listed field bound on its page to a field its table has, the grids with their names and Tags,
// the controls the rules address by name, the "NO ENTRIES" arrangement, and a form made once.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "screens/record/FormDeclarations.h"
#include "screens/record/KindForm.h"
#include "screens/record/KindFormSetUp.h"
#include "screens/record/KindForms.h"
#include "screens/record/LookupTargets.h"
#include "shared/LocationFile.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataAware.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QLabel>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace RecordForms;

// Checks forms built from declarations against tables written out here. Most tests go through
// form(), which makes the form of the current kind, and cleanup frees it again. The two tests on
// the order in which pages are made build their TKindForm objects directly instead, so that they
// decide which pages exist.
class TestRecordForms : public QObject
{
    Q_OBJECT

private slots:
    // The forms change no data: one record and one set of modules serve every test.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void pagesInPageOrder_data();
    void pagesInPageOrder();
    void everyFieldBoundOnItsPage_data();
    void everyFieldBoundOnItsPage();
    void gridsCarryTheirNamesAndTags_data();
    void gridsCarryTheirNamesAndTags();
    void namedControlsExist_data();
    void namedControlsExist();
    void setUpNamesExistOnTheirForms_data() { everyKind(); }
    void setUpNamesExistOnTheirForms();
    void childPagesStandOverNoEntries();
    void formMadeOnceAndOnlyForKindsWithOne();
    void lookupsByWhatTheFieldHolds_data();
    void lookupsByWhatTheFieldHolds();
    void pagesMadeInAnyOrderAnswerAlike_data();
    void pagesMadeInAnyOrderAnswerAlike();
    void aNamedControlMakesItsPageOnly_data();
    void aNamedControlMakesItsPageOnly();

private:
    TKindForm &form(int kind);
    static void everyKind();
    LocationSettings settings() const;

    // The fixture is declared first because both modules work on its databases; members are
    // destroyed in reverse order, so it goes last even when cleanupTestCase has not run.
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
};

void TestRecordForms::initTestCase()
{
    PS_REQUIRE_BACKEND();
    m_fixture = std::make_unique<HrFixture>();
    // Both databases need their tables before the modules are created over them.
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(settings());
    QVERIFY(m_custom->create());
    // Drops whatever the set-up reported, since pagesInPageOrder takes any text left here as an
    // error from building its form.
    TovrinCommon::LastError.clear();
}

void TestRecordForms::cleanup()
{
    // Forms are kept per kind for the whole process. Freeing them makes the next test build its
    // own, and kind 0, which has no form, keeps it from inheriting a current one.
    Custom::FreeKindForms();
    AppState::instance().currentRecordKind = 0;
    TovrinCommon::LastError.clear();
}

void TestRecordForms::cleanupTestCase()
{
    // The reverse of the order of creation: the modules let go of the databases before the fixture
    // that provides them is dropped.
    m_custom.reset();
    m_common.reset();
    m_fixture.reset();
}

LocationSettings TestRecordForms::settings() const
{
    return m_fixture->locationSettings();
}

// Makes the kind current, asks for its form and returns it. A second call for the same kind in one
// test gives the same form. The form is not the caller's to delete, and the reference is good
// until cleanup frees the forms.
TKindForm &TestRecordForms::form(int kind)
{
    AppState::instance().currentRecordKind = kind;
    Custom::CreateCurrentForm();
    TKindForm *made = Custom::GetCurrentForm();
    // There is no form to refer to, so the whole run stops here; a test macro could only return
    // from a function without a result.
    if (!made)
        qFatal("no form for kind %d", kind);
    return *made;
}

void TestRecordForms::pagesInPageOrder_data()
{
    // One row for each kind with a form, 2 to 12, named by its number. The page captions are
    // listed from left to right, so a page that changes its place fails as surely as a missing
    // one.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("pages");
    QTest::newRow("2") << 2 << "FBiog" << "Peplar - Biographical"
                       << QStringList{"Details", "Additional", "Emergency", "Medical", "Prescription", "History",
                                      "Accrual", "Leave", "Payroll"};
    QTest::newRow("3") << 3 << "FKnowledge" << "Peplar - Knowledge"
                       << QStringList{"Educ/Train", "Employment", "Performance", "Memberships", "Skills"};
    QTest::newRow("4") << 4 << "FIssue" << "Peplar - Issue" << QStringList{"General", "Clothing"};
    QTest::newRow("5") << 5 << "FMonetary" << "Peplar - Monetary" << QStringList{"Remuneration"};
    QTest::newRow("6") << 6 << "FHazard" << "Peplar - Hazards" << QStringList{"Details", "Actions", "Incidents"};
    QTest::newRow("7") << 7 << "FIncident" << "Peplar - Incidents"
                       << QStringList{"Details", "Occurrence", "Victims", "Actions", "RTW", "Compensation"};
    QTest::newRow("8") << 8 << "FEquipment" << "Peplar - Plant & Equipment" << QStringList{"Details", "History"};
    QTest::newRow("9") << 9 << "FCommittee" << "Peplar - Committees"
                       << QStringList{"Details", "Meetings", "Audits", "Issues"};
    QTest::newRow("10") << 10 << "FArea" << "Peplar - Areas" << QStringList{"Details", "Guidelines", "Timesheet"};
    QTest::newRow("11") << 11 << "FStructure" << "Peplar - Company Structure" << QStringList{"Locations", "Policies"};
    QTest::newRow("12") << 12 << "FPositionForm" << "Peplar - Positions"
                        << QStringList{"Positions", "Educ/Train", "Skills", "Successors"};
}

void TestRecordForms::pagesInPageOrder()
{
    QFETCH(int, kind);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(QStringList, pages);
    TKindForm &made = form(kind);
    QCOMPARE(made.objectName(), objectName);
    QCOMPARE(made.windowTitle(), caption);
    QTabWidget *pageControl = made.PageControl1();
    QCOMPARE(pageControl->objectName(), QStringLiteral("PageControl1"));
    QStringList captions;
    for (int i = 0; i < pageControl->count(); ++i)
        captions << pageControl->tabText(i);
    QCOMPARE(captions, pages);
    // The form's own count must agree with the tab control, because other tests walk the pages by
    // pageCount().
    QCOMPARE(made.pageCount(), int(pages.size()));
    // Building a form reports trouble through LastError, so an empty text means that nothing was
    // reported on the way.
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestRecordForms::everyFieldBoundOnItsPage_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 2; kind <= 12; ++kind)
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

// Each declared field has a control on its page bound to the declared source and field, and the
// field exists in the source's dataset (a misspelt field would show nothing).
void TestRecordForms::everyFieldBoundOnItsPage()
{
    QFETCH(int, kind);
    TKindForm &made = form(kind);
    const KindFormDecl *decl = kindFormDecl(kind);
    QVERIFY(decl);
    // Pages are numbered from 1 in the order they are declared; the counter is raised at the top
    // of the loop, so the first page is tab 1.
    int tab = 0;
    QStringList missing;
    for (const PageDecl &page : decl->pages) {
        ++tab;
        QWidget *pageWidget = made.page(tab);
        QVERIFY(pageWidget);
        for (const PanelDecl &panel : page.panels) {
            for (const ControlDecl &control : panel.controls) {
                // A control that names no field has nothing to be bound to.
                if (!control.field)
                    continue;
                // A source named on the control takes precedence over the one of its panel.
                const QString sourceName = QLatin1String(control.source ? control.source : panel.source);
                Toolkit::DataSource *source = m_custom->dataSource(sourceName);
                // Noted and skipped, because the checks that follow need the source's dataset.
                if (!source) {
                    missing << sourceName;
                    continue;
                }
                const QString field = QLatin1String(control.field);
                if (!source->dataSet()->findField(field))
                    missing << sourceName + "." + field;
                bool bound = false;
                for (QWidget *child : pageWidget->findChildren<QWidget *>()) {
                    // The cast gives null for a widget that is not data aware, so plain labels and
                    // panels drop out of the search.
                    const auto *aware = dynamic_cast<Toolkit::DataAware *>(child);
                    // The source is compared by address: a control bound to the right field
                    // through a different source does not count.
                    if (aware && aware->dataSource() == source && aware->dataField() == field)
                        bound = true;
                }
                if (!bound)
                    missing << QStringLiteral("unbound %1.%2 on tab %3").arg(sourceName, field).arg(tab);
            }
        }
    }
    // Faults are collected and compared at the end, so one run names all of a kind's faults and
    // not just the first.
    QCOMPARE(missing, QStringList());
}

void TestRecordForms::gridsCarryTheirNamesAndTags_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("tabControl");
    // An empty tabControl means that the page's tab control is not checked. Grid names repeat from
    // form to form: dxDBGrid1 is on page 2 of kind 2 but on page 1 of kind 3. The row names
    // therefore begin with kind and page, as in "2/8 dxDBGrid8".
    const struct
    {
        int kind, tab;
        const char *grid;
        int tag;
        const char *dataSet, *tabControl;
    } rows[] = {
        {2, 2, "dxDBGrid1", 21, "TStaffPosition", ""},      {2, 5, "dxDBGrid5", 0, "TPrescription", ""},
        {2, 6, "dxDBGrid6", 28, "TMedicalHistory", "tbcMedHistoryTabFilter"},
        {2, 7, "dxDBGrid7", 0, "TStaffLeaveAccrual", ""},  {2, 8, "dxDBGrid8", 500, "TStaffLeave", "tbcLeaveTabFilter"},
        {3, 1, "dxDBGrid1", 22, "TStaffEducation", "tbcEducationTabFilter"},
        {3, 2, "dxDBGrid2", 23, "TStaffEmployment", "tbcEmploymentTabFilter"},
        {3, 3, "dxDBGrid3", 24, "TStaffPerformance", "tbcPerformanceTabFilter"},
        {3, 4, "dxDBGrid4", 25, "TStaffMembership", "tbcMembershipsTabFilter"},
        {3, 5, "dxDBGrid5", 26, "TStaffSkill", "tbcSkillsTabFilter"},
        {4, 1, "dxDBGrid1", 27, "TStaffIssue", "tbcGeneralTabFilter"}, {4, 2, "dxDBGrid2", 28, "TStaffIssue", ""},
        {5, 1, "dxDBGrid1", 29, "TStaffRemuneration", "tbcRemunerationTabFilter"},
        {6, 2, "hzdGrid1", 28, "THazardAction", "tbcActionTabFilter"}, {6, 3, "hzdGrid2", 28, "TIncidentHazard", ""},
        {7, 3, "incGrid1", 28, "TIncidentEmployee", ""},
        {7, 4, "incGrid2", 28, "TIncidentAction", "tbcActionTabFilter"},
        {7, 5, "incGridRTW", 28, "TIncidentRTW", "tbcRTWTabFilter"},
        {7, 6, "incGrid3", 28, "TIncidentCompensation", "tbcCompensationTabFilter"},
        {8, 2, "eqpGrid1", 28, "TEquipmentHistory", "tbcHistoryTabFilter"},
        {9, 1, "comGrid1", 28, "TCommitteePosition", "tbcDetailsTabFilter"},
        {9, 2, "comGrid2", 28, "TCommitteeMeeting", "tbcMeetingsTabFilter"},
        {9, 3, "comGrid3", 28, "TCommitteeAudit", "tbcAuditsTabFilter"},
        {9, 4, "comGrid4", 28, "TCommitteeIssue", "tbcIssuesTabFilter"},
        {10, 2, "areGrid2", 28, "TAreaGuideline", "tbcGuidelinesTabFilter"},
        {10, 3, "areGrid3", 28, "TAreaTimesheet", ""},
        {11, 1, "dxDBGrid2", 29, "FPosition", ""},         {11, 2, "locGrid2", 28, "TLocationPolicy", "tbcPolicyTabFilter"},
        {12, 1, "dxDBGrid1", 30, "TPositionStaff", ""},
        {12, 2, "dxDBGrid5", 22, "TPositionEducation", "tbcEducationTabFilter"},
        {12, 3, "dxDBGrid2", 31, "TPositionSkill", "tbcSkillsTabFilter"},
        {12, 4, "dxDBGrid3", 0, "TPositionSuccessor", ""},  {12, 4, "dxDBGrid4", 32, "FSuccessorRequired", ""},
    };
    for (const auto &row : rows)
        QTest::addRow("%d/%d %s", row.kind, row.tab, row.grid)
            << row.kind << row.tab << row.grid << row.tag << row.dataSet << row.tabControl;
}

void TestRecordForms::gridsCarryTheirNamesAndTags()
{
    QFETCH(int, kind);
    QFETCH(int, tab);
    QFETCH(QString, grid);
    QFETCH(int, tag);
    QFETCH(QString, dataSet);
    QFETCH(QString, tabControl);
    TKindForm &made = form(kind);
    // Searches the page and not the whole form, so a grid of the right name on the wrong page is
    // not found.
    auto *found = made.page(tab)->findChild<Toolkit::DataGrid *>(grid);
    QVERIFY(found);
    QCOMPARE(found->tag(), tag);
    QVERIFY(found->dataSource());
    QCOMPARE(found->dataSource()->dataSet()->name(), dataSet);
    if (!tabControl.isEmpty()) {
        // The tab bar keeps its number in a dynamic property, while the grid has a tag() of its
        // own. For example, tbcIssuesTabFilter on page 4 of kind 9 must carry 4.
        auto *tabs = made.page(tab)->findChild<QTabBar *>(tabControl);
        QVERIFY(tabs);
        // A page's tab control carries its page's tab number.
        QCOMPARE(tabs->property("tag").toInt(), tab);
    }
}

void TestRecordForms::namedControlsExist_data()
{
    // The same name can stand for different controls on different forms, as Memo1 does for kinds 2
    // and 11, so each list goes with its kind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("biography")
        << 2
        << QStringList{"Memo1", "Memo2", "Memo3", "Memo4", "Edit1", "Edit2", "Edit3", "Edit4",
                       "wwDBLookupCombo3", "wwDBLookupCombo4", "wwDBLookupCombo12", "wwDBLookupCombo25",
                       "wwDBLookupCombo13", "wwDBLookupCombo17", "wwDBLookupCombo38", "wwDBLookupCombo49",
                       "wwDBLookupCombo7", "wwDBRichEdit6", "wwDBRichEdit7", "wwDBRichEdit8", "pcLeave",
                       "tsLeaveDetails", "pnlTabLeaveDetails", "Panel48", "Panel49", "Panel51",
                       "wwDBDateTimePicker11", "wwDBDateTimePicker12", "wwDBDateTimePicker16", "btnMail1",
                       "btnMail2", "emlChildren", "emlCitizenship", "emlPassport", "emlVisa", "emlAllergy",
                       "emlInoculation", "emlAilment", "emlDisability", "sbChildren", "lblChildren", "lblVisa",
                       "SubAdd5", "SubDelete8", "SubLabel6", "SubAttach7", "lblSubAttach8", "SubChecklist5",
                       "cboCompany"};
    QTest::newRow("knowledge") << 3
                               << QStringList{"pcEducTrain", "Panel5", "pnlEducStatus", "cboKnowledgeArea",
                                              "cboKnowledgeLocation", "wwDBLookupCombo2", "wwDBLookupCombo6",
                                              "wwDBLookupCombo13", "DBDateEdit1", "DBDateEdit11"};
    QTest::newRow("issue") << 4 << QStringList{"issLookupCombo1", "issLookupCombo3", "DBDateEdit1", "DBDateEdit4"};
    QTest::newRow("monetary") << 5 << QStringList{"pnlRemuneration", "DBDateEdit3", "DBDateEdit4"};
    QTest::newRow("hazard") << 6 << QStringList{"hzdEdit1", "hzdLookupCombo15", "btnHzdMatrix"};
    QTest::newRow("incident") << 7
                              << QStringList{"incLookupCombo4", "lblBodyPart", "incLookupCombo6", "incLookupCombo9",
                                             "incLookupCombo13", "incLookupCombo15", "incLookupCombo24",
                                             "incLookupComboRisk", "incLookupComboRTWVictim",
                                             "incLcCompensationClaimContact", "chkIncActionsCompleted",
                                             "incChkRTWMedCert", "IconFormDisplay", "incBtnAtTimeDetails",
                                             "btnIncMatrix", "pnlVictim", "incPnlRTW", "incPnlRTWGrid", "lblIsWhat"};
    QTest::newRow("equipment") << 8 << QStringList{"eqpLookupCombo10", "eqpLookupCombo12"};
    QTest::newRow("committee") << 9
                               << QStringList{"comLookupCombo5", "comLookupCombo9", "comLookupCombo12",
                                              "comLookupCombo14", "comFilenameEdit1", "btnView"};
    QTest::newRow("area") << 10
                          << QStringList{"DBCheckBox1", "DBCheckBox2", "areComboBox3", "areComboBox4", "areRich1",
                                         "areRich2", "areCheckBox1", "cbGuidWebVisible", "cbGuidWebVisibleToAll",
                                         "areFilenameEdit1", "btnView", "areBtn1", "areDBEdit2", "RxLabel4"};
    QTest::newRow("structure") << 11
                               << QStringList{"wwDBEdit1", "wwDBLookupCombo1", "CheckBox1", "CheckBox4", "RxLabel6",
                                              "Memo1", "Memo2", "Edit1", "Edit2", "locCheckBox1", "cbPolWebVisible",
                                              "cbPolWebVisibleToAll", "locFilenameEdit1", "locBtn1", "locDBEdit2"};
    QTest::newRow("positions") << 12
                               << QStringList{"cboPositionEducationArea", "cboPositionEducationLocation",
                                              "wwDBLookupCombo7", "wwDBLookupCombo10", "wwDBLookupCombo15"};
}

void TestRecordForms::namedControlsExist()
{
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    TKindForm &made = form(kind);
    QStringList missing;
    for (const QString &name : names) {
        QWidget *found = made.control(name);
        // control() ignores case, so the object name is compared too: a control found under
        // another spelling is reported as missing.
        if (!found || found->objectName() != name)
            missing << name;
        else if (!made.PageControl1()->isAncestorOf(found))
            missing << name + " (not on a page)";
    }
    QCOMPARE(missing, QStringList());
    // The rules find the numbered combos in any case.
    if (kind == 3)
        QVERIFY(made.control(QStringLiteral("wwDBLookUpCombo2")));
}

// Every control the form set-up's tables name is on the kind's form: a rule that names one the
// form lacks would show its "has no control" error to the user.
void TestRecordForms::setUpNamesExistOnTheirForms()
{
    QFETCH(int, kind);
    TKindForm &made = form(kind);
    QStringList missing;
    // The names come from the set-up tables themselves, so an entry added there is covered without
    // a change here.
    for (const QString &name : Custom::setUpControlNames(kind))
        if (!made.control(name))
            missing << name;
    QCOMPARE(missing, QStringList());
}

void TestRecordForms::childPagesStandOverNoEntries()
{
    TKindForm &made = form(7);
    // Victims: a child page has its background panel with the caption and the sub-navigator.
    QWidget *background = made.entriesBackground(3);
    QVERIFY(background);
    QVERIFY(made.page(3)->isAncestorOf(background));
    const QList<QLabel *> labels = background->findChildren<QLabel *>();
    // With a single label on the panel, the text and font checked next are certain to be those of
    // the caption.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QStringLiteral("NO ENTRIES"));
    QVERIFY(labels.first()->font().bold());
    QVERIFY(!made.pagePanels(3).isEmpty());
    // The buttons end in their page number, here 3, which keeps their names apart between the
    // child pages of one form.
    for (const char *button : {"SubFirst3", "SubPrevious3", "SubNext3", "SubLast3", "SubAdd3", "SubDelete3"})
        QVERIFY2(made.control(QLatin1String(button)), button);
    // The details page of a main record has none.
    QVERIFY(!made.entriesBackground(1));
    // Page 1 shows the main record itself, so besides the background it lacks the sub-navigator
    // too.
    QVERIFY(!made.control(QStringLiteral("SubAdd1")));
}

void TestRecordForms::formMadeOnceAndOnlyForKindsWithOne()
{
    // Keeps the address, since a second form of the same kind would look alike but be another
    // object.
    TKindForm *first = &form(10);
    Custom::CreateCurrentForm();
    QCOMPARE(Custom::GetCurrentForm(), first);
    // The flags are indexed from 0 while kinds count from 1, so kind 10 is at index 9 and kind 1
    // at index 0.
    QVERIFY(Custom::KindFormCreated[9]);
    // The kinds on both sides of the range 2 to 12. The current form must be null for them even
    // though the form of kind 10 still exists.
    for (int kind : {0, 1, 13, 14, 15}) {
        AppState::instance().currentRecordKind = kind;
        Custom::CreateCurrentForm();
        QCOMPARE(Custom::GetCurrentForm(), nullptr);
    }
    QVERIFY(!Custom::KindFormCreated[0]);
    // The page control goes back to its form.
    AppState::instance().currentRecordKind = 10;
    // Stands for a window that borrows the page control. Qt deletes children with their parent, so
    // the page control has to be back on its form before this widget goes out of scope, or the
    // form would be left with a deleted one.
    QWidget elsewhere;
    first->PageControl1()->setParent(&elsewhere);
    // The call names only the page control and not its form, which is why the current kind was set
    // back to 10 first.
    Custom::RevertParent(first->PageControl1());
    QCOMPARE(first->PageControl1()->parentWidget(), first);
    AppState::instance().currentRecordKind = 9;
    // Kind 9 counts as a tree and is not the root; kind 1 is the root and not a tree. The two
    // answers are asked for separately for each kind.
    QVERIFY(Custom::KindIsTree());
    QVERIFY(Custom::KindIsNotRoot());
    AppState::instance().currentRecordKind = 1;
    QVERIFY(!Custom::KindIsNotRoot());
    QVERIFY(!Custom::KindIsTree());
}

void TestRecordForms::lookupsByWhatTheFieldHolds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("combo");
    // The enum travels as a plain int, so the column needs nothing beyond what QtTest already
    // handles.
    QTest::addColumn<int>("lookupKind");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("keyField");
    // The key field follows from what the bound field stores: "Code" where it holds a number,
    // "DescriptionLong" where it holds the text itself. The same combo name can use another list
    // on another form: wwDBLookupCombo3 reads QcomAddress for kind 2 and QcomAddressC for kind 11.
    QTest::newRow("address type") << 2 << "wwDBLookupCombo3" << int(LookupKind::CodeList) << "QcomAddress" << "Code";
    QTest::newRow("location address type")
        << 11 << "wwDBLookupCombo3" << int(LookupKind::CodeList) << "QcomAddressC" << "Code";
    QTest::newRow("leave type") << 2 << "wwDBLookupCombo49" << int(LookupKind::CodeList) << "QAccrualType" << "Code";
    QTest::newRow("text list") << 2 << "wwDBLookupCombo11" << int(LookupKind::CodeList) << "QTermReason"
                               << "DescriptionLong";
    QTest::newRow("company") << 3 << "wwDBLookupCombo4" << int(LookupKind::Company) << "FcomCompanyWork" << "Code";
    QTest::newRow("facilitator") << 3 << "wwDBLookupCombo6" << int(LookupKind::Contact) << "FcomContactLookup"
                                 << "Code";
    // The area combos carry the inactive-area close-up by these names.
    QTest::newRow("area") << 3 << "cboKnowledgeArea" << int(LookupKind::Area) << "FAreaLookup" << "Code";
    QTest::newRow("hazard area") << 6 << "hzdLookupCombo1" << int(LookupKind::Area) << "FAreaLookup" << "Code";
    QTest::newRow("equipment area") << 8 << "eqpLookupCombo1" << int(LookupKind::Area) << "FAreaLookup" << "Code";
    QTest::newRow("committee area") << 9 << "comLookupCombo2" << int(LookupKind::Area) << "FAreaLookup" << "Code";
    QTest::newRow("incumbent") << 12 << "posLookupCombo5" << int(LookupKind::Staff) << "FContactStaffLookup"
                               << "Code";
    QTest::newRow("parent location") << 11 << "wwDBLookupCombo1" << int(LookupKind::Location) << "FLocationLookup"
                                     << "Code";
    QTest::newRow("incident category") << 7 << "incLookupCombo3" << int(LookupKind::CodeList) << "QIncCat"
                                       << "DescriptionLong";
}

void TestRecordForms::lookupsByWhatTheFieldHolds()
{
    QFETCH(int, kind);
    QFETCH(QString, combo);
    QFETCH(int, lookupKind);
    QFETCH(QString, dataSet);
    QFETCH(QString, keyField);
    TKindForm &made = form(kind);
    auto *found = made.controlAs<Toolkit::DBLookupCombo>(combo);
    // Fails for a control that is absent and also for one that is not a lookup combo.
    QVERIFY(found);
    QCOMPARE(int(made.lookupOf(found).kind), lookupKind);
    QVERIFY(found->lookupDataSet());
    QCOMPARE(found->lookupDataSet()->name(), dataSet);
    QCOMPARE(found->lookupField(), keyField);
}

// Adds the "kind" column itself together with a row for each of the kinds 2 to 12, so a data
// function that calls it must not add that column again.
void TestRecordForms::everyKind()
{
    QTest::addColumn<int>("kind");
    for (int kind = 2; kind <= 12; ++kind)
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

namespace {

// The page (1-based) holding the widget; 0 for one on no page.
int pageHolding(const TKindForm &form, const QWidget *widget)
{
    // The page widget itself counts as lying on its page. PageControl1 contains the pages and lies
    // on none, so it gives 0, the number pageOf() is expected to give for it as well. The pages
    // must have been made before this is called.
    for (int tab = 1; tab <= form.pageCount(); ++tab)
        if (form.page(tab) == widget || form.page(tab)->isAncestorOf(widget))
            return tab;
    return 0;
}

// The page's bound controls as the rules look them up: the first control of each dataset and
// field, in the page's widget order.
QList<QPair<QString, QString>> boundControls(const TKindForm &form, int tab)
{
    QList<QPair<QString, QString>> bound;
    QSet<QString> keys;
    for (QWidget *widget : form.page(tab)->findChildren<QWidget *>()) {
        const auto *aware = dynamic_cast<Toolkit::DataAware *>(widget);
        // A control without a source or a dataset has no key and is left out.
        if (!aware || !aware->dataSource() || !aware->dataSource()->dataSet())
            continue;
        // Keys are in upper case, so spellings that differ in case count as one field.
        // TCommitteeMeeting with CommitteeCode would give TCOMMITTEEMEETING.COMMITTEECODE.
        const QString key = aware->dataSource()->dataSet()->name().toUpper() + '.' + aware->dataField().toUpper();
        if (!keys.contains(key)) {
            keys.insert(key);
            bound.append({key, widget->objectName()});
        }
    }
    return bound;
}

// Brings a page's declared bindings into the shape boundControls() returns: where several controls
// share a field the first one stays, and the order is kept. Without this, a field shown twice on a
// page would make the two lists differ.
QList<QPair<QString, QString>> firstOfEachKey(const QList<QPair<QString, QString>> &bindings)
{
    QList<QPair<QString, QString>> first;
    QSet<QString> keys;
    for (const auto &binding : bindings)
        if (!keys.contains(binding.first)) {
            keys.insert(binding.first);
            first << binding;
        }
    return first;
}

} // namespace

void TestRecordForms::pagesMadeInAnyOrderAnswerAlike_data()
{
    everyKind();
}

// A form's pages are made as they are needed: made last page first, every name still belongs
// to the same widget on the same page, and each page's bound controls are known before it is made.
void TestRecordForms::pagesMadeInAnyOrderAnswerAlike()
{
    QFETCH(int, kind);
    const KindFormDecl *decl = kindFormDecl(kind);
    // Two separate forms from one declaration, made without form(), so neither is the kept form of
    // the kind and both end with the test.
    TKindForm inOrder(*decl);
    TKindForm backwards(*decl);
    QList<QList<QPair<QString, QString>>> declared;
    for (int tab = 1; tab <= inOrder.pageCount(); ++tab) {
        // Asked of the form whose pages are not made yet, apart from the first, while the other
        // form is built page by page in the same loop. Making a page on one does not make it on
        // the other.
        declared << firstOfEachKey(backwards.pageBindings(tab));
        inOrder.ensurePage(tab);
    }
    for (int tab = backwards.pageCount(); tab >= 1; --tab)
        backwards.ensurePage(tab);

    QStringList names = inOrder.controlNames(), backwardNames = backwards.controlNames();
    // The order of the names may depend on the order in which pages were made, so only the sets
    // are compared. This also catches a name that exists on just one form.
    names.sort();
    backwardNames.sort();
    QCOMPARE(backwardNames, names);
    QStringList differences;
    for (const QString &name : std::as_const(names)) {
        QWidget *first = inOrder.control(name);
        QWidget *second = backwards.control(name);
        // The list goes on with the next name, since the comparison below needs both widgets.
        if (!first || !second) {
            differences << name + " missing";
            continue;
        }
        const int tab = pageHolding(inOrder, first);
        // Widgets of two forms cannot be compared by address, so they count as the same when
        // object name, class, page and the parent's name agree. pageOf() is checked too, because
        // it must give the page where the widget really lies.
        if (second->objectName() != first->objectName()
            || qstrcmp(second->metaObject()->className(), first->metaObject()->className()) != 0
            || pageHolding(backwards, second) != tab || backwards.pageOf(name) != tab
            || second->parentWidget()->objectName() != first->parentWidget()->objectName())
            differences << name;
    }
    QCOMPARE(differences, QStringList());
    for (int tab = 1; tab <= inOrder.pageCount(); ++tab)
        QCOMPARE(declared.at(tab - 1), boundControls(inOrder, tab));
}

void TestRecordForms::aNamedControlMakesItsPageOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tab");
    // The expected tab is the one page that asking for the name may make. The page control lies on
    // no page and expects 0; the caption's label is on page 1, which exists already. In both cases
    // no further page may appear.
    QTest::newRow("a leave combo") << 2 << "wwDBLookupCombo49" << 8;
    QTest::newRow("a caption's label") << 2 << "lbl_wwDBLookupCombo7" << 1;
    QTest::newRow("a sub-navigator button") << 7 << "SubAdd5" << 5;
    QTest::newRow("a tab control") << 9 << "tbcIssuesTabFilter" << 4;
    QTest::newRow("the page control") << 6 << "PageControl1" << 0;
}

void TestRecordForms::aNamedControlMakesItsPageOnly()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, tab);
    // A new form and not the kept one, where an earlier lookup could already have made further
    // pages.
    TKindForm made(*kindFormDecl(kind));
    // The page in front is made with the form.
    QVERIFY(made.isPageBuilt(1));
    for (int other = 2; other <= made.pageCount(); ++other)
        QVERIFY(!made.isPageBuilt(other));
    // Asked while a later page is still unmade, so the answer cannot rest on finding the widget
    // there.
    QCOMPARE(made.pageOf(name), tab);
    // Asking in lower case shows that case is ignored also for a control that does not exist yet,
    // while the widget found keeps its declared spelling.
    QWidget *found = made.control(name.toLower());
    QVERIFY(found && found->objectName() == name);
    for (int other = 2; other <= made.pageCount(); ++other)
        QCOMPARE(made.isPageBuilt(other), other == tab);
    // An unknown name gives null.
    QVERIFY(!made.control(QStringLiteral("NoSuchControl")));
}

QTEST_MAIN(TestRecordForms)
#include "tst_recordforms.moc"
