// The payroll import of the Processes screen: the display options and row filter, the count
// and log texts, the data set lists, the auto run's log, the manual run with the leave accrual
// guard, and the invalid-link list.

#include "HrFixture.h"
#include "ScriptedPayroll.h"

#include "engine/Query.h"
#include "processes/processes/InvalidLinks.h"
#include "processes/processes/PayrollDatasets.h"
#include "processes/processes/PayrollImport.h"
#include "processes/processes/PayrollRows.h"
#include "shared/ShareState.h"

#include <QTest>

using PayrollRows::Choice;
using PayrollRows::DisplayOptions;

// QTest's addColumn and QFETCH carry values through the meta-type system, so both types are
// declared here, at file scope and ahead of the class whose data table uses them as columns.
Q_DECLARE_METATYPE(DisplayOptions)
Q_DECLARE_METATYPE(Choice)

class TestPayrollImport : public QObject
{
    Q_OBJECT

    static DisplayOptions options(bool showAll, bool newOnly, bool changedOnly)
    {
        // Only the three row choices are set. Every other option, such as terminated, keeps the
        // default of DisplayOptions, so the row filter test switches that one off by hand.
        DisplayOptions result;
        result.showAll = showAll;
        result.newOnly = newOnly;
        result.changedOnly = changedOnly;
        return result;
    }

    // Builds the row that a data set list would otherwise supply to an import run. The code is
    // that of the registered company whatever the company name is, so a row for "Nowhere Pty"
    // differs from a valid one by its name alone.
    static PayrollDatasets::Row dataset(const QString &company, const QString &name, bool master)
    {
        PayrollDatasets::Row row;
        row.code = HrFixture::RegistrationCode;
        row.companyName = company;
        row.isEmployeeSub = master;
        // A master row has no stored name, and the comparison rows scripted under an empty name
        // are the ones its run reads. Other data sets use the same name for storedName and
        // datasetName.
        row.storedName = master ? QString() : name;
        row.datasetName = master ? QStringLiteral("Masterfile") : name;
        // The name is appended in both cases, so callers pass an empty one with master: "Acme
        // Manufacturing" gives "Acme Manufacturing - Masterfile", while "Nowhere Pty" with "Leave"
        // gives "Nowhere Pty - Leave".
        row.dataset = company + (master ? QStringLiteral(" - Masterfile") : QStringLiteral(" - ") + name);
        return row;
    }

    // Walks the whole log from its first record and leaves the cursor at the end. The reference is
    // not const because reading moves that cursor. An empty log gives an empty list.
    static QStringList logLines(Engine::MemTable &log)
    {
        QStringList lines;
        for (log.first(); !log.eof(); log.next())
            lines << log.fieldByName(QStringLiteral("Log"))->asString();
        return lines;
    }

    // The databases in the context belong to the fixture, so a context must not be used after its
    // fixture is gone. The third member stays empty.
    static PayrollImport::Context context(HrFixture &fixture)
    {
        return {fixture.database(QStringLiteral("DBCustom")), fixture.database(QStringLiteral("DBCommon")), {}};
    }

    // Gives an employee a payroll key by editing the stored staff row. QVERIFY returns from this
    // helper only: if the employee is not found, the failure is recorded but the calling test
    // carries on with the key unset.
    static void setKey(HrFixture &fixture, qint64 staff, const QString &key)
    {
        TtvnDBISAMTable &rows = fixture.table(QStringLiteral("Staff"));
        QVERIFY(rows.locate(QStringLiteral("Code"), staff));
        rows.edit();
        rows.fieldByName(QStringLiteral("PayrollKey"))->setValue(key);
        rows.post();
    }

private slots:
    // Each row holds the options before a click, the box clicked, its new state and the options
    // expected afterwards. Exactly one of the three flags is set before and after in every row, so
    // the boxes behave as one choice.
    void rowChoices_data()
    {
        QTest::addColumn<DisplayOptions>("before");
        QTest::addColumn<Choice>("box");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<DisplayOptions>("after");
        QTest::newRow("check new only") << options(true, false, false) << Choice::NewOnly << true << options(false, true, false);
        QTest::newRow("check updated only") << options(false, true, false) << Choice::ChangedOnly << true
                                            << options(false, false, true);
        // Unchecking the box of the current choice falls back to showing all rows, since a state
        // with no choice is not allowed.
        QTest::newRow("uncheck new only") << options(false, true, false) << Choice::NewOnly << false
                                          << options(true, false, false);
        QTest::newRow("uncheck updated only") << options(false, false, true) << Choice::ChangedOnly << false
                                              << options(true, false, false);
        // ShowAll has no wider choice to fall back to, so unchecking it moves on to new rows only.
        QTest::newRow("uncheck new and upd") << options(true, false, false) << Choice::ShowAll << false
                                             << options(false, true, false);
    }

