/*
 * Checks what UiServices::instance() answers with and without a scripted replacement, and that the
 * clock can be fixed and released. A ScriptedUiServices takes over when constructed and gives way
 * to the default when destroyed. Both the services and the clock are shared by the whole process,
 * so a test has to leave them as it found them.
 */
#include "ScriptedUiServices.h"
#include "platform/Clock.h"

#include <QTest>

class TestUiServices : public QObject
{
    Q_OBJECT
private slots:
    void defaultAnswers_data()
    {
        // The enums travel as int, which spares them a registration as Qt metatypes.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("yes/no") << int(DialogKind::YesNo) << int(DialogResult::Yes);
        QTest::newRow("ok/cancel") << int(DialogKind::OkCancel) << int(DialogResult::Ok);
        QTest::newRow("continue/cancel") << int(DialogKind::ContinueCancel) << int(DialogResult::Continue);
        QTest::newRow("error") << int(DialogKind::Error) << int(DialogResult::Ok);
    }
    void defaultAnswers()
    {
        QFETCH(int, kind);
        QFETCH(int, result);
        DialogRequest request;
        request.kind = DialogKind(kind);
        QCOMPARE(int(UiServices::instance().showDialog(request).result), result);
    }

    void scriptedAnswersInOrderThenDefaults()
    {
        ScriptedUiServices ui;
        // One answer for two dialogs: the first gets No, the second falls back to the default Yes,
        // and both are recorded.
        ui.answers << DialogAnswer{DialogResult::No, QString()};
        DialogRequest request;
        request.kind = DialogKind::YesNo;
        request.text = QStringLiteral("Delete?");
        QCOMPARE(UiServices::instance().showDialog(request).result, DialogResult::No);
        QCOMPARE(UiServices::instance().showDialog(request).result, DialogResult::Yes);
        QCOMPARE(ui.dialogs.size(), 2);
        QCOMPARE(ui.dialogs.first().text, QStringLiteral("Delete?"));
    }

    void scriptedServicesUninstallThemselves()
    {
        { ScriptedUiServices ui; }
        QVERIFY(dynamic_cast<DefaultUiServices *>(&UiServices::instance()));
    }

    void fixedClock()
    {
        const QDateTime fixed(QDate(2024, 3, 5), QTime(9, 30));
        Clock::setFixed(fixed);
        QCOMPARE(Clock::today(), QDate(2024, 3, 5));
        // An invalid date and time releases the clock; otherwise it would stay fixed for later
        // code in this process.
        Clock::setFixed(QDateTime());
        QVERIFY(Clock::now() != fixed);
    }
};

QTEST_GUILESS_MAIN(TestUiServices)
#include "tst_uiservices.moc"
