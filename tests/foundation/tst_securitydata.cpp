/*
 * Starts the security module against real databases, with the dialogs, clock, screen, program
 * version and outside services replaced by scripted ones. init() resets the process-wide state,
 * writes a location file and fills the shared environment, so a test changes only what it is
 * about, then constructs a module and calls SecurityTablesCreate(). Tests that need an existing
 * installation call seededDatabase() first, which runs a real first start and then sets the stored
 * version. Outcomes are read from the return value, the error flag, the recorded dialogs and the
 * stored rows. The group dialog and the rights copy are tested without a database start.
 */
#include "foundation/ErrorReport.h"
#include "foundation/GroupForm.h"
#include "foundation/OptionsStore.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "foundation/neighbours/PayrollServices.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/MemIniFile.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// E-mail services that count the connection tests instead of making them.
class CountingEmail : public EmailServices
{
public:
    int connects = 0;
    // Fails every time with a fixed text, which then appears in the boxes that sendingRole()
    // expects. The counter tells a failed connection from one that was not tried.
    bool SmtpConnect(const SmtpSendSettings &, QString &error) override
    {
        ++connects;
        error = QStringLiteral("Connection refused");
        return false;
    }
};

// Handed to the first start through an environment variable, then checked against the stored hash.
const QString firstPassword = QStringLiteral("Start-Here-42");

// Truncates, because the location folder lives as long as the test object and its file is written
// anew for each test.
void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A payroll link that refuses to rename a company.
class RefusingPayroll : public PayrollServices
{
public:
    QStringList renames;
    // Notes the request before throwing, so a test can see which codes were passed although the
    // call failed.
    void RenameCompanyCode(const QString &oldCode, const QString &newCode) override
    {
        renames << oldCode + QStringLiteral(">") + newCode;
        throw Engine::EngineError(QStringLiteral("payroll refused"));
    }
};

// A module of the common database whose datasets the dump lists.
const ComponentDecl commonComponents[] = {
    {.name = "TcomCompany", .table = "Company"},
    {.name = "FcomContactWork", .table = "Contact"},
};

class CommonModule : public DataModule
{
public:
    // The session and database names must be the ones that lockConflicts() opens before it creates
    // this module.
    CommonModule()
        : DataModule(QStringLiteral("CommonTables"), QStringLiteral("sesDBCommon"), QStringLiteral("DBCommon"))
    {
        build(commonComponents);
    }
};

} // namespace

