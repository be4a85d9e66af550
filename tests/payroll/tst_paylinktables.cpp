/*
 * Exercises the payroll link's data module against real tables: column layout, seeds, opening,
 * options, template ids, settings handlers, the queue of payroll changes and the renaming of a
 * company code. Each test gets newly created tables and a module opened on them, the fixture being
 * built first and released last. Test rows mostly go in through the fixture, outside the module's
 * own data sets, so a test that needs the module to see them refreshes the data set or calls
 * OpenPayrollConnections() again. Edits made through settings() do reach the module's handlers.
 * Results are mostly read back with SQL through count(), independently of the module's cursors.
 */
#include "HrFixture.h"
#include "TestBackend.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/PayrollTexts.h"
#include "payroll/link/TemplateIds.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "foundation/OptionsStore.h"
#include "platform/AppState.h"
#include "shared/MemIniFile.h"
#include "shared/Scramblers.h"
#include "shared/SealedSecret.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/PayrollLinkSeeds.h"
#include "toolkit/GridColours.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestPaylinkTables : public QObject
{
    Q_OBJECT

private slots:
    // Set once, before any module is made, because the rename test has a password sealed with this
    // key and then opened again. The folder lasts as long as the test object.
    void initTestCase() { SealedSecret::setDefaultKeyFile(m_keys.filePath(QStringLiteral("HR_Loc.key"))); }
    void init();
    void cleanup();

    void tablesKeepTheirColumnOrder_data();
    void tablesKeepTheirColumnOrder();
    void seedsAreWrittenOnceAndFollowTheDictionary();
    void failedOpenIsReportedAndStopsTheStart();
    void optionsBringTheirListColours();
    void settingsEventsAreBound();

    void templateIdsCountOnAndFit_data();
    void templateIdsCountOnAndFit();
    void templateIdsPassOverTakenIdsAndNameAnUnknownProgram();
    void twoProgramsDrawDistinctIds();

    void templateChangeRebuildsTheAutomaticDatasets();
    void emptyTemplateSwitchesTheLinkOff();
    void activeTemplateOfCompanyNeedsAnActiveSetting();

    void queueHoldsOneRowPerChange();
    void queueOperationsOnAnAbsentPairChangeNothing();

    void renameMovesEveryRowAndKeepsThePassword();
    void renameWithoutSettingMovesTheOtherRows();
    void failedRenameChangesNothing();

private:
    qint64 count(const QString &sql, const QVariantMap &values = {});
    void addProgram(const QString &id, const QVariant &counter);
    // The module's own settings data set. Setting TemplateId through it fills DataSource and
    // rebuilds the automatic datasets.
    TtvnDBISAMTable &settings() { return m_module->table(QStringLiteral("tblSettings")); }

    QTemporaryDir m_keys;
    std::unique_ptr<HrFixture> m_fixture;
    // Declared after the fixture so that it is destroyed first even without cleanup().
    std::unique_ptr<TPaylinkTables> m_module;
};

void TestPaylinkTables::init()
{
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    m_fixture->table(QStringLiteral("rbField"));
    m_module = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    QVERIFY(!m_module->openFailed());
    // PLSetting has no test rows yet at this point. Tests that add a setting and then ask about
    // connections have to call this again.
    m_module->OpenPayrollConnections();
}

void TestPaylinkTables::cleanup()
{
    m_module.reset();
    m_fixture.reset();
}

qint64 TestPaylinkTables::count(const QString &sql, const QVariantMap &values)
{
    Engine::Database *db = m_fixture->database(QStringLiteral("DBPayLink"));
    // Takes the first column of the first row, so it also serves to read a single value such as
    // TemplateGenKey. No row at all gives 0 as well, and a parameter missing from the map is
    // passed as an invalid QVariant.
    return Engine::DatabaseSql::run(*db, sql, [&](const QString &name) { return values.value(name); }, true)
        .rows.value(0)
        .value(0)
        .toLongLong();
}