    void rowChoices()
    {
        QFETCH(DisplayOptions, before);
        QFETCH(Choice, box);
        QFETCH(bool, checked);
        QFETCH(DisplayOptions, after);
        // clicked returns the resulting options, and the whole structure is compared, so a change
        // to an option outside the three choices would fail here too.
        QVERIFY(PayrollRows::clicked(before, box, checked) == after);
    }

    void theRowFilterAndTheTexts()
    {
        // With updated rows only, a "New" row is turned away and an "Upd" row passes. Mismatches
        // are shown under this choice but not under new rows only.
        const DisplayOptions updatedOnly = options(false, false, true);
        QVERIFY(!PayrollRows::accept(updatedOnly, QStringLiteral("New"), true, QVariant()));
        QVERIFY(PayrollRows::accept(updatedOnly, QStringLiteral("Upd"), true, QVariant()));
        QVERIFY(PayrollRows::mismatchesShown(updatedOnly));
        QVERIFY(!PayrollRows::mismatchesShown(options(false, true, false)));
        DisplayOptions noTerminated;
        noTerminated.terminated = false;
        // Hiding terminated employees takes three things together: the option off, true as the
        // third argument, and a termination date. The next two lines take away the date and then
        // the flag, and the row is accepted each time.
        QVERIFY(!PayrollRows::accept(noTerminated, QStringLiteral("Upd"), true, QDate(2024, 1, 31)));
        QVERIFY(PayrollRows::accept(noTerminated, QStringLiteral("Upd"), true, QVariant()));
        QVERIFY(PayrollRows::accept(noTerminated, QStringLiteral("Upd"), false, QDate(2024, 1, 31)));

        QCOMPARE(PayrollRows::countLine(12, 3), QStringLiteral("12 entries     3 selected"));
        // The counts add up over the three calls. The second row carries a termination date but
        // lists only Surname as changed, so it is a plain update. The third lists TerminateDate
        // and counts both as an update and as a termination, which gives 1 new, 2 updates and 1
        // termination from three rows.
        PayrollRows::Counts counts;
        PayrollRows::count(counts, QStringLiteral("New"), QString(), QVariant());
        PayrollRows::count(counts, QStringLiteral("Upd"), QStringLiteral("Surname"), QDate(2024, 1, 31));
        PayrollRows::count(counts, QStringLiteral("Upd"), QStringLiteral("TerminateDate, Surname"), QDate(2024, 1, 31));
        QCOMPARE(PayrollRows::finishedLine(QStringLiteral("Acme - Masterfile"), counts),
                 QStringLiteral("Acme - Masterfile is finished - 1 new, 2 updates, 1 termination"));
        // The counts stand in the order new, updates, terminations. A zero count is left out of
        // the text, and a count of one takes the singular.
        QCOMPARE(PayrollRows::summary({0, 1, 2}), QStringLiteral("1 update, 2 terminations"));
        // With all counts at zero the dash is dropped along with the numbers.
        QCOMPARE(PayrollRows::finishedLine(QStringLiteral("X"), {}), QStringLiteral("X is finished"));
        // The first argument lists the key of each selected row, the second the number of rows
        // each key has. K1 is selected twice out of 2 and is complete; K2 is selected once out of
        // 3, so it is the key returned. When all keys are complete, as on the next line, no key is
        // named.
        QCOMPARE(PayrollRows::partialKey({"K1", "K2", "K1"}, {{"K1", 2}, {"K2", 3}}), QStringLiteral("K2"));
        QCOMPARE(PayrollRows::partialKey({"K1", "K1"}, {{"K1", 2}}), QString());
    }

