/*
 * Works the payroll template windows as a user would, by setting widgets and calling click
 * handlers, and then checks with SQL what was stored. For each test init() creates and seeds the
 * tables, opens a TPaylinkTables module on them and puts ScriptedUiServices in place of real
 * message boxes. Answers must be queued in m_ui->answers before the action that asks; the dialogs
 * shown are collected in m_ui->dialogs. Windows that would open a further dialog get a callback
 * that acts in it and returns its result. The last test only takes pictures.
 */
#include "HrFixture.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollLinkServices.h"
#include "payroll/screens/ScriptEdit.h"
#include "payroll/screens/TFAutoDataset.h"
#include "payroll/screens/TfrmDelphiTables.h"
#include "payroll/screens/TfrmFieldSetup.h"
#include "payroll/screens/TfrmMapping.h"
#include "payroll/screens/TfrmNewTemplate.h"
#include "payroll/screens/TfrmScript.h"
#include "payroll/screens/TfrmTemplates.h"
#include "payroll/templates/MapFields.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/BandHeader.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace MapFields;

namespace {

// Reads from the row the data set currently stands on, so a test has to locate its row first.
QString text(const Engine::DataSet &set, const char *field = "FieldName")
{
    return set.fieldByName(QLatin1String(field))->asString();
}

// An answer with just the button set. Queue it before the call that raises the question.
DialogAnswer answer(DialogResult result)
{
    DialogAnswer made;
    made.result = result;
    return made;
}

} // namespace

// The payroll template screens on a payroll-link database: new templates, the rule list, the
// rule editor, the field set-up, the script editor and the automatic process options.
class TestTemplateScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newTemplateComplaints_data();
    void newTemplateComplaints();
    void newTemplateCopiesEverythingButScripts();
    void failingCopyLeavesNothing();

    void ruleListGroupsAndBands();
    void deletingARuleKeepsTheOtherDatasetsField();
    void chooseSortLeavesOneSortedRowInBold();
    void cancelledEditorDropsTheAddedRowAndReloads();
    void failedMappingSaveKeepsTheEditorOpen();
    void editingARowSavesTheTemplate();
    void manyRulesShowInOrder();

    void mappingStoresHrFieldsAndSeparators();
    void mappingWithoutChosenSeparatorStoresNone();
    void valueRowsLastPairWins();
    void plainRuleTurnedLookupReplacesThePairs();

    void refreshDerivesFields_data();
    void refreshDerivesFields();
    void refreshAsksBeforeDroppingRuledFields();
    void datasetRulesAndLinksGoWithIt();
    void datasetNamesAreChecked();
    void newLinkCarriesTheDataset();

    void templateFilesThroughTheServices();

    void scriptEditorClosingRules();
    void checkSyntaxReports();
    void autoDatasetSetsTheCompanysAuto();

    void screenshots();

private:
    // An empty category is stored as null, which leaves the field without a display category.
    void addField(const QString &templ, const QString &dataset, const QString &name, const QString &category = "Name",
                  int order = 1);
    void addRule(const QString &templ, const QString &dataset, const QString &fields, const QString &hr,
                 const QString &reference = {}, const QString &script = {});
    int count(const QString &sql);
    QString value(const QString &sql);
    QStringList column(const QString &sql);
    std::unique_ptr<TfrmTemplates> templates(const QString &id = QStringLiteral("MYOB01"));

    QTemporaryDir m_folders;
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TPaylinkTables> m_module;
    std::unique_ptr<ScriptedUiServices> m_ui;
};

void TestTemplateScreens::initTestCase()
{
    PS_REQUIRE_BACKEND();
}

void TestTemplateScreens::init()
{
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    // The HR fields that rules refer to by id: HRFields "53" shows as "Last Name". Fields 53 and
    // 70 are both called Surname but belong to different tables, so a mix-up of the two shows in
    // the alias.
    for (auto [id, table, field, alias] : {std::tuple{48, "Staff.DAT", "MiddleName", "Middle Name"},
                                          std::tuple{52, "Staff.DAT", "FirstName", "First Name"},
                                          std::tuple{53, "Staff.DAT", "Surname", "Last Name"},
                                          std::tuple{60, "Staff.DAT", "Gender", "Gender"},
                                          std::tuple{70, "Spouse.DAT", "Surname", "Spouse Surname"}})
        m_fixture->addRow("rbField", {{"Id", id}, {"TableName", table}, {"FieldName", field}, {"FieldAlias", alias},
                                      {"UserAlias", alias}, {"ImportVisible", true}, {"ImportCategory", "Name"}});
    m_fixture->table(QStringLiteral("Table"));
    m_module = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    // A failed check in init() makes Qt Test skip the test function, so no test runs on a module
    // that did not open.
    QVERIFY(!m_module->openFailed());
    m_fixture->addRow("PLDisplayCategory", {{"Id", "Name"}, {"Name", "Name"}});
    // The generator key at 0 leads to "myob01" as the next id for this program. The tests on new
    // templates count on that exact text.
    m_fixture->addRow("PLProgram", {{"Id", "myob"}, {"Name", "MYOB Accounting"}, {"TemplateGenKey", 0}});
    m_fixture->addRow("PLProgram", {{"Id", "payroll"}, {"Name", "Haldrow"}});
    m_fixture->addRow("PLTemplate", {{"Id", "Payroll"}, {"Name", "Payroll"}, {"ProgramId", "payroll"}});
    m_fixture->addRow("PLTemplate", {{"Id", "MYOB01"}, {"Name", "Myob"}, {"ProgramId", "myob"}});
    // Both datasets have a field named Surname. A step that looks for a field or rule by its name
    // alone, without the dataset, would hit the wrong one and fail a test.
    for (const char *dataset : {"Employee", "Spouse"})
        m_fixture->addRow("PLProgramDataset", {{"TemplateId", "MYOB01"}, {"DatasetName", dataset},
                                               {"DatasetSql", "select Surname, FirstName from Emp"}, {"IsEmployeeSub", true}});
    addField("MYOB01", "Employee", "Surname", "Name", 1);
    addField("MYOB01", "Employee", "FirstName", "Name", 2);
    // This field has neither a category nor a rule, so tests can pick it to make a new one.
    addField("MYOB01", "Employee", "Sex", "", 3);
    addField("MYOB01", "Spouse", "Surname", "Name", 1);
    // The one rule with a script. It lets the copy test tell rules that were copied from scripts
    // that were not.
    addRule("MYOB01", "Employee", "Surname", "53", QString(), "begin end.");
    addRule("MYOB01", "Employee", "FirstName", "52");
    addRule("MYOB01", "Spouse", "Surname", "70");
    m_fixture->addRow("PLDelphiDatasets", {{"TemplateId", "MYOB01"}, {"DatasetName", "Employee"}, {"Unit", "CustomTables"},
                                           {"DelphiTable", "TcusStaff"}, {"TableOrder", 1}});
    m_ui = std::make_unique<ScriptedUiServices>();
}

void TestTemplateScreens::cleanup()
{
    // Taken down in the reverse of the order init() builds them, so that the module closes while
    // the fixture with its database is still there.
    m_ui.reset();
    m_module.reset();
    m_fixture.reset();
}

