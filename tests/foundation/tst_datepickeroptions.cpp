/*
 * Checks the year menu that wollSetDateOptions hangs on a date edit's calendar and the range of
 * years it offers. Both tests fix the clock at 1 May 2024, find the menu by its object name and
 * its buttons by names such as year2017, and call the setter again to see that one menu remains,
 * built from the latest numbers.
 */
#include "foundation/DatePickerOptions.h"

#include "platform/Clock.h"
#include "toolkit/DBDateEdit.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

class TestDatePickerOptions : public QObject
{
    Q_OBJECT
private slots:
    // The fixed time outlives a test, and Qt Test calls cleanup after a failed test too, so a null
    // date-time is handed over here and not at the end of each test.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void chooserIsCentredOnThisYear()
    {
        Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        // Half of 15 rounded down is 7, and 2024 - 7 = 2017. For 2 by 2 buttons half of 4 is 2,
        // which gives the 2022 looked for further down.
        QCOMPARE(TovrinCommon::firstChooserYear(2024, 5, 3), 2017); // 15 years: 2017 ... 2031
        QDateEdit picker;
        TovrinCommon::wollSetDateOptions(picker, 5, 3);
        QVERIFY(picker.calendarPopup());
        QCalendarWidget *calendar = picker.calendarWidget();
        auto *chooser = calendar->findChild<QMenu *>("yearChooser");
        QVERIFY(chooser);
        QVERIFY(chooser->findChild<QToolButton *>("year2017"));
        QVERIFY(chooser->findChild<QToolButton *>("year2031"));
        QVERIFY(!chooser->findChild<QToolButton *>("year2016"));
        QVERIFY(!chooser->findChild<QToolButton *>("year2032"));
        chooser->findChild<QToolButton *>("year2030")->click();
        QCOMPARE(calendar->yearShown(), 2030);

        TovrinCommon::wollSetDateOptions(picker, 2, 2); // a second call replaces the chooser
        QCOMPARE(calendar->findChildren<QMenu *>("yearChooser").size(), 1);
        QVERIFY(calendar->findChild<QMenu *>("yearChooser")->findChild<QToolButton *>("year2022"));
    }

    // A data-aware date box makes its calendar only when first opened: the chooser set before
    // then must be there once it is made, and a later call must still replace it.
    void dataBoxCalendarGetsTheChooserWhenMade()
    {
        Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
        Toolkit::DBDateEdit box;
        TovrinCommon::wollSetDateOptions(box, 5, 3);
        // Both calls come before the calendar exists, so the later one must win: 2022 is offered
        // and 2017 is not.
        TovrinCommon::wollSetDateOptions(box, 2, 2);
        QCalendarWidget *calendar = box.calendarWidget();
        QCOMPARE(calendar->findChildren<QMenu *>("yearChooser").size(), 1);
        QVERIFY(calendar->findChild<QMenu *>("yearChooser")->findChild<QToolButton *>("year2022"));
        QVERIFY(!calendar->findChild<QMenu *>("yearChooser")->findChild<QToolButton *>("year2017"));

        TovrinCommon::wollSetDateOptions(box, 5, 3);
        QCOMPARE(calendar->findChildren<QMenu *>("yearChooser").size(), 1);
        QVERIFY(calendar->findChild<QMenu *>("yearChooser")->findChild<QToolButton *>("year2017"));
    }
};

QTEST_MAIN(TestDatePickerOptions)
#include "tst_datepickeroptions.moc"
