/*
 * Checks the user and password dialog on two levels. The data-driven part passes typed entries
 * straight to checkUserDialog and returnedPassword, with no window, and compares the message or
 * password that comes back. The rest builds real TFUser dialogs and looks at titles, enabled
 * fields, closing and a screenshot. Both use the same small set of lookup functions in place of a
 * database, and the dialogs also depend on the global UserRights, which has to be set before a
 * dialog is constructed.
 */
#include "admin/users/TFUser.h"

#include "ScriptedUiServices.h"
#include "WidgetShot.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/PasswordHash.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Admin;

// The entries travel through a test data column, which needs the type registered with Qt's
// meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Admin::UserDialogEntries)

namespace {

// Fixed answers for the dialog's lookups: ADMIN is the one user name taken and JSMITH the one web
// login taken, both in any letter case.
UserDialogServices services()
{
    UserDialogServices s;
    s.userExists = [](const QString &code) { return code.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0; };
    s.webPasswordPolicy = [] { return QStringLiteral("8c1n0o"); };
    s.webLoginExists = [](const QString &name) { return name.compare(QLatin1String("JSMITH"), Qt::CaseInsensitive) == 0; };
    return s;
}

// In modes 3 and 4 the tests pass the web password as old, since those modes take it from that
// field and leave newPassword and confirmPassword empty.
UserDialogEntries entries(const QString &name, const QString &newPassword, const QString &confirm,
                          const QString &old = QString(), bool oldEnabled = false)
{
    UserDialogEntries e;
    e.userName = name;
    e.newPassword = newPassword;
    e.confirmPassword = confirm;
    e.oldPassword = old;
    e.oldPasswordEnabled = oldEnabled;
    return e;
}

} // namespace

class TestUserDialog : public QObject
{
    Q_OBJECT
    QString m_hash;

private slots:
    // Qt Test runs this before the data functions, so checks_data can already put the hash into
    // its rows.
    void initTestCase() { m_hash = PasswordHash::make(QStringLiteral("OLDPW")); }

    void checks_data()
    {
        // In mode 1 an empty givenName means adding a user, and a filled one means changing that
        // user's password.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("givenName");
        QTest::addColumn<QString>("givenPassword");
        QTest::addColumn<UserDialogEntries>("typed");
        QTest::addColumn<QString>("message");
        const QString inUse = QStringLiteral("This User Name is already in use!");

        QTest::newRow("add: name taken in any case") << 1 << "" << "" << entries("admin", "A", "A") << inUse;
        QTest::newRow("add: passes") << 1 << "" << "" << entries("JOE", "PW", "PW") << "";
        QTest::newRow("add: mismatch") << 1 << "" << "" << entries("JOE", "PW", "PX")
                                       << "New and Confirmed Passwords do not match. Re-enter!";
        QTest::newRow("add: empty password") << 1 << "" << "" << entries("JOE", "", "") << "Password cannot be blank!";
        QTest::newRow("add: blank name") << 1 << "" << "" << entries("   ", "PW", "PW") << "User Name cannot be blank!";
        QTest::newRow("change: old password wrong") << 1 << "JOE" << m_hash << entries("JOE", "N", "N", "OLDPX", true)
                                                    << "Old Password Incorrect!";
        // The hash was made from OLDPW, so accepting oldpw shows that letter case does not matter
        // for this password.
        QTest::newRow("change: old password right") << 1 << "JOE" << m_hash << entries("JOE", "N", "N", "oldpw", true)
                                                    << "";
        // With the old password field disabled, its empty text is not compared with the hash.
        QTest::newRow("change: old not asked") << 1 << "JOE" << m_hash << entries("JOE", "N", "N", "", false) << "";
        // In mode 2 the given password is plain text, not a hash, and is compared directly.
        QTest::newRow("stored password: plain compare") << 2 << "" << "Mixed" << entries("", "N", "N", "Other", true)
                                                        << "Old Password Incorrect!";
        QTest::newRow("stored password: empty allowed") << 2 << "" << "Mixed" << entries("X", "", "") << "";
        // P1 has two characters, which the policy from services() turns down with its length
        // message.
        QTest::newRow("new web login: policy refuses") << 3 << "" << "P1" << entries("JDOE", "", "", "P1")
                                                       << "Password must be at least 8 character(s)";
        // JSMITH counts as taken, but here it is the login being edited, so it passes. The next
        // row, where JDOE tries to become JSMITH, is refused.
        QTest::newRow("edit web login: keeps name and password") << 4 << "jsmith" << "stored"
                                                                 << entries("JSMITH ", "", "", "") << "";
        QTest::newRow("edit web login: other name taken") << 4 << "JDOE" << "stored" << entries("JSMITH", "", "", "")
                                                          << inUse;
    }