void TestTemplateScreens::addField(const QString &templ, const QString &dataset, const QString &name,
                                   const QString &category, int order)
{
    m_fixture->addRow("PLPayrollField", {{"TemplateId", templ}, {"DatasetName", dataset}, {"FieldName", name},
                                         {"FieldDescription", name}, {"DisplayOrder", order},
                                         {"DisplayCategoryId", category.isEmpty() ? QVariant() : category},
                                         {"VisibleToUser", true}, {"Sorted", false}});
}

// Lookup follows from the fields: "FirstName,Sex" holds a comma and makes a lookup rule, "Surname"
// does not. A script that is not given is stored as null, which the "is not null" counts depend
// on.
void TestTemplateScreens::addRule(const QString &templ, const QString &dataset, const QString &fields, const QString &hr,
                                  const QString &reference, const QString &script)
{
    m_fixture->addRow("PLRule", {{"TemplateId", templ}, {"DatasetName", dataset}, {"PayrollFields", fields},
                                 {"HRFields", hr}, {"ReferenceTableRule", reference}, {"IsActive", true},
                                 {"CustomScript", script.isEmpty() ? QVariant() : script}, {"Lookup", fields.contains(u',')}});
}

// The argument is what follows "from": a table name, with a "where" part if wanted.
int TestTemplateScreens::count(const QString &sql)
{
    return m_module->RunSql(QStringLiteral("select count(*) as N from ") + sql, QStringLiteral("N")).toInt();
}

// The query has to name its result V, as that is the column read.
QString TestTemplateScreens::value(const QString &sql)
{
    return m_module->RunSql(sql, QStringLiteral("V"));
}

// The first column of all rows, in the order the query yields them. A caller that expects several
// rows must order the query or sort the list.
QStringList TestTemplateScreens::column(const QString &sql)
{
    auto query = m_module->DBFunctions().CreateQuery(sql, false);
    QStringList values;
    for (query->open(); !query->eof(); query->next())
        values << query->field(0)->asString();
    return values;
}

// Prepare() loads the template and can refuse; the caller then gets null instead of a half-filled
// window.
std::unique_ptr<TfrmTemplates> TestTemplateScreens::templates(const QString &id)
{
    auto window = std::make_unique<TfrmTemplates>(*m_module);
    if (!window->Prepare(id))
        return nullptr;
    return window;
}

// New template ------------------------------------------------------------------------------

void TestTemplateScreens::newTemplateComplaints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("nothing") << "" << "" << "Enter a template name, \r\nChoose a Program then try again.";
    // The name is taken as "Payroll" already: blanks around it and upper or lower case make no
    // difference.
    QTest::newRow("name of another case") << " PAYROLL " << "MYOB Accounting" << "This is such template namethen try again.";
    // Both complaints go into one message, so the user need not press OK twice to learn of the
    // second.
    QTest::newRow("taken name, no program") << "myob" << "" << "This is such template name, \r\nChoose a Program then try again.";
    QTest::newRow("no program") << "Fresh" << "" << "Choose a Program then try again.";
    // One character more than the 30 allowed.
    QTest::newRow("too long") << QString(31, u'x') << "MYOB Accounting"
                              << "Enter a template name of at most 30 characters then try again.";
}

void TestTemplateScreens::newTemplateComplaints()
{
    QFETCH(QString, name);
    QFETCH(QString, program);
    QFETCH(QString, complaint);
    TfrmNewTemplate dialog(*m_module);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Template"));
    dialog.edtName->setText(name);
    // An empty program text stands for no choice: findText() gives -1 when there is no such entry,
    // and that index clears the combo box.
    dialog.cboProgram->setCurrentIndex(dialog.cboProgram->findText(program));
    dialog.OkClick();
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs.first().caption, QStringLiteral("Warning!"));
    QCOMPARE(m_ui->dialogs.first().lines.value(0), complaint);
    // The id stays empty as long as nothing was created; callers can go by that.
    QVERIFY(dialog.TemplateId.isEmpty());
    QCOMPARE(count("PLTemplate"), 2);
}

void TestTemplateScreens::newTemplateCopiesEverythingButScripts()
{
    TfrmNewTemplate dialog(*m_module);
    dialog.edtName->setText(QStringLiteral("Myob copy"));
    dialog.cboCopyFrom->setCurrentIndex(dialog.cboCopyFrom->findText(QStringLiteral("Myob")));
    QCOMPARE(dialog.cboProgram->currentText(), QStringLiteral("MYOB Accounting")); // follows the copied template
    dialog.OkClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The new id differs from the copied template's only in case. The counts below are right only
    // if the database keeps "myob01" and "MYOB01" apart.
    QCOMPARE(dialog.TemplateId, QStringLiteral("myob01"));
    QCOMPARE(value("select Name as V from PLTemplate where Id = 'myob01'"), QStringLiteral("Myob copy"));
    QCOMPARE(count("PLProgramDataset where TemplateId = 'myob01'"), 2);
    QCOMPARE(count("PLPayrollField where TemplateId = 'myob01'"), 4);
    QCOMPARE(count("PLRule where TemplateId = 'myob01'"), 3);
    QCOMPARE(count("PLDelphiDatasets where TemplateId = 'myob01' and DelphiTable = 'TcusStaff'"), 1);
    // The copy takes all three rules but drops the script of the one that has one, while the next
    // check makes sure that the original keeps it.
    QCOMPARE(count("PLRule where TemplateId = 'myob01' and CustomScript is not null"), 0);
    QCOMPARE(count("PLRule where TemplateId = 'MYOB01' and CustomScript is not null"), 1);
    QVERIFY(m_ui->dialogs.isEmpty());
    // The module's template list knows the new one at once.
    TfrmNewTemplate again(*m_module);
    // Complaints() is called directly, so the name is checked without storing anything. The name
    // in capitals must be found taken although it was created a moment ago.
    again.edtName->setText(QStringLiteral("MYOB COPY"));
    again.cboProgram->setCurrentIndex(1);
    QCOMPARE(again.Complaints(), QStringLiteral("This is such template namethen try again."));

    // The template import's use: program preset, neither list open.
    TfrmNewTemplate preset(*m_module);
    // With the program preset, the user can enter a name and nothing else, since the imported file
    // brings the program and the rows.
    preset.PresetProgram(QStringLiteral("myob"));
    QCOMPARE(preset.cboProgram->currentText(), QStringLiteral("MYOB Accounting"));
    QVERIFY(!preset.cboProgram->isEnabled());
    QVERIFY(!preset.cboCopyFrom->isEnabled());
}