// The counter is a QVariant so that a test can pass an empty one, for a program that has never
// drawn an id.
void TestPaylinkTables::addProgram(const QString &id, const QVariant &counter)
{
    m_fixture->addRow(QStringLiteral("PLProgram"),
                      {{"Id", id}, {"Name", id.toUpper()}, {"TemplateGenKey", counter}});
}

// The order is the template export's file format.
void TestPaylinkTables::tablesKeepTheirColumnOrder_data()
{
    // Each row gives a table and its complete column list. The lists are compared whole, so a
    // column that is added, dropped or moved fails here until the expected list is changed with
    // it.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("PLProgram") << "PLProgram"
                               << QStringList{"Id", "Name", "UserInstructions", "DefaultDriver", "AllowCreate",
                                              "TemplateGenKey", "DSNCreateInfo", "DBTextCreateInfo", "DBFileFilter",
                                              "DBDefaultExt", "ProgramFileFilter", "ProgramDefaultExt", "File",
                                              "Registry", "LinkingKey"};
    QTest::newRow("PLTemplate") << "PLTemplate" << QStringList{"Id", "Name", "ProgramId"};
    QTest::newRow("PLProgramDataset") << "PLProgramDataset"
                                      << QStringList{"TemplateId", "DatasetName", "DatasetSql", "IsEmployeeSub",
                                                     "UseLinkingKeys", "LinkingKey"};
    QTest::newRow("PLPayrollField") << "PLPayrollField"
                                    << QStringList{"TemplateId", "DatasetName", "FieldName", "FieldDescription",
                                                   "DisplayOrder", "DisplayCategoryId", "HRFieldId", "VisibleToUser",
                                                   "TableCode", "AddNew", "ReadOnly", "LinkingKey", "Sorted"};
    QTest::newRow("PLRule") << "PLRule"
                            << QStringList{"TemplateId", "DatasetName", "PayrollFields", "HRFields", "DisplayOrder",
                                           "ReferenceTableRule", "CustomScript", "IsActive", "InPayrollKeysList",
                                           "DisplayInProc", "Rec", "LinkingKey", "Lookup"};
    QTest::newRow("PLDelphiDatasets") << "PLDelphiDatasets"
                                      << QStringList{"TemplateId", "DatasetName", "Unit", "DelphiTable", "TableOrder",
                                                     "OpenOnly", "LinkingKey"};
    QTest::newRow("PLDisplayCategory") << "PLDisplayCategory" << QStringList{"Id", "Name", "LinkingKey"};
    QTest::newRow("PLGlobal") << "PLGlobal"
                              << QStringList{"Id", "BeforeImportScript", "AfterImportScript", "ImportTableScript",
                                             "DefaultBeforeImportScript", "DefaultImportTableScript",
                                             "DefaultAfterImportScript", "LinkingKey"};
    QTest::newRow("PLImportSetting") << "PLImportSetting"
                                     << QStringList{"InsertAll", "UpdateAll", "IncludeTerminated", "ErrorLogFile",
                                                    "LinkingKey"};
    QTest::newRow("PLSetting") << "PLSetting"
                               << QStringList{"CompanyId", "DataSource", "UserName", "Password", "TemplateId", "Active",
                                              "Auto", "LinkingKey"};
    QTest::newRow("PLCompanyDSN") << "PLCompanyDSN"
                                  << QStringList{"Code", "CompanyName", "DSNName", "PayrollDataLocation", "IsActive",
                                                 "Driver", "PayrollProgDir", "LinkingKey"};
    QTest::newRow("PLAutoDataset") << "PLAutoDataset"
                                   << QStringList{"Code", "CompanyCode", "TemplateId", "DatasetName", "IsEmployeeSub",
                                                  "Auto"};
    QTest::newRow("PayrollUpdate") << "PayrollUpdate" << QStringList{"Id", "StaffCode", "Flag", "Created", "ErrorMsg"};
}

