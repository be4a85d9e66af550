/*
 * Checks adding users, changing passwords and deleting groups against a real User table. Each test
 * starts from a newly built table with one group, STAFF, its three members and DAN, who belongs to
 * no group. The operations receive the open table itself, and the tests read results back through
 * the same object, so they share its current record. That matters for password changes, which
 * apply to the record the table stands on.
 */
#include "admin/security/SecurityEntries.h"

#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "shared/PasswordHash.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

class TestSecurityEntries : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Declared after m_data so that it is destroyed first; the table uses a database obtained from
    // m_data.
    std::unique_ptr<Engine::Table> m_users;

    // Rows start with every right switched off, so a later change of rights is visible.
    void addRow(const QString &code, const QString &type, const QString &parent, bool groupFlag)
    {
        m_users->append();
        m_users->fieldByName("Code")->setAsString(code);
        m_users->fieldByName("Type")->setAsString(type);
        m_users->fieldByName("ParentCode")->setAsString(parent);
        m_users->fieldByName("GroupFlag")->setAsBoolean(groupFlag);
        m_users->fieldByName("HRSecurity")->setAsString(Rights::all(false));
        m_users->post();
    }

    // Moves the table to the record it finds. An invalid QVariant means no such code exists, which
    // the tests use to prove a row is absent.
    QVariant stored(const QString &code, const char *field)
    {
        return m_users->locate("Code", code) ? m_users->fieldByName(QLatin1String(field))->value() : QVariant();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        AdministrationServices::CustomProductSettings();
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBSecurity"));
        Engine::Database *db = m_data->addDatabase(QStringLiteral("DBSecurity"));
        db->ensureTable(*Catalogue::findTable(QStringLiteral("User")));
        m_users = std::make_unique<Engine::Table>();
        m_users->setDatabase(db);
        m_users->setTableName("User");
        m_users->open();
        // The group row names itself as parent but has GroupFlag off, whereas its members have the
        // flag on.
        addRow("STAFF", "G", "STAFF", false);
        for (const char *member : {"ANN", "BOB", "CAT"})
            addRow(QLatin1String(member), "U", "STAFF", true);
        // The parent " none", with its leading space, marks a user without a group.
        addRow("DAN", "U", " none", false);
    }

    void cleanup()
    {
        m_users.reset();
        m_data.reset();
    }

    void addingUsers()
    {
        QString rights = Rights::all(false);
        Rights::set(rights, Rights::AccessToProduct, true);
        // The code is stored trimmed and in capitals, so " eve " becomes "EVE". The password "pw"
        // must also verify as "PW".
        QVERIFY(SecurityEntries::addUser(*m_users, QStringLiteral(" eve "), QStringLiteral("pw"),
                                         QStringLiteral("STAFF"), rights));
        QCOMPARE(stored("EVE", "ParentCode").toString(), QStringLiteral("STAFF"));
        QVERIFY(stored("EVE", "GroupFlag").toBool());
        QVERIFY(PasswordHash::verify(stored("EVE", "Password").toString(), QStringLiteral("PW")));
        QCOMPARE(stored("EVE", "HRSecurity").toString(), rights);

        QVERIFY(SecurityEntries::addUser(*m_users, QStringLiteral("FAY"), QStringLiteral("pw"),
                                         QStringLiteral(" none"), rights));
        QVERIFY(!stored("FAY", "GroupFlag").toBool());
        // A blank code is refused with false, while an empty password throws. Neither may leave a
        // row behind: five initial rows plus EVE and FAY make 7.
        QVERIFY(!SecurityEntries::addUser(*m_users, QStringLiteral("  "), QStringLiteral("pw"), QString(), rights));
        QVERIFY_THROWS_EXCEPTION(Engine::ValidationError,
                                 SecurityEntries::addUser(*m_users, QStringLiteral("GUS"), QString(), QString(), rights));
        QVERIFY(!stored("GUS", "Code").isValid());
        QCOMPARE(m_users->recordCount(), 7);
    }

    void newPassword()
    {
        // modifyPassword() takes no user code, so the table must be on DAN first. The stored()
        // calls in between locate DAN again and keep it there for the second change.
        QVERIFY(m_users->locate("Code", "DAN"));
        SecurityEntries::modifyPassword(*m_users, QStringLiteral("new"), false, Rights::all(true));
        QVERIFY(PasswordHash::verify(stored("DAN", "Password").toString(), QStringLiteral("NEW")));
        QCOMPARE(stored("DAN", "HRSecurity").toString(), Rights::all(false)); // own entry: password only
        // With the third argument true, the rights are written along with the password.
        SecurityEntries::modifyPassword(*m_users, QStringLiteral("new"), true, Rights::all(true));
        QCOMPARE(stored("DAN", "HRSecurity").toString(), Rights::all(true));
    }

    void deletingAGroup()
    {
        // Three, not four: the group's own row also has STAFF as its parent but is not counted as
        // a member.
        QCOMPARE(SecurityEntries::groupMemberCount(*m_users, QStringLiteral("STAFF")), 3);
        QList<QPair<int, int>> steps;
        // Progress is reported once per member, ending at (3, 3). The members are kept and moved
        // to " none" with their flag cleared; only the group row is deleted.
        QVERIFY(SecurityEntries::deleteGroup(*m_users, QStringLiteral("STAFF"),
                                             [&](int done, int total) { steps << qMakePair(done, total); }));
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps.last(), qMakePair(3, 3));
        for (const char *member : {"ANN", "BOB", "CAT"}) {
            QCOMPARE(stored(QLatin1String(member), "ParentCode").toString(), QStringLiteral(" none"));
            QVERIFY(!stored(QLatin1String(member), "GroupFlag").toBool());
        }
        QVERIFY(!stored("STAFF", "Code").isValid());
        QVERIFY(!SecurityEntries::deleteGroup(*m_users, QStringLiteral(" none")));
        // DAN is a user, not a group, so the call must refuse and leave the row alone. Five rows
        // less STAFF gives the 4 below.
        QVERIFY(!SecurityEntries::deleteGroup(*m_users, QStringLiteral("DAN")));
        QCOMPARE(m_users->recordCount(), 4);
    }
};

QTEST_GUILESS_MAIN(TestSecurityEntries)
#include "tst_securityentries.moc"
