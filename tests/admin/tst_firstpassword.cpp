// ADMIN's first password: the window that asks for it, and where the set-up takes it from.

#include "admin/firsttime/FirstPasswordDialog.h"
#include "admin/firsttime/FirstTime.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "platform/AppState.h"
#include "shared/LocationFile.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Checks the dialog alone first, then runs the installed set-up against a new test database for
// each source of the password. The question hook and PESAF_ADMIN_PASSWORD outlive a test, so
// cleanup clears both after each data row.
class TestFirstPassword : public QObject
{
    Q_OBJECT

    LocationSettings locationWith(TestDatabase &data, const QTemporaryDir &dir, const QString &filePassword)
    {
        // QString::arg fills every %1 at once, so the three databases share one folder.
        QString text = QStringLiteral("[Location]\nCommon=%1\nEmail=%1\nDunsvale=%1\n").arg(data.folder());
        // Without a file password the whole section is left out, so the set-up sees no setting
        // rather than a blank one.
        if (!filePassword.isEmpty())
            text += QStringLiteral("[FirstTime]\nAdminPassword=%1\n").arg(filePassword);
        if (data.isPostgres()) {
            const Engine::ServerSettings &server = data.serverSettings();
            text += QStringLiteral("[Server]\nRemoteHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                        .arg(server.host)
                        .arg(server.port)
                        .arg(server.database, server.user);
            qputenv("PESAF_SERVER_PASSWORD", server.password.toUtf8());
        }
        const QString path = dir.filePath(QStringLiteral("HR_Loc.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("location file");
        file.write(text.toUtf8());
        // Closed before the read below, so that the buffered text is on disk when the file is
        // opened again by its path.
        file.close();
        return LocationFile::read(path, QStringLiteral("Dunsvale"));
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        AppState::instance().reset();
        ShareState::instance().reset();
        AdministrationServices::CustomProductSettings();
    }

    void cleanup()
    {
        // The hook refers to local variables of the test that set it, so it must not outlive that
        // test.
        FirstTimeSetup::askPassword() = nullptr;
        // A variable left set would answer for the next data row before the question is reached.
        qunsetenv("PESAF_ADMIN_PASSWORD");
    }

    // Twice, the same, not blank; the second entry goes after a mismatch.
    void windowAsksTwice()
    {
        FirstPasswordDialog dialog;
        dialog.edtPassword->setText(QStringLiteral("   "));
        dialog.edtRepeat->setText(QStringLiteral("   "));
        dialog.accept();
        // Rejected is also the result a new dialog starts with, so this shows that accept() did
        // not close it as accepted.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.lblProblem->text(), QStringLiteral("The password cannot be blank."));

        dialog.edtPassword->setText(QStringLiteral("first-one"));
        dialog.edtRepeat->setText(QStringLiteral("first-onf"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.edtRepeat->text().isEmpty());
        QCOMPARE(dialog.edtPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.edtRepeat->echoMode(), QLineEdit::Password);

        // Only the second entry is typed again; the first must have survived the mismatch for this
        // to be accepted.
        dialog.edtRepeat->setText(QStringLiteral("first-one"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.password(), QStringLiteral("first-one"));
    }

    // The first row fills all three sources and each later one drops the foremost, which proves
    // the order file, environment, question. The expected text is the upper-case form of the
    // source; an empty typed text stands for a cancelled question, and asked is how often the
    // question may come.
    void setUpTakesThePassword_data()
    {
        QTest::addColumn<QString>("filePassword");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("asked");
        QTest::newRow("location file first") << "from-file" << "from-env" << "typed" << "FROM-FILE" << 0;
        QTest::newRow("then the environment") << "" << "from-env" << "typed" << "FROM-ENV" << 0;
        QTest::newRow("else asked") << "" << "" << "typed" << "TYPED" << 1;
        QTest::newRow("asked and cancelled") << "" << "" << "" << "" << 1;
    }

    // A fresh database is seeded by the installed set-up with the password from the first place
    // that has one; nobody is asked when a setting gives it, and without one nothing is written.
    void setUpTakesThePassword()
    {
        QFETCH(QString, filePassword);
        QFETCH(QString, environment);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, asked);

        ScriptedUiServices ui;
        TestDatabase data;
        QTemporaryDir dir;
        const LocationSettings settings = locationWith(data, dir, filePassword);
        if (!environment.isEmpty())
            qputenv("PESAF_ADMIN_PASSWORD", environment.toUtf8());
        FirstTimeCommon::install();
        int questions = 0;
        FirstTimeSetup::askPassword() = [&] {
            ++questions;
            return typed;
        };
        FirstTimeSetup::ensureSchema(settings);
        const bool seeded = FirstTimeSetup::InitDatabases(settings, {});
        QCOMPARE(questions, asked);
        // Seeding must succeed exactly when some source gave a password.
        QCOMPARE(seeded, !expected.isEmpty());

        Engine::Table users;
        users.setDatabase(data.addDatabase(QStringLiteral("DBSecurity")));
        users.setTableName(QStringLiteral("User"));
        users.open();
        // After a cancel the User table exists but holds no row, so the checks for ADMIN further
        // down cannot apply.
        if (expected.isEmpty()) {
            QVERIFY(users.isEmpty());
            QCOMPARE(ui.dialogs.size(), 1);
            QVERIFY(ui.dialogs.first().lines.join(QLatin1Char('|')).contains(QStringLiteral("(39) No password is set")));
            return;
        }
        QVERIFY(users.locate(QStringLiteral("Code"), QStringLiteral("ADMIN")));
        const QString stored = users.fieldByName(QStringLiteral("Password"))->asString();
        // Compared without regard to case, so neither the text as given nor its upper-case form
        // may appear in the stored value.
        QVERIFY(!stored.contains(expected, Qt::CaseInsensitive));
        // The sources are in lower case, yet the upper-case form has to verify.
        QVERIFY(PasswordHash::verify(stored, expected));

        // The delivered rows came with it: the counters the key generator draws from.
        Engine::Table codes;
        codes.setDatabase(data.addDatabase(QStringLiteral("DBCommon")));
        codes.setTableName(QStringLiteral("TableCode"));
        codes.open();
        QVERIFY(codes.locate(QStringLiteral("Code"), 12));
        QCOMPARE(codes.fieldByName(QStringLiteral("ParameterNumber1"))->asInteger(), 1999);
        QVERIFY(codes.locate(QStringLiteral("Code"), 310));
        QCOMPARE(codes.fieldByName(QStringLiteral("ParameterNumber1"))->asInteger(), 1);
    }
};

// The dialog is a widget, so this needs the full application object and not the core one.
QTEST_MAIN(TestFirstPassword)
#include "tst_firstpassword.moc"
