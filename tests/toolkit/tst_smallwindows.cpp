/*
 * Checks two small windows of the toolkit. The first case fills an in-memory history table, hands
 * it to the e-mail dialog and reads back the three lists into which the dialog divides the rows.
 * The second passes a step text to the first-time window and reads it back.
 */
#include "toolkit/EmailSendDialog.h"
#include "toolkit/SmallWindows.h"

#include "engine/MemTable.h"

#include <QListWidget>
#include <QTest>

using namespace Toolkit;

class TestSmallWindows : public QObject
{
    Q_OBJECT
private slots:
    void emailHistoryFillsTheThreeLists()
    {
        Engine::MemTable history;
        history.addField("Code", Engine::FieldType::Integer);
        history.addField("EmailAlias", Engine::FieldType::String, 50);
        history.addField("EmailAddress", Engine::FieldType::String, 100);
        history.addField("SuccessFlag", Engine::FieldType::Boolean);
        history.addField("CancelFlag", Engine::FieldType::Boolean);
        history.open();
        // The flags decide the list: Ann was sent, Bob was cancelled, and Cy and Di have neither
        // flag, so they count as new. No row here has both flags.
        const struct { int code; const char *alias; bool sent; bool cancelled; } rows[] = {
            {11, "Ann", true, false}, {12, "Bob", false, true}, {13, "Cy", false, false}, {14, "Di", false, false}};
        for (const auto &row : rows) {
            history.append();
            history.fieldByName("Code")->setValue(row.code);
            history.fieldByName("EmailAlias")->setValue(QString(row.alias));
            history.fieldByName("EmailAddress")->setValue(QString(row.alias).toLower() + "@example.org");
            history.fieldByName("SuccessFlag")->setValue(row.sent);
            history.fieldByName("CancelFlag")->setValue(row.cancelled);
            history.post();
        }
        EmailSendDialog dialog;
        dialog.execute(history);
        QCOMPARE(dialog.sentList()->count(), 1);
        QCOMPARE(dialog.cancelledList()->count(), 1);
        QCOMPARE(dialog.newList()->count(), 2);
        QCOMPARE(dialog.sentList()->item(0)->text(), QString("Ann <ann@example.org>"));
        QCOMPARE(dialog.newList()->item(1)->checkState(), Qt::Checked);
        QVERIFY(dialog.newList()->item(1)->flags() & Qt::ItemIsUserCheckable); // the user may untick it
        // Codes stand in the same order as the list items, so item 0 is code 13 and item 1 is code
        // 14.
        QCOMPARE(dialog.newCodes(), (QStringList{"13", "14"}));
        dialog.newList()->item(0)->setCheckState(Qt::Unchecked);
        // Ticks and codes are matched by position: with item 0 unticked, only 14 remains.
        QCOMPARE(EmailSendDialog::tickedCodes(dialog.newList(), dialog.newCodes()), QStringList{"14"});
        QCOMPARE(dialog.windowTitle(), QString("Send Synopsis"));
    }

    void firstTimeWindowShowsTheStep()
    {
        FirstTimeWindow window;
        // The case does not call show() itself, so the text must be readable after progress()
        // alone.
        window.progress("Creating tables");
        QCOMPARE(window.text(), QString("Creating tables"));
        QCOMPARE(window.windowTitle(), QString("Peplar Initialization for first time use"));
    }
};

QTEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
