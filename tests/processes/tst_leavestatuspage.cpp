// The biography's leave Status page in a record window: the mark boxes ask the leave rules
// before they change, the status marks follow, the options hide what is not in use, and the
// lost-time button costs the entry.

#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/RecordWindowServices.h"
#include "data/modules/CustomTables.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "screens/main/ScreenState.h"
#include "screens/record/KindForm.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/record/window/TFSub.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DataSource.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {
// Counts pages from 1, as isPageBuilt() does. The tab control counts from 0, so page 8 is its
// index 7.
constexpr int LeavePage = 8;
}

// Drives the real window instead of calling the rules directly: a click on a box passes through
// the leave rules into the Leave data set of the custom module, and the other boxes and the status
// marks are checked afterwards. Each test builds rows, modules, window and page in that order, and
// cleanup takes the window down first.
class TestLeaveStatusPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordWindowFixture> fixture;
    std::unique_ptr<TFSub> window;

    // The data set behind the page's leave source. Reading its fields also shows changes that are
    // not posted yet.
    Engine::DataSet &leave() { return *fixture->custom().dataSource(QStringLiteral("SStaffLeave"))->dataSet(); }
    // Finds a control by name and type. If there is none with both, the warning puts its name in
    // the log before the caller uses the null pointer.
    template<typename T>
    T *control(const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }

    // The box's own square: a wide check box answers only on its box and text.
    static QPoint onTheBox(const QWidget &box) { return {6, box.height() / 2}; }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        RecordWindow::install();
    }
    void init()
    {
        fixture = std::make_unique<RecordWindowFixture>();
        int code = 7001;
        // One entry for each of the three employees, with codes 7001 to 7003, so the leave page
        // has a record whichever of them the window opens on.
        for (qint64 staff : {HrFixture::StaffSmith, HrFixture::StaffBrown, HrFixture::StaffNguyen})
            fixture->addRow(QStringLiteral("Leave"), {{"Code", code++},
                                                      {"StaffCode", staff},
                                                      {"LeaveCode", HrFixture::AnnualLeave},
                                                      {"Duration", 2.0},
                                                      {"DurationType", HrFixture::UnitDays}});
        QVERIFY(fixture->createModules());
        MainWindowServices::values().UserContactCode = int(HrFixture::ContactSmith);
        // The slot is set to 2 before the window for the same slot is created.
        ScreenState::instance().CurrentKindSlot = 2;
        window = std::make_unique<TFSub>(2);
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Selecting the tab is what gets the page built; its controls are looked up only after
        // that.
        window->pageControl()->setCurrentIndex(LeavePage - 1);
        QVERIFY(window->kindForm()->isPageBuilt(LeavePage));
        QVERIFY(!leave().isEmpty());
    }
    void cleanup()
    {
        // The window goes first, because its controls are bound to data sources that belong to the
        // fixture's modules.
        window.reset();
        MainWindowServices::values().UserContactCode = -1;
        fixture.reset();
    }

    void marksStampAndShow()
    {
        auto *approved = control<Toolkit::DBCheckBox>("DBCheckBox8");
        auto *taken = control<Toolkit::DBCheckBox>("DBCheckBox10");
        QVERIFY(approved && taken);
        // The property ties a box to the mark it changes: 1 is on the box that sets ApprovedYes, 5
        // on the payrolled one.
        QCOMPARE(approved->property("leaveMarkTag").toInt(), 1);
        QCOMPARE(control<Toolkit::DBCheckBox>("DBCheckBox12")->property("leaveMarkTag").toInt(), 5);
        QVERIFY(!taken->isEnabled()); // not approved yet
        QCOMPARE(control<QLabel>("lbllveApproved1")->text(), QString());

        auto *inner = control<QTabWidget>("pcLeave");
        // The status tab must be in front, because a mouse click needs a box that is on show.
        inner->setCurrentWidget(control<QWidget>("tsLeaveStatus"));
        QTest::mouseClick(approved, Qt::LeftButton, {}, onTheBox(*approved));
        QVERIFY(approved->isChecked());
        QVERIFY(leave().fieldByName(QStringLiteral("ApprovedYes"))->asBoolean());
        QCOMPARE(leave().fieldByName(QStringLiteral("ApprovedBy"))->asInteger(), HrFixture::ContactSmith);
        QCOMPARE(leave().fieldByName(QStringLiteral("ApprovedDate"))->asDate(), HrFixture::now().date());
        // The taken box opens and the tick (U+2713) appears at once, before the entry is posted.
        QVERIFY(taken->isEnabled());
        QCOMPARE(control<QLabel>("lbllveApproved1")->text(), QString(QChar(0x2713)));

        // The payrolled question refused: the box and the entry stay.
        auto *payrolled = control<Toolkit::DBCheckBox>("DBCheckBox12");
        // The entry is approved but not taken, so the rules keep this box disabled. It is enabled
        // by hand to reach the question, which is answered No.
        payrolled->setEnabled(true);
        fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
        QTest::mouseClick(payrolled, Qt::LeftButton, {}, onTheBox(*payrolled));
        QVERIFY(!payrolled->isChecked());
        QVERIFY(!leave().fieldByName(QStringLiteral("PayrolledFlag"))->asBoolean());

        // After the post the routine works out the labels again, and the tick must still be there.
        leave().post();
        RecordWindowServices::instance().RecordKindRoutine(QStringLiteral("Custom.LeaveStatusLabels"), {});
        QCOMPARE(control<QLabel>("lbllveApproved1")->text(), QString(QChar(0x2713)));
    }

    void optionsShapeThePage()
    {
        MemIniFile &options = fixture->options();
        OptionValues::setBoolean(options, QStringLiteral("lveHideApprove"), true);
        OptionValues::setBoolean(options, QStringLiteral("lveUsePayroll"), false);
        // The options are read when this routine runs, so it is called after each change to them.
        RecordWindowServices::instance().RecordKindRoutine(QStringLiteral("Custom.SetLeavePanels"), {});
        auto *inner = control<QTabWidget>("pcLeave");
        const int status = inner->indexOf(control<QWidget>("tsLeaveStatus"));
        // Approvals are hidden and payroll is off, yet the tab stays, because the taken part is
        // still in use. It goes only when all three parts are off.
        QVERIFY(inner->isTabVisible(status));
        QVERIFY(!control<QWidget>("Panel48")->isVisibleTo(window.get()));
        QVERIFY(!control<QWidget>("lbllveApproved")->isVisibleTo(window.get()));
        QVERIFY(!control<QWidget>("Panel51")->isVisibleTo(window.get()));
        QVERIFY(control<QWidget>("lbllveTaken")->isVisibleTo(window.get()));
        for (const char *key : {"lveUseApprove", "lveUseConfirm", "lveUsePayroll"})
            OptionValues::setBoolean(options, QLatin1String(key), false);
        RecordWindowServices::instance().RecordKindRoutine(QStringLiteral("Custom.SetLeavePanels"), {});
        QVERIFY(!inner->isTabVisible(status));
    }

    void lostTimeButton()
    {
        ShareState::instance().UnitTypes = {{HrFixture::UnitDays, QStringLiteral("Days"), 7.5}};
        // The rate is set through the module's own staff cursor, after a check that it is open.
        Engine::DataSet *staff = fixture->custom().secondModule()->component(QStringLiteral("FStaffWork"));
        QVERIFY(staff && staff->isActive());
        // The employee is read from the entry on show, since the test does not choose who that is.
        const qint64 employee = leave().fieldByName(QStringLiteral("StaffCode"))->asInteger();
        QVERIFY(staff->locate(QStringLiteral("Code"), employee));
        staff->edit();
        staff->fieldByName(QStringLiteral("RemHourlyRate"))->setAsFloat(40);
        staff->post();
        QTest::mouseClick(control<QPushButton>("btnBiogLostTime"), Qt::LeftButton);
        // 2 days x 7.5 hours x 40 an hour = 600, written to the entry itself.
        QCOMPARE(leave().fieldByName(QStringLiteral("CostLostTime"))->asCurrency(), 600.0);
    }
};

QTEST_MAIN(TestLeaveStatusPage)
#include "tst_leavestatuspage.moc"