void TestPaylinkTables::tablesKeepTheirColumnOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    const Engine::TableDef *definition = Catalogue::findTable(table);
    // An unknown table gives a null definition, which has to stop the test before it is
    // dereferenced.
    QVERIFY(definition);
    QCOMPARE(definition->database, QStringLiteral("DBPayLink"));
    QStringList stored;
    // The order is read from the table as created, not from the catalogue definition.
    const Engine::DataSet &cursor = m_fixture->table(table);
    for (int i = 0; i < cursor.fieldCount(); ++i)
        stored << cursor.field(i)->fieldName();
    QCOMPARE(stored, columns);
}

void TestPaylinkTables::seedsAreWrittenOnceAndFollowTheDictionary()
{
    // MedicalHist is the category no delivered row covers, so it must be added. Phone, in the next
    // row, is already covered and must not be added again.
    m_fixture->addRow(QStringLiteral("rbField"),
                      {{"Id", 89}, {"TableName", "Inoculation.DAT"}, {"FieldName", "BoosterDate"},
                       {"FieldAlias", "Booster"}, {"ImportCategory", "MedicalHist"}});
    m_fixture->addRow(QStringLiteral("rbField"),
                      {{"Id", 58}, {"TableName", "Phone.DAT"}, {"FieldName", "Number"}, {"FieldAlias", "Number"},
                       {"ImportCategory", "Phone"}});
    Engine::Database &product = *m_fixture->database(QStringLiteral("DBCustom"));
    Engine::Database &common = *m_fixture->database(QStringLiteral("DBCommon"));
    PayrollLinkSeeds::writeMissing(product, common);
    // The second call is the point: it has to find everything present, or the counts below would
    // be too high.
    PayrollLinkSeeds::writeMissing(product, common);
    QCOMPARE(count(QStringLiteral("select count(*) from PLGlobal where Id = 1")), 1);
    // Eleven delivered, three later ones, and the dictionary's category that had none.
    QCOMPARE(count(QStringLiteral("select count(*) from PLDisplayCategory")), 15);
    // A category taken from the dictionary has no separate display name, so its id serves as the
    // name too; the delivered LeaveAccr below has a name of its own.
    QCOMPARE(count(QStringLiteral("select count(*) from PLDisplayCategory where Id = 'MedicalHist' and Name = 'MedicalHist'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PLDisplayCategory where Id = 'LeaveAccr' and Name = 'Leave Accrual'")), 1);
}

void TestPaylinkTables::failedOpenIsReportedAndStopsTheStart()
{
    if (TestBackend::isPostgres())
        QSKIP("A missing folder is an embedded database's failure");
    m_module.reset();
    QTemporaryDir dir;
    LocationSettings missing;
    // The temporary folder exists but "gone" inside it is never created, which is what makes the
    // open fail.
    missing.CommonDir = dir.filePath(QStringLiteral("gone"));
    missing.CustomDir = dir.filePath(QStringLiteral("gone"));
    // Dialogs and the flag are cleared so that what is found afterwards comes from this one open.
    m_fixture->ui.dialogs.clear();
    AppState::instance().databaseError = false;
    // The constructor does not throw on a failed open. The failure shows in openFailed(), in the
    // application-wide flag and in exactly one dialog.
    TPaylinkTables module(missing);
    QVERIFY(module.openFailed());
    QVERIFY(AppState::instance().databaseError);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    // Lines in this message are parted by carriage returns alone. Only the fixed beginning is
    // compared, as the database's own words may follow it.
    QVERIFY2(m_fixture->ui.dialogs.first().text.contains(
                 QStringLiteral("(28) PaylinkData.PaylinkTablesCreate\rProblem Accessing Custom Files\r\r")),
             qPrintable(m_fixture->ui.dialogs.first().text));
    // A module that failed to open can still be asked for its connections and has none.
    QCOMPARE(module.Payrolls().Count(), 0);
    // The flag belongs to the application state shared by the tests, so it is put back for those
    // that follow.
    AppState::instance().databaseError = false;
}