    void checks()
    {
        QFETCH(int, mode);
        QFETCH(QString, givenName);
        QFETCH(QString, givenPassword);
        QFETCH(UserDialogEntries, typed);
        QFETCH(QString, message);
        const UserDialogGiven given{mode, givenName.toUpper(), givenPassword};
        QCOMPARE(checkUserDialog(given, typed, services()), message);
    }

    void editedWebLoginKeepsItsPasswordWhenLeftEmpty()
    {
        // An empty field means no change, so the stored password is returned; typed text such as
        // NEW1 replaces it.
        const UserDialogGiven given{4, QStringLiteral("JSMITH"), QStringLiteral("stored")};
        QCOMPARE(returnedPassword(given, entries("JSMITH", "", "", "")), QStringLiteral("stored"));
        QCOMPARE(returnedPassword(given, entries("JSMITH", "", "", "NEW1")), QStringLiteral("NEW1"));
    }

    void dialogModes()
    {
        // Rights are global and must be set before the dialog is built. Without them the user has
        // to enter the old password; with all of them, as further down, the field is disabled.
        AdministrationServices::values().UserRights = Rights::all(false);
        TFUser change(UserDialogGiven{1, QStringLiteral("joe"), m_hash}, services());
        QCOMPARE(change.windowTitle(), QStringLiteral("Change User Password"));
        QVERIFY(!change.edtUserName->isEnabled());
        QVERIFY(change.edtOldPwd->isEnabled()); // no security rights: the old one is asked
        QVERIFY(change.edtOldPwd->text().isEmpty());
        QCOMPARE(change.edtUserName->text(), QStringLiteral("JOE"));

        AdministrationServices::values().UserRights = Rights::all(true);
        TFUser byAdministrator(UserDialogGiven{1, QStringLiteral("JOE"), m_hash}, services());
        QVERIFY(!byAdministrator.edtOldPwd->isEnabled());

        TFUser add(UserDialogGiven{1, QString(), QString()}, services());
        QCOMPARE(add.windowTitle(), QStringLiteral("Add New User"));
        QCOMPARE(add.edtNewPwd->echoMode(), QLineEdit::Password);
        QCOMPARE(add.edtNewPwd->maxLength(), 20);
        // Typed as real key presses, to show that the field turns input into capitals.
        QTest::keyClicks(add.edtUserName, QStringLiteral("ann"));
        QCOMPARE(add.edtUserName->text(), QStringLiteral("ANN"));

        TFUser web(UserDialogGiven{4, QStringLiteral("JSMITH"), QStringLiteral("stored")}, services());
        QCOMPARE(web.windowTitle(), QStringLiteral("Web login & password"));
        QCOMPARE(web.edtOldPwd->echoMode(), QLineEdit::Normal);
        QVERIFY(web.edtOldPwd->text().isEmpty()); // the stored password is never shown
        // Clears the global rights again so that they do not carry over into the tests that
        // follow.
        AdministrationServices::values().UserRights.clear();
    }

    // A failed check keeps the dialog open and refuses the close box; Cancel still closes.
    void failedCheckRefusesClose()
    {
        TFUser add(UserDialogGiven{1, QString(), QString()}, services());
        add.show();
        add.edtUserName->setText(QStringLiteral("ADMIN"));
        add.btnOkClick();
        // The password fields are empty too, so this message also shows that the name is checked
        // before the blank password.
        QCOMPARE(add.lblError->text(), QStringLiteral("This User Name is already in use!"));
        QVERIFY(!add.close());
        QVERIFY(add.isVisible());
        add.btnCancelClick();
        // Cancel gives the result 2, not QDialog::Rejected, which is 0.
        QCOMPARE(add.result(), 2);
        QVERIFY(!add.passed());
    }

    // The dialog as an administrator changing a user's password sees it, with a refusal shown.
    void screenshot()
    {
        TFUser change(UserDialogGiven{1, QStringLiteral("JOE"), m_hash}, services());
        change.show();
        // Waits until the window is really on screen, so that the picture is not taken too early.
        QVERIFY(QTest::qWaitForWindowExposed(&change));
        change.edtNewPwd->setText(QStringLiteral("NEWPW"));
        change.edtConfirmPwd->setText(QStringLiteral("NEWPX"));
        change.btnOkClick();
        QVERIFY(TestSupport::grabToPng(change, QStringLiteral("user-dialog")));
    }
};

QTEST_MAIN(TestUserDialog)
#include "tst_userdialog.moc"
