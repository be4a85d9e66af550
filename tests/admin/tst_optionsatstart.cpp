// The option values read when the main window's creation ends: types and defaults, the
// location levels, the user's area view and linked employee, the kinds offered and the payroll
// timer.

#include "HrFixture.h"
#include "TestBackend.h"

#include "admin/options/OptionsAtStart.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "shared/DataModule.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"

#include <QTest>
#include <QTimer>

using namespace Admin::OptionsAtStart;

namespace {

// The custom module's staff table, as the level fields find it.
class StaffModule : public DataModule
{
public:
    StaffModule()
        : DataModule(QStringLiteral("TCustomTables"), QStringLiteral("sesDBCommon"), QStringLiteral("DBCustom"))
    {
        decl.table = "Staff.DAT";
        build(&decl, &decl + 1);
    }
    ComponentDecl decl{"TStaff"};
};

class ActivePayroll : public PayrollServices
{
public:
    int ActiveConnectionCount() const override { return 1; }
};

} // namespace

class TestOptionsAtStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void levels_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("structure");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("descriptions");
        QTest::newRow("two filled") << "Head Office;Region;;;;;;;;" << true << 2
                                    << QStringList{"Head Office", "Region", "", "", "", "", "", "", "", ""};
        QTest::newRow("gap") << "A;;C;;;;;;;" << true << 2 << QStringList{"A", "", "", "", "", "", "", "", "", ""};
        QTest::newRow("structure off") << "Head Office;Region;;;;;;;;" << false << 0
                                       << QStringList{"", "", "", "", "", "", "", "", "", ""};
        QTest::newRow("empty") << "" << true << 0 << QStringList{"", "", "", "", "", "", "", "", "", ""};
    }
    void levels()
    {
        QFETCH(QString, list);
        QFETCH(bool, structure);
        QFETCH(int, count);
        QFETCH(QStringList, descriptions);
        QCOMPARE(LevelCount(list, structure), count);
        const std::array<QString, 10> levels = LevelDescriptions(list, count);
        QCOMPARE(QStringList(levels.begin(), levels.end()), descriptions);
    }

    // Absent or unreadable values give the key's default.
    void valuesInTheirTypes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // "<absent>" for none
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("absent boolean") << "lveUseApprove" << "<absent>" << QVariant(true);
        QTest::newRow("stored boolean") << "lveUseApprove" << "0" << QVariant(false);
        QTest::newRow("unreadable boolean") << "areaConfirmInactive" << "perhaps" << QVariant(true);
        QTest::newRow("absent float") << "remSuperPercent" << "<absent>" << QVariant(9.0);
        QTest::newRow("unreadable integer") << "webSFSLts" << "three" << QVariant(qint64(3));
        QTest::newRow("emergency contact") << "webLoginEmergencyContact" << "<absent>" << QVariant(qint64(1054));
        QTest::newRow("no built-in answer") << "webDefaultSecAnswer" << "<absent>" << QVariant(QString());
    }
    void valuesInTheirTypes()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QVariant, expected);
        MemIniFile options;
        if (stored != QLatin1String("<absent>"))
            options.writeString(QStringLiteral("OptionsCustom"), key, stored);
        const KeyDecl *decl = find(key);
        QVERIFY(decl);
        QCOMPARE(read(options, *decl), expected);
    }

    void everyKeyHasItsPage()
    {
        for (int i = 0; i < keyCount; ++i)
            QVERIFY2(keys[i].page >= 2 && keys[i].page <= 16, keys[i].key);
        QCOMPARE(keyCount, 41);
    }

    // An empty store: every default, the structure on, no levels, the timer off.
    void createEndOnAnEmptyStore()
    {
        HrFixture fixture;
        AppState::instance().userCode = HrFixture::UserCode;
        QTimer timer;
        FMainFormCreateEnd(timer);
        const AdministrationServices::OptionsInForce &inForce = AdministrationServices::optionsInForce();
        QVERIFY(inForce.StructureActive);
        QCOMPARE(inForce.LevelCount, 0);
        QCOMPARE(inForce.real(QStringLiteral("remSuperPercent")), 9.0);
        // One default for every reader of the key.
        QCOMPARE(OptionValues::real(MemIniFile(), QStringLiteral("remSuperPercent")), 9.0);
        QCOMPARE(inForce.integer(QStringLiteral("webDefaultProfileCode")), 2);
        QVERIFY(!timer.isActive());
    }

    void payrollTimerOnlyWithAConnection()
    {
        QTimer timer;
        ArmPayrollTimer(timer, 3);
        QVERIFY(!timer.isActive());
        ActivePayroll payroll;
        PayrollServices::install(&payroll);
        ArmPayrollTimer(timer, 3);
        PayrollServices::install(nullptr);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 180000);
    }

    void kindsOffered_data()
    {
        QTest::addColumn<int>("viewWhich");
        QTest::addColumn<QList<int>>("offered");
        QTest::newRow("all") << 0 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::newRow("own details only") << 4 << QList<int>{2, 3, 4, 5};
    }
    void kindsOffered()
    {
        QFETCH(int, viewWhich);
        QFETCH(QList<int>, offered);
        AdministrationServices::values().UserRights = QString(Rights::Length, QLatin1Char('Y'));
        ShareState::instance().UserViewWhich = viewWhich;
        QList<int> kinds;
        for (int kind = 0; kind <= 13; ++kind)
            if (KindAvailable(kind))
                kinds << kind;
        QCOMPARE(kinds, offered);
        AdministrationServices::values().UserRights[Rights::viewScreen(6)] = QLatin1Char('N');
        QCOMPARE(KindAvailable(6), false);
        ShareState::instance().UserViewWhich = 0;
    }

    // The user's area view: his own flag without a group or with the override, else the group's;
    // a missing row sees only chosen areas.
    void areaView_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("override");
        QTest::addColumn<bool>("ownFlag");
        QTest::addColumn<bool>("groupFlag");
        QTest::addColumn<bool>("selectedOnly");
        QTest::newRow("no group") << "" << false << true << false << true;
        QTest::newRow("group's flag") << "STAFF" << false << false << true << true;
        QTest::newRow("group's flag over his own") << "STAFF" << false << true << false << false;
        QTest::newRow("override") << "STAFF" << true << true << false << true;
        QTest::newRow("missing group") << "NOGROUP" << false << false << false << true;
    }
    void areaView()
    {
        QFETCH(QString, group);
        QFETCH(bool, override);
        QFETCH(bool, ownFlag);
        QFETCH(bool, groupFlag);
        QFETCH(bool, selectedOnly);
        HrFixture fixture;
        fixture.addRow(QStringLiteral("User"), {{"Code", "STAFF"}, {"Type", "G"}, {"AreaFlag", groupFlag}});
        TtvnDBISAMTable &users = fixture.table(QStringLiteral("User"));
        QVERIFY(users.locate(QStringLiteral("Code"), HrFixture::UserCode));
        users.edit();
        users.fieldByName(QStringLiteral("ParentCode"))->setAsString(group);
        users.fieldByName(QStringLiteral("AreaFlag"))->setAsBoolean(ownFlag);
        users.fieldByName(QStringLiteral("AreaGroupOverride"))->setAsBoolean(override);
        users.post();
        auto groups = fixture.newCursor(QStringLiteral("User"));
        groups->setFilter(QStringLiteral("Type = 'G'"));
        groups->setFiltered(true);
        const UserValues values = ReadUserValues(users, *groups, &fixture.table(QStringLiteral("Contact")),
                                                 HrFixture::UserCode, group);
        QCOMPARE(values.UserSelectedAreasOnly, selectedOnly);
        QCOMPARE(values.UserContactCode, HrFixture::ContactSmith);
        QVERIFY(values.UserFullName.startsWith(QStringLiteral("Smith")));
    }

    // Levels in use get tag 0 and their description ("Previous" after it for the previous
    // location); the others are system fields (tag 9).
    void levelFieldsFollowTheLevels()
    {
        HrFixture fixture;
        fixture.table(QStringLiteral("Staff"));
        StaffModule module;
        Engine::DataSet &staff = *module.component(QStringLiteral("TStaff"));
        staff.open();
        AdministrationServices::optionsInForce().LevelCount = 2;
        AppState::instance().locationLevelNames = LevelDescriptions(QStringLiteral("Head Office;Region;;;;;;;;"), 2);
        staff.fieldByName(QStringLiteral("LocLevelDescription3"))->setTag(0);
        SetLevelFields();
        QCOMPARE(staff.fieldByName(QStringLiteral("LocLevelDescription1"))->displayLabel(), QStringLiteral("Head Office"));
        QCOMPARE(staff.fieldByName(QStringLiteral("LocLevelDescriptionPrevious2"))->displayLabel(),
                 QStringLiteral("Region Previous"));
        QCOMPARE(staff.fieldByName(QStringLiteral("LocLevelDescription2"))->tag(), 0);
        QCOMPARE(staff.fieldByName(QStringLiteral("LocLevelDescription3"))->tag(), 9);
        QCOMPARE(staff.fieldByName(QStringLiteral("LocLevelDescriptionPrevious10"))->tag(), 9);
        AdministrationServices::optionsInForce() = {};
    }

    void missingUserSeesOnlyChosenAreas()
    {
        HrFixture fixture;
        auto groups = fixture.newCursor(QStringLiteral("User"));
        const UserValues values = ReadUserValues(fixture.table(QStringLiteral("User")), *groups, nullptr,
                                                 QStringLiteral("NOBODY"), QString());
        QVERIFY(values.UserSelectedAreasOnly);
        QCOMPARE(values.UserContactCode, -1);
        QCOMPARE(fixture.ui.dialogs.size(), 1);
    }
};

QTEST_MAIN(TestOptionsAtStart)
#include "tst_optionsatstart.moc"