void TestTemplateScreens::failingCopyLeavesNothing()
{
    // Rows left behind under the id the generator gives next make the copy fail half way.
    m_fixture->addRow("PLPayrollField", {{"TemplateId", "myob01"}, {"DatasetName", "Employee"}, {"FieldName", "Surname"}});
    TfrmNewTemplate dialog(*m_module);
    dialog.edtName->setText(QStringLiteral("Broken"));
    dialog.cboCopyFrom->setCurrentIndex(dialog.cboCopyFrom->findText(QStringLiteral("Myob")));
    dialog.OkClick();
    QVERIFY(dialog.TemplateId.isEmpty());
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    QCOMPARE(count("PLTemplate where Name = 'Broken'"), 0);
    QCOMPARE(count("PLProgramDataset where TemplateId = 'myob01'"), 0);
    // The one row left is the one planted above. The copy must take back its own rows without
    // touching what was there before.
    QCOMPARE(count("PLPayrollField where TemplateId = 'myob01'"), 1);
    QCOMPARE(m_ui->dialogs.size(), 1); // the error report
    // OkClick() has to leave the busy state on the way out of a failure too, or the application
    // would go on looking busy.
    QCOMPARE(m_ui->busyDepth, 0);
}

// Rule list -----------------------------------------------------------------------------

void TestTemplateScreens::ruleListGroupsAndBands()
{
    auto window = templates();
    QVERIFY(window);
    window->show();
    QCOMPARE(window->windowTitle(), QStringLiteral("Choose items - Myob"));
    // One row for each rule, not for each field: Sex has no rule and does not show.
    QCOMPARE(window->TmemTemplate().recordCount(), 3);
    QTreeWidget *grouped = window->dbgTemplate->groupedView();
    QCOMPARE(grouped->topLevelItemCount(), 2);
    QCOMPARE(grouped->topLevelItem(0)->text(0), QStringLiteral("Dataset : Employee (2)"));
    QCOMPARE(grouped->topLevelItem(0)->child(0)->text(1), QStringLiteral("Surname --> Last Name"));
    const QList<Toolkit::GridBand> bands = window->dbgTemplate->bands();
    QCOMPARE(bands.size(), 2);
    QCOMPARE(bands.at(1).caption, QStringLiteral("Display"));
    // The "Display" band and its columns are hidden until the Advanced button is down. The checks
    // below go through both states.
    QVERIFY(!bands.at(1).visible);
    QVERIFY(window->dbgTemplate->isColumnHidden(QStringLiteral("Rec")));
    QVERIFY(window->dbgTemplate->isColumnHidden(QStringLiteral("InPayIdList")));
    // isVisibleTo() asks whether the button itself is hidden, whatever the state of the window
    // around it.
    QVERIFY(!window->btnAdd->isVisibleTo(window.get()));
    QCOMPARE(window->btnChooseSort->toolTip(), QStringLiteral("Choose primary sort order for lists"));
    QCOMPARE(window->btnAdvanced->toolTip(), QStringLiteral("Show Advanced Functions"));
    window->btnAdvanced->setChecked(true);
    // Retried while events run, as the buttons need not appear within the setChecked() call.
    QTRY_VERIFY(window->btnAdd->isVisibleTo(window.get()));
    QVERIFY(window->btnGlobalScripts->isVisibleTo(window.get()));
    QVERIFY(!window->dbgTemplate->isColumnHidden(QStringLiteral("Rec")));
    QVERIFY(!window->dbgTemplate->isColumnHidden(QStringLiteral("ReadOnly_")));
    QVERIFY(!window->dbgTemplate->bandHeader()->bandRect(1).isEmpty());
    window->reject();
}

void TestTemplateScreens::deletingARuleKeepsTheOtherDatasetsField()
{
    auto window = templates();
    // A rule is found by dataset and field together. Employee and Spouse both have a Surname, and
    // the deletion must take just the Employee's.
    QVERIFY(window->TmemTemplate().locate(QStringLiteral("DatasetName;FieldName"), {"Employee", "Surname"}));
    m_ui->answers << answer(DialogResult::No);
    window->DeleteClick();
    // After No all three rules are still there.
    QCOMPARE(count("PLRule where TemplateId = 'MYOB01'"), 3);
    m_ui->answers << answer(DialogResult::Yes);
    window->DeleteClick();
    QCOMPARE(m_ui->dialogs.last().text, QStringLiteral("Are you sure you want to delete this rule?"));
    QCOMPARE(m_ui->dialogs.last().caption, QStringLiteral("Confirm"));
    QCOMPARE(column("select DatasetName || '.' || PayrollFields from PLRule where TemplateId = 'MYOB01' order by 1"),
             (QStringList{"Employee.FirstName", "Spouse.Surname"}));
    // Deleting a rule removes the mapping, not the payroll field it was for, so both Surname
    // fields remain.
    QCOMPARE(count("PLPayrollField where TemplateId = 'MYOB01' and FieldName = 'Surname'"), 2);
    QCOMPARE(window->TmemTemplate().recordCount(), 2);
}

void TestTemplateScreens::chooseSortLeavesOneSortedRowInBold()
{
    // Another dataset starts out with the mark. Choosing a field must clear it throughout the
    // template, not just within the dataset of the chosen field.
    m_module->RunSql(QStringLiteral("update PLPayrollField set Sorted = True where DatasetName = 'Spouse'"));
    auto window = templates();
    window->show();
    Engine::MemTable &rows = window->TmemTemplate();
    QVERIFY(rows.locate(QStringLiteral("DatasetName;FieldName"), {"Spouse", "Surname"}));
    QVERIFY(!window->btnChooseSort->isEnabled()); // only for the employee's fields
    QVERIFY(rows.locate(QStringLiteral("DatasetName;FieldName"), {"Employee", "FirstName"}));
    QVERIFY(window->btnChooseSort->isEnabled());
    window->ChooseSortClick();
    QCOMPARE(text(rows), QStringLiteral("FirstName")); // back on the focused row
    QCOMPARE(column("select DatasetName || '.' || FieldName from PLPayrollField where TemplateId = 'MYOB01' and Sorted = True"),
             QStringList{"Employee.FirstName"});
    // Counts the marks in the window's own rows as well. The database could be right while the
    // list still showed two sorted fields.
    int sorted = 0;
    for (const QVariantList &row : rows.columnValues({rows.fieldByName("Sorted"), rows.fieldByName("FieldName")}))
        sorted += row.value(0).toBool() ? 1 : 0;
    QCOMPARE(sorted, 1);
    QTreeWidget *grouped = window->dbgTemplate->groupedView();
    QTreeWidgetItem *employee = grouped->topLevelItem(0);
    // Looked up from the tree at each try, because grouping the rows again replaces the items and
    // a pointer kept from before could be stale.
    QTRY_VERIFY(grouped->topLevelItem(0)->child(1)->font(1).bold()); // FirstName, second by display order
    employee = grouped->topLevelItem(0);
    QVERIFY(!employee->child(0)->font(1).bold());
    // This is the row that had the mark when the window opened, so its bold type must be gone.
    QVERIFY(!grouped->topLevelItem(1)->child(0)->font(1).bold());
    window->reject();
}