void TestPaylinkTables::optionsBringTheirListColours()
{
    MemIniFile options;
    // Seven names where eight are looked for: clRed, the first, becomes the grid highlight, and
    // the eighth, the report row, has to fall back to its default of 187, 187, 187.
    options.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("colourValues"),
                        QStringLiteral("clRed,clLime,clWhite,clYellow,clMaroon,clSilver,clAqua"));
    m_module->setAppIni(options);
    QCOMPARE(m_module->AppIni().text(), options.text());
    QCOMPARE(Toolkit::GridColours::instance().gridHighlight(), QColor(Qt::red));
    QCOMPARE(Toolkit::GridColours::instance().reportRow(), QColor(187, 187, 187)); // the missing eighth
    // Options without colours must bring the default highlight back instead of leaving red in
    // place. The colours are a shared instance, so this also undoes the change for later tests.
    m_module->setAppIni(MemIniFile());
    QCOMPARE(Toolkit::GridColours::instance().gridHighlight(), QColor(193, 163, 163));
}

void TestPaylinkTables::settingsEventsAreBound()
{
    // Both lists have to be empty: no handler may lack its binding, and none may be listed as
    // pending while it is bound.
    QCOMPARE(m_module->unboundHandlers(), QStringList());
    QCOMPARE(m_module->boundAndPending(), QStringList());
    const TtvnDBISAMTable &row = m_module->table(QStringLiteral("tblSettings"));
    QCOMPARE(row.fieldByName(QStringLiteral("UserName"))->displayLabel(), QStringLiteral("User Name"));
    // LookupTemplate is not a stored column of PLSetting; it exists in the module's data set alone
    // and is given its label there.
    QCOMPARE(row.fieldByName(QStringLiteral("LookupTemplate"))->displayLabel(), QStringLiteral("Template"));
    QVERIFY(row.fieldByName(QStringLiteral("CompanyId"))->isRequired());
}

void TestPaylinkTables::templateIdsCountOnAndFit_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QVariant>("counter");
    QTest::addColumn<QString>("id");
    // 5 + 1 = 6, padded to two digits.
    QTest::newRow("counter 5") << "myob" << QVariant(5) << "myob06";
    // A missing counter counts as 0, so the first id ends in 01.
    QTest::newRow("no counter yet") << "myob" << QVariant() << "myob01";
    // 9 + 1 = 10 takes two places, so the ten-letter program id is cut to eight to stay within ten
    // characters.
    QTest::newRow("ten characters") << "abcdefghij" << QVariant(9) << "abcdefgh10";
    // 99 + 1 = 100 takes three places, so one more letter goes and seven remain.
    QTest::newRow("three digits") << "abcdefghij" << QVariant(99) << "abcdefg100";
    // Four letters and three digits make seven characters, so nothing is cut.
    QTest::newRow("short id, three digits") << "myob" << QVariant(100) << "myob101";
}

void TestPaylinkTables::templateIdsCountOnAndFit()
{
    QFETCH(QString, program);
    QFETCH(QVariant, counter);
    QFETCH(QString, id);
    addProgram(program, counter);
    QCOMPARE(m_module->GenerateTemplateId(program), id);
    QVERIFY(id.size() <= 10);
    // The drawn number is stored, so the next draw goes on from it. An empty counter turns into 0
    // and is expected to be stored as 1.
    QCOMPARE(count(QStringLiteral("select TemplateGenKey from PLProgram where Id = :Id"), {{"Id", program}}),
             counter.toInt() + 1);
}

