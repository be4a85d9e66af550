/*
 * Checks how location settings come out of ini text: folders, remote server, login, password file,
 * port, and the search for the ini file itself. Most cases hand their lines to LocationFile::parse
 * through a MemIniFile held in memory. Cases about file position, encoding or error text write a
 * real file into a QTemporaryDir and go through LocationFile::read. Qt Test runs init() before
 * each test function and data row; it clears the two environment variables that override the
 * login, so neither the shell nor an earlier case can change a result.
 */
#include "shared/LocationFile.h"
#include "shared/MemIniFile.h"

#include "engine/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The second argument of parse is the product name, and it is also the key looked up for
// CustomDir; that is why the cases write the product folder as "Dunsvale=...".
LocationSettings parseLines(const QStringList &lines)
{
    return LocationFile::parse(MemIniFile(lines), QStringLiteral("Dunsvale"));
}

// Opening with WriteOnly truncates, so a second call on the same path replaces the earlier
// content. Empty permissions leave the new file with what the system gives it. QVERIFY returns
// from this helper only: the failure is recorded, and the calling test function goes on to its
// next line.
void writeFile(const QString &path, const QByteArray &text, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

} // namespace

class TestLocationFile : public QObject
{
    Q_OBJECT
private slots:
    // serverLoginDefaultsAndSettings() sets both variables and leaves them set, so the clean-up
    // has to sit here, ahead of the next function.
    void init()
    {
        qunsetenv("PESAF_SERVER_USER");
        qunsetenv("PESAF_SERVER_PASSWORD");
    }

