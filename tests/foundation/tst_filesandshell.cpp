/*
 * Runs the file, shell and ODBC helpers against real temporary files while the desktop's URL
 * opening is redirected into a list. initTestCase points the ODBC configuration at the class's
 * temporary directory and registers the catcher. The tests then call a helper and compare its
 * return value, the caught URLs, the dialogs and status texts recorded by ScriptedUiServices, or
 * what is left on disk. The environment must be set before the first installer call, and the URL
 * list is emptied before each test.
 */
#include "foundation/FileRoutines.h"
#include "foundation/OdbcInstaller.h"
#include "foundation/ShellOpen.h"

#include "ScriptedUiServices.h"

#include <QDesktopServices>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace TovrinCommon;

namespace {

const char *const sqliteDriverFile = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// Truncate replaces earlier contents, and the QFile destructor closes the file, so the bytes are
// on disk when the caller uses the path. A failing QVERIFY returns from this helper, not from its
// caller.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Takes the URLs the desktop would open, so no program starts during the tests.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in the order of opening. Tests compare the whole list, so one opening too many fails
    // just like a missing one.
    QList<QUrl> urls;
public slots:
    // Looked up by the name "open" given to setUrlHandler, so it has to stay a slot taking one
    // QUrl, and a rename must reach each registration.
    void open(const QUrl &url) { urls << url; }
};