void TestTemplateScreens::cancelledEditorDropsTheAddedRowAndReloads()
{
    auto window = templates();
    // Takes the place of running the mapping window; the number returned counts as the dialog's
    // result.
    window->runMapping = [](TfrmMapping &mapping) {
        mapping.PickPayrollNode(QStringLiteral("Employee-Sex")); // a new rule in the window's template
        return int(QDialog::Rejected);
    };
    window->AddClick();
    QCOMPARE(window->TmemTemplate().recordCount(), 3);
    // Picking the node had already put a rule into the template that the window shares with the
    // editor. After Cancel the template must be back at three rules, and not only the list.
    QCOMPARE(window->Template().PayrollFields.Count(), 3);
    QCOMPARE(count("PLRule where TemplateId = 'MYOB01'"), 3);

    // OK keeps the picked rule, saved.
    window->runMapping = [](TfrmMapping &mapping) {
        mapping.PickPayrollNode(QStringLiteral("Employee-Sex"));
        mapping.AddHRRow();
        mapping.PickHRField(60);
        // OkClick() tells whether the save worked. Accepted is returned only then, as the window
        // itself would close only then.
        return mapping.OkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    window->AddClick();
    QCOMPARE(window->TmemTemplate().recordCount(), 4);
    QCOMPARE(value("select HRFields as V from PLRule where TemplateId = 'MYOB01' and PayrollFields = 'Sex'"), QStringLiteral("60"));
}

// Lets a save fail in the middle and checks three things: the editor is told, the database keeps
// its old values, and the list goes back to what is stored.
void TestTemplateScreens::failedMappingSaveKeepsTheEditorOpen()
{
    auto window = templates();
    QVERIFY(window->TmemTemplate().locate(QStringLiteral("DatasetName;FieldName"), {"Employee", "Surname"}));
    bool saved = true;
    window->runMapping = [&](TfrmMapping &mapping) {
        mapping.AddHRRow();
        mapping.PickHRField(48);
        // The same key twice: the store refuses the save.
        TPayrollField twin = *mapping.Rule();
        // The twin keeps the name and dataset of the rule being edited, so saving the template has
        // to write the same key twice.
        twin.HRFields.Clear();
        mapping.Template()->PayrollFields.AddPayrollField(twin);
        saved = mapping.OkClick();
        return int(QDialog::Rejected); // the user gives up
    };
    window->EditClick();
    QVERIFY(!saved);
    QCOMPARE(m_ui->dialogs.size(), 1); // the store's message
    // The rule had become 53 and 48 in the editor. Plain "53" shows that no part of the failed
    // save was kept.
    QCOMPARE(value("select HRFields as V from PLRule where TemplateId = 'MYOB01' and DatasetName = 'Employee' "
                   "and PayrollFields = 'Surname'"),
             QStringLiteral("53"));
    // The list shows the template as stored again.
    QCOMPARE(window->Template().PayrollFields.Count(), 3);
    QVERIFY(window->TmemTemplate().locate(QStringLiteral("DatasetName;FieldName"), {"Employee", "Surname"}));
    QCOMPARE(text(window->TmemTemplate(), "Rule"), QStringLiteral("Surname --> Last Name"));
}

void TestTemplateScreens::editingARowSavesTheTemplate()
{
    auto window = templates();
    QVERIFY(window->TmemTemplate().locate(QStringLiteral("DatasetName;FieldName"), {"Spouse", "Surname"}));
    window->show();
    // The Read Only column belongs to the advanced ones, so it has to be shown before its box can
    // be ticked.
    window->btnAdvanced->setChecked(true);
    QTreeWidget *grouped = window->dbgTemplate->groupedView();
    // Grouped again after each change: the item is looked up afresh.
    auto spouse = [grouped] { return grouped->topLevelItem(1)->child(0); };
    spouse()->setCheckState(0, Qt::Unchecked); // Active?
    // Lets the list group itself again before the next lookup, so that the second change goes to
    // the new item.
    QCoreApplication::processEvents();
    spouse()->setCheckState(6, Qt::Checked); // Read Only
    // One row of the list feeds two tables: Active goes to PLRule, Read Only to PLPayrollField.
    // Saving may come later through the event loop, hence the retries.
    QTRY_COMPARE(value("select IsActive as V from PLRule where TemplateId = 'MYOB01' and DatasetName = 'Spouse'").toLower(),
                 QStringLiteral("false"));
    QTRY_COMPARE(value("select ReadOnly as V from PLPayrollField where TemplateId = 'MYOB01' and DatasetName = 'Spouse'").toLower(),
                 QStringLiteral("true"));
    // The rule of the same name in the other dataset must stay active.
    QCOMPARE(value("select IsActive as V from PLRule where TemplateId = 'MYOB01' and DatasetName = 'Employee' "
                   "and PayrollFields = 'Surname'").toLower(),
             QStringLiteral("true"));
    // A read-only cell refuses.
    QCoreApplication::processEvents();
    // The rule text is derived from the mapping, so a typed text is thrown away and the old one
    // comes back. The two boxes changed before must survive this.
    spouse()->setText(1, QStringLiteral("typed"));
    QCOMPARE(spouse()->text(1), QStringLiteral("Surname --> Spouse Surname"));
    QVERIFY(!spouse()->checkState(0));
    QVERIFY(spouse()->checkState(6));
    window->reject();
}

void TestTemplateScreens::manyRulesShowInOrder()
{
    m_fixture->addRow("PLProgramDataset", {{"TemplateId", "MYOB01"}, {"DatasetName", "Big"}});
    for (int i = 0; i < 2000; ++i) {
        // Added backwards: i = 0 makes F1999 with display order 1999, and i = 1999 makes F0000
        // with order 0. A list that just kept the stored order would begin with F1999.
        const QString name = QStringLiteral("F%1").arg(1999 - i, 4, 10, QLatin1Char('0'));
        addField("MYOB01", "Big", name, "Name", 1999 - i);
        addRule("MYOB01", "Big", name, "53");
    }
    auto window = templates();
    Engine::MemTable &rows = window->TmemTemplate();
    // The 2000 new rules and the three seeded ones.
    QCOMPARE(rows.recordCount(), 2003);
    QStringList shown;
    for (const QVariantList &row : rows.columnValues({rows.fieldByName("DatasetName"), rows.fieldByName("FieldName")}))
        if (row.value(0).toString() == QLatin1String("Big"))
            shown << row.value(1).toString();
    QCOMPARE(shown.first(), QStringLiteral("F0000"));
    QCOMPARE(shown.last(), QStringLiteral("F1999"));
    QTreeWidget *grouped = window->dbgTemplate->groupedView();
    QCOMPARE(grouped->topLevelItem(0)->text(0), QStringLiteral("Dataset : Big (2000)"));
    QCOMPARE(grouped->topLevelItem(0)->child(1999)->text(1), QStringLiteral("F1999 --> Last Name"));
}

// Mapping -----------------------------------------------------------------------------------

void TestTemplateScreens::mappingStoresHrFieldsAndSeparators()
{
    TTemplate templ;
    // Load() reads through DBFunctions, so it has to be set first.
    templ.DBFunctions = &m_module->DBFunctions();
    templ.Load(QStringLiteral("MYOB01"));
    TfrmMapping mapping;
    // The mapping window works on the template itself, not on a copy, so the template must outlive
    // it. Here it does, being declared earlier.
    mapping.Execute(&templ, QStringLiteral("Surname"), QStringLiteral("Employee"));
    QCOMPARE(mapping.windowTitle(), QStringLiteral("Mapping"));
    QCOMPARE(mapping.HRRows().recordCount(), 1);
    QCOMPARE(mapping.RuleText(), QStringLiteral("Surname --> Last Name"));
    // A separator stands between a row and the one after it, so the last row cannot have one. With
    // one row, the first is also the last.
    QVERIFY(!mapping.separatorButtons.first()->isEnabled()); // a single row is the last
    QVERIFY(mapping.OkClick());
    QCOMPARE(value("select HRFields as V from PLRule where TemplateId = 'MYOB01' and DatasetName = 'Employee' and PayrollFields = 'Surname'"),
             QStringLiteral("53"));

    mapping.HRRows().first();
    QVERIFY(mapping.separatorButtons.first()->isEnabled() == false);
    mapping.AddHRRow();
    mapping.PickHRField(52);
    mapping.AddHRRow();
    mapping.PickHRField(48);
    mapping.HRRows().first();
    QVERIFY(mapping.separatorButtons.last()->isEnabled());
    // Applies to the row the cursor is on, the first, and so stands between fields 53 and 52.
    mapping.separatorButtons.at(6)->click(); // SEMICOLON
    mapping.HRRows().next();
    mapping.SeparatorClick(5); // SPACE
    mapping.HRRows().last();
    QVERIFY(!mapping.separatorButtons.at(5)->isEnabled());
    QCOMPARE(mapping.RuleText(), QStringLiteral("Surname --> Last Name{;}First Name{SPACE}Middle Name"));
    QVERIFY(mapping.OkClick());
    // Stored as field ids with the separator in braces between them: 53, semicolon, 52, space, 48.
    // The last id has nothing after it.
    QCOMPARE(value("select HRFields as V from PLRule where TemplateId = 'MYOB01' and DatasetName = 'Employee' and PayrollFields = 'Surname'"),
             QStringLiteral("53{;}52{SPACE}48"));
    QCOMPARE(value("select HRFields as V from PLRule where TemplateId = 'MYOB01' and DatasetName = 'Spouse'"), QStringLiteral("70"));

    // Deleting the last row leaves the new last one marked "{None}"; rows without a field go.
    m_ui->answers << answer(DialogResult::Yes);
    mapping.HRRows().last();
    // Removes field 48. Field 52 becomes the last row, so its {SPACE} must go too, which leaves
    // "53{;}52".
    mapping.DeleteHRRow();
    QCOMPARE(m_ui->dialogs.last().text, QStringLiteral("Are you sure you want to delete this rule item?"));
    mapping.AddHRRow();
    mapping.AddHRRow();
    QVERIFY(mapping.OkClick());
    QCOMPARE(value("select HRFields as V from PLRule where TemplateId = 'MYOB01' and DatasetName = 'Employee' and PayrollFields = 'Surname'"),
             QStringLiteral("53{;}52"));
}

void TestTemplateScreens::mappingWithoutChosenSeparatorStoresNone()
{
    TTemplate templ;
    templ.DBFunctions = &m_module->DBFunctions();
    templ.Load(QStringLiteral("MYOB01"));
    TfrmMapping mapping;
    // Without a field name the window opens with no rule chosen, and the rule text is empty until
    // a node is picked.
    mapping.Execute(&templ, QString(), QString());
    QVERIFY(mapping.RuleText().isEmpty());
    QCOMPARE(mapping.PayrollTree().recordCount(), 5); // one category node and four fields
    // The nodes go by dataset and field name with a hyphen between. Picking a field that has no
    // rule creates one.
    mapping.PickPayrollNode(QStringLiteral("Employee-Sex"));
    QVERIFY(mapping.Rule());
    QCOMPARE(mapping.Rule()->Name, QStringLiteral("Sex"));
    mapping.AddHRRow();
    mapping.PickHRField(52);
    QCOMPARE(text(mapping.HRRows(), "Separator"), QStringLiteral("None"));
    mapping.AddHRRow();
    mapping.PickHRField(53);
    // No separator means that the two names join directly in the rule text, while the stored form
    // says so openly with "{None}".
    QCOMPARE(mapping.RuleText(), QStringLiteral("Sex --> First NameLast Name"));
    QVERIFY(mapping.OkClick());
    QCOMPARE(value("select HRFields as V from PLRule where TemplateId = 'MYOB01' and PayrollFields = 'Sex'"),
             QStringLiteral("52{None}53"));
    TTemplate again;
    again.DBFunctions = &m_module->DBFunctions();
    again.Load(QStringLiteral("MYOB01"));
    // Reads the stored text back: "52{None}53" must part into two fields again. The field is also
    // found by its name in lower case.
    QCOMPARE(again.PayrollFields.FindField(QStringLiteral("sex"), QStringLiteral("Employee"))->HRFields.Count(), 2);
}

void TestTemplateScreens::valueRowsLastPairWins()
{
    TTemplate templ;
    templ.DBFunctions = &m_module->DBFunctions();
    templ.Load(QStringLiteral("MYOB01"));
    TfrmMapping mapping;
    mapping.Execute(&templ, QStringLiteral("FirstName"), QStringLiteral("Employee"));
    // Three rows go in and one pair comes out: the second M replaces the first, and F has no value
    // and is left out. That gives "M=Masculine".
    mapping.AddValueRow(QStringLiteral("M"), QStringLiteral("Male"));
    mapping.AddValueRow(QStringLiteral("F"), QString());
    mapping.AddValueRow(QStringLiteral("M"), QStringLiteral("Masculine"));
    QVERIFY(mapping.OkClick());
    QCOMPARE(value("select ReferenceTableRule as V from PLRule where TemplateId = 'MYOB01' and PayrollFields = 'FirstName'"),
             QStringLiteral("M=Masculine"));
    // Loaded again, the pairs are value rows.
    TfrmMapping reopened;
    templ.Load(QStringLiteral("MYOB01"));
    reopened.Execute(&templ, QStringLiteral("FirstName"), QStringLiteral("Employee"));
    // Only what was saved comes back, so the three rows entered have become one.
    QCOMPARE(reopened.ValueRows().recordCount(), 1);
    QCOMPARE(text(reopened.ValueRows(), "ImportValue"), QStringLiteral("Masculine"));
}

void TestTemplateScreens::plainRuleTurnedLookupReplacesThePairs()
{
    m_module->RunSql(QStringLiteral("update PLRule set ReferenceTableRule = 'F=Female,M=Male' where PayrollFields = 'FirstName'"));
    TTemplate templ;
    templ.DBFunctions = &m_module->DBFunctions();
    templ.Load(QStringLiteral("MYOB01"));
    TfrmMapping mapping;
    mapping.Execute(&templ, QStringLiteral("FirstName"), QStringLiteral("Employee"));
    QCOMPARE(mapping.ValueRows().recordCount(), 2);
    // Switches the same rule from value pairs to a lookup in a table. Both kinds are kept in
    // ReferenceTableRule, so the lookup text has to replace "F=Female,M=Male".
    mapping.chkLookup->setChecked(true);
    QCOMPARE(mapping.pnlValues->title(), QStringLiteral("Lookup Data Value"));
    QVERIFY(!mapping.btnChoosePayroll->isEnabled());
    // The rule's payroll field moves into the first lookup row, so it need not be chosen again.
    QCOMPARE(text(mapping.LookupRows(), "PayrollField"), QStringLiteral("FirstName"));
    mapping.PickLookupField(53, false);
    // With true the field is the one the lookup returns; with false it is the one compared with
    // the row's payroll field.
    mapping.PickLookupField(60, true);
    mapping.AddLookupRow();
    mapping.PickLookupPayrollField(QStringLiteral("Sex"));
    mapping.PickLookupField(52, false);
    QCOMPARE(mapping.RuleText(), QStringLiteral("FirstName,Sex --> First Name"));
    QVERIFY(mapping.OkClick());
    // Table, then the compared fields in the order of the payroll fields, then the returned field.
    // FirstName goes with Surname and Sex with FirstName, and Gender is the result.
    QCOMPARE(value("select ReferenceTableRule as V from PLRule where TemplateId = 'MYOB01' and PayrollFields = 'FirstName,Sex'"),
             QStringLiteral("Staff.DAT;Surname,FirstName;Gender"));
    // The rule is now stored under "FirstName,Sex". The row under its former name must not stay
    // behind as a second rule.
    QCOMPARE(count("PLRule where TemplateId = 'MYOB01' and PayrollFields = 'FirstName'"), 0);
    mapping.chkLookup->setChecked(false);
    QCOMPARE(mapping.pnlValues->title(), QStringLiteral("Data Value Mappings"));
}

// Field set-up -------------------------------------------------------------------------------

void TestTemplateScreens::refreshDerivesFields_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("fields");
    // An alias wins over the column name, and a table prefix is cut off. The fields stored before
    // appear in neither form, so they go.
    QTest::newRow("aliases and dots") << "select e.EMPNO AS PayrollKey, e.BIRTHDATE from Employee e"
                                      << QStringList{"BIRTHDATE", "PayrollKey"};
    // The comma inside the parentheses does not part the list, so there is one field, not two.
    QTest::newRow("a call with a comma") << "select coalesce(a,b) as X from t" << QStringList{"X"};
    QTest::newRow("no select keeps the fields") << "exec GetEmployees" << QStringList{"FirstName", "Sex", "Surname", "name"};
    // Name and FIRSTNAME are not stored in that spelling, so they are added. The old name and
    // FirstName stay as well, since they differ from a selected field only in case. Sex matches
    // nothing and goes.
    QTest::newRow("another case is another row")
        << "select Name, Surname, FIRSTNAME from t" << QStringList{"FIRSTNAME", "FirstName", "Name", "Surname", "name"};
}