    void folders_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("common");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("custom");
        QTest::newRow("only Common") << QStringList{"[Location]", "Common=/data/hr"} << "/data/hr" << "/data/hr"
                                     << "/data/hr";
        QTest::newRow("product folder apart")
            << QStringList{"[Location]", "Common=/data/common", "Dunsvale=/data/product"} << "/data/common"
            << "/data/common" << "/data/product";
        // Section and key names match in any case, while values stay exactly as written, trailing
        // backslash included. CustomDir falls back to Common because there is no "Dunsvale" key.
        QTest::newRow("email folder apart")
            << QStringList{"[location]", "common=C:\\HR\\", "EMAIL=C:\\Mail"} << "C:\\HR\\" << "C:\\Mail"
            << "C:\\HR\\";
        // An empty file is no error at this level: all three folders are simply empty.
        QTest::newRow("empty file") << QStringList{} << "" << "" << "";
    }
    void folders()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, common);
        QFETCH(QString, email);
        QFETCH(QString, custom);
        const LocationSettings settings = parseLines(lines);
        QCOMPARE(settings.CommonDir, common);
        QCOMPARE(settings.EmailDir, email);
        QCOMPARE(settings.CustomDir, custom);
        QVERIFY(!settings.RemoteMode());
    }

    void remoteMode_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("lan");
        QTest::addColumn<QString>("host");
        // Either RemoteAddress or RemoteHost is enough to switch to remote mode. RemoteLAN is true
        // when the key is missing, so only an explicit 0 turns it off.
        QTest::newRow("address only, LAN missing")
            << QStringList{"[Server]", "RemoteAddress=10.0.0.5"} << true << true << "10.0.0.5";
        QTest::newRow("host only over the Internet")
            << QStringList{"[Server]", "RemoteHost=db.example", "RemoteLAN=0"} << true << false << "db.example";
        QTest::newRow("address wins over host")
            << QStringList{"[Server]", "RemoteHost=db", "RemoteAddress=10.0.0.5"} << true << true << "10.0.0.5";
        // RemoteLAN=1 on its own does not make the settings remote; without an address or a host
        // the server host stays empty.
        QTest::newRow("local") << QStringList{"[Server]", "RemoteLAN=1"} << false << true << "";
    }
    void remoteMode()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, remote);
        QFETCH(bool, lan);
        QFETCH(QString, host);
        const LocationSettings settings = parseLines(lines);
        QCOMPARE(settings.RemoteMode(), remote);
        QCOMPARE(settings.RemoteLAN, lan);
        QCOMPARE(settings.serverSettings().host, host);
    }

    void remoteModeNamesTheDatabase()
    {
        LocationSettings settings = parseLines(
            {"[Location]", "Common=/data/common", "Dunsvale=/data/product", "Email=/data/mail", "[Server]",
             "RemoteHost=db"});
        // In remote mode the common and product folders give way to the server's database name,
        // "PESAF" unless Database= says otherwise. EmailDir is left as a folder. Parsing alone
        // does not do this; the caller has to ask for it.
        settings.useRemoteDatabaseName();
        QCOMPARE(settings.CommonDir, QStringLiteral("PESAF"));
        QCOMPARE(settings.CustomDir, QStringLiteral("PESAF"));
        QCOMPARE(settings.EmailDir, QStringLiteral("/data/mail"));

        // The server's database setting names them too: one name.
        LocationSettings named = parseLines({"[Location]", "Common=/data/common", "[Server]", "RemoteHost=db",
                                             "Database=HRLIVE"});
        named.useRemoteDatabaseName();
        QCOMPARE(named.CommonDir, QStringLiteral("HRLIVE"));
        QCOMPARE(named.CustomDir, QStringLiteral("HRLIVE"));
        QCOMPARE(named.serverSettings().database, QStringLiteral("HRLIVE"));

        // Without a [Server] host the call changes nothing, so callers need not test the mode
        // first.
        LocationSettings local = parseLines({"[Location]", "Common=/data/common"});
        local.useRemoteDatabaseName();
        QCOMPARE(local.CommonDir, QStringLiteral("/data/common"));
    }

    // Shows the order of precedence for the login: the built-in default, then the key in [Server],
    // then the environment variable.
    void serverLoginDefaultsAndSettings()
    {
        const LocationSettings defaults = parseLines({"[Server]", "RemoteHost=db"});
        QCOMPARE(defaults.serverUser, QStringLiteral("tovrin"));
        QVERIFY(defaults.serverPassword.isEmpty()); // no password is built in
        QCOMPARE(defaults.serverSettings().database, QStringLiteral("PESAF"));
        QCOMPARE(defaults.serverPort, 5432);

        const LocationSettings configured =
            parseLines({"[Server]", "RemoteHost=db", "User=hr", "Port=6543", "Database=hrdata"});
        QCOMPARE(configured.serverUser, QStringLiteral("hr"));
        QCOMPARE(configured.serverPort, 6543);
        QCOMPARE(configured.serverDatabase, QStringLiteral("hrdata"));

        qputenv("PESAF_SERVER_USER", "envuser");
        qputenv("PESAF_SERVER_PASSWORD", "envsecret");
        // User=hr is still in the file here, so "envuser" shows that the environment wins over the
        // file and not merely over the default.
        const LocationSettings fromEnvironment = parseLines({"[Server]", "RemoteHost=db", "User=hr"});
        QCOMPARE(fromEnvironment.serverUser, QStringLiteral("envuser"));
        QCOMPARE(fromEnvironment.serverPassword, QStringLiteral("envsecret"));
    }

    void passwordFileMustBePrivate()
    {
        QTemporaryDir dir;
        const QString privateFile = dir.filePath("private");
        const QString openFile = dir.filePath("open");
        // Readable and writable by the owner only, which is accepted. The text ends in a line feed
        // that must not become part of the password.
        writeFile(privateFile, "secret\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFile(openFile, "secret\n",
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QCOMPARE(parseLines({"[Server]", "PasswordFile=" + privateFile}).serverPassword, QStringLiteral("secret"));
        // ignoreMessage has to come before the call that warns. It also fails the test if the
        // warning never appears, so the refusal is checked both by its message and by the empty
        // password.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("readable by others"));
        QVERIFY(parseLines({"[Server]", "PasswordFile=" + openFile}).serverPassword.isEmpty());
    }

    // A FIFO would block the start for ever, a device or a huge file is no password file.
    void passwordFileMustBeARegularFileOfAPasswordsSize()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("fifo");
        // Mode 0600 gives the FIFO the same private permissions as an accepted password file, so
        // only its type can be the reason for the refusal.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not a regular file"));
        QVERIFY(parseLines({"[Server]", "PasswordFile=" + fifo}).serverPassword.isEmpty());
        // Each ignoreMessage covers one message, so the directory case needs its own although the
        // text is the same.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not a regular file"));
        QVERIFY(parseLines({"[Server]", "PasswordFile=" + dir.path()}).serverPassword.isEmpty());
        const QString large = dir.filePath("large");
        // Private and regular, so that only the 100000 bytes can be what is objected to.
        writeFile(large, QByteArray(100000, 'x'), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too large"));
        QVERIFY(parseLines({"[Server]", "PasswordFile=" + large}).serverPassword.isEmpty());
    }

    void portOutOfRangeIsAnError_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("not a number") << "abc";
        QTest::newRow("beyond 32 bits") << "99999999999";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5432";
        QTest::newRow("beyond 65535") << "65536";
    }

    void portOutOfRangeIsAnError()
    {
        QFETCH(QString, port);
        QTemporaryDir dir;
        const QString path = dir.filePath("HR_Loc.ini");
        writeFile(path, "[Server]\r\nRemoteHost=db\r\nPort=" + port.toUtf8() + "\r\n");
        // QFAIL returns from the test function when read() does not throw. An exception of another
        // type is not caught here, and Qt Test then reports it as a failure.
        try {
            LocationFile::read(path, "Dunsvale");
            QFAIL("no error");
        } catch (const Engine::ConversionError &error) {
            // The message must let a user find the mistake: the path in the platform's own
            // notation, the key, and the text as it was typed.
            for (const QString &part : {QDir::toNativeSeparators(path), QStringLiteral("Port"), port})
                QVERIFY2(error.message().contains(part), qPrintable(error.message()));
        }
        // 65535 is the highest port accepted, next to the refused 65536 in the data rows. A key
        // with an empty value counts as not set and gives the default 5432 instead of an error.
        QCOMPARE(parseLines({"[Server]", "Port=65535"}).serverPort, 65535);
        QCOMPARE(parseLines({"[Server]", "Port="}).serverPort, 5432);
    }

    void fileIsFoundBesideTheProgramThenInTheConfigurationFolder()
    {
        QTemporaryDir program;
        QTemporaryDir config;
        QCOMPARE(LocationFile::fileName("HR"), QStringLiteral("HR_Loc.ini"));
        const QStringList folders{program.path(), config.path()};
        // Neither folder holds the file yet. locate() then answers with the path in the first
        // folder, so a later "not found" message can name the place where the file is expected.
        QCOMPARE(LocationFile::locate("HR", folders), program.filePath("HR_Loc.ini")); // expected there

        writeFile(config.filePath("HR_Loc.ini"), "[Location]\r\nCommon=/from/config\r\n");
        // The file is written to the second folder first and to the first folder afterwards. This
        // way the first check shows the fallback and the next one shows that the earlier folder
        // wins when both have the file.
        QCOMPARE(LocationFile::locate("HR", folders), config.filePath("HR_Loc.ini"));
        writeFile(program.filePath("HR_Loc.ini"), "[Location]\r\nCommon=/from/program\r\n");
        const QString found = LocationFile::locate("HR", folders);
        QCOMPARE(found, program.filePath("HR_Loc.ini"));
        const LocationSettings settings = LocationFile::read(found, "Dunsvale");
        QCOMPARE(settings.CommonDir, QStringLiteral("/from/program"));
        QCOMPARE(settings.filePath, found);
        // Without a KeyFile entry the key file is taken to lie beside the ini file, under the same
        // base name: HR_Loc.ini gives HR_Loc.key.
        QCOMPARE(settings.secretKeyFile, program.filePath("HR_Loc.key"));
        // Rewrites the same ini file; an explicit KeyFile replaces the derived path altogether.
        writeFile(found, "[Location]\r\nKeyFile=/keys/site.key\r\n");
        QCOMPARE(LocationFile::read(found, "Dunsvale").secretKeyFile, QStringLiteral("/keys/site.key"));
    }

    void missingFileIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("HR_Loc.ini");
        try {
            LocationFile::read(path, "Dunsvale");
            QFAIL("no error");
        } catch (const Engine::NotFound &error) {
            // Compared as a whole, so the wording, the code in brackets and the path as passed in
            // are all fixed by this test.
            QCOMPARE(error.message(), "(C16) Sorry! There is no " + path + " file");
        }
    }

    void ansiFileIsRead()
    {
        QTemporaryDir dir;
        // The byte E9 is é in the Western ANSI code page, but followed by a carriage return it is
        // not valid UTF-8. Reading the file strictly as UTF-8 would lose the letter.
        writeFile(dir.filePath("HR_Loc.ini"), "[Location]\r\nCommon=/data/caf\xe9\r\n");
        QCOMPARE(LocationFile::read(dir.filePath("HR_Loc.ini"), "Dunsvale").CommonDir, QString::fromUtf8("/data/café"));
    }
};

// Runs without a GUI application object. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocationFile)
#include "tst_locationfile.moc"
