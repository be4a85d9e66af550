/*
 * Checks the rules for keeping users and groups as plain functions: who may save an entry, how the
 * view boxes combine into one number, which rights ADMIN gets back and which deletions are
 * refused. The slots pass values straight in and share no state, so they need neither database nor
 * window and may run in any order.
 */
#include "admin/security/SecurityRules.h"

#include "foundation/Rights.h"

#include <QTest>

using namespace SecurityRules;

class TestSecurityRules : public QObject
{
    Q_OBJECT

private slots:
    void saving_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("groupCode");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own entry") << "JOE" << "U" << "" << false;
        QTest::newRow("another user") << "ANN" << "U" << "STAFF" << true;
        QTest::newRow("own group") << "STAFF" << "G" << "STAFF" << false;
        QTest::newRow("another group") << "CLERKS" << "G" << "STAFF" << true;
        // An empty group code means no group, so STAFF is not the viewer's own here and can be
        // saved.
        QTest::newRow("no group of one's own") << "STAFF" << "G" << "" << true;
    }

    void saving()
    {
        QFETCH(QString, code);
        QFETCH(QString, type);
        QFETCH(QString, groupCode);
        QTEST(saveAllowed(code, type, QStringLiteral("JOE"), groupCode), "allowed");
    }

    void viewScope()
    {
        ViewScope scope = ViewScope::fromBits(1);
        clickViewBox(scope, ViewBox::Own, true);
        QVERIFY(!scope.all);
        // All is 1, own 4 and locations 16: own replaces all, then locations is added to it, 4 +
        // 16 = 20.
        QCOMPARE(scope.bits(), 4);
        clickViewBox(scope, ViewBox::Locations, true);
        QCOMPARE(scope.bits(), 20);
        clickViewBox(scope, ViewBox::All, true);
        QCOMPARE(scope.bits(), 1);
        QVERIFY(!scope.own && !scope.locations);

        // Own details ticked, then unticked: back to all.
        clickViewBox(scope, ViewBox::Own, true);
        clickViewBox(scope, ViewBox::Own, false);
        QVERIFY(scope.all);
        QCOMPARE(scope.bits(), 1);
        // "All" cannot be unticked alone.
        clickViewBox(scope, ViewBox::All, false);
        QCOMPARE(scope.bits(), 1);
        QCOMPARE(ViewScope::fromBits(2 + 8).bits(), 10);
    }

    void adminKeepsItsRights()
    {
        QString rights = Rights::all(false);
        forceAdminRights(QStringLiteral("JOE"), rights);
        QCOMPARE(rights, Rights::all(false));
        forceAdminRights(QStringLiteral("ADMIN"), rights);
        QVERIFY(Rights::granted(rights, Rights::AccessToProduct));
        QVERIFY(Rights::granted(rights, Rights::SecurityRights));
        // The text began without a single Y, so a count of two shows that nothing beyond these two
        // rights was forced.
        QCOMPARE(rights.count(QLatin1Char('Y')), 2);
    }

    void deleting()
    {
        QCOMPARE(userDeleteRefusal("JOE", "JOE"), QStringLiteral("(C52) You cannot delete your own user name"));
        // The ADMIN rule goes before the one on the own name, so ADMIN deleting itself gets C11
        // and not C52.
        QCOMPARE(userDeleteRefusal("ADMIN", "ADMIN"), QStringLiteral("(C11) You cannot delete ADMIN user name"));
        QCOMPARE(userDeleteRefusal("ADMIN", "JOE"), QStringLiteral("(C11) You cannot delete ADMIN user name"));
        QVERIFY(userDeleteRefusal("ANN", "JOE").isEmpty());
        QVERIFY(takesGroupRights("U", true, "STAFF"));
        QVERIFY(!takesGroupRights("U", true, " none"));
        QVERIFY(!takesGroupRights("G", true, "STAFF"));
        QVERIFY(!takesGroupRights("U", false, "STAFF"));
    }
};

QTEST_GUILESS_MAIN(TestSecurityRules)
#include "tst_securityrules.moc"