    void theDatasetListsKeepActiveConnections()
    {
        // The list calls below take only a database, yet they react to payroll.active, so the
        // scripted payroll must stay alive for as long as they are used.
        HrFixture fixture;
        ScriptedPayroll payroll;
        fixture.addRow(QStringLiteral("Registration"), {{"Code", "BO01"}, {"CompanyCode", HrFixture::Bolt},
                                                        {"Product", "HR"}, {"CompanyName", "Bolt Contractors"}});
        addPayrollSettings(fixture);
        fixture.addRow(QStringLiteral("PLSetting"), {{"CompanyId", "BO01"}, {"TemplateId", "T1"}, {"Active", true},
                                                     {"DataSource", "pay"}});
        // A rostering export is no payroll.
        fixture.addRow(QStringLiteral("Registration"), {{"Code", "RU01"}, {"CompanyCode", HrFixture::Bolt},
                                                        {"Product", "HR"}, {"CompanyName", "Bolt Rostering"}});
        // The rostering company gets a template, a data set and an active setting of its own. Its
        // program is therefore what keeps it off the list, not an incomplete setup.
        fixture.addRow(QStringLiteral("PLTemplate"), {{"Id", "RuvExport"}, {"Name", "Rostering"}, {"ProgramId", "ruv"}});
        fixture.addRow(QStringLiteral("PLProgramDataset"), {{"TemplateId", "RuvExport"}, {"DatasetName", "Roster"},
                                                            {"IsEmployeeSub", false}, {"UseLinkingKeys", false}});
        fixture.addRow(QStringLiteral("PLSetting"), {{"CompanyId", "RU01"}, {"TemplateId", "RuvExport"}, {"Active", true},
                                                     {"DataSource", "ruv"}});
        Engine::Database &security = *fixture.database(QStringLiteral("DBSecurity"));
        // The settings are marked active by now, but that alone lists nothing: the payroll side
        // must also report the company's connection as active.
        QVERIFY(PayrollDatasets::CompanyDatasetnames(security).isEmpty()); // no active connection

        // All three connections are active here, so the absence of the Roster data set below
        // cannot be put down to an inactive link.
        payroll.active = {QStringLiteral("AC01"), QStringLiteral("BO01"), QStringLiteral("RU01")};
        QStringList shown;
        for (const PayrollDatasets::Row &row : PayrollDatasets::CompanyDatasetnames(security))
            shown << row.dataset;
        // The order is part of the check: the master files of both companies come first, then
        // their leave accruals, with Acme ahead of Bolt in each group. QCOMPARE on the lists fails
        // if only the order changes.
        QCOMPARE(shown, QStringList({"Acme Manufacturing - Masterfile", "Bolt Contractors - Masterfile",
                                     "Acme Manufacturing - LeaveAccruals", "Bolt Contractors - LeaveAccruals"}));
        payroll.active = {QStringLiteral("AC01")};
        // With one active connection left, the automatic list holds that company's two data sets
        // and nothing of Bolt, whose setting is still stored as active. The master file comes
        // before the accruals.
        const QList<PayrollDatasets::Row> automatic = PayrollDatasets::CompanyAutoDatasetnames(security);
        QCOMPARE(automatic.size(), 2);
        QVERIFY(automatic.at(0).isEmployeeSub);
        QCOMPARE(automatic.at(0).datasetName, QStringLiteral("Masterfile"));
        QCOMPARE(automatic.at(1).datasetName, QStringLiteral("LeaveAccruals"));
        QCOMPARE(automatic.at(1).useLinkingKeys, 1);
    }

    // Five master rows lead to three imports and two refusals. P100 is held by an employee before
    // the run starts, and the last row repeats K1, which the first row has already taken. The
    // refused rows appear as errors and are left out of the counts.
    void theAutoRunLogsEachDataset()
    {
        HrFixture fixture;
        ScriptedPayroll payroll;
        payroll.active = {HrFixture::RegistrationCode};
        setKey(fixture, HrFixture::StaffSmith, QStringLiteral("P100"));
        payroll.comparison(QString(), {{"New", "K1", "", {}},
                                       {"Upd", "K2", "Surname", {}},
                                       {"Upd", "K3", "TerminateDate", QDate(2024, 2, 29)},
                                       {"New", "P100", "", {}},
                                       {"New", "K1", "", {}}});
        // This row belongs to the data set of the unknown company. K2 appears only once among the
        // imported keys below, so the row is never imported.
        payroll.comparison(QStringLiteral("Leave"), {{"Upd", "K2", "Accrued", {}}});
        // A recognisable value in the shared state, so that the check after the run can tell
        // whether the import left it as it found it.
        ShareState::instance().RegisteredCompanyCode = 77;

        Engine::MemTable log;
        // The log is passed without fields or rows, and the run prepares it. An unknown company
        // becomes an error line under its data set here, whereas the manual run throws for the
        // same case.
        PayrollImport::runAuto({dataset(QStringLiteral("Acme Manufacturing"), QString(), true),
                                dataset(QStringLiteral("Nowhere Pty"), QStringLiteral("Leave"), false)},
                               log, context(fixture));
        QCOMPARE(logLines(log),
                 QStringList({"Acme Manufacturing - Masterfile is finished - 1 new, 2 updates, 1 termination",
                              "  Errors:",
                              "  Payroll Key P100 is already held by another employee of Acme Manufacturing. Entry "
                              "has not been added.",
                              "  Payroll Key K1 is already held by another employee of Acme Manufacturing. Entry "
                              "has not been added.",
                              "Nowhere Pty - Leave is finished", "  Errors:", "  Company Nowhere Pty not found in list"}));
        QCOMPARE(payroll.imported, QStringList({"K1", "K2", "K3"})); // the held keys never reached the payroll link
        // The updating flag has to be up while rows are imported and down again once the run is
        // over.
        QVERIFY(payroll.flagDuringImport);
        QVERIFY(!payroll.UpdatingFromPayroll);
        QCOMPARE(ShareState::instance().RegisteredCompanyCode, 77);
        // The shared state is one instance for the whole process, so the value is put back to 0
        // for the tests that follow.
        ShareState::instance().RegisteredCompanyCode = 0;
    }

