// The e-mail send settings dialog: the mode group, the options it writes only after Exit, the
// SMTP settings of the service and of each user, their duplication and the test mail.

#include "HrFixture.h"
#include "MailServer.h"
#include "TestBackend.h"

#include "email/settings/TFEmailSettings.h"
#include "engine/Field.h"
#include "foundation/SmtpConnection.h"
#include "shared/MemIniFile.h"
#include "shared/MemoFields.h"
#include "shared/OptionValues.h"
#include "shared/SealedSecret.h"
#include "shared/TextLists.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

// Each test gets a new fixture database and fresh option files, and open() builds the dialog over
// them. The tests set the dialog's child widgets and call its handlers directly, then check what
// reached the User table, the options or the logged-in user's settings in memory. Message boxes
// are read back from the fixture's recorded dialogs. One object runs the whole set, so its members
// carry over from test to test unless init() or cleanup() resets them.
class TestEmailSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m;
    // Lent to the dialog as a raw pointer, so it has to outlive the dialog.
    std::unique_ptr<TtvnDBISAMTable> users;
    std::unique_ptr<TFEmailSettings> dialog;
    // Handed to LoadSettings, and the service settings are later read back from it without a
    // SaveOptions call, so the dialog writes into this very object while it is open.
    MemIniFile options;
    MemIniFile ownSettings;
    // Lasts as long as the test object, so the key file keeps one path through the run; the
    // directory is removed with the object.
    QTemporaryDir keys;

    // findChild matches both the object name and the type and gives null when nothing fits. The
    // callers dereference the result at once, so the name must be that of a T in the dialog.
    template <typename T>
    T *child(const char *name)
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    // setText does not emit textEdited, the signal for typing by a user, so the change handler is
    // called by hand once the new text is in the box.
    void type(const char *box, const QString &text)
    {
        child<QLineEdit>(box)->setText(text);
        dialog->edtChange();
    }
    // With nothing chosen the dialog starts on the service entry; a user code starts it on that
    // user. Passing false for optionsAllowed stands for opening it from the users screen.
    void open(bool optionsAllowed, const QString &chosen = QString())
    {
        dialog = std::make_unique<TFEmailSettings>();
        dialog->LoadSettings(optionsAllowed, chosen, users.get(), &ownSettings, options, HrFixture::UserCode);
    }
    // Reads through a new cursor, so the result is what was posted to the table and not what the
    // dialog's own cursor holds. The marker text keeps a missing user apart from a user with blank
    // settings.
    QString storedSettings(const QString &user)
    {
        auto cursor = m->newCursor(QStringLiteral("User"));
        if (!cursor->locate(QStringLiteral("Code"), user))
            return QStringLiteral("<no user>");
        MemIniFile ini;
        TovrinCommonShare::MemoFieldToIni(ini, *cursor->fieldByName(QStringLiteral("IniSettings")));
        return ini.readString(QStringLiteral("Email"), QStringLiteral("Settings"));
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        m = std::make_unique<HrFixture>();
        SealedSecret::setDefaultKeyFile(keys.filePath(QStringLiteral("secret.key")));
        // The code with the leading space is there to be left out of the entry list, which
        // entriesAndModes checks.
        for (const char *code : {"ANN", "BOB", "CAT", " none"})
            m->addRow(QStringLiteral("User"), {{"Code", code}, {"Type", "U"}});
        users = m->newCursor(QStringLiteral("User"));
        users->setFilter(QStringLiteral("Type = 'U'"));
        users->setFiltered(true);
        // These are plain members, so without the reset the values saved by one test would be the
        // starting point of the next.
        options = MemIniFile();
        ownSettings = MemIniFile();
        // Mode 1 is the one that ticks cbUser and enables dbUser, here with BOB selected.
        OptionValues::setInteger(options, QStringLiteral("emailMode"), 1);
        OptionValues::setText(options, QStringLiteral("emailUserName"), QStringLiteral("BOB"));
        // The carets split this into seven parts. The first is the server and the second the port,
        // empty here, which lets entriesAndModes check the default of 25.
        OptionValues::setText(options, QStringLiteral("emailSettings"), QStringLiteral("mail.acme.example^^Service^svc@acme.example^^^F"));
    }
    void cleanup()
    {
        // The order matters: the dialog holds a pointer to the cursor, and the cursor works on the
        // fixture's database.
        dialog.reset();
        users.reset();
        m.reset();
    }

    void entriesAndModes()
    {
        open(true);
        QComboBox *entry = child<QComboBox>("dbUserAssign");
        QStringList entries;
        for (int i = 0; i < entry->count(); ++i)
            entries << entry->itemText(i);
        QVERIFY(!entries.contains(QStringLiteral(" none")));
        QCOMPARE(entries.constFirst(), QStringLiteral("*** Service"));
        QVERIFY(entries.contains(QStringLiteral("ANN")) && entries.contains(HrFixture::UserCode));
        QCOMPARE(child<QComboBox>("dbUser")->itemText(0), QStringLiteral("*** First Logged In"));
        QCOMPARE(child<QComboBox>("dbUser")->currentText(), QStringLiteral("BOB"));
        QVERIFY(child<QCheckBox>("cbUser")->isChecked() && child<QComboBox>("dbUser")->isEnabled());
        // The service entry's blank port shows as 25.
        QCOMPARE(child<QLineEdit>("edtServer")->text(), QStringLiteral("mail.acme.example"));
        QCOMPARE(child<QLineEdit>("edtPort")->text(), QStringLiteral("25"));
        QCOMPARE(child<QLineEdit>("edtPassword")->echoMode(), QLineEdit::Password);

        // The handler is called without clicking the box, so both tick changes checked next are
        // its own work: it clears cbUser and sets cbManual.
        dialog->cbServiceUserClick(child<QCheckBox>("cbManual"));
        QVERIFY(!child<QCheckBox>("cbUser")->isChecked() && child<QCheckBox>("cbManual")->isChecked());
        QVERIFY(!child<QSpinBox>("edtSend")->isEnabled());
        QVERIFY(!child<QComboBox>("dbUser")->isEnabled());
        QCOMPARE(child<QSpinBox>("edtSend")->maximum(), 1440);
        QCOMPARE(child<QSpinBox>("edtSend")->singleStep(), 15);
        dialog->SaveOptions(options);
        QCOMPARE(OptionValues::integer(options, QStringLiteral("emailMode")), 2);

        // With no mode box ticked the saved value must become -1; the 2 from the save before must
        // not survive.
        child<QCheckBox>("cbManual")->setChecked(false);
        dialog->SaveOptions(options);
        QCOMPARE(OptionValues::integer(options, QStringLiteral("emailMode")), -1);
    }

    // From the users screen: the mode boxes are off and the options are left alone, while the
    // SMTP settings of the entries are saved, the password sealed.
    void fromTheUsersScreen()
    {
        // The stored text is kept, not a parsed number, so a rewrite of the same mode in another
        // form would show too.
        const QString before = options.readString(QStringLiteral("OptionsCustom"), QStringLiteral("emailMode"));
        open(false, QStringLiteral("ANN"));
        for (const char *box : {"cbService", "cbUser", "cbManual"})
            QVERIFY(!child<QCheckBox>(box)->isEnabled());
        QCOMPARE(child<QComboBox>("dbUserAssign")->currentText(), QStringLiteral("ANN"));
        type("edtServer", QStringLiteral("smtp.acme.example"));
        type("edtPassword", QStringLiteral("hunter2"));
        type("edtPort", QStringLiteral("587"));
        dialog->btnOKClick();
        const QString stored = storedSettings(QStringLiteral("ANN"));
        QCOMPARE(TovrinCommonShare::ExtractWordN(1, stored, QStringLiteral("^")), QStringLiteral("smtp.acme.example"));
        QCOMPARE(TovrinCommonShare::ExtractWordN(2, stored, QStringLiteral("^")), QStringLiteral("587"));
        // Two checks are needed: this one shows that the password is not stored as typed, the next
        // that it was not simply lost, as parse() gets it back.
        QVERIFY(!stored.contains(QLatin1String("hunter2")));
        QCOMPARE(SmtpConnection::parse(stored).password, QStringLiteral("hunter2"));
        QCOMPARE(options.readString(QStringLiteral("OptionsCustom"), QStringLiteral("emailMode")), before);
    }

    void switchingEntriesSavesTheShownOne()
    {
        open(true);
        type("edtServer", QStringLiteral("relay.acme.example"));
        QComboBox *entry = child<QComboBox>("dbUserAssign");
        // Setting the index does not close the list as a user would, so the close-up handler is
        // called afterwards. It must save the service entry, shown until now, before the user's
        // entry replaces it.
        entry->setCurrentIndex(entry->findText(HrFixture::UserCode));
        dialog->dbUserAssignCloseUp();
        QCOMPARE(TovrinCommonShare::ExtractWordN(1, OptionValues::text(options, QStringLiteral("emailSettings")),
                                                 QStringLiteral("^")),
                 QStringLiteral("relay.acme.example"));
        // The logged-in user's own entry refreshes the settings held in memory.
        type("edtServer", QStringLiteral("own.acme.example"));
        dialog->btnOKClick();
        QCOMPARE(TovrinCommonShare::ExtractWordN(1, ownSettings.readString(QStringLiteral("Email"), QStringLiteral("Settings")),
                                                 QStringLiteral("^")),
                 QStringLiteral("own.acme.example"));
    }

    void duplicate()
    {
        open(true, HrFixture::UserCode);
        type("edtServer", QStringLiteral("copy.acme.example"));
        dialog->btnCopyClick();
        QListWidget *targets = child<QListWidget>("clbDuplicate");
        // The entry being copied from is not offered as a target.
        QVERIFY(targets->findItems(HrFixture::UserCode, Qt::MatchExactly).isEmpty());
        // Four targets are ticked but the message counts three: the service entry is no user, and
        // its settings must stay without the copied server.
        for (const char *code : {"ANN", "BOB", "CAT", "*** Service"})
            targets->findItems(QLatin1String(code), Qt::MatchExactly).constFirst()->setCheckState(Qt::Checked);
        dialog->btnCopyBeginClick();
        QCOMPARE(m->ui.dialogs.constLast().text,
                 QStringLiteral("3 user settings items were duplicated from ") + HrFixture::UserCode);
        for (const char *code : {"ANN", "BOB", "CAT"})
            QCOMPARE(TovrinCommonShare::ExtractWordN(1, storedSettings(QLatin1String(code)), QStringLiteral("^")),
                     QStringLiteral("copy.acme.example"));
        QVERIFY(!OptionValues::text(options, QStringLiteral("emailSettings")).contains(QLatin1String("copy.")));

        // Opening the list again must start without ticks, so beginning at once copies nothing and
        // gives the other message.
        dialog->btnCopyClick();
        dialog->btnCopyBeginClick();
        QCOMPARE(m->ui.dialogs.constLast().text, QStringLiteral("No user settings were  duplicated from ") + HrFixture::UserCode);
    }

    void testMail()
    {
        MailServer server(QStringLiteral("accept"));
        QVERIFY(server.ready());
        open(true);
        type("edtServer", QStringLiteral("127.0.0.1"));
        // The port is taken from the running test server, so the mail goes to this process and to
        // no real mail host.
        type("edtPort", QString::number(server.port()));
        type("edtName", QStringLiteral("HR Office"));
        type("edtEmail", QStringLiteral("hr@acme.example"));
        dialog->btnTestClick();
        // value(0) gives an empty text when no line was recorded, so the comparison fails instead
        // of reading past the list.
        QCOMPARE(m->ui.dialogs.constLast().lines.value(0),
                 QStringLiteral("Test send was successful\r\rYour email should soon be available in Inbox of\rhr@acme.example"));
        QCOMPARE(server.messages().size(), 1);
        const QByteArray message = server.messages().constFirst();
        QVERIFY2(message.contains("From: HR Office <hr@acme.example>\r\n"), message.constData());
        QVERIFY(message.contains("Subject: Tovrin Product Email Send Test\r\n"));
        QVERIFY(message.contains("JSMITH requested a test email send for the purpose of automatic email alerts.\r\n\r\n"
                                 "This has been successful"));

        // A port that is no number is reported with the text as typed, but the password entered
        // beside it must not appear in the message. The busy depth must be back at zero although
        // the send failed.
        type("edtPort", QStringLiteral("25x"));
        type("edtPassword", QStringLiteral("secret"));
        dialog->btnTestClick();
        QVERIFY2(m->ui.dialogs.constLast().text.contains(QLatin1String("'25x' is not a valid port")),
                 qPrintable(m->ui.dialogs.constLast().text));
        QVERIFY(!m->ui.dialogs.constLast().text.contains(QLatin1String("secret")));
        QCOMPARE(m->ui.busyDepth, 0);

        // Port 1 is a valid number, so this failure comes from the connection attempt and not from
        // the port check; nothing may be listening there.
        type("edtPort", QStringLiteral("1"));
        dialog->btnTestClick();
        QVERIFY(m->ui.dialogs.constLast().lines.value(0).startsWith(QLatin1String("The test was unsuccessful\r\r")));
    }
};

// The widgets need a QApplication before the first dialog is built. The test object is declared
// after it and so is destroyed before it. The exit code is zero when no test failed.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestEmailSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_emailsettings.moc"