void TestTemplateScreens::refreshDerivesFields()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, fields);
    addField("MYOB01", "Employee", "name", "Name", 4);
    // Without rules the refresh has nothing to ask before it drops fields; that question has a
    // test of its own.
    m_module->RunSql(QStringLiteral("delete from PLRule"));
    m_module->RunSql(QStringLiteral("update PLProgramDataset set DatasetSql = :Sql where DatasetName = 'Employee'"), {},
                     {{QStringLiteral("Sql"), sql}});
    TfrmFieldSetup setup(*m_module);
    setup.Prepare();
    QCOMPARE(setup.windowTitle(), QStringLiteral("Field Setup"));
    QCOMPARE(setup.tblPayrollField().recordCount(), 0); // no dataset chosen yet
    setup.RefreshPayrollFields(QStringLiteral("MYOB01"), QStringLiteral("Employee"));
    QStringList stored = column("select FieldName from PLPayrollField where TemplateId = 'MYOB01' and DatasetName = 'Employee'");
    // Sorted here by character code, capitals before small letters, as the expected lists are. The
    // database's own order could differ.
    std::sort(stored.begin(), stored.end());
    QCOMPARE(stored, fields);
    if (sql.startsWith(QLatin1String("exec")))
        QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("No field names were found")));
    QCOMPARE(count("PLPayrollField where DatasetName = 'Spouse'"), 1);
}

