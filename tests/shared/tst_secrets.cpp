/*
 * Checks PasswordHash and SealedSecret through their static functions. A password goes one way:
 * make turns the typed text into a salted hash, and verify or verifyFound then compares a later
 * attempt with it. A secret goes both ways: seal encrypts it under a key file and open gives it
 * back or throws a ShareError. Each case that needs a key file works in its own temporary folder,
 * so keys don't carry over between rows. The default key path is set in one test only, which
 * empties it again at its end.
 */
#include "shared/PasswordHash.h"
#include "shared/SealedSecret.h"
#include "shared/ShareError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSecrets : public QObject
{
    Q_OBJECT
private slots:
    // Each stored text is non-empty, because make answers an empty password with an empty string,
    // which would leave nothing to verify.
    void passwordHash_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("any case") << "SECRET" << "secret" << true;
        QTest::newRow("same text") << "Mixed Case 9" << "Mixed Case 9" << true;
        // The trailing 1 makes this row fail. The capital T would not, as case is folded before
        // comparing.
        QTest::newRow("other text") << "SECRET" << "secreT1" << false;
        QTest::newRow("accented letters fold too") << QString::fromUtf8("Café") << QString::fromUtf8("CAFÉ") << true;
        QTest::newRow("empty typed") << "SECRET" << "" << false;
    }
    void passwordHash()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        const QString hash = PasswordHash::make(stored);
        QVERIFY(PasswordHash::isHash(hash));
        QVERIFY(!hash.contains(stored, Qt::CaseInsensitive));
        QCOMPARE(PasswordHash::verify(hash, typed), accepted);
        QVERIFY(!PasswordHash::needsRehash(hash));
    }

    void passwordHashIsSaltedAndRefusesOtherForms()
    {
        QVERIFY(PasswordHash::make("secret") != PasswordHash::make("secret"));
        QVERIFY(PasswordHash::make(QString()).isEmpty());
        // An older scrambled password is never taken for a hash, not even of itself.
        QVERIFY(!PasswordHash::verify("SECRET", "SECRET"));
        // An empty stored value does not mean "no password needed": even an empty attempt is
        // refused.
        QVERIFY(!PasswordHash::verify(QString(), QString()));
        QVERIFY(PasswordHash::needsRehash("SECRET"));
    }

    // A log-in of a name that does not exist costs a verification as dear as a real one, and is
    // refused whatever the password, the dummy's own included.
    void unknownUserIsVerifiedAgainstTheDummy()
    {
        const QString dummy = PasswordHash::dummyHash();
        QVERIFY(PasswordHash::isHash(dummy));
        QVERIFY(!PasswordHash::needsRehash(dummy));
        QVERIFY(!PasswordHash::verifyFound(false, dummy, "no such user"));
        // With no hash at all the answer must still be a plain refusal.
        QVERIFY(!PasswordHash::verifyFound(false, QString(), "secret"));
        const QString hash = PasswordHash::make("secret");
        // Here the password does match the hash, so the false flag alone has to turn the result
        // down.
        QVERIFY(!PasswordHash::verifyFound(false, hash, "secret"));
        QVERIFY(PasswordHash::verifyFound(true, hash, "secret"));
        QVERIFY(!PasswordHash::verifyFound(true, hash, "other"));
    }

    void sealedSecretRoundTripAndKeyFile()
    {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so the first seal has to create it along with the
        // key file.
        const QString keyFile = dir.filePath("sub/HR_Loc.key");
        const QString secret = QString::fromUtf8("smtp pässword;^|");
        const QString sealed = SealedSecret::seal(secret, keyFile);
        QVERIFY(SealedSecret::isSealed(sealed));
        // Looks for the plain ASCII tail of the secret, which would show if the text were only
        // encoded.
        QVERIFY(!sealed.contains(QStringLiteral("word")));
        QVERIFY(sealed != SealedSecret::seal(secret, keyFile)); // a fresh nonce every time
        QCOMPARE(SealedSecret::open(sealed, keyFile), secret);
        // Qt reports the current user's rights beside the owner's, so the user bits are masked out
        // first. What remains must be exactly owner read and write; a group, other or execute bit
        // fails the comparison.
        QCOMPARE(QFile(keyFile).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Empty text passes through both ways unchanged, so an unset secret stays recognisably
        // unset.
        QCOMPARE(SealedSecret::seal(QString(), keyFile), QString());
        QCOMPARE(SealedSecret::open(QString(), keyFile), QString());
    }

    void sealedSecretRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("another key") << "other";
        QTest::newRow("key file missing") << "missing";
        QTest::newRow("plain text") << "plain";
        QTest::newRow("altered") << "altered";
        QTest::newRow("key file damaged") << "short";
    }
    // Each row starts from a good sealed text and key, then spoils one thing. The error must name
    // the key file that open was given, which for the plain and altered rows is still the original
    // one.
    void sealedSecretRefusals()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString keyFile = dir.filePath("HR_Loc.key");
        QString sealed = SealedSecret::seal("secret", keyFile);
        QString openWith = keyFile;
        if (kind == "other") {
            openWith = dir.filePath("other.key");
            // Sealing a throwaway text is what creates the second key; its result is not needed.
            SealedSecret::seal("x", openWith);
        } else if (kind == "missing") {
            openWith = dir.filePath("absent.key");
        } else if (kind == "plain") {
            sealed = "secret";
        } else if (kind == "altered") {
            // A character inside the text: the last ones may only carry padding bits.
            sealed[20] = sealed.at(20) == 'A' ? 'B' : 'A';
        } else if (kind == "short") {
            // Truncating first leaves five bytes in place of the key, so the file exists and can
            // be read but holds no usable key.
            QFile file(keyFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("short");
        }
        try {
            SealedSecret::open(sealed, openWith);
            QFAIL("a secret that cannot be opened was taken");
        } catch (const ShareError &error) {
            QVERIFY2(error.message().contains(openWith), qPrintable(error.message()));
        }
    }

    // The path is static state that outlives the test, so it is emptied at the end. The last check
    // relies on that: with no default and no path passed, seal throws and does not pick a place
    // itself.
    void defaultKeyFile()
    {
        QTemporaryDir dir;
        SealedSecret::setDefaultKeyFile(dir.filePath("default.key"));
        QCOMPARE(SealedSecret::open(SealedSecret::seal("abc")), QStringLiteral("abc"));
        QVERIFY(QFile::exists(dir.filePath("default.key")));
        SealedSecret::setDefaultKeyFile(QString());
        QVERIFY_THROWS_EXCEPTION(ShareError, SealedSecret::seal("abc"));
    }
};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
