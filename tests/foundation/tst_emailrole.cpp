/*
 * Checks that one user at a time holds the e-mail role, and that SMTP settings are parsed, stored
 * and tried out properly. The role lives in the User table, so separate helper processes can
 * compete for it. Those tests build a fresh database each, then either pass made-up times to the
 * role calls or steer helpers through marker files and their output. The SMTP tests need only a
 * key file in a temporary folder and, for the connection, a local mail server. A hand-written main
 * runs both classes.
 */
#include "foundation/EmailRole.h"
#include "foundation/SmtpConnection.h"

#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "shared/SealedSecret.h"
#include "shared/TextLists.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// The limit given to every take. Tests move the time they pass in rather than wait three minutes.
constexpr qint64 staleSeconds = 180;

// Polls once a millisecond for at least 30 seconds, then gives false, so a helper that died fails
// the test instead of hanging it.
bool waitForFile(const QString &path)
{
    for (int i = 0; i < 30000; ++i) {
        if (QFile::exists(path))
            return true;
        QThread::msleep(1);
    }
    return false;
}

// A file that cannot be opened gives the same empty result as an empty one, and the race then
// counts it as not taken.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestEmailRole : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Not deleted here. It is usable only while m_data lives, which is why cleanup nulls it before
    // resetting m_data.
    Engine::Database *m_db = nullptr;

    QProcessEnvironment helperEnvironment() const
    {
        // The copy of the current environment keeps what the helper needs to start. The connection
        // text is added only for PostgreSQL.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (m_data->isPostgres()) {
            const Engine::ServerSettings &server = m_data->serverSettings();
            // The last three values go in with a single arg call, so something like %4 inside a
            // user name or password is not mistaken for a marker.
            environment.insert(QStringLiteral("PS_TEST_PG"), QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                                                 .arg(server.host)
                                                                 .arg(server.port)
                                                                 .arg(server.user, server.password, server.database));
        }
        return environment;
    }

    // Returns without waiting for the process to start, so callers must wait for a sign of life.
    // The test object is the parent and frees a helper left behind when a check ends the test
    // early.
    QProcess *startHelper(const QStringList &args)
    {
        auto *helper = new QProcess(this);
        helper->setProcessEnvironment(helperEnvironment());
        helper->start(QStringLiteral(EMAILROLE_HELPER), args);
        return helper;
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m_data = std::make_unique<TestDatabase>();
        m_db = m_data->addDatabase(QStringLiteral("DBSecurity"));
        m_db->ensureTable(*Catalogue::findTable(QStringLiteral("User")));
        TtvnDBISAMTable users;
        users.setDatabase(m_db);
        users.setTableName(QStringLiteral("User"));
        users.open();
        // The role goes only to codes with a row in this table, so these three are the possible
        // holders.
        for (const char *code : {"ANN", "BEN", "CAT"}) {
            users.append();
            users.fieldByName(QStringLiteral("Code"))->setAsString(QLatin1String(code));
            users.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("U"));
            users.post();
        }
    }
    void cleanup()
    {
        m_db = nullptr;
        m_data.reset();
    }

    // In seconds after now: ANN takes the role at 0, BEN is refused at 60, and ANN's refresh at
    // 120 restarts the interval. BEN is refused again at 299 and accepted at 300, since exactly
    // 180 quiet seconds count as stale.
    void liveHolderKeepsTheRole()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // Taken in lower case but refreshed as ANN below, so the case of the code must not matter.
        QVERIFY(EmailRole::take(*m_db, QStringLiteral("ann"), now, staleSeconds, false));
        QVERIFY(!EmailRole::take(*m_db, QStringLiteral("BEN"), now.addSecs(60), staleSeconds, false));
        QVERIFY(EmailRole::refresh(*m_db, QStringLiteral("ANN"), now.addSecs(120)));
        QVERIFY(!EmailRole::take(*m_db, QStringLiteral("BEN"), now.addSecs(120 + staleSeconds - 1), staleSeconds, false));
        // Gone quiet for the stale interval: the next one takes over, and the old holder learns it.
        QVERIFY(EmailRole::take(*m_db, QStringLiteral("BEN"), now.addSecs(120 + staleSeconds), staleSeconds, false));
        QVERIFY(!EmailRole::refresh(*m_db, QStringLiteral("ANN"), now.addSecs(121 + staleSeconds)));
        QCOMPARE(EmailRole::holders(*m_db), QStringList{QStringLiteral("BEN")});
        // The designated sender takes it in any case.
        QVERIFY(EmailRole::take(*m_db, QStringLiteral("CAT"), now.addSecs(130 + staleSeconds), staleSeconds, true));
        QCOMPARE(EmailRole::holders(*m_db), QStringList{QStringLiteral("CAT")});
        // Even that argument does not help a code without a row.
        QVERIFY(!EmailRole::take(*m_db, QStringLiteral("NOBODY"), now, staleSeconds, true));
    }

    // Two programs try at the same moment, round after round: exactly one gets the role.
    void takeOverRace()
    {
        // Handed to both helpers too, since all three programs must count the same rounds.
        const int rounds = 12;
        QTemporaryDir barrier;
        QList<QProcess *> helpers;
        for (const char *user : {"ANN", "BEN"})
            helpers << startHelper({QStringLiteral("race"), QString::number(rounds), barrier.path(), m_data->folder(),
                                    QLatin1String(user)});
        const QDir dir(barrier.path());
        for (int round = 1; round <= rounds; ++round) {
            // Each round has three steps: both helpers report ready, the go file starts them
            // together, and both leave a result. The round number in the names keeps a file from
            // an earlier round from ending a wait.
            for (const char *user : {"ANN", "BEN"})
                QVERIFY(waitForFile(dir.filePath(QStringLiteral("ready_%1_%2").arg(round).arg(QLatin1String(user)))));
            // A time one day ahead makes last round's holder stale whatever its stamp, so the role
            // is free again. This must happen before the go file appears, or it could wipe out a
            // fresh win.
            EmailRole::releaseStale(*m_db, QDateTime::currentDateTime().addDays(1), staleSeconds);
            QFile go(dir.filePath(QStringLiteral("go_%1").arg(round)));
            QVERIFY(go.open(QIODevice::WriteOnly));
            go.close();
            int taken = 0;
            for (const char *user : {"ANN", "BEN"}) {
                const QString result = dir.filePath(QStringLiteral("res_%1_%2").arg(round).arg(QLatin1String(user)));
                QVERIFY(waitForFile(result));
                // The comparison adds 1 for a winner and 0 otherwise, so two winners give 2 and
                // none gives 0. Both fail the check below.
                taken += readFile(result) == "1";
            }
            QCOMPARE(taken, 1);
            // The helpers' answers and the table must agree: one could report success while the
            // table names two holders.
            QCOMPARE(EmailRole::holders(*m_db).size(), 1);
        }
        for (QProcess *helper : helpers) {
            QVERIFY(helper->waitForFinished(60000));
            QVERIFY2(helper->exitCode() == 0, helper->readAllStandardError().constData());
            delete helper;
        }
    }

    void killedHolderIsReplacedWhenStale()
    {
        QProcess *holder = startHelper({QStringLiteral("hold"), m_data->folder(), QStringLiteral("ANN")});
        QVERIFY(holder->waitForReadyRead(60000));
        // This line is the signal that the role is held. Without it, BEN's first try could come
        // before ANN's take.
        QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(!EmailRole::take(*m_db, QStringLiteral("BEN"), now, staleSeconds, false));
        holder->kill(); // SIGKILL: no log-off clears the role
        QVERIFY(holder->waitForFinished(10000));
        delete holder;
        // The helper stamped the role with its own clock shortly before now, so the exact limit is
        // unknown here. Five seconds either side, 175 and 185, leave room for that.
        QVERIFY(!EmailRole::take(*m_db, QStringLiteral("BEN"), now.addSecs(staleSeconds - 5), staleSeconds, false));
        QVERIFY(EmailRole::take(*m_db, QStringLiteral("BEN"), now.addSecs(staleSeconds + 5), staleSeconds, false));
        QCOMPARE(EmailRole::holders(*m_db), QStringList{QStringLiteral("BEN")});
    }
};

