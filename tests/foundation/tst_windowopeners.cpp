/*
 * Checks the registry that opens windows by form name through installed functions. The registry is
 * static and shared by the tests, so each one installs what it needs and cleanup empties it
 * afterwards. Opening a name with no opener returns false and raises one dialog, which
 * ScriptedUiServices records.
 */
#include "foundation/neighbours/WindowOpeners.h"

#include "ScriptedUiServices.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

class TestWindowOpeners : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function. Installing an empty function removes the entry,
    // so no opener leaks into the next test.
    void cleanup()
    {
        for (const QString &name : WindowOpeners::installedForms())
            WindowOpeners::install(name, {});
    }

    void missingOpenerSaysNotAvailable()
    {
        ScriptedUiServices ui;
        QVERIFY(!WindowOpeners::installed(QStringLiteral("FReport")));
        QVERIFY(!WindowOpeners::open(QStringLiteral("FReport")));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().lines.value(1), QStringLiteral("Not Available This Release"));
    }

    void installedOpenerRunsWithItsArguments()
    {
        ScriptedUiServices ui;
        QVariantList seen;
        WindowOpeners::install(QStringLiteral("frmCustomFilter"), [&seen](const QVariantList &arguments) { seen = arguments; });
        // Installed in mixed case, then found in upper case and opened in lower case: names are
        // compared without regard to case.
        QVERIFY(WindowOpeners::installed(QStringLiteral("FRMCUSTOMFILTER")));
        QVERIFY(WindowOpeners::open(QStringLiteral("frmcustomfilter"), {QStringLiteral("Staff list"), 0}));
        QCOMPARE(seen, (QVariantList{QStringLiteral("Staff list"), 0}));
        QVERIFY(ui.dialogs.isEmpty());

        WindowOpeners::install(QStringLiteral("frmCustomFilter"), {});
        QVERIFY(!WindowOpeners::open(QStringLiteral("frmCustomFilter")));
        QCOMPARE(ui.dialogs.size(), 1);
    }

    // The opener may replace itself while it runs (a window that installs its successor).
    void openerReplacingItselfRunsToTheEnd()
    {
        int runs = 0;
        // The opener removes its own entry and then still uses its captured reference to runs. The
        // registry therefore has to keep the running function alive until it returns, even though
        // the entry is gone.
        WindowOpeners::install(QStringLiteral("FGraph"), [&runs](const QVariantList &) {
            WindowOpeners::install(QStringLiteral("FGraph"), {});
            ++runs;
        });
        QVERIFY(WindowOpeners::open(QStringLiteral("FGraph")));
        QCOMPARE(runs, 1);
        QVERIFY(!WindowOpeners::installed(QStringLiteral("FGraph")));
    }

    void formIsOpenLooksAtTopLevelWindows()
    {
        QVERIFY(!WindowOpeners::formIsOpen(QStringLiteral("FReport")));
        {
            // The widget is never shown: existing as a top-level widget with this object name is
            // enough to count as open. Leaving the block destroys it, and the answer turns false
            // again.
            QWidget viewer;
            viewer.setObjectName(QStringLiteral("FReport"));
            QVERIFY(WindowOpeners::formIsOpen(QStringLiteral("freport")));
        }
        QVERIFY(!WindowOpeners::formIsOpen(QStringLiteral("FReport")));
    }
};

QTEST_MAIN(TestWindowOpeners)
#include "tst_windowopeners.moc"
