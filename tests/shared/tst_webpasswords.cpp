/*
 * Checks the password policy from both sides: which message a given password earns, and whether
 * the passwords drawn for a policy satisfy it. A policy is a short text such as "8c1n1o", which
 * asks for eight characters, one number and one character that is neither letter nor digit. The
 * generator's output is fed back into the checker, so a change to the rules of one has to be
 * matched in the other.
 */
#include "shared/WebPasswords.h"

#include "engine/Errors.h"

#include <QTest>

class TestWebPasswords : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("policy");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("There are invalid characters in the password");
        // The rows fix the order of the rules, as only the first broken one is reported: invalid
        // characters, then length, then numbers, then specials. This password breaks several and
        // gets the first message.
        QTest::newRow("space, even when too short") << "a b" << "8c1n1o" << invalid;
        QTest::newRow("double quote") << "abc\"defg1!" << "8c1n1o" << invalid;
        // With nothing else asked for by the policy, only the character rule can produce this
        // message.
        QTest::newRow("parenthesis") << "abcdefg1(" << "0c0n0o" << invalid;
        QTest::newRow("letter outside A-Z") << QString::fromUtf8("abcdéfg1!") << "0c0n0o" << invalid;
        QTest::newRow("eight letters: the number rule") << "abcdefgh" << "8c1n1o"
                                                       << "Password must have at least 1 number(s)";
        // Seven letters break the length, number and special rules together, and the length is
        // named.
        QTest::newRow("seven letters: the length rule") << "abcdefg" << "8c1n1o"
                                                       << "Password must be at least 8 character(s)";
        QTest::newRow("no special character") << "abcdefg1" << "8c1n1o"
                                              << "Password must have at least 1 non alphanumeric character(s)";
        QTest::newRow("passes") << "abCdef1$" << "8c1n1o" << "";
        // The numbers of a policy may have more than one digit: 10 characters are reached here,
        // but one number is short of the two asked for.
        QTest::newRow("two-digit length") << "abcdefghi1" << "10c2n0o" << "Password must have at least 2 number(s)";
        QTest::newRow("two-digit length, short") << "abcdefg12" << "10c2n0o"
                                                 << "Password must be at least 10 character(s)";
        QTest::newRow("two-digit length, passes") << "abcdefg123" << "10c2n0o" << "";
        // A login without a password is refused whatever the policy.
        QTest::newRow("nothing asked: empty refused") << "" << "0c0n0o" << "Password must be at least 1 character(s)";
        QTest::newRow("nothing asked: one character") << "a" << "0c0n0o" << "";
        // A length that can't be read counts as one for the checker, while the generator refuses
        // such a policy.
        QTest::newRow("no length number: at least one") << "" << "xc0n0o" << "Password must be at least 1 character(s)";
        // Six specials and two digits make up the eight characters, so no letter is required.
        QTest::newRow("digits and specials count") << "*+,-./09" << "8c2n6o" << "";
    }
    void check()
    {
        QFETCH(QString, password);
        QFETCH(QString, policy);
        // The text starts filled so that the passing rows prove the check empties it.
        QString message = QStringLiteral("left over");
        Custom::PasswordPolicyCheck(password, policy, message);
        QTEST(message, "message");
    }

    // Every drawn password keeps its own policy, the specials included.
    void generatedPasswordsPass_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("specials");
        QTest::newRow("8c1n1o") << "8c1n1o" << 8 << 1 << 1;
        QTest::newRow("6c3n3o") << "6c3n3o" << 6 << 3 << 3;
        // The digits and specials outweigh a smaller length: 3 + 3 gives six characters although
        // the policy says 4.
        QTest::newRow("4c3n3o: as long as digits and specials") << "4c3n3o" << 6 << 3 << 3;
        QTest::newRow("10c2n0o") << "10c2n0o" << 10 << 2 << 0;
        QTest::newRow("0c0n0o: one character") << "0c0n0o" << 1 << 0 << 0;
    }
    void generatedPasswordsPass()
    {
        QFETCH(QString, policy);
        QFETCH(int, length);
        QFETCH(int, digits);
        QFETCH(int, specials);
        bool lower = false, upper = false;
        // The passwords are random, so many draws are needed to make a rare bad one show up.
        for (int i = 0; i < 10000; ++i) {
            QString password;
            Custom::GeneratePassword(policy, password);
            QCOMPARE(password.size(), length);
            int digitCount = 0, specialCount = 0;
            for (const QChar c : password) {
                digitCount += c.isDigit() ? 1 : 0;
                specialCount += c.isLetterOrNumber() ? 0 : 1;
                lower = lower || c.isLower();
                upper = upper || c.isUpper();
            }
            // The counts must be met exactly and not just reached; the remaining characters are
            // letters.
            QCOMPARE(digitCount, digits);
            QCOMPARE(specialCount, specials);
            QString message;
            Custom::PasswordPolicyCheck(password, policy, message);
            QVERIFY2(message.isEmpty(), qPrintable(password + QStringLiteral(": ") + message));
        }
        // Both cases are looked for over all draws together, since one password may happen to have
        // a single case. For 8c1n1o there are 8 - 1 - 1 = 6 letters; 6c3n3o has none and 0c0n0o
        // only one, so they are left out.
        if (length - digits - specials >= 2) {
            QVERIFY(lower);
            QVERIFY(upper);
        }
    }

    void newPasswordsAreUpperCase()
    {
        for (int i = 0; i < 200; ++i) {
            const QString password = Custom::NewPassword(QStringLiteral("8c1n1o"));
            // Digits and specials are unchanged by toUpper, so only a lower-case letter can fail
            // this.
            QCOMPARE(password, password.toUpper());
            QCOMPARE(password.size(), 8);
        }
    }

    void aPolicyWithoutLengthCannotBeDrawn()
    {
        QString password = QStringLiteral("kept");
        // There is no fallback length when drawing: a policy without a readable one throws, and so
        // does an empty policy.
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, Custom::GeneratePassword(QStringLiteral("xc1n1o"), password));
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, Custom::NewPassword(QString()));
    }
};

QTEST_GUILESS_MAIN(TestWebPasswords)
#include "tst_webpasswords.moc"