// The SMTP settings and the connection test need no database.
class TestSmtp : public QObject
{
    Q_OBJECT
    QTemporaryDir m_keys;

private slots:
    // Sealing uses a key in the temporary folder, so the tests neither need nor touch a key of the
    // installed program.
    void init() { SealedSecret::setDefaultKeyFile(m_keys.filePath(QStringLiteral("secret.key"))); }

    void settingsSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts"); // server, port, name, address, user, SSL; empty: refused
        // The sixth field of the text is the password. The expected list leaves it out, so SSL
        // comes sixth there, and a seventh entry gives a password that differs from the usual one.
        QTest::newRow("all parts") << "mail.example^587^Office^hr@example.org^hr^%1^T"
                                   << QStringList{"mail.example", "587", "Office", "hr@example.org", "hr", "T"};
        QTest::newRow("blank port") << "mail.example^^^^^^" << QStringList{"mail.example", "25", "", "", "", "F"};
        QTest::newRow("port with blanks") << "mail.example^ 2525 ^^^^^F" << QStringList{"mail.example", "2525", "", "", "", "F"};
        QTest::newRow("empty") << "" << QStringList{"", "25", "", "", "", "F"};
        QTest::newRow("port not a number") << "mail.example^25a^^^^^" << QStringList{};
        // Fields missing at the end are read like blank ones: no user, no password, SSL off.
        QTest::newRow("four parts") << "mail.example^26^Office^hr@example.org"
                                    << QStringList{"mail.example", "26", "Office", "hr@example.org", "", "F"};
        QTest::newRow("password in the clear") << "mail.example^25^^^hr^hunter2^"
                                               << QStringList{"mail.example", "25", "", "", "hr", "F", "hunter2"};
        QTest::newRow("sealed under another key") << "mail.example^25^^^hr^%2^T" << QStringList{};
    }
    void settingsSplit()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        // The caret is also the field separator, so this password survives only if its sealed form
        // does not split the text.
        const QString password = QStringLiteral("pa^ss");
        if (text.contains(QLatin1String("%1")))
            text = text.arg(SealedSecret::seal(password));
        // arg fills the lowest marker present, so a lone %2 works. The value is sealed with a
        // different key file, which the default key cannot open.
        if (text.contains(QLatin1String("%2")))
            text = text.arg(SealedSecret::seal(QStringLiteral("hunter2"), m_keys.filePath(QStringLiteral("other.key"))));
        if (parts.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(Engine::EngineError, SmtpConnection::parse(text));
            // Parsed a second time to get at the message, which the macro above does not hand
            // over. An error about settings must not reveal the password.
            try {
                SmtpConnection::parse(text);
            } catch (const Engine::EngineError &error) {
                QVERIFY(!error.message().contains(QLatin1String("hunter2")));
            }
            return;
        }
        const SmtpSendSettings settings = SmtpConnection::parse(text);
        QCOMPARE((QStringList{settings.server, QString::number(settings.port), settings.senderName,
                              settings.senderAddress, settings.userName, settings.ssl ? "T" : "F"}),
                 parts.mid(0, 6));
        // The seventh part wins if given. Otherwise a row without a user name expects no password,
        // and one with a user name expects the sealed one.
        const QString expected = parts.size() > 6 ? parts[6] : settings.userName.isEmpty() ? QString() : password;
        QCOMPARE(settings.password, expected);
    }

    // What the settings screen stores reads back the same, and never holds the password as typed.
    void settingsFormatRoundTrip()
    {
        SmtpSendSettings settings;
        settings.server = QStringLiteral("mail.example");
        settings.senderName = QStringLiteral("Office");
        settings.senderAddress = QStringLiteral("hr@example.org");
        settings.userName = QStringLiteral("hr");
        settings.password = QStringLiteral("hunter2");
        settings.ssl = true;
        const QString stored = SmtpConnection::format(settings);
        QVERIFY(!stored.contains(QLatin1String("hunter2")));
        // Word 2 is the port. One left at its default is stored blank, and reading puts 25 back,
        // as the comparison below shows.
        QCOMPARE(TovrinCommonShare::ExtractWordN(2, stored, QStringLiteral("^")), QString());
        const SmtpSendSettings read = SmtpConnection::parse(stored);
        QCOMPARE((QStringList{read.server, QString::number(read.port), read.senderName, read.senderAddress,
                              read.userName, read.password, read.ssl ? "T" : "F"}),
                 (QStringList{"mail.example", "25", "Office", "hr@example.org", "hr", "hunter2", "T"}));
    }

    void connectsToAMailServer()
    {
        // The packaged server belongs to the system's Python.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        QString error;
        bool connected = false;
        // A server that exited at once lost its port to another program: start it again on another.
        for (int start = 0; start < 5 && !connected; ++start) {
            // A random port from 20000 to 49999 makes a clash unlikely, and each restart draws a
            // new one.
            const int port = 20000 + QRandomGenerator::global()->bounded(30000);
            QProcess server;
            server.start(python, {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                                  QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(port)});
            QVERIFY(server.waitForStarted());
            SmtpSendSettings settings;
            settings.server = QStringLiteral("127.0.0.1");
            settings.port = port;
            // A loaded machine can take many seconds to start the interpreter.
            for (int attempt = 0; attempt < 600 && !connected && server.state() != QProcess::NotRunning; ++attempt) {
                connected = SmtpConnection::test(settings, error);
                // The wait is more than a pause: no event loop runs here, so this call is what
                // lets QProcess notice an exit and update its state.
                if (!connected)
                    server.waitForFinished(100);
            }
            // The server would run on otherwise. Waiting after the kill keeps the QProcess from
            // being destroyed while its process is still alive.
            server.kill();
            server.waitForFinished();
        }
        QVERIFY2(connected, qPrintable(error));
    }

    void closedPortFails()
    {
        SmtpSendSettings settings;
        settings.server = QStringLiteral("127.0.0.1");
        // Port 1 is a reserved low port on which normally nothing listens, so the connection is
        // refused and the reason must reach the error text.
        settings.port = 1;
        QString error;
        QVERIFY(!SmtpConnection::test(settings, error));
        QVERIFY(!error.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestSmtp smtp;
    TestEmailRole role;
    // A single | runs both classes even when one fails, where || would skip the second. The joined
    // value is zero only if both counts of failures are zero. The language does not fix which
    // class runs first, so neither may rely on the other.
    return QTest::qExec(&smtp, argc, argv) | QTest::qExec(&role, argc, argv);
}
#include "tst_emailrole.moc"