void TestTemplateScreens::refreshAsksBeforeDroppingRuledFields()
{
    // The new SQL yields Sex alone, so Surname and FirstName would be dropped, and both have
    // rules.
    m_module->RunSql(QStringLiteral("update PLProgramDataset set DatasetSql = 'select Sex from t' where DatasetName = 'Employee'"));
    TfrmFieldSetup setup(*m_module);
    setup.Prepare();
    m_ui->answers << answer(DialogResult::No);
    setup.RefreshPayrollFields(QStringLiteral("MYOB01"), QStringLiteral("Employee"));
    QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("Surname")));
    QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("FirstName")));
    // After No all three fields are still there, including the ones the SQL no longer has.
    QCOMPARE(count("PLPayrollField where TemplateId = 'MYOB01' and DatasetName = 'Employee'"), 3);
    m_ui->answers << answer(DialogResult::Yes);
    setup.RefreshPayrollFields(QStringLiteral("MYOB01"), QStringLiteral("Employee"));
    QCOMPARE(column("select FieldName from PLPayrollField where TemplateId = 'MYOB01' and DatasetName = 'Employee'"),
             QStringList{"Sex"});
    // With Yes the rules go along with their fields, so that no rule points at a field that is
    // gone.
    QCOMPARE(count("PLRule where TemplateId = 'MYOB01' and DatasetName = 'Employee'"), 0);
    QCOMPARE(count("PLRule where DatasetName = 'Spouse'"), 1);

    // The filter of an entry without fields offers to fill them.
    m_module->RunSql(QStringLiteral("delete from PLPayrollField where DatasetName = 'Spouse'"));
    m_ui->answers << answer(DialogResult::Yes);
    setup.SetFilterEntry(QStringLiteral("Myob - Spouse"));
    QCOMPARE(m_ui->dialogs.last().text,
             QStringLiteral("There are no payroll fields for this dataset, would you like to automatically populate these?"));
    QCOMPARE(setup.lblFilter->text(), QStringLiteral("Myob - Spouse"));
    // Spouse had one field when seeded, but its SQL selects Surname and FirstName, and the filling
    // goes by the SQL.
    QCOMPARE(setup.tblPayrollField().recordCount(), 2);
}

void TestTemplateScreens::datasetRulesAndLinksGoWithIt()
{
    TfrmFieldSetup setup(*m_module);
    setup.Prepare();
    // The deletion acts on the current row, so the cursor has to be put there first.
    QVERIFY(setup.tblProgramDataset().locate(QStringLiteral("TemplateId;DatasetName"), {"MYOB01", "Employee"}));
    m_ui->answers << answer(DialogResult::Yes);
    setup.DeleteDatasetClick();
    QCOMPARE(m_ui->dialogs.last().caption, QStringLiteral("Warning!"));
    QCOMPARE(m_ui->dialogs.last().text,
             QStringLiteral("Are you sure you want to delete this dataset? This will delete all associated payroll fields!"));
    QCOMPARE(count("PLProgramDataset where TemplateId = 'MYOB01'"), 1);
    QCOMPARE(count("PLPayrollField where DatasetName = 'Employee'"), 0);
    QCOMPARE(count("PLRule where DatasetName = 'Employee'"), 0);
    // The one seeded link belonged to Employee.
    QCOMPARE(count("PLDelphiDatasets"), 0);
    QCOMPARE(count("PLRule where DatasetName = 'Spouse'"), 1);
    // The filter offers one entry for each dataset left, which is Spouse's.
    QCOMPARE(setup.cboFilter->count(), 1);
}