void TestPaylinkTables::templateIdsPassOverTakenIdsAndNameAnUnknownProgram()
{
    addProgram(QStringLiteral("myob"), 5);
    // Takes the very id that counter 5 would give next, so the draw has to move on to myob07.
    m_fixture->addRow(QStringLiteral("PLTemplate"), {{"Id", "myob06"}, {"Name", "Mine"}, {"ProgramId", "myob"}});
    QCOMPARE(m_module->GenerateTemplateId(QStringLiteral("myob")), QStringLiteral("myob07"));
    // myob07 was never saved as a template, yet it is not handed out twice: the counter itself
    // advanced with the draw.
    QCOMPARE(m_module->GenerateTemplateId(QStringLiteral("myob")), QStringLiteral("myob08"));
    try {
        m_module->GenerateTemplateId(QStringLiteral("nosuch"));
        // QFAIL returns from the test instead of throwing, so the catch below does not swallow it.
        QFAIL("an unknown program gave an id");
    } catch (const std::exception &error) {
        QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("nosuch")));
    }
}

// Another program draws from the same counter at the same time, on a connection of its own.
void TestPaylinkTables::twoProgramsDrawDistinctIds()
{
    constexpr int Draws = 15;
    addProgram(QStringLiteral("myob"), 0);
    // Written by the other thread without a lock, like the failure text; neither may be read
    // before wait() has returned true.
    QStringList theirs;
    QString failure;
    const TestDatabase &data = m_fixture->data();
    std::unique_ptr<QThread> other(QThread::create([&] {
        // An exception leaving the thread's function would end the whole program, so it is caught
        // here, carried out as text and checked by the main thread.
        try {
            // The thread makes its own session and connection, so the two sides meet in the
            // database and not in a shared object.
            auto session = data.newSession(QStringLiteral("sesOtherProgram"));
            Engine::Database *payLink =
                session->addDatabase(QStringLiteral("DBPayLink"), data.isPostgres() ? QString() : data.folder());
            payLink->open();
            for (int i = 0; i < Draws; ++i)
                theirs << PayrollTemplateIds::next(*payLink, QStringLiteral("myob"));
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }));
    other->start();
    QStringList ours;
    // Draws while the other thread may be drawing too. How the draws interleave is left open,
    // which is why only the combined result is checked below.
    for (int i = 0; i < Draws; ++i)
        ours << m_module->GenerateTemplateId(QStringLiteral("myob"));
    QVERIFY(other->wait(60000));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QStringList all = ours + theirs;
    // One id given out twice would leave the set smaller than 2 * 15 = 30.
    QCOMPARE(QSet<QString>(all.cbegin(), all.cend()).size(), 2 * Draws);
    // Starting from 0, thirty draws must leave exactly 30. A lower number would mean that one side
    // had overwritten the other's increase.
    QCOMPARE(count(QStringLiteral("select TemplateGenKey from PLProgram where Id = 'myob'")), 2 * Draws);
}

void TestPaylinkTables::templateChangeRebuildsTheAutomaticDatasets()
{
    m_fixture->addRow(QStringLiteral("PLTemplate"), {{"Id", "Myob"}, {"Name", "Myob"}, {"ProgramId", "myob"}});
    // Two employee datasets and one that is not: the first two are expected to end up as a single
    // Masterfile row.
    for (const auto &[name, employee] : {std::pair{"Employee", true}, {"ContactDetails", true}, {"LeaveAccruals", false}})
        m_fixture->addRow(QStringLiteral("PLProgramDataset"),
                          {{"TemplateId", "Myob"}, {"DatasetName", name}, {"IsEmployeeSub", employee}});
    // A leftover of an earlier template, which the rebuild has to remove.
    m_fixture->addRow(QStringLiteral("PLAutoDataset"), {{"CompanyCode", "AC01"}, {"TemplateId", "Old"}, {"DatasetName", "Gone"}});
    m_fixture->addRow(QStringLiteral("PLCompanyDSN"), {{"Code", "AC01"}});

    TtvnDBISAMTable &row = settings();
    row.append();
    row.fieldByName(QStringLiteral("CompanyId"))->setAsString(QStringLiteral("AC01"));
    // Ticked on purpose before the template is set, so that the check below can see the template
    // change switch it off.
    row.fieldByName(QStringLiteral("Active"))->setAsBoolean(true);
    // Comes after CompanyId because the data source name includes the company code: MYOB, an
    // underscore, then AC01.
    row.fieldByName(QStringLiteral("TemplateId"))->setAsString(QStringLiteral("Myob"));
    // Checked before post(), so the name and the cleared flag come from the change of the field,
    // not from saving the row.
    QCOMPARE(row.fieldByName(QStringLiteral("DataSource"))->asString(), QStringLiteral("MYOB_AC01"));
    QVERIFY(!row.fieldByName(QStringLiteral("Active"))->asBoolean());
    row.post();

    auto autoDatasets = m_fixture->newCursor(QStringLiteral("PLAutoDataset"));
    QStringList rows;
    // Each row is written as name/IsEmployeeSub/Auto, in the order the cursor delivers them.
    for (autoDatasets->first(); !autoDatasets->eof(); autoDatasets->next())
        rows << autoDatasets->fieldByName(QStringLiteral("DatasetName"))->asString() + QLatin1Char('/')
                    + autoDatasets->fieldByName(QStringLiteral("IsEmployeeSub"))->asString() + QLatin1Char('/')
                    + autoDatasets->fieldByName(QStringLiteral("Auto"))->asString();
    // Three datasets give two rows, both with Auto off, and the old "Gone" row is no longer there.
    QCOMPARE(rows, (QStringList{"Masterfile/True/False", "LeaveAccruals/False/False"}));
    QCOMPARE(count(QStringLiteral("select count(*) from PLCompanyDSN where DSNName = 'MYOB_AC01'")), 1);
    // The connection query shows the new data source although the test has not called
    // OpenPayrollConnections() since the change.
    QCOMPARE(m_module->dataSet(QStringLiteral("qryConnInfo")).fieldByName(QStringLiteral("DataSource"))->asString(),
             QStringLiteral("MYOB_AC01"));
    // Not a column of PLSetting: the name is brought in by the company code.
    QCOMPARE(row.fieldByName(QStringLiteral("CompanyName"))->asString(), QStringLiteral("Acme Manufacturing"));
    QCOMPARE(row.fieldByName(QStringLiteral("LookupTemplate"))->asString(), QString()); // the list was read before
}

void TestPaylinkTables::emptyTemplateSwitchesTheLinkOff()
{
    m_fixture->addRow(QStringLiteral("PLSetting"),
                      {{"CompanyId", "AC01"}, {"TemplateId", "Myob"}, {"DataSource", "MYOB_AC01"}, {"Active", true}});
    m_fixture->addRow(QStringLiteral("PLAutoDataset"), {{"CompanyCode", "AC01"}, {"TemplateId", "Myob"}, {"DatasetName", "Masterfile"}});
    TtvnDBISAMTable &row = settings();
    // The row was added outside this data set, so it is read again before locate() looks for it.
    row.refresh();
    QVERIFY(row.locate(QStringLiteral("CompanyId"), QStringLiteral("AC01")));
    row.edit();
    // Null instead of an empty text. Once posted, this must remove the company's automatic
    // datasets, empty DataSource and clear Active.
    row.fieldByName(QStringLiteral("TemplateId"))->clear();
    row.post();
    QCOMPARE(count(QStringLiteral("select count(*) from PLAutoDataset where CompanyCode = 'AC01'")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from PLSetting where DataSource is null and Active = False")), 1);
}

void TestPaylinkTables::activeTemplateOfCompanyNeedsAnActiveSetting()
{
    m_fixture->addRow(QStringLiteral("PLSetting"), {{"CompanyId", "AC01"}, {"TemplateId", "Myob"}, {"Active", false}});
    m_module->OpenPayrollConnections();
    Engine::DataSet &connections = m_module->dataSet(QStringLiteral("qryConnInfo"));
    // 0 is the answer for a company whose setting has a template but is not active. The same row
    // gives 6 once the flag is set.
    QCOMPARE(Custom::ActiveTemplateOfCompany(connections, QStringLiteral("AC01")), 0);
    m_fixture->table(QStringLiteral("PLSetting")).refresh();
    // Edits whatever row is current, which is enough here because the table holds a single
    // setting.
    m_fixture->table(QStringLiteral("PLSetting")).edit();
    m_fixture->table(QStringLiteral("PLSetting")).fieldByName(QStringLiteral("Active"))->setAsBoolean(true);
    m_fixture->table(QStringLiteral("PLSetting")).post();
    // The flag was changed outside the module, so the connections are read again before they are
    // asked.
    m_module->OpenPayrollConnections();
    QCOMPARE(Custom::ActiveTemplateOfCompany(connections, QStringLiteral("AC01")), 6);
    QCOMPARE(m_module->Payrolls().Find(QStringLiteral("AC01"))->TemplateId, QStringLiteral("Myob"));
    // The code is matched with its case, and a code that is not found gives a null pointer.
    QVERIFY(!m_module->Payrolls().Find(QStringLiteral("ac01")));
}

void TestPaylinkTables::queueHoldsOneRowPerChange()
{
    m_module->AddPayrollUpdate(HrFixture::StaffSmith, 2);
    // The repeat must pass quietly: the module accepts a change that is already queued without
    // adding a row or throwing.
    m_module->AddPayrollUpdate(HrFixture::StaffSmith, 2);
    // Another program queues the same change: the table refuses a second row.
    auto other = m_fixture->newCursor(QStringLiteral("PayrollUpdate"));
    other->append();
    other->fieldByName(QStringLiteral("StaffCode"))->setAsInteger(HrFixture::StaffSmith);
    other->fieldByName(QStringLiteral("Flag"))->setAsInteger(2);
    // Past the module, the table's own key refuses the pair of staff code and flag, so the rule
    // also holds between programs.
    QVERIFY_THROWS_EXCEPTION(Engine::DuplicateKey, other->post());
    // Drops the refused row so that the cursor is not left in the middle of an insert.
    other->cancel();
    m_module->AddPayrollUpdate(HrFixture::StaffSmith, 1);
    // Two rows, flags 2 and 1: the same person may be queued once for each flag.
    QCOMPARE(count(QStringLiteral("select count(*) from PayrollUpdate where StaffCode = :S"), {{"S", HrFixture::StaffSmith}}), 2);
    QVERIFY(m_module->PayrollUpdateExists(HrFixture::StaffSmith, 2));

    m_module->SetPayrollUpdateError(HrFixture::StaffSmith, 2, QStringLiteral("Payroll refused"));
    QCOMPARE(count(QStringLiteral("select count(*) from PayrollUpdate where Flag = 2 and ErrorMsg = 'Payroll refused'")), 1);
    m_module->DeletePayrollUpdate(HrFixture::StaffSmith, 2);
    QVERIFY(!m_module->PayrollUpdateExists(HrFixture::StaffSmith, 2));
    // Deleting goes by the pair, so the person's other change stays queued.
    QVERIFY(m_module->PayrollUpdateExists(HrFixture::StaffSmith, 1));
}

void TestPaylinkTables::queueOperationsOnAnAbsentPairChangeNothing()
{
    m_module->AddPayrollUpdate(HrFixture::StaffBrown, 1);
    // Each absent pair shares one half with the queued Brown/1: this one the person, the deletion
    // below the flag. Matching on one half alone would change or remove the row.
    m_module->SetPayrollUpdateError(HrFixture::StaffBrown, 2, QStringLiteral("nothing"));
    m_module->DeletePayrollUpdate(HrFixture::StaffSmith, 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PayrollUpdate")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PayrollUpdate where ErrorMsg is null")), 1);
}

void TestPaylinkTables::renameMovesEveryRowAndKeepsThePassword()
{
    QString scrambled = QStringLiteral("s3cret");
    // Scrambles the text in place with the first three characters of the old company code. After
    // the rename that key no longer fits the code, so the password has to be converted, not just
    // carried along.
    StrUtils::KeyedXorCrypt(scrambled, QStringLiteral("AC0"));
    m_fixture->addRow(QStringLiteral("PLSetting"), {{"CompanyId", "AC01"}, {"Password", scrambled}});
    m_fixture->addRow(QStringLiteral("PLCompanyDSN"), {{"Code", "AC01"}});
    m_fixture->addRow(QStringLiteral("PLAutoDataset"), {{"CompanyCode", "AC01"}, {"DatasetName", "Masterfile"}});
    m_module->RenameCompanyCode(QStringLiteral("AC01"), QStringLiteral("ZX09"));
    QCOMPARE(count(QStringLiteral("select count(*) from PLAutoDataset where CompanyCode = 'ZX09'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PLCompanyDSN where Code = 'ZX09'")), 1);
    TtvnDBISAMTable &row = settings();
    QVERIFY(row.locate(QStringLiteral("CompanyId"), QStringLiteral("ZX09")));
    const QString stored = row.fieldByName(QStringLiteral("Password"))->asString();
    // The rename stores the password in the sealed form, replacing the scrambled one.
    QVERIFY(SealedSecret::isSealed(stored));
    // Read back with the new code, the password must be the original text.
    QCOMPARE(TPaylinkTables::PayrollPassword(stored, QStringLiteral("ZX09")), QStringLiteral("s3cret"));
}

void TestPaylinkTables::renameWithoutSettingMovesTheOtherRows()
{
    m_fixture->addRow(QStringLiteral("PLCompanyDSN"), {{"Code", "AC01"}});
    m_fixture->addRow(QStringLiteral("PLAutoDataset"), {{"CompanyCode", "AC01"}, {"DatasetName", "Masterfile"}});
    // A second row for the same company, to show that the rename does not stop at the first.
    m_fixture->addRow(QStringLiteral("PLAutoDataset"), {{"CompanyCode", "AC01"}, {"DatasetName", "LeaveAccruals"}});
    m_module->RenameCompanyCode(QStringLiteral("AC01"), QStringLiteral("ZX09"));
    QCOMPARE(count(QStringLiteral("select count(*) from PLAutoDataset where CompanyCode = 'ZX09'")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from PLCompanyDSN where Code = 'ZX09'")), 1);
    // The missing setting neither stops the rename nor gets created by it.
    QCOMPARE(count(QStringLiteral("select count(*) from PLSetting")), 0);
}

void TestPaylinkTables::failedRenameChangesNothing()
{
    m_fixture->addRow(QStringLiteral("PLCompanyDSN"), {{"Code", "AC01"}});
    m_fixture->addRow(QStringLiteral("PLCompanyDSN"), {{"Code", "ZX09"}}); // the new code is taken
    m_fixture->addRow(QStringLiteral("PLAutoDataset"), {{"CompanyCode", "AC01"}, {"DatasetName", "Masterfile"}});
    m_fixture->addRow(QStringLiteral("PLSetting"), {{"CompanyId", "AC01"}});
    // The taken ZX09 in PLCompanyDSN makes the rename throw. The counts below then find the old
    // code in all three tables, so changes already made to the others must be undone with it.
    QVERIFY_THROWS_EXCEPTION(std::exception, m_module->RenameCompanyCode(QStringLiteral("AC01"), QStringLiteral("ZX09")));
    QCOMPARE(count(QStringLiteral("select count(*) from PLAutoDataset where CompanyCode = 'AC01'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PLSetting where CompanyId = 'AC01'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from PLCompanyDSN where Code = 'AC01'")), 1);
}

// No widgets are used here, so a plain core application without a display is enough.
QTEST_GUILESS_MAIN(TestPaylinkTables)
#include "tst_paylinktables.moc"
