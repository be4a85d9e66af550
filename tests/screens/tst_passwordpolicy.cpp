/*
 * Runs the password policy check over a table of passwords, policies and expected messages. Qt
 * Test calls check once per row of check_data, and an empty expected message means that the
 * password passes. A policy such as 10c2n0o asks for ten characters, two digits and no special
 * character. When several rules are broken, one message comes back, in the order invalid
 * character, length, number, special character.
 */
#include "screens/utilities/PasswordPolicy.h"

#include <QTest>

class TestPasswordPolicy : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("There are invalid characters in the password");
        QTest::newRow("space, even when too short") << "a b" << "8c1n1o" << invalid;
        QTest::newRow("double quote") << "abc\"defg1!" << "8c1n1o" << invalid;
        QTest::newRow("parenthesis") << "abcdefg1(" << "0c0n0o" << invalid;
        QTest::newRow("letter outside A-Z") << QString::fromUtf8("abcdéfg1!") << "0c0n0o" << invalid;
        QTest::newRow("eight letters: the number rule") << "abcdefgh" << "8c1n1o"
                                                       << "Password must have at least 1 number(s)";
        QTest::newRow("seven letters: the length rule") << "abcdefg" << "8c1n1o"
                                                       << "Password must be at least 8 character(s)";
        QTest::newRow("no special character") << "abcdefg1" << "8c1n1o"
                                              << "Password must have at least 1 non alphanumeric character(s)";
        QTest::newRow("passes") << "abCdef1$" << "8c1n1o" << "";
        QTest::newRow("two-digit length") << "abcdefghi1" << "10c2n0o" << "Password must have at least 2 number(s)";
        QTest::newRow("two-digit length, short") << "abcdefg12" << "10c2n0o"
                                                 << "Password must be at least 10 character(s)";
        QTest::newRow("two-digit length, passes") << "abcdefg123" << "10c2n0o" << "";
        QTest::newRow("nothing asked: empty passes") << "" << "0c0n0o" << "";
        // With no digits before the c the length falls back to 1, not 0, so the empty password
        // that passes under 0c fails here.
        QTest::newRow("no length number: at least one") << "" << "xc0n0o" << "Password must be at least 1 character(s)";
        QTest::newRow("digits and specials count") << "*+,-./09" << "8c2n6o" << "";
    }
    void check()
    {
        QFETCH(QString, password);
        QFETCH(QString, policy);
        // Filled beforehand so that the rows expecting an empty message fail unless the check
        // clears it.
        QString message = QStringLiteral("left over");
        Custom::PasswordPolicyCheck(password, policy, message);
        QTEST(message, "message");
    }
};

QTEST_GUILESS_MAIN(TestPasswordPolicy)
#include "tst_passwordpolicy.moc"
