#include "platform/InstanceManager.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

class TestInstanceManager : public QObject
{
    Q_OBJECT

private:
    // A key of its own per test, so that parallel runs and earlier failures never meet.
    QString key(const char *name) const
    {
        return QStringLiteral("tst_instancemanager %1 %2").arg(QCoreApplication::applicationPid()).arg(name);
    }

    // Starts the helper; the event loop keeps running meanwhile, so this process can answer it.
    static void start(QProcess &process, const QStringList &arguments)
    {
        process.setProgram(QStringLiteral(INSTANCE_HELPER));
        process.setArguments(arguments);
        process.start();
        QVERIFY(process.waitForStarted());
    }

    static void waitForExit(QProcess &process)
    {
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 15000);
    }

private slots:
    void secondStartHandsOverAndEnds()
    {
        const QString name = key("handover");
        InstanceManager guard(name);
        QCOMPARE(guard.claim({QStringLiteral("first")}), InstanceManager::Outcome::First);
        QCOMPARE(InstanceManager::current(), &guard);

        // Before the main window sets the callback a hand-over is answered all the same.
        QProcess early;
        start(early, {name, QStringLiteral("--early")});
        waitForExit(early);
        QCOMPARE(early.exitStatus(), QProcess::NormalExit);
        QCOMPARE(early.exitCode(), 0);

        QList<QStringList> received;
        guard.setCallback([&received](const QStringList &commandLine) { received.append(commandLine); });
        QProcess second;
        start(second, {name, QStringLiteral("--data"), QStringLiteral("folder with blanks")});
        waitForExit(second);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().mid(1),
                 (QStringList{name, QStringLiteral("--data"), QStringLiteral("folder with blanks")}));
    }

    void staleGuardIsTakenOver()
    {
        const QString name = key("stale");
        QProcess first;
        start(first, {name});
        QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), 15000);
        QCOMPARE(first.readLine().trimmed(), QByteArray("first"));

        // While it runs, this process is the later start.
        {
            InstanceManager later(name);
            QCOMPARE(later.claim({QStringLiteral("later"), QStringLiteral("start")}),
                     InstanceManager::Outcome::HandedOver);
            QVERIFY(InstanceManager::current() == nullptr);
        }
        QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), 15000);
        QCOMPARE(first.readLine().trimmed(), QByteArray("later|start"));

        // A crash leaves the lock and socket files behind.
        first.kill();
        QVERIFY(first.waitForFinished());
        InstanceManager guard(name);
        QCOMPARE(guard.claim({QStringLiteral("again")}, 2000), InstanceManager::Outcome::First);

        QStringList received;
        guard.setCallback([&received](const QStringList &commandLine) { received = commandLine; });
        QProcess next;
        start(next, {name, QStringLiteral("--next")});
        waitForExit(next);
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(received.mid(1), (QStringList{name, QStringLiteral("--next")}));
    }

    void othersDoNotMeet()
    {
        // Another key is another program: both copies run.
        InstanceManager one(key("one"));
        InstanceManager two(key("two"));
        QVERIFY(one.serverName() != two.serverName());
        QCOMPARE(one.claim({}), InstanceManager::Outcome::First);
        QCOMPARE(two.claim({}), InstanceManager::Outcome::First);
    }
};

QTEST_GUILESS_MAIN(TestInstanceManager)
#include "tst_instancemanager.moc"
