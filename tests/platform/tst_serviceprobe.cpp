// The e-mail service test over a stub systemctl on PATH that writes down its arguments and answers
// as the test sets it: an active, an inactive and an unknown unit, and no systemctl at all.

#include "platform/ServiceProbe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The probe is steered through process-wide state: PATH, STUB_STATE and the configured unit. Each
// row of answers() therefore sets all three before it asks, and cleanupTestCase puts PATH back and
// clears the unit.
class TestServiceProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_bin.isValid());
        QFile stub(m_bin.filePath(QStringLiteral("systemctl")));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        // "show" answers by its output, "is-active" by the exit status of its test, which becomes
        // the script's own.
        stub.write("#!/bin/sh\n"
                   "echo \"$@\" >> \"$STUB_LOG\"\n"
                   "case \"$1\" in\n"
                   "show) if [ \"$STUB_STATE\" = missing ]; then echo not-found; else echo loaded; fi ;;\n"
                   "is-active) [ \"$STUB_STATE\" = active ] ;;\n"
                   "esac\n");
        stub.close();
        // Without the execute bit the stub could not be started from PATH.
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("STUB_LOG", m_bin.filePath(QStringLiteral("calls.txt")).toUtf8());
    }
    void cleanupTestCase()
    {
        qputenv("PATH", m_path);
        ServiceProbe::setEmailServiceUnit(QString());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("withSystemctl");
        QTest::addColumn<bool>("running");
        QTest::newRow("active") << "emailservice.service" << "active" << true << true;
        QTest::newRow("inactive") << "emailservice.service" << "inactive" << true << false;
        QTest::newRow("not installed") << "emailservice.service" << "missing" << true << false;
        // Without systemctl nobody can tell: the upgrade asks rather than going on.
        QTest::newRow("no systemctl") << "emailservice.service" << "active" << false << true;
        QTest::newRow("no unit configured") << "" << "active" << true << false;
        // systemctl would read a leading dash as an option, so the answer must be no without the
        // stub being run.
        QTest::newRow("an option is no unit") << "--all" << "active" << true << false;
    }
    void answers()
    {
        QFETCH(QString, unit);
        QFETCH(QString, state);
        QFETCH(bool, withSystemctl);
        QFETCH(bool, running);
        qputenv("STUB_STATE", state.toUtf8());
        // PATH is replaced and not extended, which keeps a systemctl installed on the machine out
        // of reach.
        qputenv("PATH", withSystemctl ? m_bin.path().toUtf8() : QByteArray("/nonexistent"));
        // The stub appends to its log, so calls left from the previous row would spoil the checks
        // below.
        QFile::remove(m_bin.filePath(QStringLiteral("calls.txt")));
        ServiceProbe::setEmailServiceUnit(unit);
        QCOMPARE(ServiceProbe::EmailServiceRunning(), running);
        QFile calls(m_bin.filePath(QStringLiteral("calls.txt")));
        if (withSystemctl && unit.endsWith(QLatin1String(".service"))) {
            QVERIFY(calls.open(QIODevice::ReadOnly));
            const QString log = QString::fromUtf8(calls.readAll());
            QVERIFY(log.contains(QStringLiteral("show --property=LoadState --value ") + unit));
            // A unit reported as not-found must not be asked about further; for a loaded one the
            // second call has to follow.
            QCOMPARE(log.contains(QStringLiteral("is-active --quiet ") + unit), state != QLatin1String("missing"));
        } else {
            // The stub creates the log on its first call, so no file means it never ran.
            QVERIFY(!calls.exists());
        }
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
};

QTEST_GUILESS_MAIN(TestServiceProbe)
#include "tst_serviceprobe.moc"