void TestTemplateScreens::datasetNamesAreChecked()
{
    TfrmFieldSetup setup(*m_module);
    setup.Prepare();
    setup.AddDatasetClick();
    // Adding a row has to switch editing on by itself, or the user could not fill it in.
    QVERIFY(setup.btnAllowEdit->isChecked());
    QVERIFY(setup.cboTemplate->isEnabled());
    TtvnDBISAMTable &datasets = setup.tblProgramDataset();
    datasets.fieldByName("TemplateId")->setAsString(QStringLiteral("MYOB01"));
    // PostPending() returns false for a row it refuses and leaves it in editing, so that the user
    // can correct it instead of typing it again.
    QVERIFY(!setup.PostPending()); // no name
    QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("Enter a dataset name")));
    QVERIFY(datasets.isEditing());
    datasets.fieldByName("DatasetName")->setAsString(QStringLiteral("Spouse"));
    QVERIFY(!setup.PostPending());
    QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("already has a dataset named Spouse")));
    QVERIFY(datasets.isEditing());
    // A page change waits for the row.
    setup.pgcSetup->setCurrentIndex(1);
    // The row is still refused, so the page change is undone and the first page stays in front.
    QCOMPARE(setup.pgcSetup->currentIndex(), 0);
    datasets.fieldByName("DatasetName")->setAsString(QStringLiteral("Leave"));
    setup.pgcSetup->setCurrentIndex(1);
    // With a name that is free, changing the page stores the row on the way.
    QCOMPARE(setup.pgcSetup->currentIndex(), 1);
    setup.show();
    QTRY_VERIFY(setup.btnRefresh->isVisibleTo(&setup));
    QVERIFY(!setup.btnAdd->isVisibleTo(&setup));
    QCOMPARE(count("PLProgramDataset where TemplateId = 'MYOB01'"), 3);
    // The new entry is already in the filter, sorted in between Employee and Spouse.
    QCOMPARE(setup.cboFilter->findText(QStringLiteral("Myob - Leave")), 1);
}

void TestTemplateScreens::newLinkCarriesTheDataset()
{
    // The units and their tables are handed in, which makes the choices known to the test.
    TfrmDelphiTables links(*m_module, nullptr,
                           {{"CommonTables", {"TcomCompany"}}, {"CustomTables", {"TcusStaff", "TcusPay"}}, {"CustomTables1", {"TcusLeave"}}});
    QCOMPARE(links.windowTitle(), QStringLiteral("Link to Delphi Tables"));
    links.Prepare(QStringLiteral("MYOB01"), QStringLiteral("Spouse"));
    QCOMPARE(links.Links().recordCount(), 0);
    links.NewClick();
    QCOMPARE(text(links.Links(), "Unit"), QStringLiteral("CustomTables"));
    links.Links().fieldByName("DelphiTable")->setAsString(QStringLiteral("TcusPay"));
    // Leaving the window stores the row still being entered.
    links.btnExit->click();
    QCOMPARE(count("PLDelphiDatasets where TemplateId = 'MYOB01' and DatasetName = 'Spouse' and Unit = 'CustomTables' "
                   "and DelphiTable = 'TcusPay'"),
             1);
    QCOMPARE(links.TablesOfUnit(QStringLiteral("CustomTables1")), QStringList{"TcusLeave"});
    // A unit that is not in the map gets the tables listed under CommonTables.
    QCOMPARE(links.TablesOfUnit(QStringLiteral("Anything")), QStringList{"TcomCompany"});
    links.NewClick();
    // No answer is queued here, as a row that was never stored is dropped without a question.
    links.DeleteClick(); // an inserted row is only cancelled
    // The seeded link of Employee and the one just made for Spouse.
    QCOMPARE(count("PLDelphiDatasets"), 2);
}

void TestTemplateScreens::templateFilesThroughTheServices()
{
    PayrollLinkServices services;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Myob.sql"));
    QVERIFY(services.ExportTemplate(QStringLiteral("MYOB01"), path));
    // Removed after the export, so the file still has three rules while the database has two.
    m_module->RunSql(QStringLiteral("delete from PLRule where DatasetName = 'Spouse'"));

    // The name exists: Yes brings the file's rows back under the same id.
    m_ui->answers << answer(DialogResult::Yes);
    QCOMPARE(services.ImportTemplate(path, nullptr), QStringLiteral("MYOB01"));
    QCOMPARE(m_ui->dialogs.last().text, QStringLiteral("A template called Myob already exists. Do you wish to override this?"));
    QCOMPARE(m_ui->dialogs.last().caption, QStringLiteral("Confirm"));
    QCOMPARE(count("PLRule where TemplateId = 'MYOB01'"), 3);
    QCOMPARE(count("PLTemplate"), 2);

    // A file with a statement of another kind: refused, shown, nothing changed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // The rows before this line are still valid, but a file is taken as a whole or not at all.
    file.write("DELETE FROM PLTemplate;\r\n");
    file.close();
    m_ui->answers << answer(DialogResult::Yes);
    QVERIFY(services.ImportTemplate(path, nullptr).isEmpty());
    QVERIFY(m_ui->dialogs.last().text.contains(QStringLiteral("cannot be imported")));
    QCOMPARE(count("PLRule where TemplateId = 'MYOB01'"), 3);
    QCOMPARE(count("PLTemplate"), 2);
    // An unknown template id makes the export return false.
    QVERIFY(!services.ExportTemplate(QStringLiteral("NOPE"), path));
}

// Script editor and automatic processing -------------------------------------------------

void TestTemplateScreens::scriptEditorClosingRules()
{
    TfrmScript editor;
    QCOMPARE(editor.windowTitle(), QStringLiteral("Custom Scripting"));
    QCOMPARE(editor.jvScript->toPlainText().split(u'\n').size(), 12);
    QVERIFY(!editor.btnRunMain->isVisibleTo(&editor));
    QVERIFY(!editor.btnTestCode->isVisibleTo(&editor));
    QCOMPARE(editor.jvScript->gutterText(3), QStringLiteral("03"));
    // A script of nothing but a line break counts as empty, so closing the window needs no
    // question about saving.
    editor.SetScript(QStringLiteral("\n"));
    editor.reject();
    QVERIFY(editor.Script().isEmpty());
    QCOMPARE(editor.result(), int(QDialog::Rejected));
    editor.SetScript(QStringLiteral("begin end."));
    // Clear closes the window as accepted with an empty script. That is how a caller can tell
    // removing a script from cancelling.
    editor.btnClear->click();
    QVERIFY(editor.Script().isEmpty());
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    editor.SetScript(QStringLiteral("begin x := 1; end."));
    editor.btnSave->click();
    QCOMPARE(editor.Script(), QStringLiteral("begin x := 1; end."));

    // The global scripts: an empty column receives the default, Cancel writes nothing.
    m_fixture->addRow("PLGlobal", {{"Id", 1}, {"DefaultBeforeImportScript", "begin end."}, {"AfterImportScript", "stored"}});
    auto window = templates();
    window->runScript = [](TfrmScript &script) {
        // Saved without typing anything, so what ends up in the column is the default the window
        // was opened with.
        script.btnSave->click();
        return script.result();
    };
    window->GlobalScriptClick(TfrmTemplates::GlobalScript::BeforeImport);
    for (auto &d : m_ui->dialogs) qDebug() << d.text;
    QCOMPARE(value("select BeforeImportScript as V from PLGlobal"), QStringLiteral("begin end."));
    window->runScript = [](TfrmScript &script) {
        script.SetScript(QStringLiteral("changed"));
        script.btnCancel->click();
        return script.result();
    };
    window->GlobalScriptClick(TfrmTemplates::GlobalScript::AfterImport);
    // The text was changed in the editor before Cancel, so this proves that the change was
    // dropped.
    QCOMPARE(value("select AfterImportScript as V from PLGlobal"), QStringLiteral("stored"));
}