    // Rows 1 and 3 are selected in that order and imported as K3, then K1. Each imported row
    // leaves the shown table, so K2 is the one record left and the cursor stands on it.
    void aManualRunTakesTheSelectionFromTheEnd()
    {
        HrFixture fixture;
        ScriptedPayroll payroll;
        payroll.active = {HrFixture::RegistrationCode};
        Engine::MemTable &shown = payroll.comparison(QString(), {{"New", "K1", "", {}}, {"Upd", "K2", "Surname", {}},
                                                                 {"Upd", "K3", "Surname", {}}});
        // The selection is made of bookmarks, not record numbers, because the numbers shift as
        // imported rows are removed. Record numbers count from 1, so 1 and 3 are K1 and K3.
        QList<Engine::Bookmark> selected;
        for (int row : {1, 3}) {
            shown.setRecNo(row);
            selected << shown.bookmark();
        }
        QVERIFY(PayrollImport::runManual(dataset(QStringLiteral("Acme Manufacturing"), QString(), true), shown, selected,
                                         context(fixture)));
        QCOMPARE(payroll.imported, QStringList({"K3", "K1"}));
        QCOMPARE(shown.recordCount(), 1);
        QCOMPARE(shown.fieldByName(QStringLiteral("staff_PayrollKey"))->asString(), QStringLiteral("K2"));

        // A company the company table lacks ends the run before any row.
        shown.first();
        // The row passed is the valid K2 row, so the company name is the only reason for the
        // exception. The import count below stays at 2.
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError,
                                 PayrollImport::runManual(dataset(QStringLiteral("Nowhere Pty"), QString(), true), shown,
                                                          {shown.bookmark()}, context(fixture)));
        QCOMPARE(payroll.imported.size(), 2);
    }

    // Leave accruals are replaced per employee: the old values are set to zero and the selected
    // rows then imported. A partial selection would lose the values of the rows left out, so all
    // rows of a key must be selected together.
    void theLeaveAccrualGuard()
    {
        HrFixture fixture;
        ScriptedPayroll payroll;
        payroll.active = {HrFixture::RegistrationCode};
        setKey(fixture, HrFixture::StaffSmith, QStringLiteral("K1"));
        setKey(fixture, HrFixture::StaffBrown, QStringLiteral("K2"));
        // Each of the two employees gets an annual and a sick leave row of 5.0, which makes the
        // starting sum 10.0 per employee.
        qint64 code = 90001;
        for (qint64 staff : {HrFixture::StaffSmith, HrFixture::StaffBrown})
            for (qint64 type : {HrFixture::AnnualLeave, HrFixture::SickLeave})
                fixture.addRow(QStringLiteral("LeaveAccrual"), {{"Code", code++}, {"StaffCode", staff}, {"LeaveCode", type},
                                                                {"Accrued", 5.0}, {"Total", 5.0}});
        // Record numbers 1 to 3 belong to K1, and 4 and 5 to K2. The selections below use these
        // numbers.
        Engine::MemTable &shown = payroll.comparison(QStringLiteral("LeaveAccruals"),
                                                     {{"Upd", "K1", "Accrued", {}}, {"Upd", "K1", "Accrued", {}},
                                                      {"Upd", "K1", "Accrued", {}}, {"Upd", "K2", "Accrued", {}},
                                                      {"Upd", "K2", "Accrued", {}}});
        const PayrollDatasets::Row accruals = dataset(QStringLiteral("Acme Manufacturing"), QStringLiteral("LeaveAccruals"), false);
        // Turns record numbers into bookmarks in the order given, which fixes the order of the
        // run. It moves the cursor of the shown table as it goes.
        auto rows = [&](const QList<int> &numbers) {
            QList<Engine::Bookmark> marks;
            for (int row : numbers) {
                shown.setRecNo(row);
                marks << shown.bookmark();
            }
            return marks;
        };
        // Sums the stored accruals with a query of its own, so the checks see what is in the
        // database and not a value held by the import.
        auto accrued = [&](qint64 staff) {
            Engine::Query read;
            read.setDatabase(fixture.database(QStringLiteral("DBCustom")));
            read.setSql(QStringLiteral("select sum(Accrued) from LeaveAccrual where StaffCode = :Staff"));
            read.setParam(QStringLiteral("Staff"), staff);
            read.open();
            return read.field(0)->value().toDouble();
        };

        // Two of K1's three rows: refused with the key, nothing zeroed or imported.
        QVERIFY(!PayrollImport::runManual(accruals, shown, rows({1, 2, 4, 5}), context(fixture)));
        QCOMPARE(fixture.ui.statusTexts.last(), QStringLiteral("Please select all records with Payroll Key: K1"));
        QVERIFY(payroll.imported.isEmpty());
        QCOMPARE(accrued(HrFixture::StaffSmith), 10.0);

        // Every row, K2's second failing: K1 zeroed and imported, K2 untouched, the run ended.
        payroll.write = [&](Engine::DataSet &row, const QString &) {
            Engine::Query add;
            add.setDatabase(fixture.database(QStringLiteral("DBCustom")));
            add.setSql(QStringLiteral("update LeaveAccrual set Accrued = Accrued + 1 where StaffCode = :Staff"));
            add.setParam(QStringLiteral("Staff"), row.fieldByName(QStringLiteral("staff_PayrollKey"))->asString()
                                                          == QLatin1String("K1")
                                                      ? HrFixture::StaffSmith
                                                      : HrFixture::StaffBrown);
            add.execSql();
        };
        // The second import for K2 fails, so the first one has already gone through when the
        // exception arises.
        payroll.failingKeys.insert(QStringLiteral("K2"), 2);
        // The selection is worked from its end: 3, 2, 1 for K1, then 5 and 4 for K2. K1 is
        // therefore complete before K2 fails.
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError,
                                 PayrollImport::runManual(accruals, shown, rows({4, 5, 1, 2, 3}), context(fixture)));
        QCOMPARE(accrued(HrFixture::StaffSmith), 6.0); // zeroed, then three rows of one each
        // K2's zeroing and its one successful write are both undone, so a key's rows are kept or
        // dropped as a whole. Both K2 rows also stay in the shown table, ready to be selected
        // again.
        QCOMPARE(accrued(HrFixture::StaffBrown), 10.0);
        QCOMPARE(shown.recordCount(), 2);
        // The flag must come down on the exception path as well as after a normal end.
        QVERIFY(!payroll.UpdatingFromPayroll);
    }

    // A link is invalid when an employee holds a payroll key that the payroll's employee table
    // lacks. Both employees hold a key, but only K1 is on the payroll side, so K9 is listed with
    // its company code, company name and holder.
    void invalidLinksNameTheMissingKeys()
    {
        HrFixture fixture;
        ScriptedPayroll payroll;
        payroll.active = {HrFixture::RegistrationCode};
        payroll.employees = std::make_unique<Engine::MemTable>();
        // The field has to be defined before the table is opened, and the table opened before rows
        // are added.
        payroll.employees->addField(QStringLiteral("PayrollKey"), Engine::FieldType::String, 20);
        payroll.employees->open();
        payroll.employees->appendRows({{"K1"}});
        setKey(fixture, HrFixture::StaffSmith, QStringLiteral("K1"));
        setKey(fixture, HrFixture::StaffBrown, QStringLiteral("K9"));
        QCOMPARE(InvalidLinks::lines(*fixture.database(QStringLiteral("DBPayLink"))),
                 QStringList({"AC01/Acme Manufacturing/K9/Brown, Ann Ms"}));
        // K9 is still missing on the payroll side, but without an active connection there is
        // nothing to check it against and the list is empty.
        payroll.active.clear();
        QVERIFY(InvalidLinks::lines(*fixture.database(QStringLiteral("DBPayLink"))).isEmpty());
    }
};

// The test class is declared in this source file, so the moc output with its meta-object code is
// included here, below the class.
QTEST_MAIN(TestPayrollImport)
#include "tst_payrollimport.moc"