class TestSecurityData : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    QTemporaryDir m_locationDir;
    std::unique_ptr<ScriptedUiServices> m_ui;

    // The environment is static and shared by all modules, so what a test puts in stays there
    // until init() sets it again.
    TSecurityTables::Environment &environment() { return TSecurityTables::environment(); }

    void writeLocationFile()
    {
        // One arg() call replaces every %1, so all three locations point at the same folder.
        QString text = QStringLiteral("[Location]\nCommon=%1\nEmail=%1\nDunsvale=%1\n").arg(m_data->folder());
        if (m_data->isPostgres()) {
            const Engine::ServerSettings &server = m_data->serverSettings();
            // The last arg() takes database and user together, so a percent sign in the database
            // name cannot be mistaken for a placeholder.
            text += QStringLiteral("[Server]\nRemoteHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                        .arg(server.host)
                        .arg(server.port)
                        .arg(server.database, server.user);
            // The password stays out of the location file and travels in the environment instead.
            qputenv("PESAF_SERVER_PASSWORD", server.password.toUtf8());
        }
        writeText(m_locationDir.filePath(QStringLiteral("HR_Loc.ini")), text);
    }

    Engine::Session &session() { return m_data->session(); }

    // Reuses the database if the fixture's session already has it and adds it otherwise. The
    // caller owns the returned table, but not the database behind it, which has to outlive the
    // table.
    std::unique_ptr<TtvnDBISAMTable> openTable(const QString &database, const QString &name)
    {
        Engine::Database *db = session().database(database);
        if (!db)
            db = m_data->addDatabase(database);
        auto table = std::make_unique<TtvnDBISAMTable>();
        table->setDatabase(db);
        table->setTableName(name);
        table->open();
        return table;
    }

    // A database made and seeded by a first start, whose stored version is then set.
    void seededDatabase(const QString &storedVersion)
    {
        {
            // The enclosing block ends this module before the row is changed, so the module under
            // test later starts like a newly launched program.
            TSecurityTables first;
            QVERIFY2(first.SecurityTablesCreate(), qPrintable(TovrinCommon::LastError));
        }
        auto registration = openTable(QStringLiteral("DBSecurity"), QStringLiteral("Registration"));
        QVERIFY(OptionsStore::locatePrimaryRow(*registration, QStringLiteral("HR")));
        registration->edit();
        // Replaces the whole memo: apart from the version, no options written by the first start
        // remain.
        registration->fieldByName(QStringLiteral("IniSettings"))
            ->setAsString(QStringLiteral("[Options]\r\nVersion=%1\r\n").arg(storedVersion));
        registration->post();
        // Drops what the first start showed or reported, so that tests can count their own dialogs
        // from zero.
        m_ui->dialogs.clear();
        TovrinCommon::LastError.clear();
    }

    // The marker for a missing row keeps that case apart from a primary row whose version is
    // empty, which versionCheck() also uses.
    QString storedVersion()
    {
        auto registration = openTable(QStringLiteral("DBSecurity"), QStringLiteral("Registration"));
        if (!OptionsStore::locatePrimaryRow(*registration, QStringLiteral("HR")))
            return QStringLiteral("<no primary row>");
        MemIniFile ini;
        ini.setText(registration->fieldByName(QStringLiteral("IniSettings"))->asString());
        return ini.readString(QStringLiteral("Options"), QStringLiteral("Version"));
    }

    // The text of the last error box.
    QString reported() const { return m_ui->dialogs.isEmpty() ? QString() : m_ui->dialogs.last().text; }

    // Gives one text per dialog: the caption, then its lines, separated by bars. Empty lines are
    // dropped, so a box becomes "Lock Error!|(C50) Cannot modify ...".
    QStringList dialogTexts() const
    {
        QStringList texts;
        for (const DialogRequest &request : m_ui->dialogs)
        {
            QStringList lines = request.lines;
            lines.removeAll(QString());
            texts << request.caption + QStringLiteral("|") + lines.join(QLatin1Char('|'));
        }
        return texts;
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        // These objects outlive a single test, so each test begins by clearing them.
        AppState::instance().reset();
        ShareState::instance().reset();
        // Fixes today as 10 March 2026; the rows and the message of lastAccess() are built around
        // that day.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        m_data = std::make_unique<TestDatabase>();
        m_ui = std::make_unique<ScriptedUiServices>();
        // Needs m_data, whose folder or server settings go into the file.
        writeLocationFile();
        TSecurityTables::Environment &env = environment();
        // The smallest screen and the one font resolution that screenCheck() finds acceptable, so
        // other tests get past that check.
        env.screenSize = [] { return QSize(800, 600); };
        env.screenDpi = [] { return 96.0; };
        env.locationFolders = {m_locationDir.path()};
        env.programVersion = [] { return QStringLiteral("4.2.0.20"); };
        // The title turns up in the expected messages, and the computer name decides which
        // last-access entry applies.
        env.applicationTitle = QStringLiteral("Peplar");
        env.computerName = QStringLiteral("DESK1");
        qputenv("PESAF_ADMIN_PASSWORD", firstPassword.toUtf8());
        TSecurityTables::setDumpFolder(m_data->folder(QStringLiteral("dump")));
        TovrinCommon::LastError.clear();
    }

    void cleanup()
    {
        m_ui.reset();
        m_data.reset();
        qunsetenv("PESAF_ADMIN_PASSWORD");
        Clock::setFixed(QDateTime());
        AppState::instance().reset();
        // Done here rather than in the test, so that it also happens after a check has returned
        // early. The installed object is a local of the test and is gone by now.
        PayrollServices::install(nullptr);
    }

    // The failure message lists the names of the handlers that were left without a function.
    void everyHandlerIsBound()
    {
        TSecurityTables module;
        QVERIFY2(module.unboundHandlers().isEmpty(), qPrintable(module.unboundHandlers().join(QLatin1Char(','))));
    }

    // Each failing row breaks one limit only: 799 or 599 misses a single side by one pixel, and
    // the 120 dpi row has a large enough screen, so only the font check can refuse it.
    void screenCheck_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<QString>("message");
        QTest::newRow("800 x 600 at 96") << QSize(800, 600) << 96.0 << QString();
        QTest::newRow("799 wide") << QSize(799, 600) << 96.0
                                  << "(C14) Screen Size must be at least 800 x 600 to run this application";
        QTest::newRow("599 high") << QSize(1024, 599) << 96.0
                                  << "(C14) Screen Size must be at least 800 x 600 to run this application";
        QTest::newRow("120 dpi") << QSize(1024, 768) << 120.0
                                 << "(C15) Font resolution must be 96 pixels per inch to run this application";
    }
    void screenCheck()
    {
        QFETCH(QSize, size);
        QFETCH(qreal, dpi);
        QFETCH(QString, message);
        environment().screenSize = [size] { return size; };
        environment().screenDpi = [dpi] { return dpi; };
        TSecurityTables module;
        QCOMPARE(module.SecurityTablesCreate(), message.isEmpty());
        QCOMPARE(module.GetErrorFlag(), !message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(reported(), message);
            // The screen is judged before anything is opened, so a refused start leaves no
            // database in the session.
            QVERIFY(!session().database(QStringLiteral("DBSecurity")));
        }
    }

    void missingLocationFile()
    {
        // Points the search at a folder without an HR_Loc.ini.
        environment().locationFolders = {m_data->folder(QStringLiteral("nowhere"))};
        TSecurityTables module;
        QVERIFY(!module.SecurityTablesCreate());
        QVERIFY(reported().startsWith(QStringLiteral("(C16) Sorry! There is no ")));
        QVERIFY(module.GetErrorFlag());
    }

    // A new, empty folder is seeded on the first start and passes the version check after it.
    void emptyDatabaseIsSeededThenChecked()
    {
        {
            TSecurityTables module;
            QVERIFY2(module.SecurityTablesCreate(), qPrintable(TovrinCommon::LastError));
            QVERIFY(module.FirstRun);
            QCOMPARE(ShareState::instance().RegisteredCompanyId, QStringLiteral("HR0001"));
            // The row is stored under ADMIN, so the lookup has to ignore case.
            QVERIFY(module.UserExists(QStringLiteral("admin")));
        }
        // The first start stamps the row with the version of the running program.
        QCOMPARE(storedVersion(), QStringLiteral("4.2.0.20"));
        auto users = openTable(QStringLiteral("DBSecurity"), QStringLiteral("User"));
        QVERIFY(users->locate(QStringLiteral("Code"), QStringLiteral("ADMIN")));
        const QString hash = users->fieldByName(QStringLiteral("Password"))->asString();
        // Three checks together: the field holds a hash, the hash belongs to the given password,
        // and the password cannot be read in it.
        QVERIFY(PasswordHash::isHash(hash));
        QVERIFY(PasswordHash::verify(hash, firstPassword));
        QVERIFY(!hash.contains(firstPassword));
        const QString rights = users->fieldByName(QStringLiteral("HRSecurity"))->asString();
        QCOMPARE(rights.size(), 571);
        // ADMIN gets every right except two. The count and the two positions together prove that
        // no other right is refused.
        QCOMPARE(rights.count(QLatin1Char('N')), 2);
        QCOMPARE(rights.at(552), QLatin1Char('N'));
        QCOMPARE(rights.at(557), QLatin1Char('N'));
        QCOMPARE(users->fieldByName(QStringLiteral("ParentCode"))->asString(), QStringLiteral(" none"));

        auto codes = openTable(QStringLiteral("DBCommon"), QStringLiteral("TableCode"));
        // Only the first pair has to name its type, which settles the element type for the rest.
        // Each pair is a table code and the number the first start must have put in its first
        // parameter, such as 1999 for code 12.
        for (auto [code, start] : {std::pair{12, 1999}, {13, 19}, {16, 19}, {17, 0}, {310, 1}, {821, 0}}) {
            QVERIFY(codes->locate(QStringLiteral("Code"), code));
            QCOMPARE(codes->fieldByName(QStringLiteral("ParameterNumber1"))->asInteger(), qint64(start));
        }
        auto descriptions = openTable(QStringLiteral("DBCommon"), QStringLiteral("Table"));
        QVERIFY(descriptions->recordCount() > 0);

        // A second start on the same data must find it complete: no new seeding and no dialog,
        // since the stored and the running version are equal.
        TSecurityTables again;
        QVERIFY2(again.SecurityTablesCreate(), qPrintable(TovrinCommon::LastError));
        QVERIFY(!again.FirstRun);
        QVERIFY(m_ui->dialogs.isEmpty());
    }

    void noFirstPasswordWritesNothing()
    {
        // Takes back what init() has set.
        qunsetenv("PESAF_ADMIN_PASSWORD");
        TSecurityTables module;
        QVERIFY(!module.SecurityTablesCreate());
        QVERIFY(module.GetErrorFlag());
        QCOMPARE(reported(), QStringLiteral("(39) No first password was given for ADMIN"));
        // The registration table can be opened, but the start stopped before adding its primary
        // row, so the next start still finds a database to be seeded.
        QCOMPARE(storedVersion(), QStringLiteral("<no primary row>"));
    }

    void installedSetUpRuns()
    {
        int runs = 0;
        // An installed function takes the place of the normal seeding. Returning false makes the
        // start fail without counting as a first run.
        FirstTimeSetup::installedInitDatabases() = [&](const LocationSettings &, const std::function<void(const QString &)> &) {
            ++runs;
            return false;
        };
        TSecurityTables module;
        QVERIFY(!module.SecurityTablesCreate());
        // The hook is process-wide and refers to a local counter, so it is emptied while that
        // counter still exists.
        FirstTimeSetup::installedInitDatabases() = nullptr;
        QCOMPARE(runs, 1);
        QVERIFY(module.GetErrorFlag());
        QVERIFY(!module.FirstRun);
        QCOMPARE(storedVersion(), QStringLiteral("<no primary row>"));
    }

    // Users without a primary registration row are not a new database. Seeding it would add to
    // someone's data, so the start has to refuse and leave JANE as the only user.
    void usersWithoutPrimaryRowAreRefused()
    {
        // Creates the tables without any rows, from the same location file that the module will
        // read.
        FirstTimeSetup::ensureSchema(
            LocationFile::read(m_locationDir.filePath(QStringLiteral("HR_Loc.ini")), QStringLiteral("Dunsvale")));
        auto users = openTable(QStringLiteral("DBSecurity"), QStringLiteral("User"));
        users->append();
        users->fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("JANE"));
        users->post();
        TSecurityTables module;
        QVERIFY(!module.SecurityTablesCreate());
        QVERIFY(reported().startsWith(QStringLiteral("(C36) ")));
        QVERIFY(!module.FirstRun);
        QCOMPARE(storedVersion(), QStringLiteral("<no primary row>"));
        // Without the refresh the cursor might not show a row added by the start. A count of 1
        // means that no ADMIN was inserted.
        users->refresh();
        QCOMPARE(users->recordCount(), 1);
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("answer"); // to the upgrade question; 0: none asked
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("builds differ") << "4.2.0.15" << "4.2.0.20" << 0 << true << "4.2.0.15" << "";
        QTest::newRow("program older")
            << "4.3.0.1" << "4.2.9.1" << 0 << false << "4.3.0.1"
            << "You are using an old version (4.2.9.1) of Peplar\r\rSee your HR/OHS product administrator to enable "
               "use of (4.3.0.1)";
        // Declining fails the start and sets the error flag, but shows nothing beyond the question
        // itself.
        QTest::newRow("upgrade declined") << "4.1.0.1" << "4.2.0.1" << int(DialogResult::No) << false << "4.1.0.1" << "";
        QTest::newRow("upgrade") << "4.1.0.1" << "4.2.0.1" << int(DialogResult::Yes) << true << "4.2.0.1" << "";
        // Such an old stamp is replaced by the program's version without a question.
        QTest::newRow("stamp of an early build") << "0.1.0.0" << "5.6.1.0" << 0 << true << "5.6.1.0" << "";
        // An empty version is not taken for an old one; it fails to parse just as letters do.
        QTest::newRow("empty version") << "" << "4.2.0.1" << 0 << false << ""
                                       << "(C48) SecurityData.CheckAppVersion:\rError while upgrading.  Restore and "
                                          "quote following message to support\r\r'' is not a valid version";
        QTest::newRow("letters") << "4.x.0.1" << "4.2.0.1" << 0 << false << "4.x.0.1"
                                 << "(C48) SecurityData.CheckAppVersion:\rError while upgrading.  Restore and "
                                    "quote following message to support\r\r'4.x.0.1' is not a valid version";
    }
    void versionCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QString, program);
        QFETCH(int, answer);
        QFETCH(bool, created);
        QFETCH(QString, storedAfter);
        QFETCH(QString, message);
        seededDatabase(stored);
        environment().programVersion = [program] { return program; };
        // Queued before the start, because the question comes up inside SecurityTablesCreate() and
        // takes its answer from this list.
        if (answer)
            m_ui->answers << DialogAnswer{DialogResult(answer), QString()};
        TSecurityTables module;
        QCOMPARE(module.SecurityTablesCreate(), created);
        QCOMPARE(module.GetErrorFlag(), !created);
        if (!message.isEmpty())
            QCOMPARE(reported(), message);
        // A dialog must appear exactly when a question or a message is expected, so an unexpected
        // box fails the rows that have neither.
        QCOMPARE(m_ui->dialogs.size() > 0, answer != 0 || !message.isEmpty());
        if (answer)
            QCOMPARE(m_ui->dialogs.first().caption, QStringLiteral("Software Upgrade!"));
        QCOMPARE(storedVersion(), storedAfter);
    }

    // The last access is kept per computer. The program runs as DESK1, so a later day stored for
    // DESK2 does not stop it, and a last access of today is still accepted; only a later day on
    // the same computer is refused.
    void lastAccess_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QDate>("lastAccess");
        QTest::addColumn<bool>("created");
        QTest::newRow("today") << "DESK1" << QDate(2026, 3, 10) << true;
        QTest::newRow("tomorrow") << "DESK1" << QDate(2026, 3, 11) << false;
        QTest::newRow("tomorrow elsewhere") << "DESK2" << QDate(2026, 3, 11) << true;
    }
    void lastAccess()
    {
        QFETCH(QString, computer);
        QFETCH(QDate, lastAccess);
        QFETCH(bool, created);
        seededDatabase(QStringLiteral("4.2.0.20"));
        auto registration = openTable(QStringLiteral("DBSecurity"), QStringLiteral("Registration"));
        QVERIFY(OptionsStore::locatePrimaryRow(*registration, QStringLiteral("HR")));
        MemIniFile options;
        // The present text is loaded first, because the whole memo is written back below and would
        // otherwise lose its version.
        options.setText(registration->fieldByName(QStringLiteral("IniSettings"))->asString());
        TSecurityTables::SetLastAccess(options, computer, lastAccess);
        registration->edit();
        registration->fieldByName(QStringLiteral("IniSettings"))->setAsString(options.text());
        registration->post();

        TSecurityTables module;
        QCOMPARE(module.SecurityTablesCreate(), created);
        if (!created)
            QCOMPARE(reported(),
                     QStringLiteral("(C46) Today (10/03/2026) is prior to  last access (11/03/2026)\r\rThis will cause "
                                    "problems with Peplar processes\rCheck your PC date and log in again!"));
    }

    void registrationRenameRefusedStaysInEdit()
    {
        seededDatabase(QStringLiteral("4.2.0.20"));
        // Declared before the module, so that it is destroyed after it.
        RefusingPayroll payroll;
        PayrollServices::install(&payroll);
        TSecurityTables module;
        QVERIFY(module.SecurityTablesCreate());
        TtvnDBISAMTable &registration = module.table(QStringLiteral("TcomRegistration"));
        registration.edit();
        registration.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("NEW1"));
        // Posting a changed code first asks payroll to rename the company, and the exception
        // thrown there comes out of post(). The row must remain in edit mode, so that the user can
        // correct the code or give up.
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, registration.post());
        QVERIFY(registration.isEditing());
        QCOMPARE(payroll.renames, QStringList{QStringLiteral("HR0001>NEW1")});
        // Ends the edit that the refused post left open, before the module goes away.
        registration.cancel();
    }

    void groupDialog_data()
    {
        QTest::addColumn<QString>("button"); // what ends the dialog
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copyFrom");
        // OK returns 1 and hands back what was entered. Cancel returns 2 and leaves both texts as
        // the caller passed them, although the dialog's fields were changed in the meantime.
        QTest::newRow("OK, copy from a user") << "ok" << 1 << "SAFETY TEAM" << "JANE";
        QTest::newRow("cancel") << "cancel" << 2 << "staff" << "OFFICE";
    }
    void groupDialog()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(QString, name);
        QFETCH(QString, copyFrom);
        Engine::MemTable groups;
        Engine::MemTable users;
        // The dialog gets its two lists as tables; a Code column of 20 characters is all they need
        // here.
        for (Engine::MemTable *list : {&groups, &users}) {
            list->addField(QStringLiteral("Code"), Engine::FieldType::String, 20);
            list->open();
        }
        for (auto [list, code] : {std::pair{&groups, "OFFICE"}, {&users, "BILL"}, {&users, "JANE"}}) {
            list->append();
            list->fieldByName(QStringLiteral("Code"))->setAsString(QLatin1String(code));
            list->post();
        }
        TFGroup dialog(groups, users);
        // DisplayForm() blocks until the dialog is closed. The zero timer must be set before that
        // call; it fires inside the dialog's own event loop and plays the user from there.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.close(); // the close box does nothing
            QVERIFY(dialog.isVisible());
            auto *fromGroup = dialog.findChild<QCheckBox *>(QStringLiteral("cbCopyGroup"));
            auto *fromUser = dialog.findChild<QCheckBox *>(QStringLiteral("cbCopyUser"));
            QVERIFY(fromGroup->isChecked());
            fromUser->setChecked(true);
            QVERIFY(!fromGroup->isChecked()); // the boxes exclude each other
            QVERIFY(!dialog.findChild<QComboBox *>(QStringLiteral("lcGroups"))->isEnabled());
            dialog.findChild<QComboBox *>(QStringLiteral("lcUsers"))->setCurrentText(QStringLiteral("JANE"));
            auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edGroupName"));
            edit->clear();
            // Typed key by key, as a user would. The 26 characters become capitals and stop at 20,
            // the width of a Code.
            QTest::keyClicks(edit, QStringLiteral("safety team and more words"));
            QCOMPARE(edit->text(), QStringLiteral("SAFETY TEAM AND MORE"));
            edit->setText(QStringLiteral("SAFETY TEAM"));
            auto *buttons = dialog.findChild<QDialogButtonBox *>();
            buttons->button(button == QLatin1String("ok") ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        // Both texts are passed by reference and carry the result, so they start with values that
        // differ from what is entered.
        QString groupName = QStringLiteral("staff");
        QString from = QStringLiteral("OFFICE");
        QCOMPARE(dialog.DisplayForm(groupName, QStringLiteral("G"), from), result);
        QCOMPARE(groupName, name);
        QCOMPARE(from, copyFrom);
    }

    // ToStore writes the text to the store, filled up with N to 571 characters, and leaves the
    // text itself short. ToDB and New both copy the store into the text. An unknown direction
    // changes neither.
    void userRightsCopy_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("storeAfter");
        const QString store = QString(571, QLatin1Char('Y'));
        QTest::newRow("to store, short text") << "ToStore" << "YNY" << "YNY" << QStringLiteral("YNY").leftJustified(571, QLatin1Char('N'));
        QTest::newRow("to DB") << "ToDB" << "" << store << store;
        QTest::newRow("new") << "New" << "NN" << store << store;
        QTest::newRow("other") << "Sideways" << "NN" << "NN" << store;
    }
    void userRightsCopy()
    {
        QFETCH(QString, direction);
        QFETCH(QString, text);
        QFETCH(QString, textAfter);
        QFETCH(QString, storeAfter);
        // Starts with every right granted, so refused positions in the result can only come from
        // the copy.
        QString store(571, QLatin1Char('Y'));
        TSecurityTables::UserRightsCopy(direction, text, store);
        QCOMPARE(text, textAfter);
        QCOMPARE(store, storeAfter);
    }

    // Another program holds ADMIN's row; the locks are retried once, 1 ms apart.
    void lockConflicts_data()
    {
        // A work cursor asks the user: OK tries again and, as the row is still held, brings the
        // same box back, so OK then Cancel gives two boxes. The main table only reports the
        // conflict and needs no answer. Every row ends in an abort and a written dump.
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("dumped");
        const QString c49 = QStringLiteral("Lock Error!|(C49) Cannot modify entry in table User because the entry is being "
                                           "edited by another user|Check which user is editing record and select OK to "
                                           "retry saving entry|Press CANCEL only if absolutely necessary and report this to support");
        const QString c50 = QStringLiteral("Lock Error!|(C50) Cannot modify entry in table User because the entry is being "
                                           "edited by another user");
        QTest::newRow("work cursor, cancel") << "QUserList" << QList<int>{int(DialogResult::Cancel)} << QStringList{c49} << true;
        QTest::newRow("work cursor, OK then cancel")
            << "QUserList" << QList<int>{int(DialogResult::Ok), int(DialogResult::Cancel)} << QStringList{c49, c49} << true;
        QTest::newRow("main table") << "TcomUser" << QList<int>{} << QStringList{c50} << true;
    }
    void lockConflicts()
    {
        QFETCH(QString, cursor);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, dumped);
        seededDatabase(QStringLiteral("4.2.0.20"));
        TSecurityTables module;
        QVERIFY(module.SecurityTablesCreate());
        // The dump also covers the common database. Its session and database have to be open
        // before CommonModule is created, since the module looks for them by name.
        auto commonSession = m_data->newSession(QStringLiteral("sesDBCommon"));
        commonSession->addDatabase(QStringLiteral("DBCommon"), m_data->isPostgres() ? QString() : m_data->folder())->open();
        CommonModule common;
        common.table(QStringLiteral("TcomCompany")).open();
        TtvnDBISAMTable &contactWork = common.table(QStringLiteral("FcomContactWork"));
        contactWork.open();
        // Leaves an unposted new row, so that the dump has a dataset in the middle of an insert
        // next to one that is merely open.
        contactWork.append();
        contactWork.fieldByName(QStringLiteral("FullName"))->setAsString(QStringLiteral("Lee, Ann"));
        // The lock has to belong to another session, as it would with a second program.
        auto other = m_data->newSession(QStringLiteral("sesOther"));
        Engine::Database *otherDb =
            other->addDatabase(QStringLiteral("DBSecurity"), m_data->isPostgres() ? QString() : m_data->folder());
        otherDb->open();
        TtvnDBISAMTable holder;
        holder.setDatabase(otherDb);
        holder.setTableName(QStringLiteral("User"));
        holder.open();
        QVERIFY(holder.locate(QStringLiteral("Code"), QStringLiteral("ADMIN")));
        holder.edit();

        // Must follow the start, as the session belongs to the module. It shortens the wait for a
        // lock that will not be released.
        module.session()->setLockRetryCount(1);
        module.session()->setLockWaitTime(1);
        for (int answer : answers)
            m_ui->answers << DialogAnswer{DialogResult(answer), QString()};
        TtvnDBISAMTable &users = module.table(cursor);
        QVERIFY(users.locate(QStringLiteral("Code"), QStringLiteral("ADMIN")));
        // The handler has already told the user, so the edit ends with the engine's Abort instead
        // of an ordinary error.
        QVERIFY_THROWS_EXCEPTION(Engine::Abort, users.edit());
        QCOMPARE(dialogTexts(), boxes);
        // An abandoned edit must clear the conflict mark as well, or the next conflict would be
        // taken for its repetition.
        QVERIFY(!module.lockConflictPending());
        QFile dump(TSecurityTables::dumpFilePath());
        QCOMPARE(dump.exists(), dumped);
        // The dump shows field contents, so neither the group nor others may read it.
        QCOMPARE(dump.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QFile expected(QFINDTESTDATA("expected/TovrinFileState.txt"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        // The expected file has the word CURSOR where the name of the failing dataset belongs, so
        // one file serves all the rows.
        QCOMPARE(QString::fromUtf8(dump.readAll()), QString::fromUtf8(expected.readAll())
                                                        .replace(QStringLiteral("CURSOR"), cursor));
        // Drops the unfinished contact row before its module is destroyed.
        contactWork.cancel();
    }

    void sendingRole_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<bool>("skipTest");
        QTest::addColumn<bool>("sending");
        QTest::addColumn<int>("connects");
        QTest::addColumn<QString>("box");
        // The settings are parts separated by carets, the host first and the port second. In mode
        // 1 only the chosen sender sends.
        QTest::newRow("mode 1, another user") << 1 << "JANE" << "mail^25^^^^^" << false << false << 0 << "";
        QTest::newRow("mode 1, this user")
            << 1 << "ADMIN" << "mail^25^^^^^" << false << true << 1
            << "Error!|Login ADMIN was selected to send emails but could not connect to Internet.\r\rConnection "
               "refused\rPlease check your Internet access and SMTP settings and restart Dunsvale";
        // This special sender stands for whoever logs in, here ADMIN. The empty port is accepted
        // and the connection is tried.
        QTest::newRow("first logged in") << 1 << "*** First Logged In" << "mail^^^^^^" << false << true << 1 << "Error!|"
            "Login ADMIN was selected to send emails but could not connect to Internet.\r\rConnection "
            "refused\rPlease check your Internet access and SMTP settings and restart Dunsvale";
        // Mode 2 starts no timers. It only tests the connection, and not even that when the caller
        // asks to skip the test.
        QTest::newRow("mode 2 at start") << 2 << "" << "mail^^^^^^" << true << false << 0 << "";
        QTest::newRow("mode 2, reloaded") << 2 << "" << "mail^^^^^^" << false << false << 1
                                          << "Error!|Login ADMIN cannot connect to Internet.\r\rConnection "
                                             "refused\rPlease check Internet && SMTP settings";
        // The port is rejected before a connection is tried, hence a box but no connects.
        QTest::newRow("mode 2, port not a number")
            << 2 << "" << "mail^x25^^^^^" << false << false << 0
            << "Error!|Login ADMIN cannot send emails as SMTP settings are incorrect.\r\rPlease check SMTP settings";
    }
    void sendingRole()
    {
        QFETCH(int, mode);
        QFETCH(QString, sender);
        QFETCH(QString, smtp);
        QFETCH(bool, skipTest);
        QFETCH(bool, sending);
        QFETCH(int, connects);
        QFETCH(QString, box);
        seededDatabase(QStringLiteral("4.2.0.20"));
        // Outlives the module, which is declared after it.
        CountingEmail email;
        EmailServices::install(&email);
        TSecurityTables module;
        QVERIFY(module.SecurityTablesCreate());
        // Stands for the log-in; the chosen sender is compared with this code.
        AppState::instance().userCode = QStringLiteral("ADMIN");
        MemIniFile &options = OptionsStore::OptionsIni();
        options.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("EmailFlag"), QStringLiteral("1"));
        options.writeInteger(QStringLiteral("OptionsCustom"), QStringLiteral("emailMode"), mode);
        options.writeString(QStringLiteral("OptionsCustom"), QStringLiteral("emailUserName"), sender);
        OptionsStore::UserIni().writeString(QStringLiteral("Email"), QStringLiteral("Settings"), smtp);

        module.EmailProcessWho(skipTest);
        // The failed connection does not stop the sender: both timers run although the box was
        // shown.
        QCOMPARE(email.tmEmailSend.isActive(), sending);
        QCOMPARE(email.tmEmailProcess.isActive(), sending);
        QVERIFY(!module.tmEmailTakeover.isActive());
        QCOMPARE(email.connects, connects);
        QCOMPARE(dialogTexts().join(QLatin1Char('\n')), box);
        // The settings count as usable unless a box complained about them, even in rows where no
        // connection was tried.
        QCOMPARE(email.smtpSettingsUsable, box.isEmpty());
        // The interval is in milliseconds, so this is five minutes.
        if (sending)
            QCOMPARE(email.tmEmailSend.interval(), 5 * 60000);
        EmailServices::install(nullptr);
    }

    // A conflict that its silent retry solved leaves no mark: the next one, elsewhere, is retried
    // silently again.
    void solvedConflictLeavesNoMark()
    {
        seededDatabase(QStringLiteral("4.2.0.20"));
        TSecurityTables module;
        QVERIFY(module.SecurityTablesCreate());
        auto other = m_data->newSession(QStringLiteral("sesOther"));
        Engine::Database *otherDb =
            other->addDatabase(QStringLiteral("DBSecurity"), m_data->isPostgres() ? QString() : m_data->folder());
        otherDb->open();
        TtvnDBISAMTable holder;
        holder.setDatabase(otherDb);
        holder.setTableName(QStringLiteral("User"));
        holder.open();
        QVERIFY(holder.locate(QStringLiteral("Code"), QStringLiteral("ADMIN")));
        holder.edit();
        module.session()->setLockRetryCount(1);
        module.session()->setLockWaitTime(1);

        // The other program lets go while the work cursor's silent retry waits.
        TtvnDBISAMTable &work = module.table(QStringLiteral("QUserList"));
        // The module's own handler is kept and called first, so it still chooses the action. Only
        // then does the other program let go, and the retry finds the row free.
        const auto handler = work.onEditError;
        work.onEditError = [&](Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
            handler(dataSet, error, action);
            if (holder.isEditing())
                holder.cancel();
        };
        QVERIFY(work.locate(QStringLiteral("Code"), QStringLiteral("ADMIN")));
        work.edit();
        work.cancel();
        // The conflict was solved by the silent retry, so the user must not have seen anything.
        QVERIFY(m_ui->dialogs.isEmpty());

        // Takes the row again, this time for good, so the main table runs into a conflict that no
        // retry can solve.
        holder.edit();
        TtvnDBISAMTable &main = module.table(QStringLiteral("TcomUser"));
        int calls = 0;
        const auto masterHandler = main.onEditError;
        main.onEditError = [&](Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
            ++calls;
            masterHandler(dataSet, error, action);
            // The first failure must be answered with a silent retry. A mark left over from the
            // work cursor would make it look like a second failure and bring the box at once.
            if (calls == 1)
                QCOMPARE(action, Engine::DataAction::Retry);
        };
        QVERIFY(main.locate(QStringLiteral("Code"), QStringLiteral("ADMIN")));
        QVERIFY_THROWS_EXCEPTION(Engine::Abort, main.edit());
        // Two calls: the first retries silently, the second shows the one box and aborts.
        QCOMPARE(calls, 2);
        QCOMPARE(m_ui->dialogs.size(), 1);
    }
};

// The group dialog is built from widgets, so these tests need a full QApplication, unlike a test
// without a GUI.
QTEST_MAIN(TestSecurityData)
#include "tst_securitydata.moc"