void TestTemplateScreens::checkSyntaxReports()
{
    TfrmScript editor;
    editor.CheckSyntaxClick();
    // The text a new editor starts with passes the check, and a passed check shows no message.
    QVERIFY(m_ui->dialogs.isEmpty());
    editor.SetScript(QStringLiteral("unit A;\nprocedure Main;\nbegin\n"));
    editor.btnCheckSyntax->click();
    QCOMPARE(m_ui->dialogs.size(), 1);
    QCOMPARE(m_ui->dialogs.first().text,
             QStringLiteral("Errors in compiling: 'end' expected but end of script found at line 4, column 1"));
}

// Two companies share one template. Switching off all datasets of one must switch off that
// company's setting and leave the other's alone.
void TestTemplateScreens::autoDatasetSetsTheCompanysAuto()
{
    m_fixture->addRow("PLSetting", {{"CompanyId", "AC01"}, {"TemplateId", "MYOB01"}, {"Auto", true}});
    m_fixture->addRow("PLSetting", {{"CompanyId", "BC02"}, {"TemplateId", "MYOB01"}, {"Auto", true}});
    for (const char *company : {"AC01", "BC02"})
        for (const char *dataset : {"Employee", "Spouse"})
            m_fixture->addRow("PLAutoDataset", {{"CompanyCode", company}, {"TemplateId", "MYOB01"}, {"DatasetName", dataset},
                                                {"Auto", true}});
    // Starts at -1, so that the check below also fails if the callback was never run.
    int shown = -1;
    const bool any = TFAutoDataset::ExecuteForCompany(*m_module, QStringLiteral("AC01"), nullptr, [&](TFAutoDataset &window) {
        QCOMPARE(window.windowTitle(), QStringLiteral("Automatic Process Options"));
        QCOMPARE(window.size(), QSize(338, 142));
        Engine::DataSet &rows = m_module->dataSet(QStringLiteral("tblAutoDataset"));
        // Four rows are stored, but the table is filtered to the company asked for, which leaves
        // two.
        shown = rows.recordCount();
        for (rows.first(); !rows.eof(); rows.next()) {
            rows.edit();
            rows.fieldByName("Auto")->setAsBoolean(false);
        }
        window.close();
    });
    QCOMPARE(shown, 2);
    // The result says whether any dataset of the company is still automatic; the same answer is
    // stored in its PLSetting row.
    QVERIFY(!any);
    QCOMPARE(value("select Auto as V from PLSetting where CompanyId = 'AC01'").toLower(), QStringLiteral("false"));
    QCOMPARE(value("select Auto as V from PLSetting where CompanyId = 'BC02'").toLower(), QStringLiteral("true"));
    QCOMPARE(count("PLAutoDataset where Auto = True"), 2);
    // The table belongs to the module and is shared, so a filter left on would hide the other
    // companies' rows from its next user.
    QVERIFY(!m_module->dataSet(QStringLiteral("tblAutoDataset")).isFiltered());
}

// Shows the windows one by one and saves their pictures. A test fails if a window does not appear
// or its picture cannot be written; what the pictures show is not compared with anything.
void TestTemplateScreens::screenshots()
{
    auto window = templates();
    window->resize(760, 400);
    window->show();
    window->btnAdvanced->setChecked(true);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(TestSupport::grabToPng(*window, QStringLiteral("payroll-templates")));

    TfrmMapping mapping;
    // Uses the template inside the rule list window, which therefore has to stay alive while the
    // mapping window is in use.
    mapping.Execute(&window->Template(), QStringLiteral("Surname"), QStringLiteral("Employee"));
    mapping.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mapping));
    QVERIFY(TestSupport::grabToPng(mapping, QStringLiteral("payroll-mapping")));
    mapping.btnChoosePayroll->click();
    QVERIFY(TestSupport::grabToPng(mapping, QStringLiteral("payroll-mapping-payroll-fields")));
    mapping.close();

    TfrmNewTemplate dialog(*m_module);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(TestSupport::grabToPng(dialog, QStringLiteral("payroll-new-template")));

    TfrmFieldSetup setup(*m_module);
    setup.Prepare();
    setup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&setup));
    QVERIFY(TestSupport::grabToPng(setup, QStringLiteral("payroll-field-setup")));
    setup.pgcSetup->setCurrentIndex(1);
    setup.SetFilterEntry(QStringLiteral("Myob - Employee"));
    QVERIFY(TestSupport::grabToPng(setup, QStringLiteral("payroll-field-setup-fields")));
    setup.pgcSetup->setCurrentIndex(2);
    QVERIFY(TestSupport::grabToPng(setup, QStringLiteral("payroll-field-setup-hr")));
    setup.close();

    TfrmDelphiTables links(*m_module, nullptr, {{"CustomTables", {"TcusStaff"}}});
    links.Prepare(QStringLiteral("MYOB01"), QStringLiteral("Employee"));
    links.show();
    QVERIFY(QTest::qWaitForWindowExposed(&links));
    QVERIFY(TestSupport::grabToPng(links, QStringLiteral("payroll-delphi-tables")));
    links.close();

    TfrmScript editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(TestSupport::grabToPng(editor, QStringLiteral("payroll-script")));
    editor.close();

    // init() seeds no automatic datasets, so a row is added to give the window something to show.
    m_fixture->addRow("PLAutoDataset", {{"CompanyCode", "AC01"}, {"TemplateId", "MYOB01"}, {"DatasetName", "Employee"}, {"Auto", true}});
    TFAutoDataset::ExecuteForCompany(*m_module, QStringLiteral("AC01"), nullptr, [](TFAutoDataset &autoWindow) {
        autoWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&autoWindow));
        QVERIFY(TestSupport::grabToPng(autoWindow, QStringLiteral("payroll-auto-datasets")));
        autoWindow.close();
    });
}

// The windows need a full widget application, unlike the template file tests.
QTEST_MAIN(TestTemplateScreens)
#include "tst_templatescreens.moc"
