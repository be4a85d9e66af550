#include "admin/login/ConfirmIdPassword.h"
#include "admin/login/TFSplash.h"
#include "WidgetShot.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>

namespace {

const QString Invalid = QStringLiteral("(C24) Invalid UserId or Password.  Try again!");

struct UserRow
{
    UserRow(QString code, QString type, QString password, QString rights = Rights::all(true),
            QString parent = QStringLiteral(" none"), bool groupFlag = false, int viewWhich = 1,
            QString machineId = QString())
        : code(code), type(type), password(password), rights(rights), parent(parent), groupFlag(groupFlag),
          viewWhich(viewWhich), machineId(machineId)
    {
    }
    QString code;
    QString type;
    QString password;
    QString rights;
    QString parent;
    bool groupFlag;
    int viewWhich;
    QString machineId;
};

// The security tables of one program, with the cursors a log-in works on.
struct Security
{
    TtvnDBISAMTable users;
    TtvnDBISAMTable lookup;
    TtvnDBISAMTable registration;

    explicit Security(Engine::Database *db)
    {
        for (TtvnDBISAMTable *table : {&users, &lookup})
            table->setDatabase(db), table->setTableName(QStringLiteral("User")), table->open();
        registration.setDatabase(db);
        registration.setTableName(QStringLiteral("Registration"));
        registration.open();
    }
    Admin::LoginCursors cursors() { return {users, lookup, registration}; }

