// The option pages' rules without their widgets: case numbering and its counter, the web logins
// made at once, the chained leave boxes, the location level list and the desktop's proxy.

#include "HrFixture.h"
#include "TestBackend.h"

#include "admin/options/OptionRules.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/weblogins/WebLogins.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "platform/SystemProxy.h"
#include "shared/OptionValues.h"

#include <QMap>
#include <QTest>

using namespace Admin::OptionRules;

namespace {

// The leave boxes as plain values; a changed tick runs its rule, as the widgets' signals do.
class BoxStates : public LeaveBoxes
{
public:
    QMap<QString, bool> ticks;
    QMap<QString, bool> enabled;
    QStringList cleared;

    bool checked(const QString &box) const override { return ticks.value(box); }
    void setChecked(const QString &box, bool on) override
    {
        if (ticks.value(box) == on)
            return;
        ticks[box] = on;
        ApplyLeaveRule(*this, box);
    }
    void setEnabled(const QString &control, bool on) override { enabled[control] = on; }
    void clearText(const QString &control) override { cleared << control; }
};

void execSql(Engine::Database &database, const QString &sql)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(sql);
    query.execSql();
}

int count(Engine::Database &database, const QString &sql)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(sql);
    query.open();
    return int(query.fieldByName("N")->asInteger());
}

} // namespace

class TestOptionRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void counterTexts_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("counter");
        QTest::newRow("one") << "HZ" << qint64(1) << "HZ000000";
        QTest::newRow("zero") << "HZ" << qint64(0) << "HZ000000";
        QTest::newRow("124") << "HZ" << qint64(124) << "HZ000123";
        QTest::newRow("no prefix") << "" << qint64(1000) << "000999";
        QTest::newRow("past six digits keeps the last six") << "X" << qint64(1234568) << "X234567";
    }
    void counterTexts()
    {
        QFETCH(QString, prefix);
        QFETCH(qint64, start);
        QFETCH(QString, counter);
        QCOMPARE(CounterText(prefix, start), counter);
    }

    void numberingReadsTheCounterAndTheCodes()
    {
        HrFixture fixture;
        Engine::DataSet &codes = fixture.table("TableCode");
        QCOMPARE(StartingNumber(codes, caseNumbering(6)), qint64(124));
        QCOMPARE(StartingNumber(codes, caseNumbering(7)), qint64(42));
        fixture.addRow("Hazard", {{"Code", 6002}, {"CaseCode", "HZ000999"}});
        fixture.addRow("Hazard", {{"Code", 6003}, {"CaseCode", "QQ005000"}});
        fixture.addRow("Hazard", {{"Code", 6004}, {"CaseCode", "000777"}});
        Engine::Database &cases = *fixture.database("DBCustom");
        QCOMPARE(LastCaseNumber(cases, caseNumbering(6), "HZ"), qint64(999));
        QCOMPARE(LastCaseNumber(cases, caseNumbering(6), ""), qint64(777));
        // A prefix is a value, never part of the statement.
        QCOMPARE(LastCaseNumber(cases, caseNumbering(6), "H' OR '1'='1"), qint64(0));
    }

    // A start that would give out a code again is refused, naming it; nothing is written.
    void aStartAtOrBelowAGivenCodeIsRefused()
    {
        HrFixture fixture;
        fixture.addRow("Hazard", {{"Code", 6002}, {"CaseCode", "HZ000009"}});
        Engine::DataSet &codes = fixture.table("TableCode");
        Engine::Database &cases = *fixture.database("DBCustom");
        for (qint64 start : {5, 123}) {
            try {
                StoreCounter(codes, cases, caseNumbering(6), "HZ", start);
                QFAIL("a reissuing start was taken");
            } catch (const Engine::ValidationError &error) {
                QVERIFY2(error.message().contains("HZ000123"), qPrintable(error.message()));
            }
            QCOMPARE(fixture.stored("TableCode", 821, "ParameterString2").toString(), QString("HZ000123"));
            QVERIFY(!codes.isEditing());
        }
        StoreCounter(codes, cases, caseNumbering(6), "HZ", 200);
        QCOMPARE(fixture.stored("TableCode", 821, "ParameterString2").toString(), QString("HZ000199"));
        // Another prefix has no codes yet: any start is taken.
        StoreCounter(codes, cases, caseNumbering(6), "NEW", 1);
        QCOMPARE(fixture.stored("TableCode", 821, "ParameterString2").toString(), QString("NEW000000"));
    }

    void loginsAreCountedAsSaved()
    {
        HrFixture fixture;
        for (const char *database : {"DBCommon", "DBCustom"})
            fixture.createTables(QLatin1String(database));
        fixture.addRow("Staff", {{"Code", 1004}, {"ContactCode", 3004}, {"Surname", "Jones"}, {"FirstName", "Mary"},
                                 {"FullName", "Jones, Mary"}, {"TerminateFlag", true}});
        TCommonTables common(TCommonTables::Security{});
        QVERIFY(common.create());
        TCustomTables custom(fixture.locationSettings());
        QVERIFY(custom.create());
        const WebLogins::Cursors cursors = WebLogins::cursorsOf(custom);
        Engine::Database &data = *fixture.database("DBCustom");

        // Only by payroll key: the employee without one is listed, not counted.
        OptionValues::setBoolean(fixture.options(), "webSFS", false);
        OptionValues::setBoolean(fixture.options(), "webSFF", false);
        OptionValues::setBoolean(fixture.options(), "webPayrollKey", true);
        execSql(data, "UPDATE Staff SET PayrollKey = 'P77' WHERE Code = 1001");
        execSql(data, "UPDATE Staff SET PayrollKey = '' WHERE Code <> 1001");
        LoginsMade made = CreateMissingWebLogins(cursors, data);
        QCOMPARE(made.created, 1);
        QCOMPARE(made.failures.size(), 2);
        QVERIFY2(made.failures.join("|").contains("Brown"), qPrintable(made.failures.join("|")));
        QCOMPARE(LoginsCreatedText(made.created), QString("1 login was created"));

        // By surname: the two still without a login get one; the terminated employee none.
        OptionValues::setBoolean(fixture.options(), "webPayrollKey", false);
        OptionValues::setBoolean(fixture.options(), "webSFS", true);
        made = CreateMissingWebLogins(cursors, data);
        QCOMPARE(made.created, 2);
        QVERIFY(made.failures.isEmpty());
        made = CreateMissingWebLogins(cursors, data);
        QCOMPARE(made.created, 0);
        QCOMPARE(LoginsCreatedText(made.created), QString("0 logins were created"));
        QCOMPARE(count(data, "SELECT COUNT(*) AS N FROM WebLogin WHERE StaffCode = 1004"), 0);
        common.dataSet("TcomCheckKey").close();
    }

    // Each row: the box ticked or unticked from a starting state, and what follows from the chain.
    void leaveRulesFollowOneAnother_data()
    {
        QTest::addColumn<QStringList>("ticked");     // before
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("tickedAfter");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("cleared");
        QTest::newRow("use approve unticks hide") << QStringList{"chkHideApprove", "chkAutoApprove"} << "chkUseApprove" << true
                                                  << QStringList{"chkUseApprove"}
                                                  << QStringList{"chkHideApprove", "chkAutoConfirm"} << QStringList{};
        QTest::newRow("hide approve sets auto") << QStringList{} << "chkHideApprove" << true
                                                << QStringList{"chkHideApprove", "chkAutoApprove"}
                                                << QStringList{"chkAutoApprove"} << QStringList{};
        QTest::newRow("auto approve off unticks auto confirm")
            << QStringList{"chkAutoApprove", "chkAutoConfirm"} << "chkAutoApprove" << false << QStringList{}
            << QStringList{"chkAutoConfirm"} << QStringList{};
        QTest::newRow("payroll off unticks print and export and clears both")
            << QStringList{"chkUsePayroll", "chkPrint", "chkExport"} << "chkUsePayroll" << false << QStringList{}
            << QStringList{"chkPrint", "chkExport", "cboPrintTemplate", "cboExportTemplate", "edtLeaveDirectory"}
            << QStringList{"cboPrintTemplate", "cboExportTemplate"};
        QTest::newRow("payroll on enables print and export")
            << QStringList{} << "chkUsePayroll" << true << QStringList{"chkUsePayroll"} << QStringList{}
            << QStringList{};
    }
    void leaveRulesFollowOneAnother()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, box);
        QFETCH(bool, on);
        QFETCH(QStringList, tickedAfter);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, cleared);
        BoxStates boxes;
        for (const QString &name : LeaveRuleBoxes() + QStringList{"chkAutoConfirm"})
            boxes.ticks[name] = ticked.contains(name);
        boxes.setChecked(box, on);
        QStringList nowTicked;
        for (auto it = boxes.ticks.begin(); it != boxes.ticks.end(); ++it)
            if (it.value())
                nowTicked << it.key();
        tickedAfter.sort();
        QCOMPARE(nowTicked, tickedAfter);
        for (const QString &control : disabled)
            QVERIFY2(!boxes.enabled.value(control, true), qPrintable(control));
        QCOMPARE(boxes.cleared, cleared);
    }

    void locationListHasTenItems()
    {
        const std::array<QString, 10> levels{" Head Office ", "Region", "", "Site"};
        const QString list = LocationList(levels);
        QCOMPARE(list, QString("Head Office;Region;;Site;;;;;;"));
        QCOMPARE(list.count(';'), 9);
    }

    void proxyFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::newRow("host and port") << "https_proxy" << "proxy:3128" << true << "proxy" << "3128";
        QTest::newRow("no port") << "http_proxy" << "proxyonly" << true << "proxyonly" << "";
        QTest::newRow("scheme and credentials cut") << "HTTP_PROXY" << "http://user:secret@10.1.2.3:8080/" << true
                                                    << "10.1.2.3" << "8080";
        QTest::newRow("none") << "" << "" << false << "" << "";
    }
    void proxyFromTheEnvironment()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(bool, found);
        QFETCH(QString, address);
        QFETCH(QString, port);
        const auto server = SystemProxy::current([&](const char *name) { return variable == name ? value : QString(); });
        QCOMPARE(server.has_value(), found);
        if (found) {
            QCOMPARE(server->address, address);
            QCOMPARE(server->port, port);
        }
    }
};

QTEST_GUILESS_MAIN(TestOptionRules)
#include "tst_optionrules.moc"
