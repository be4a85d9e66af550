/*
 * Drives the security screen and its chooser dialog over real tables and checks what ends up
 * stored. One database, table module and access table serve the whole run, and init puts the same
 * rows back before each test. A test opens a screen, selects an entry, clicks boxes or runs a
 * command and then often selects another entry, because leaving an entry is what saves its pending
 * edits. Results are read back through a second session, while scripted callbacks and a recording
 * UI service stand in for the person at the dialogs.
 */
#include "admin/security/TFChooseEntries.h"
#include "admin/security/TFSecurity.h"
#include "WidgetShot.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/WebLoginServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/MemIniFile.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DataTreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using Admin::TFSecurity;
using SecurityRules::ViewBox;

namespace {

// The file object goes out of scope at the end, which flushes and closes it before the caller goes
// on. A failed open leaves only this helper, with the running test marked as failed.
void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A rights text with the given positions granted.
QString rightsWith(std::initializer_list<int> positions)
{
    // Starts with no right granted, so just the listed positions hold a Y and whole texts can be
    // compared.
    QString rights = Rights::all(false);
    for (int position : positions)
        Rights::set(rights, position, true);
    return rights;
}

} // namespace

class TestSecurityScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    QTemporaryDir m_locationDir;
    std::unique_ptr<ScriptedUiServices> m_ui;
    // Owns the user table that users() returns and the screens work on, so it has to outlive each
    // screen.
    std::unique_ptr<TSecurityTables> m_module;
    std::unique_ptr<TtvnDBISAMTable> m_access; // UserAccess
    QString m_hash; // of "PW", made once: hashing is slow on purpose
    const QString m_staffRights = rightsWith({Rights::AccessToProduct, Rights::ReportViewer, 3});

    // The screens are opened on cursors of this same module, so the current row here moves when an
    // entry is selected in the tree. For a look that does not share that cursor there is stored().
    Engine::DataSet &users() { return m_module->table(QStringLiteral("TcomUser")); }

    // Writes a row directly, past the screen and its rules. A group carries its own code as
    // parent, a user outside a group the text " none" with its leading space, and the caller has
    // to pass the form that fits. A viewWhich of 1 stands for all.
    void addRow(const QString &code, const QString &type, const QString &parent, bool groupFlag,
                const QString &rights, int viewWhich = 1)
    {
        Engine::DataSet &table = users();
        table.append();
        table.fieldByName("Code")->setAsString(code);
        table.fieldByName("Type")->setAsString(type);
        table.fieldByName("ParentCode")->setAsString(parent);
        table.fieldByName("GroupFlag")->setAsBoolean(groupFlag);
        table.fieldByName("HRSecurity")->setAsString(rights);
        table.fieldByName("ViewWhich")->setAsInteger(viewWhich);
        if (type == QLatin1String("U"))
            table.fieldByName("Password")->setAsString(m_hash);
        table.post();
    }

    // A second program's view of a stored row.
    QVariant stored(const QString &code, const char *field)
    {
        // A new session has its own database and table objects, so values the screen holds but has
        // not posted do not appear here. A missing row gives an invalid QVariant, which the tests
        // take as the sign that the entry is gone.
        auto other = m_data->newSession(QStringLiteral("sesCheck"));
        Engine::Database *db = other->addDatabase(QStringLiteral("DBSecurity"), m_data->isPostgres() ? QString() : m_data->folder());
        db->open();
        TtvnDBISAMTable table;
        table.setDatabase(db);
        table.setTableName(QStringLiteral("User"));
        table.open();
        return table.locate(QStringLiteral("Code"), code) ? table.fieldByName(QLatin1String(field))->value() : QVariant();
    }
    QString storedRights(const QString &code) { return stored(code, "HRSecurity").toString(); }

    std::unique_ptr<TFSecurity> openScreen()
    {
        // Both dialogs answer 2 unless a test puts in its own callback, which fills in the values
        // and returns 1 to let the command go through.
        auto screen = std::make_unique<TFSecurity>(Admin::SecurityCursors::of(*m_module));
        screen->userDialog = [](QString &, QString &) { return 2; };
        screen->groupDialog = [](QString &, const QString &, QString &) { return 2; };
        return screen;
    }
    void select(TFSecurity &screen, const QString &code)
    {
        // Changing the current index makes the screen save what was edited on the entry being
        // left, if saving is allowed there, before it shows the new one. Several tests call this
        // for that effect alone. The last comparison checks that the table cursor has followed the
        // tree.
        Toolkit::DataTreeModel *model = screen.tlUsers->treeModel();
        const QModelIndex index = model->indexOfKey(code);
        QVERIFY2(index.isValid(), qPrintable(code));
        screen.tlUsers->setCurrentIndex(index);
        QCOMPARE(users().fieldByName("Code")->asString(), code);
    }
    QString lastError() const
    {
        return m_ui->dialogs.isEmpty() ? QString() : m_ui->dialogs.last().lines.value(0) + m_ui->dialogs.last().text;
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        m_hash = PasswordHash::make(QStringLiteral("PW"));
        // The clock stands still for the whole run, until cleanupTestCase passes a null time.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        m_data = std::make_unique<TestDatabase>();
        m_ui = std::make_unique<ScriptedUiServices>();
        // A single arg call replaces each %1, so all three locations name the folder of the test
        // database.
        QString location = QStringLiteral("[Location]\nCommon=%1\nEmail=%1\nDunsvale=%1\n").arg(m_data->folder());
        if (m_data->isPostgres()) {
            const Engine::ServerSettings &server = m_data->serverSettings();
            // Database and user go in through one call, so a percent sign in the database name is
            // not itself taken for a marker.
            location += QStringLiteral("[Server]\nRemoteHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                            .arg(server.host)
                            .arg(server.port)
                            .arg(server.database, server.user);
            // The ini text carries no password; it travels in the environment and has to be there
            // before the tables are opened below.
            qputenv("PESAF_SERVER_PASSWORD", server.password.toUtf8());
        }
        writeText(m_locationDir.filePath(QStringLiteral("HR_Loc.ini")), location);
        // Screen size, resolution, version and computer name are given fixed values, so the
        // results do not depend on the machine. This has to happen before the module creates its
        // tables.
        TSecurityTables::Environment &env = TSecurityTables::environment();
        env.screenSize = [] { return QSize(800, 600); };
        env.screenDpi = [] { return 96.0; };
        env.locationFolders = {m_locationDir.path()};
        env.programVersion = [] { return QStringLiteral("4.2.0.20"); };
        env.computerName = QStringLiteral("PC1");
        qputenv("PESAF_ADMIN_PASSWORD", "Start-Here-42");
        m_module = std::make_unique<TSecurityTables>();
        QVERIFY2(m_module->SecurityTablesCreate(), qPrintable(TovrinCommon::LastError));
        // The session may already know DBCustom once the module has opened its tables; it is added
        // only when it does not.
        Engine::Database *custom = m_data->session().database(QStringLiteral("DBCustom"));
        m_access = std::make_unique<TtvnDBISAMTable>();
        m_access->setDatabase(custom ? custom : m_data->addDatabase(QStringLiteral("DBCustom")));
        m_access->setTableName(QStringLiteral("UserAccess"));
        m_access->open();
    }

    void cleanupTestCase()
    {
        // Goes in the reverse order of creation: the tables first, then the UI service, and last
        // the database they rest on.
        m_access.reset();
        m_module.reset();
        m_ui.reset();
        m_data.reset();
        qunsetenv("PESAF_ADMIN_PASSWORD");
        Clock::setFixed(QDateTime());
        AppState::instance().reset();
    }

    // Every test starts from ADMIN as seeded, the group STAFF of three, DAN and JOE.
    void init()
    {
        Engine::DataSet &table = users();
        table.first();
        // Deleting a record puts the cursor on the one after it, so only the ADMIN branch calls
        // next; calling it after a deletion as well would skip entries. ADMIN is edited instead of
        // deleted, which keeps the rest of its seeded row.
        while (!table.eof()) {
            if (table.fieldByName("Code")->asString() == QLatin1String("ADMIN")) {
                table.edit();
                table.fieldByName("HRSecurity")->setAsString(Rights::all(true));
                table.post();
                table.next();
            } else {
                table.deleteRecord();
            }
        }
        m_access->first();
        while (!m_access->isEmpty())
            m_access->deleteRecord();
        addRow("STAFF", "G", "STAFF", false, m_staffRights);
        for (const char *member : {"ANN", "BOB", "CAT"})
            addRow(QLatin1String(member), "U", "STAFF", true, m_staffRights);
        // DAN differs from STAFF in both rights and scope, 4 + 8 = 12 against 1, so a test can
        // tell from the stored values which of the two an entry was copied from.
        addRow("DAN", "U", " none", false, rightsWith({Rights::AccessToProduct, Rights::CreateEmails}), 4 + 8);
        addRow("JOE", "U", " none", false, Rights::all(true));
        table.first();
        // JOE is the viewer unless a test says otherwise, and belongs to no group, so STAFF counts
        // as another group until a test sets UserGroupCode. Both values have to be in place before
        // the screen is opened.
        AppState::instance().userCode = QStringLiteral("JOE");
        AdministrationServices::values().UserGroupCode.clear();
        m_ui->dialogs.clear();
        m_ui->progress.clear();
        m_ui->progressPanels.clear();
        m_ui->answers.clear();
        TovrinCommon::LastError.clear();
    }

    // Two tests install callbacks that capture their own local variables by reference. Emptying
    // the services after each test, a failed one included, keeps a later test from calling into
    // variables that no longer exist.
    void cleanup() { WebLoginServices::services() = {}; }

    void theListIsATreeOfGroups()
    {
        auto screen = openScreen();
        Toolkit::DataTreeModel *model = screen->tlUsers->treeModel();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Id"));
        const QModelIndex staff = model->indexOfKey(QStringLiteral("STAFF"));
        QCOMPARE(model->rowCount(staff), 3);
        // An invalid parent means top level: the parent code " none" does not become a node of its
        // own.
        QVERIFY(!model->parent(model->indexOfKey(QStringLiteral("DAN"))).isValid());
        // The flag follows the lifetime of the screen object, not its visibility, as the screen is
        // never shown here.
        QVERIFY(AdministrationServices::securityScreen().SecurityScreenOpen);
        screen.reset();
        QVERIFY(!AdministrationServices::securityScreen().SecurityScreenOpen);
    }

    void ownEntryAndOwnGroupSaveOnlyAPassword()
    {
        // With this group set, both entries of the loop are the viewer's own: JOE as the user and
        // STAFF as the group.
        AdministrationServices::values().UserGroupCode = QStringLiteral("STAFF");
        auto screen = openScreen();
        for (const char *code : {"JOE", "STAFF"}) {
            select(*screen, QLatin1String(code));
            QVERIFY(!screen->SaveAllowed);
            // The test asks isHidden because the screen itself is not shown: isVisible would be
            // false for the note in either case.
            QVERIFY(!screen->lblNote->isHidden());
            // The boxes still react to clicks on an entry that cannot be saved. Selecting DAN then
            // drops the changes, which the stored values after the loop confirm.
            screen->rightBox(Rights::ReportBuilder)->click();
            screen->viewBox(ViewBox::Own)->click();
            select(*screen, QStringLiteral("DAN"));
            QVERIFY(screen->lblNote->isHidden());
        }
        QCOMPARE(storedRights("JOE"), Rights::all(true));
        QCOMPARE(storedRights("STAFF"), m_staffRights);
        QCOMPARE(stored("JOE", "ViewWhich").toInt(), 1);

        select(*screen, QStringLiteral("JOE"));
        screen->userDialog = [](QString &name, QString &password) {
            if (name != QLatin1String("JOE") || !password.startsWith(QLatin1String("$argon2")))
                return 2; // the dialog gets the code and the stored hash
            password = QStringLiteral("newpw");
            return 1;
        };
        screen->runCommand(SecurityRules::UserModifyPassword);
        // Entered as "newpw" but verified as "NEWPW": the password is turned to upper case before
        // it is hashed, so a check against the text as typed would fail.
        QVERIFY(PasswordHash::verify(stored("JOE", "Password").toString(), QStringLiteral("NEWPW")));
        QCOMPARE(storedRights("JOE"), Rights::all(true));
    }

    void adminKeepsLoginAndSecurityRights()
    {
        auto screen = openScreen();
        select(*screen, QStringLiteral("ADMIN"));
        QVERIFY(screen->SaveAllowed);
        // ADMIN starts with every right, so each of these clicks takes one away.
        screen->rightBox(Rights::AccessToProduct)->click();
        screen->rightBox(Rights::SecurityRights)->click();
        screen->rightBox(Rights::ReportBuilder)->click();
        screen->pcSecurity->setCurrentIndex(TFSecurity::Tools);
        // While editing, the right is really gone from the text. It comes back only on saving,
        // when DAN is selected below.
        QVERIFY(!Rights::granted(screen->EditedRights, Rights::AccessToProduct)); // copied when General was left
        select(*screen, QStringLiteral("DAN"));
        const QString rights = storedRights("ADMIN");
        QVERIFY(Rights::granted(rights, Rights::AccessToProduct));
        QVERIFY(Rights::granted(rights, Rights::SecurityRights));
        QVERIFY(!Rights::granted(rights, Rights::ReportBuilder)); // the other change is saved
    }

    void marksAreWrittenWhereTheyBelong()
    {
        MemIniFile options;
        Engine::MemTable forms, tabs;
        FormCatalogue::defineFormTable(forms);
        FormCatalogue::defineTabTable(tabs);
        FormCatalogue::load(forms, tabs, options);
        auto screen = openScreen();
        select(*screen, QStringLiteral("DAN"));
        screen->pcSecurity->setCurrentIndex(TFSecurity::Screens);
        // The lists count from 0 and the rights functions from 1, so item 1 is screen 2 and item 7
        // below is its tab 8. Column 2 holds the change mark.
        QTreeWidgetItem *biographical = screen->lvScreens->topLevelItem(1);
        biographical->setCheckState(2, Qt::Checked);
        screen->lvScreens->setCurrentItem(biographical);
        QVERIFY(screen->lvTabs->topLevelItemCount() >= 8);
        screen->lvTabs->topLevelItem(7)->setCheckState(2, Qt::Checked);
        QVERIFY(Rights::granted(screen->EditedRights, Rights::changeTab(2, 8))); // at the click
        QVERIFY(!Rights::granted(screen->EditedRights, Rights::changeScreen(2))); // on leaving the page
        screen->pcSecurity->setCurrentIndex(TFSecurity::Options);
        screen->lvOptionGroups->item(1)->setCheckState(Qt::Checked);
        screen->lvOptionGroups->setCurrentRow(1);
        QCOMPARE(screen->lvOptions->item(0)->text(), QStringLiteral("General"));
        screen->lvOptions->item(2)->setCheckState(Qt::Checked); // the page of screen 2
        select(*screen, QStringLiteral("BOB"));
        const QString rights = storedRights("DAN");
        // The first two positions are written as bare numbers for the screen and tab marks, so a
        // shift inside the Rights functions would be noticed as well.
        for (int position : {16, 197, int(Rights::OptionGroupScreens), Rights::optionPageOfScreen(2)})
            QVERIFY2(Rights::granted(rights, position), qPrintable(QString::number(position)));
        // DAN starts with two rights and four were ticked, 2 + 4 = 6; a mark written to a further
        // position would raise the count.
        QCOMPARE(rights.count(QLatin1Char('Y')), 6);
    }

    void viewScopeBoxesExcludeEachOther()
    {
        auto screen = openScreen();
        select(*screen, QStringLiteral("DAN"));
        QCOMPARE(screen->ViewWhichValue, 12);
        QVERIFY(screen->seSecurityLevel->isEnabled());
        QVERIFY(screen->rightBox(Rights::EmailContactsOnly)->isEnabled());
        // This click takes the right to create emails away, and the box that only narrows that
        // right is disabled with it.
        screen->rightBox(Rights::CreateEmails)->click();
        QVERIFY(!screen->rightBox(Rights::EmailContactsOnly)->isEnabled());
        // From 12, All clears the other boxes and gives 1; Own then replaces All and gives 4; a
        // second click on Own leaves nothing ticked, so the scope falls back to 1.
        screen->viewBox(ViewBox::All)->click();
        QCOMPARE(screen->ViewWhichValue, 1);
        QVERIFY(!screen->viewBox(ViewBox::SecurityLevel)->isChecked());
        QVERIFY(!screen->seSecurityLevel->isEnabled());
        screen->viewBox(ViewBox::Own)->click();
        QVERIFY(!screen->viewBox(ViewBox::All)->isChecked());
        QCOMPARE(screen->ViewWhichValue, 4);
        screen->viewBox(ViewBox::Own)->click();
        QVERIFY(screen->viewBox(ViewBox::All)->isChecked());
        QCOMPARE(screen->ViewWhichValue, 1);
        select(*screen, QStringLiteral("BOB"));
        QCOMPARE(stored("DAN", "ViewWhich").toInt(), 1);
    }

    void aGroupMemberSeesOnlyTheGeneralPage()
    {
        auto screen = openScreen();
        select(*screen, QStringLiteral("DAN"));
        // A page that ANN may not see is made current first, so the screen has to return to
        // General by itself when it hides the others.
        screen->pcSecurity->setCurrentIndex(TFSecurity::Reports);
        select(*screen, QStringLiteral("ANN"));
        QCOMPARE(screen->pcSecurity->currentIndex(), int(TFSecurity::General));
        for (int page = TFSecurity::Screens; page < TFSecurity::PageCount; ++page)
            QVERIFY(!screen->pcSecurity->isTabVisible(page));
        QVERIFY(screen->findChild<QGroupBox *>(QStringLiteral("gbRights"))->isHidden());
        QVERIFY(screen->cbPartOfGroup->isChecked());
        QCOMPARE(screen->lcGroup->currentText(), QStringLiteral("STAFF"));

        // Leaving the group: " none" at once, every page back.
        screen->cbPartOfGroup->click();
        // Read without selecting another entry first: a change of group is stored at once and does
        // not wait for the entry to be left.
        QCOMPARE(stored("ANN", "ParentCode").toString(), QStringLiteral(" none"));
        QVERIFY(!stored("ANN", "GroupFlag").toBool());
        QVERIFY(screen->pcSecurity->isTabVisible(TFSecurity::Tools));

        // Joining one copies its rights and scope.
        select(*screen, QStringLiteral("DAN"));
        screen->cbPartOfGroup->click();
        screen->lcGroup->setCurrentIndex(screen->lcGroup->findText(QStringLiteral("STAFF")));
        // Qt sends activated only when a person picks an item, and setCurrentIndex does not, so
        // the test emits it to set off the change of group.
        emit screen->lcGroup->activated(screen->lcGroup->currentIndex());
        QCOMPARE(stored("DAN", "ParentCode").toString(), QStringLiteral("STAFF"));
        QVERIFY(stored("DAN", "GroupFlag").toBool());
        // The group's values replace DAN's own completely: the right to create emails is lost and
        // the scope goes from 12 to 1.
        QCOMPARE(storedRights("DAN"), m_staffRights);
        QCOMPARE(stored("DAN", "ViewWhich").toInt(), 1);
        QCOMPARE(screen->EditedRights, m_staffRights);
    }

    void menusFollowTheSelectedEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("userDelete");
        QTest::newRow("another user") << "DAN" << true << true;
        QTest::newRow("ADMIN") << "ADMIN" << true << false;
        QTest::newRow("oneself") << "JOE" << true << false;
        QTest::newRow("a group") << "STAFF" << false << false;
    }
    void menusFollowTheSelectedEntry()
    {
        QFETCH(QString, entry);
        auto screen = openScreen();
        select(*screen, entry);
        // QTEST compares with the column named last. The email settings below share the password
        // column, because both commands need a user and are open for ADMIN and oneself too.
        QTEST(screen->commandAction(SecurityRules::UserModifyPassword)->isEnabled(), "password");
        QTEST(screen->commandAction(SecurityRules::UserEmailSettings)->isEnabled(), "password");
        QTEST(screen->commandAction(SecurityRules::UserDelete)->isEnabled(), "userDelete");
        QVERIFY(screen->commandAction(SecurityRules::UserAddNew)->isEnabled());
        QVERIFY(screen->commandAction(SecurityRules::GroupAddNew)->isEnabled());
        QCOMPARE(screen->btnUser->menu()->actions().size(), 4);
        QCOMPARE(screen->btnGroup->menu()->actions().size(), 2);
    }

    void deletingUsers_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("own") << "JOE" << "JOE" << "(C52) You cannot delete your own user name";
        QTest::newRow("ADMIN as ADMIN") << "ADMIN" << "ADMIN" << "(C11) You cannot delete ADMIN user name";
        QTest::newRow("another") << "JOE" << "DAN" << "";
    }
    void deletingUsers()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, entry);
        QFETCH(QString, refusal);
        AppState::instance().userCode = viewer;
        auto screen = openScreen();
        select(*screen, entry);
        m_ui->dialogs.clear();
        // Called directly and not through the menu action, so the command has to refuse by itself
        // even where the action would be disabled.
        screen->runCommand(SecurityRules::UserDelete);
        QVERIFY(!m_ui->dialogs.isEmpty());
        if (refusal.isEmpty()) {
            // No answer is queued, and the scripted service then lets the deletion go ahead.
            QCOMPARE(m_ui->dialogs.first().caption, QStringLiteral("Delete?"));
            QVERIFY(!stored(entry, "Code").isValid());
        } else {
            QVERIFY2(TovrinCommon::LastError.startsWith(refusal), qPrintable(TovrinCommon::LastError));
            QVERIFY(stored(entry, "Code").isValid());
        }
    }

    void addedUsersJoinTheSelectedGroup_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("parent");
        QTest::newRow("a group") << "STAFF" << "STAFF";
        // A member stands for its group: the new user gets BOB's parent, not BOB, as parent.
        QTest::newRow("one of its members") << "BOB" << "STAFF";
        QTest::newRow("a user without group") << "DAN" << " none";
    }
    void addedUsersJoinTheSelectedGroup()
    {
        QFETCH(QString, selected);
        QFETCH(QString, parent);
        int webLogins = 0;
        WebLoginServices::services().CreateWebLoginForUser = [&](qint64) { ++webLogins; };
        auto screen = openScreen();
        select(*screen, selected);
        // Kept before the command runs, because the new user starts with the rights on show at
        // that moment.
        const QString shown = screen->EditedRights;
        screen->userDialog = [](QString &name, QString &password) {
            name = QStringLiteral(" eve ");
            password = QStringLiteral("pw");
            return 1;
        };
        screen->runCommand(SecurityRules::UserAddNew);
        // The callback gave " eve ", so the code is trimmed and put in upper case before it is
        // stored.
        QCOMPARE(screen->NewUserCode, QStringLiteral("EVE"));
        QVERIFY(screen->SaveAllowed);
        QCOMPARE(stored("EVE", "ParentCode").toString(), parent);
        QCOMPARE(stored("EVE", "GroupFlag").toBool(), parent != QLatin1String(" none"));
        QCOMPARE(storedRights("EVE"), shown);
        QVERIFY(PasswordHash::verify(stored("EVE", "Password").toString(), QStringLiteral("PW")));
        // The row and its rights exist right after the command, but the scope is checked only
        // after the entry has been left. DAN's 12 carries over, as does the 1 of STAFF and BOB.
        select(*screen, QStringLiteral("JOE"));
        QCOMPARE(stored("EVE", "ViewWhich").toInt(), selected == QLatin1String("DAN") ? 12 : 1);
        QCOMPARE(webLogins, 0); // no linked employee
        QVERIFY(!TovrinCommon::LastError.startsWith(QLatin1String("C27")));
    }

    void aNewUserWithAnEmployeeGetsAWebLogin()
    {
        QList<qint64> webLogins;
        WebLoginServices::services().CreateWebLoginForUser = [&](qint64 contact) { webLogins << contact; };
        Engine::MemTable employees;
        employees.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        employees.addField(QStringLiteral("FullName"), Engine::FieldType::String, 60);
        employees.addField(QStringLiteral("Type"), Engine::FieldType::String, 20);
        employees.open();
        for (const auto &[code, name, type] : {std::tuple{17, "Lee, Ann", "HRStaff"}, std::tuple{18, "Supplier", "HROther"}}) {
            employees.append();
            employees.fieldByName("Code")->setValue(code);
            employees.fieldByName("FullName")->setAsString(QLatin1String(name));
            employees.fieldByName("Type")->setAsString(QLatin1String(type));
            employees.post();
        }
        // Only the employee cursor is exchanged; the others still belong to the module. The table
        // is declared before the screen and so is destroyed after it.
        Admin::SecurityCursors cursors = Admin::SecurityCursors::of(*m_module);
        cursors.employees = &employees;
        TFSecurity screen(cursors);
        // The supplier row has the type HROther and is left out, so 1 employee and the empty
        // choice make 2.
        QCOMPARE(screen.lcLinkedTo->count(), 2); // the empty choice and the one employee
        select(screen, QStringLiteral("DAN"));
        screen.userDialog = [](QString &name, QString &password) {
            name = QStringLiteral("FAY");
            password = QStringLiteral("pw");
            return 1;
        };
        screen.runCommand(SecurityRules::UserAddNew);
        screen.cbUserLink->click();
        screen.lcLinkedTo->setCurrentIndex(1);
        emit screen.lcLinkedTo->activated(1);
        // The web login is made when the new user is left, since the employee is linked only after
        // the row was added. NewUserCode is emptied at the same time, as FAY is no longer new.
        select(screen, QStringLiteral("JOE"));
        QCOMPARE(webLogins, QList<qint64>{17});
        QCOMPARE(stored("FAY", "ContactCode").toLongLong(), 17);
        QVERIFY(screen.NewUserCode.isEmpty());
    }

    void groups_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("copyFrom");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("viewWhich");
        QTest::newRow("copied from a user") << "JOE" << "DAN"
                                            << rightsWith({Rights::AccessToProduct, Rights::CreateEmails}) << 12;
        QTest::newRow("no source: what is shown") << "STAFF" << "" << rightsWith({Rights::AccessToProduct, Rights::ReportViewer, 3}) << 1;
    }
    void groups()
    {
        QFETCH(QString, selected);
        QFETCH(QString, copyFrom);
        auto screen = openScreen();
        select(*screen, selected);
        // The dialog is offered the selected entry's type and code as the source to copy from. The
        // callback notes both and then puts the row's own choice in place of the code.
        QString presetType, presetCode;
        screen->groupDialog = [&](QString &name, const QString &type, QString &source) {
            presetType = type;
            presetCode = source;
            name = QStringLiteral("clerks");
            source = copyFrom;
            return 1;
        };
        screen->runCommand(SecurityRules::GroupAddNew);
        QCOMPARE(presetType, selected == QLatin1String("STAFF") ? QStringLiteral("G") : QStringLiteral("U"));
        QCOMPARE(presetCode, selected);
        QCOMPARE(stored("CLERKS", "Type").toString(), QStringLiteral("G"));
        // A group is its own parent, which is how the rows of init store it too.
        QCOMPARE(stored("CLERKS", "ParentCode").toString(), QStringLiteral("CLERKS"));
        QTEST(storedRights("CLERKS"), "rights");
        QTEST(stored("CLERKS", "ViewWhich").toInt(), "viewWhich");
        QTEST(screen->EditedRights, "rights");
        QVERIFY(screen->lcGroup->findText(QStringLiteral("CLERKS")) > 0);
    }

    void deletingAGroupUnattachesItsMembers()
    {
        auto screen = openScreen();
        select(*screen, QStringLiteral("STAFF"));
        // One refusal is queued, and the first command uses it up. The second finds the queue
        // empty and goes through.
        m_ui->answers << DialogAnswer{DialogResult::No, QString()};
        screen->runCommand(SecurityRules::GroupDelete);
        QVERIFY(stored("STAFF", "Code").isValid());
        screen->runCommand(SecurityRules::GroupDelete);
        QCOMPARE(m_ui->dialogs.last().text,
                 QStringLiteral("Delete  STAFF?\n3 users will also be unattached from group"));
        for (const char *member : {"ANN", "BOB", "CAT"}) {
            QCOMPARE(stored(QLatin1String(member), "ParentCode").toString(), QStringLiteral(" none"));
            QVERIFY(!stored(QLatin1String(member), "GroupFlag").toBool());
        }
        QVERIFY(!stored("STAFF", "Code").isValid());
        QCOMPARE(m_ui->progressPanels.first(), qMakePair(QStringLiteral("Deleting"), true));
        // One report for each member, the third being 3 of 3. If it were absent, value would
        // return a default pair and the comparison would fail without reading past the list.
        QCOMPARE(m_ui->progress.value(2), qMakePair(3, 3));
        QCOMPARE(screen->lcGroup->findText(QStringLiteral("STAFF")), -1);

        // A user is not deleted by the group command.
        select(*screen, QStringLiteral("DAN"));
        screen->runCommand(SecurityRules::GroupDelete);
        QVERIFY(stored("DAN", "Code").isValid());
    }

    void emailSettingsAreNotAvailableYet()
    {
        auto screen = openScreen();
        select(*screen, QStringLiteral("DAN"));
        screen->runCommand(SecurityRules::UserEmailSettings);
        QVERIFY(TovrinCommon::LastError.startsWith(QLatin1String("Not Available This Release")));
        QCOMPARE(users().fieldByName("Code")->asString(), QStringLiteral("DAN"));
    }

    void chooserRemovalsAndAdditions()
    {
        TtvnDBISAMTable &access = *m_access;
        for (int key : {1, 2}) {
            access.append();
            access.fieldByName("UserCode")->setAsString(QStringLiteral("DAN"));
            access.fieldByName("Key")->setValue(key);
            access.fieldByName("KeyType")->setAsInteger(SecurityEntries::AccessLocation);
            access.post();
        }
        Engine::MemTable locations;
        locations.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        locations.addField(QStringLiteral("NameWithParents"), Engine::FieldType::String, 80);
        locations.open();
        for (int code : {1, 2, 3}) {
            locations.append();
            locations.fieldByName("Code")->setValue(code);
            locations.fieldByName("NameWithParents")->setAsString(QStringLiteral("Site %1").arg(code));
            locations.post();
        }
        // Reads through the same table object the chooser writes to, so it shows rows as soon as
        // they are posted or deleted.
        auto rowsOf = [&] { return SecurityEntries::accessKeys(access, QStringLiteral("DAN"), SecurityEntries::AccessLocation); };
        {
            Admin::TFChooseEntries chooser(locations, access, QStringLiteral("DAN"), SecurityEntries::AccessLocation);
            QCOMPARE(chooser.windowTitle(), QStringLiteral("Select Accessible Security Locations"));
            QCOMPARE(chooser.memSelected.recordCount(), 2);
            QCOMPARE(chooser.memNotSelected.recordCount(), 1);
            QCOMPARE(chooser.memSelected.fieldByName("Name")->asString(), QStringLiteral("Site 1"));
            QVERIFY(chooser.btnUp->isEnabled());
            // The cursor of the selected list stands on Site 1, so key 1 is the one removed. A
            // removal reaches the table at once, while an addition, as the second chooser shows,
            // waits for the dialog to close.
            chooser.moveDown();
            QCOMPARE(rowsOf(), QList<qint64>{2}); // at once
            QCOMPARE(chooser.memNotSelected.recordCount(), 2);
        }
        QCOMPARE(rowsOf(), QList<qint64>{2}); // closing without other changes keeps it deleted
        {
            Admin::TFChooseEntries chooser(locations, access, QStringLiteral("DAN"), SecurityEntries::AccessLocation);
            // Sites 1 and 3 are both on offer now, and the cursor decides which of them moves up.
            QVERIFY(chooser.memNotSelected.locate(QStringLiteral("Code"), 3));
            chooser.moveUp();
            QCOMPARE(rowsOf(), QList<qint64>{2}); // appended on closing
            chooser.done(QDialog::Accepted);
            QList<qint64> keys = rowsOf();
            // The order of the keys is not part of what is tested, so they are sorted first.
            std::sort(keys.begin(), keys.end());
            QCOMPARE(keys, (QList<qint64>{2, 3}));
        }
        // JOE is the viewer, and one's own access cannot be changed: both buttons are off although
        // there are entries that could be added.
        Admin::TFChooseEntries own(locations, access, QStringLiteral("JOE"), SecurityEntries::AccessArea);
        QCOMPARE(own.windowTitle(), QStringLiteral("Select Accessible Security Areas"));
        QVERIFY(!own.btnUp->isEnabled() && !own.btnDown->isEnabled());
    }

    // The screen on a group member's General page, as an administrator keeps it.
    void screenshot()
    {
        auto screen = openScreen();
        screen->show();
        // The window has to be exposed before it is grabbed, or the picture could be taken before
        // anything is painted.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        screen->tlUsers->expandAll();
        select(*screen, QStringLiteral("DAN"));
        QVERIFY(TestSupport::grabToPng(*screen, QStringLiteral("security-screen")));
    }
};

// The screen is made of widgets and needs the full application object; the guiless variant would
// not do.
QTEST_MAIN(TestSecurityScreen)
#include "tst_securityscreen.moc"