    void add(const UserRow &row)
    {
        users.append();
        users.fieldByName("Code")->setAsString(row.code);
        users.fieldByName("Type")->setAsString(row.type);
        users.fieldByName("Password")->setAsString(row.password);
        users.fieldByName("HRSecurity")->setAsString(row.rights);
        users.fieldByName("ParentCode")->setAsString(row.parent);
        users.fieldByName("GroupFlag")->setAsBoolean(row.groupFlag);
        users.fieldByName("ViewWhich")->setAsInteger(row.viewWhich);
        users.fieldByName("HRMachineId")->setAsString(row.machineId);
        users.post();
    }
    void addPrimaryRegistration(const QString &options)
    {
        registration.append();
        registration.fieldByName("Code")->setAsString("001");
        registration.fieldByName("Product")->setAsString("HR");
        registration.fieldByName("Primary")->setAsBoolean(true);
        registration.fieldByName("IniSettings")->setAsString(options);
        registration.post();
    }
    QVariant stored(const QString &code, const QString &field)
    {
        users.refresh();
        return users.locate("Code", code) ? users.fieldByName(field)->value() : QVariant();
    }
};

QString dialogLine(const ScriptedUiServices &ui, int index)
{
    return ui.dialogs.isEmpty() ? QString() : ui.dialogs.at(index).lines.value(1);
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<Security> m_security;
    QString m_secretHash;

    bool attempt(const QString &code, const QString &password)
    {
        Admin::ConfirmIdPassword login(m_security->cursors(), QStringLiteral("PC1"));
        return login.attempt(code, password);
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        m_secretHash = PasswordHash::make(QStringLiteral("SECRET"));
    }

    void init()
    {
        AppState::instance().reset();
        ShareState::instance().reset();
        AdministrationServices::values() = AdministrationServices::Values();
        AdministrationServices::CustomProductSettings();
        OptionsStore::OptionsIni().clear();
        OptionsStore::UserIni().clear();
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBSecurity"));
        Engine::Database *db = m_data->addDatabase(QStringLiteral("DBSecurity"));
        for (const char *table : {"User", "Registration"})
            db->ensureTable(*Catalogue::findTable(QLatin1String(table)));
        m_security = std::make_unique<Security>(db);
        m_security->add({QStringLiteral("ADMIN"), QStringLiteral("U"), m_secretHash});
        m_security->add({QStringLiteral("CLERKS"), QStringLiteral("G"), m_secretHash});
    }

    void cleanup()
    {
        m_security.reset();
        m_data.reset();
        Clock::setFixed(QDateTime());
    }

    void acceptedFirstLogin()
    {
        ScriptedUiServices ui;
        m_security->addPrimaryRegistration(QStringLiteral("[Options]\r\nVersion=5.6.0\r\n"));
        MemoIniStore store(OptionsStore::OptionsIni(), m_security->registration, QStringLiteral("IniSettings"));
        store.load();
        // Another program saves an option after this one loaded the store.
        {
            Security other(m_data->session().database(QStringLiteral("DBSecurity")));
            QVERIFY(OptionsStore::locatePrimaryRow(other.registration, QStringLiteral("HR")));
            other.registration.edit();
            other.registration.fieldByName("IniSettings")->setAsString(
                QStringLiteral("[Options]\r\nVersion=5.6.0\r\nOther=kept\r\n"));
            other.registration.post();
        }

        Admin::ConfirmIdPassword login(m_security->cursors(), QStringLiteral("PC1"));
        QVERIFY(login.attempt(QStringLiteral("admin"), QStringLiteral("secret")));
        QCOMPARE(ui.dialogs.size(), 0);
        QCOMPARE(AppState::instance().userCode, QStringLiteral("ADMIN"));
        QVERIFY(!AppState::instance().databaseError);
        QCOMPARE(AdministrationServices::values().UserRights, Rights::all(true));
        QCOMPARE(AdministrationServices::values().SessionMachineId, QStringLiteral("PC1_HR"));
        QCOMPARE(login.shown().lastLogin, QStringLiteral("First Time"));
        QCOMPARE(login.shown().nbrLogins, QStringLiteral("0"));
        QCOMPARE(login.shown().lastLoad, QStringLiteral("0 secs"));
        QCOMPARE(m_security->stored("ADMIN", "HRNbrLogins").toLongLong(), 1);
        QCOMPARE(m_security->stored("ADMIN", "HRLastAccess").toDate(), QDate(2024, 3, 10));
        QCOMPARE(m_security->stored("ADMIN", "HRMachineId").toString(), QStringLiteral("PC1_HR"));

        m_security->registration.refresh();
        QVERIFY(OptionsStore::locatePrimaryRow(m_security->registration, QStringLiteral("HR")));
        MemIniFile saved;
        saved.setText(m_security->registration.fieldByName("IniSettings")->asString());
        QCOMPARE(saved.readString("Options", "LastAccessed"), QStringLiteral("2024-03-10"));
        QCOMPARE(saved.readString("Options", "Other"), QStringLiteral("kept"));

        // The second log-in shows the first one's date and count.
        m_security->users.edit();
        m_security->users.fieldByName("HRMachineId")->clear();
        m_security->users.post();
        Admin::ConfirmIdPassword again(m_security->cursors(), QStringLiteral("PC1"));
        QVERIFY(again.attempt(QStringLiteral("ADMIN"), QStringLiteral("SECRET")));
        QCOMPARE(again.shown().lastLogin, QStringLiteral("10/03/2024"));
        QCOMPARE(again.shown().nbrLogins, QStringLiteral("1"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "ADMIN" << "SECRETS";
        QTest::newRow("unknown code") << "NOBODY" << "SECRET";
        QTest::newRow("a group's code") << "CLERKS" << "SECRET";
        QTest::newRow("empty entries") << "" << "";
        QTest::newRow("empty password") << "ADMIN" << "";
        QTest::newRow("code with a blank") << "ADMIN " << "SECRET";
        QTest::newRow("stored text no hash") << "OLD" << "SECRET";
    }

    void refused()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        ScriptedUiServices ui;
        m_security->add({QStringLiteral("OLD"), QStringLiteral("U"), QStringLiteral("SECRET")});
        AppState::instance().userCode = QStringLiteral("LEFTOVER");
        QVERIFY(!attempt(code, password));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(dialogLine(ui, 0), Invalid);
        QVERIFY(AppState::instance().userCode.isEmpty());
        QVERIFY(!AdministrationServices::values().LoginAccepted);
    }

    void noProductAccess()
    {
        ScriptedUiServices ui;
        UserRow joe{QStringLiteral("JOE"), QStringLiteral("U"), m_secretHash};
        Rights::set(joe.rights, Rights::AccessToProduct, false);
        m_security->add(joe);
        QVERIFY(attempt(QStringLiteral("joe"), QStringLiteral("secret")));
        QVERIFY(AppState::instance().databaseError);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(dialogLine(ui, 0), QStringLiteral("(C23) JOE has no access to Dunsvale"));
        QVERIFY(AppState::instance().userCode.isEmpty());
        QVERIFY(m_security->stored("JOE", "HRNbrLogins").isNull());
    }

    void openSession()
    {
        ScriptedUiServices ui;
        m_security->add({QStringLiteral("JOE"), QStringLiteral("U"), m_secretHash, Rights::all(true),
                         QStringLiteral(" none"), false, 1, QStringLiteral("PC2_HR")});

        ui.answers << DialogAnswer{DialogResult::No, QString()};
        QVERIFY(!attempt(QStringLiteral("JOE"), QStringLiteral("SECRET")));
        QCOMPARE(ui.dialogs.size(), 1);
        const DialogRequest &question = ui.dialogs.first();
        QCOMPARE(question.kind, DialogKind::YesNo);
        QCOMPARE(question.caption, QStringLiteral("Warning!"));
        QCOMPARE(question.lines.first(), QStringLiteral("User is already logged in"));
        QCOMPARE(question.lines.last(),
                 QStringLiteral("User: JOE   PC: PC2\r\rDo you wish to cancel previous session?"));
        QCOMPARE(m_security->stored("JOE", "HRMachineId").toString(), QStringLiteral("PC2_HR"));

        // A refusal after the No still says so.
        QVERIFY(!attempt(QStringLiteral("JOE"), QStringLiteral("WRONG")));
        QCOMPARE(ui.dialogs.size(), 2);
        QCOMPARE(dialogLine(ui, 1), Invalid);

        ui.answers << DialogAnswer{DialogResult::Yes, QString()};
        QVERIFY(attempt(QStringLiteral("JOE"), QStringLiteral("SECRET")));
        QCOMPARE(ui.dialogs.size(), 3);
        QCOMPARE(m_security->stored("JOE", "HRMachineId").toString(), QStringLiteral("PC1_HR"));
        QCOMPARE(m_security->stored("JOE", "HRNbrLogins").toLongLong(), 1);
    }

    void noPrimaryRowSkipsTheWriteBack()
    {
        ScriptedUiServices ui;
        QVERIFY(attempt(QStringLiteral("ADMIN"), QStringLiteral("SECRET")));
        QCOMPARE(ui.dialogs.size(), 0);
        QCOMPARE(OptionsStore::OptionsIni().readString("Options", "LastAccessed"), QStringLiteral("2024-03-10"));
        QCOMPARE(m_security->registration.recordCount(), 0);
    }

    void groupedUserTakesTheGroupsCurrentRights()
    {
        ScriptedUiServices ui;
        QString groupRights = Rights::all(false);
        Rights::set(groupRights, Rights::AccessToProduct, true);
        Rights::set(groupRights, Rights::viewScreen(7), true);
        m_security->add({QStringLiteral("STAFF"), QStringLiteral("G"), QString(), groupRights,
                         QStringLiteral("STAFF"), false, 4});
        m_security->add({QStringLiteral("ANN"), QStringLiteral("U"), m_secretHash, Rights::all(true),
                         QStringLiteral("STAFF"), true, 1});
        QVERIFY(attempt(QStringLiteral("ANN"), QStringLiteral("SECRET")));
        QCOMPARE(AdministrationServices::values().UserGroupCode, QStringLiteral("STAFF"));
        QCOMPARE(AdministrationServices::values().UserRights, groupRights);
        QCOMPARE(ShareState::instance().UserViewWhich, 4);
        QCOMPARE(m_security->stored("ANN", "HRSecurity").toString(), groupRights);
        QVERIFY(Custom::HasRight(7, 0, Custom::RightView));
        QVERIFY(!Custom::HasRight(2, 0, Custom::RightView));
    }

    void groupFlagWithoutGroup()
    {
        ScriptedUiServices ui;
        m_security->add({QStringLiteral("BOB"), QStringLiteral("U"), m_secretHash, Rights::all(true),
                         QStringLiteral(" none"), true, 1});
        QVERIFY(attempt(QStringLiteral("BOB"), QStringLiteral("SECRET")));
        QVERIFY(AdministrationServices::values().UserGroupCode.isEmpty());
        QCOMPARE(AdministrationServices::values().UserRights, Rights::all(true));
    }

    // Whether the screen shows something drawn where the label is (not one plain colour).
    static bool shownOnScreen(QWidget &label)
    {
        QWidget *window = label.window();
        if (!window->windowHandle() || !window->windowHandle()->isExposed())
            return false;
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage();
        const qreal ratio = window->devicePixelRatio();
        const QRect place(label.mapTo(window, QPoint()) * ratio, label.size() * ratio);
        const QImage area = screen.copy(place);
        QSet<QRgb> colours;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                colours.insert(area.pixel(x, y));
        return colours.size() > 1;
    }

    void splashWindow()
    {
        ScriptedUiServices ui;
        m_security->addPrimaryRegistration(QStringLiteral("[Options]\r\n"));
        Admin::TFSplash splash(m_security->cursors(), QStringLiteral("PC1"));
        QVERIFY(AdministrationServices::values().SplashProgress);
        QCOMPARE(splash.lblRegisteredTo->text(), QStringLiteral("001/"));
        QVERIFY(splash.lblVersion->text().startsWith(QStringLiteral("Version ")));
        splash.show();
        splash.activateWindow(); // without a window manager (Xvfb) nothing else makes it active
        QVERIFY(QTest::qWaitForWindowActive(&splash));
        QVERIFY(TestSupport::grabToPng(splash, QStringLiteral("login")));

        // Enter in the log-in field moves on; in the password it accepts. A refusal keeps the
        // window open with the password emptied and in focus for the retry.
        splash.edtLogin->setFocus();
        QTest::keyClicks(splash.edtLogin, QStringLiteral("admin"));
        QCOMPARE(splash.edtLogin->text(), QStringLiteral("ADMIN"));
        QTest::keyClick(splash.edtLogin, Qt::Key_Return);
        QVERIFY(splash.edtPword->hasFocus());
        QVERIFY(ui.dialogs.isEmpty());
        QTest::keyClicks(splash.edtPword, QStringLiteral("wrong"));
        QTest::keyClick(splash.edtPword, Qt::Key_Return);
        QCOMPARE(dialogLine(ui, 0), Invalid);
        QVERIFY(splash.isVisible());
        QVERIFY(splash.edtPword->text().isEmpty());
        QVERIFY(splash.edtPword->hasFocus());
        QCOMPARE(splash.edtLogin->text(), QStringLiteral("ADMIN"));
        QVERIFY(!QGuiApplication::overrideCursor());

        QTest::keyClicks(splash.edtPword, QStringLiteral("secret"));
        QTest::keyClick(splash.edtPword, Qt::Key_Enter);
        QCOMPARE(splash.result(), int(QDialog::Accepted));
        // Start-up goes on under the busy cursor until the progress display ends.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QVERIFY(splash.loginStrip->isHidden());
        QVERIFY(!splash.progressStrip->isHidden());
        QCOMPARE(splash.lblLoginId->text(), QStringLiteral("ADMIN"));
        QCOMPARE(splash.lblLastLogin->text(), QStringLiteral("First Time"));
        QCOMPARE(splash.lblNbrLogins->text(), QStringLiteral("0"));
        splash.Progress(QStringLiteral("Common Tables"));
        splash.Progress(QStringLiteral("  "));
        QCOMPARE(splash.lblLoading->text(), QStringLiteral("Common Tables"));
        QCOMPARE(splash.lblThisLoad->text(), QStringLiteral("0 secs"));
        splash.Progress(QStringLiteral("Custom Tables"));
        QVERIFY(TestSupport::grabToPng(splash, QStringLiteral("progress")));
        // Start-up shows the window again and keeps the event loop from running: each step's
        // text is on the screen all the same.
        QVERIFY(splash.isHidden());
        splash.show();
        splash.Progress(QStringLiteral("Email Tables"));
        QVERIFY(shownOnScreen(*splash.lblLoading));
        QVERIFY(splash.GetNamePassword());
        splash.EndProgress();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void splashAbort()
    {
        Admin::TFSplash splash(m_security->cursors(), QStringLiteral("PC1"));
        splash.btnAbort->click();
        QCOMPARE(splash.result(), int(QDialog::Rejected));
        QVERIFY(AppState::instance().databaseError);
        QVERIFY(!splash.GetNamePassword());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