class TestFilesAndShell : public QObject
{
    Q_OBJECT
    QTemporaryDir m_odbc;
    // Registered by address with QDesktopServices, so it must live until the handlers are removed
    // in cleanupTestCase.
    UrlCatcher m_catcher;

private slots:
    void initTestCase()
    {
        // The ODBC installer reads where its files are once, at its first call.
        qputenv("ODBCSYSINI", m_odbc.path().toLocal8Bit());
        // ODBCSYSINI names the directory that holds odbcinst.ini, while ODBCINI names the data
        // source file itself. With both set, the machine's own ODBC configuration is left alone.
        qputenv("ODBCINI", m_odbc.filePath("odbc.ini").toLocal8Bit());
        // Both entries load the same library, but only the first has a Setup line. That difference
        // gives odbcDataSource its two cases.
        writeFile(m_odbc.filePath("odbcinst.ini"),
                  QByteArray("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=") + sqliteDriverFile + "\nSetup="
                      + sqliteDriverFile + "\n\n[SQLite3 Plain]\nDriver=" + sqliteDriverFile + "\n");
        // Handlers are kept per scheme, so a scheme left out here would go to the real desktop.
        for (const char *scheme : {"http", "https", "ftp", "mailto", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_catcher, "open");
    }
    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "ftp", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // QTest calls this before each data row too, which lets webAddresses expect a list of exactly
    // one URL.
    void init() { m_catcher.urls.clear(); }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QUrl>("opened");
        QTest::newRow("no scheme") << "www.example.com/a" << QUrl("http://www.example.com/a");
        QTest::newRow("mixed case scheme") << "HtTp://Example.com" << QUrl("HtTp://Example.com");
        QTest::newRow("https kept") << "https://example.com" << QUrl("https://example.com");
        QTest::newRow("other scheme kept") << "ftp://files.example.com" << QUrl("ftp://files.example.com");
        QTest::newRow("host and port") << "localhost:8080/app" << QUrl("http://localhost:8080/app");
        QTest::newRow("dotted host and port") << "www.example.com:8443" << QUrl("http://www.example.com:8443");
    }
    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QUrl, opened);
        AccessWebAddress(address);
        QCOMPARE(m_catcher.urls, QList<QUrl>{opened});
    }

    void mailAndFilesOpenAsUrls()
    {
        // An empty address opens nothing: the list compared below has no entry for this call.
        AccessWebAddress(QString());
        SendMail("pat@example.com");
        // A shell would split this name at the blanks and the semicolon and expand the $(id).
        // Expecting the exact local file URL proves that the name travels as one piece.
        const QString odd = m_odbc.filePath("report; rm -rf x $(id).txt");
        QFile file(odd); // a file that is not there is not handed on
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ShellExecuteGo(odd);
        ShellOpen::ShellOpenHidden(odd);
        QCOMPARE(m_catcher.urls,
                 (QList<QUrl>{QUrl("mailto:pat@example.com"), QUrl::fromLocalFile(odd), QUrl::fromLocalFile(odd)}));
        QVERIFY(ShellOpen::GetExePath().endsWith('/'));
        // A drive letter before a colon is not a scheme, nor is a colon that comes after a slash.
        // A scheme needs no slashes behind it, as mailto shows.
        QVERIFY(!ShellOpen::hasUrlScheme("C:\\reports\\a.txt"));
        QVERIFY(!ShellOpen::hasUrlScheme("/tmp/a:b.txt"));
        QVERIFY(ShellOpen::hasUrlScheme("mailto:pat@example.com"));
    }

    void refusedFileIsReported()
    {
        QDesktopServices::unsetUrlHandler("file");
        ScriptedUiServices ui;
        const QString name = m_odbc.filePath("nothing.unknown-type");
        ShellExecuteGo(name);
        // Put back before the checks, because QSKIP and a failing QCOMPARE leave the function at
        // once and later tests would then run without the file handler.
        QDesktopServices::setUrlHandler("file", &m_catcher, "open");
        if (ui.statusTexts.isEmpty())
            QSKIP("this desktop opened the file");
        QCOMPARE(ui.statusTexts.first(), "(C9) Cannot automatically start file with the name of \r" + name);
    }

    void loadTextFileReadsReadOnlyFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.txt");
        // Mixes CRLF, LF and a last line without an ending. All three must come out as plain lines
        // with no stray carriage return.
        writeFile(path, "first\r\nsecond\nthird");
        // Without write permission, loading works only if the file is opened for reading alone.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
        QStringList lines{"kept"};
        ScriptedUiServices ui;
        LoadTextFile(path, lines);
        QCOMPARE(lines, (QStringList{"first", "second", "third"})); // the file's lines only
        LoadTextFile(dir.filePath("missing.txt"), lines);
        QCOMPARE(lines.size(), 3); // a file that cannot be opened changes nothing
        // The single dialog belongs to the missing file, since the successful load reports
        // nothing.
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains("TovrinCommon.LoadTextFile"));
    }

    void exportDirectory_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("ask");
        QTest::addColumn<int>("answer"); // DialogResult to the question, 0 for none
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("boxes");
        const QString question = "Directory does not exist.  Do you wish to create chosen directory?";
        const QString failed = "Could not create directory, therefore cannot create export file";
        // In these rows an ask of 1 puts the question before creating a missing folder, 2 creates
        // it unasked but reports a failure, and 0 fails silently.
        QTest::newRow("there") << "." << 1 << 0 << true << QStringList();
        QTest::newRow("made without asking") << "new/deeper" << 2 << 0 << true << QStringList();
        QTest::newRow("asked, yes") << "asked" << 1 << int(DialogResult::Yes) << true << QStringList{question};
        QTest::newRow("asked, no") << "refused" << 1 << int(DialogResult::No) << false << QStringList{question};
        // A regular file cannot hold a folder, so creation fails here whatever rights the test
        // runs with.
        QTest::newRow("below a file, silent") << "file.txt/sub" << 0 << 0 << false << QStringList();
        QTest::newRow("below a file") << "file.txt/sub" << 2 << 0 << false << QStringList{failed};
    }
    void exportDirectory()
    {
        QFETCH(QString, folder);
        QFETCH(int, ask);
        QFETCH(int, answer);
        QFETCH(bool, exists);
        QFETCH(QStringList, boxes);
        QTemporaryDir dir;
        writeFile(dir.filePath("file.txt"), "x");
        ScriptedUiServices ui;
        if (answer)
            ui.answers << DialogAnswer{DialogResult(answer), {}};
        QCOMPARE(EnsureExportDirectory(dir.filePath(folder), ask), exists);
        QStringList shown;
        for (const DialogRequest &request : std::as_const(ui.dialogs))
            shown << request.text;
        // Compares all the texts in order, so an unexpected box fails the row as well as a missing
        // one.
        QCOMPARE(shown, boxes);
    }

    void exportFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        ScriptedUiServices ui;
        QVERIFY(EnsureExportFile(path, 1));
        writeFile(path, "old");
        ui.answers << DialogAnswer{DialogResult::No, {}};
        // Answering No refuses the export and leaves the old file in place.
        QVERIFY(!EnsureExportFile(path, 1));
        QVERIFY(QFile::exists(path));
        QCOMPARE(ui.dialogs.last().text, QStringLiteral("File already exists.  Do you wish to override current file?"));
        QVERIFY(EnsureExportFile(path, 1)); // the default answer is Yes
        // Agreeing to override deletes the old file rather than emptying it, so the path is free
        // again afterwards.
        QVERIFY(!QFile::exists(path));

        // A folder of that name cannot be deleted as a file, not even by root.
        QVERIFY(QDir(dir.path()).mkpath("busy.csv/inner"));
        // Drops the questions recorded above, so that the counts below belong to the folder case
        // alone.
        ui.dialogs.clear();
        QVERIFY(!EnsureExportFile(dir.filePath("busy.csv"), 0));
        QVERIFY(ui.dialogs.isEmpty());
        // Mode 2 skips the override question: the one dialog is the failure message, where mode 0
        // showed none.
        QVERIFY(!EnsureExportFile(dir.filePath("busy.csv"), 2));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().text, QStringLiteral("Could not cdelete file, therefore cannot create export file"));
    }

    void odbcDataSource_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::newRow("set-up library") << "SQLite3";
        QTest::newRow("profile calls") << "SQLite3 Plain";
    }
    void odbcDataSource()
    {
        QFETCH(QString, driver);
        if (!QFile::exists(sqliteDriverFile))
            QSKIP("the SQLite ODBC driver is not installed");
        // Gives each row its own data source and database file. Blanks are removed, so "SQLite3
        // Plain" becomes "PaySQLite3Plain".
        const QString dsn = "Pay" + QString(driver).remove(' ');
        const QString database = m_odbc.filePath(dsn + ".db");
        // An ODBC attribute list ends each key=value pair with a zero byte and the whole list with
        // one more. The zeros are added as single characters because a C string would stop at the
        // first one.
        const QByteArray attributes = "DSN=" + dsn.toUtf8() + '\0' + "Database=" + database.toUtf8() + '\0'
                                      + "PWD=hunter2" + '\0' + "Password=hunter3" + '\0' + '\0';
        ScriptedUiServices ui;
        QVERIFY(InstallODBCDriver(driver, attributes, false) != 0);
        // The message may be evaluated even when the check passes, so first() is guarded against
        // an empty list.
        QVERIFY2(ui.dialogs.isEmpty(), ui.dialogs.isEmpty() ? "" : qPrintable(ui.dialogs.first().text));

        QFile ini(m_odbc.filePath("odbc.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray written = ini.readAll();
        QVERIFY(written.contains(dsn.toUtf8()));
        // Both password values share this prefix, so one search shows that neither spelling of the
        // key reached the file.
        QVERIFY(!written.contains("hunter"));

        {
            // The inner scope destroys the query and the connection before removeDatabase runs, as
            // Qt requires that nothing still uses the connection then.
            QSqlDatabase connection = QSqlDatabase::addDatabase("QODBC", dsn);
            connection.setDatabaseName(dsn);
            QVERIFY2(connection.open(), qPrintable(connection.lastError().text()));
            QSqlQuery query(connection);
            QVERIFY(query.exec("CREATE TABLE PLRule (Rec INTEGER)"));
            QVERIFY(query.exec("INSERT INTO PLRule VALUES (7)"));
            QVERIFY(query.exec("SELECT Rec FROM PLRule") && query.next());
            QCOMPARE(query.value(0).toInt(), 7);
        }
        QSqlDatabase::removeDatabase(dsn);
    }

    void odbcFailureIsReportedUnlessSilent()
    {
        ScriptedUiServices ui;
        // The explicit length of 7 counts the five characters of DSN=x and both zero bytes.
        // Without it the array would end before the first zero.
        QCOMPARE(InstallODBCDriver("No Such Driver", QByteArray("DSN=x\0\0", 7), true), 0);
        QVERIFY(ui.dialogs.isEmpty());
        QCOMPARE(InstallODBCDriver("No Such Driver", QByteArray("DSN=x\0\0", 7), false), 0);
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains("InstallODBCDriver"));
    }
};

// QDesktopServices is part of Qt Gui, so this test needs a GUI application object.
QTEST_MAIN(TestFilesAndShell)
#include "tst_filesandshell.moc"
