/*
 * Checks the string helpers, the weekday formula and the reversible and one-way text scramblers.
 * Several of these functions change their argument in place, so the tests keep a copy of the
 * original and compare after the call. The XOR and table scramblers are undone by running them a
 * second time, while PasswordScramble is checked for repeatable output.
 */
#include "shared/Scramblers.h"
#include "shared/StrUtils.h"

#include <QTest>

using namespace StrUtils;

class TestStrUtils : public QObject
{
    Q_OBJECT
private slots:
    // Kept characters move to the front and the text is padded with blanks to its old length,
    // while the count tells how many are real. "1,234.50 $" has ten characters: seven are kept and
    // three blanks follow.
    void numericCleanup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("kept");
        QTest::newRow("money") << "1,234.50 $" << QChar('.') << "1234.50   " << 7;
        QTest::newRow("exponent") << "-1.5E3" << QChar('.') << "-1.5E3" << 6;
        QTest::newRow("comma separator") << "1.234,50" << QChar(',') << "1234,50 " << 7;
        QTest::newRow("letters") << "abc" << QChar('.') << "   " << 0;
        QTest::newRow("empty") << "" << QChar('.') << "" << 0;
    }
    void numericCleanup()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(QString, cleaned);
        QFETCH(int, kept);
        // The call rewrites text in place, so it has to come before the comparison with the
        // cleaned text.
        QCOMPARE(NumericCleanup(text, separator), kept);
        QCOMPARE(text, cleaned);
    }

    void characterSets()
    {
        // An empty text is not numeric, although it holds no wrong character; CharsInSet follows
        // the same rule below.
        QVERIFY(!StrIsNumeric(""));
        QVERIFY(StrIsNumeric("12 34"));
        QVERIFY(!StrIsNumeric("12a"));
        QVERIFY(CharsInSet("abba", "ab"));
        QVERIFY(!CharsInSet("", "ab"));
        QCOMPARE(RightStr("Johnson", 3), QStringLiteral("son"));
        // Asking for more characters than there are gives the whole text, without padding.
        QCOMPARE(RightStr("son", 5), QStringLiteral("son"));
        QCOMPARE(RightStr("son", 0), QString());
        QVERIFY(!LocaleDecimalSeparator().isNull());
    }

    void weekdayNumber_data()
    {
        QTest::addColumn<QDate>("date");
        // Steps of five days reach each weekday, as 5 and 7 share no factor, and the range crosses
        // a year end and a leap day.
        for (QDate d(2023, 12, 28); d <= QDate(2024, 3, 3); d = d.addDays(5))
            QTest::addRow("%s", qPrintable(d.toString(Qt::ISODate))) << d;
        QTest::newRow("1900-03-01") << QDate(1900, 3, 1);
        QTest::newRow("2000-02-29") << QDate(2000, 2, 29);
    }
    void weekdayNumber()
    {
        QFETCH(QDate, date);
        // Qt counts Monday as 1 to Sunday as 7, the function Sunday as 1 to Saturday as 7. Tuesday
        // 29 February 2000 is 2 in Qt, and 2 % 7 + 1 gives 3; Sunday gives 7 % 7 + 1 = 1.
        QCOMPARE(WeekdayNumber(date.year(), date.month(), date.day()), date.dayOfWeek() % 7 + 1);
    }

    void scramblerRoundTrips()
    {
        const QString text = QStringLiteral("Secret pass 123!");
        QString crypted = text;
        KeyedXorCrypt(crypted, "k");
        QVERIFY(crypted != text);
        for (int i = 0; i < text.size(); ++i)
            QVERIFY2(crypted.at(i) != text.at(i), "a one-character key still changes every character");
        KeyedXorCrypt(crypted, "k");
        QCOMPARE(crypted, text);

        QString unchanged = text;
        // An empty key has nothing to mix in, so the text must come back unchanged.
        KeyedXorCrypt(unchanged, QString());
        QCOMPARE(unchanged, text);

        const QString scrambled = TovrinCommonShare::ScrambleText(text);
        QCOMPARE(scrambled.size(), text.size());
        QVERIFY(scrambled != text);
        QCOMPARE(TovrinCommonShare::ScrambleText(scrambled), text);
        // Eleven characters: the first and the eleventh use the same table entry.
        const QString same = TovrinCommonShare::ScrambleText(QStringLiteral("aaaaaaaaaaa"));
        QCOMPARE(same.at(0), same.at(10));
        QVERIFY(same.at(0) != same.at(1));
    }

    void passwordScramble()
    {
        QString first = QStringLiteral("Password1");
        QString second = first;
        PasswordScramble(first);
        PasswordScramble(second);
        QCOMPARE(first, second); // the result depends only on the text
        QVERIFY(first != QStringLiteral("Password1"));
        // The result has to stay within codes 32 to 127, so it can be stored as plain text.
        for (const QChar c : std::as_const(first))
            QVERIFY(c.unicode() >= 32 && c.unicode() <= 127);
        QString other = QStringLiteral("Password2");
        PasswordScramble(other);
        QVERIFY(other != first);

        // Characters outside that range, here the line feed at index 2 and the accented letter at
        // index 5, keep both their place and their value.
        QString mixed = QStringLiteral("ab\ncd") + QChar(0xe9);
        PasswordScramble(mixed);
        QCOMPARE(mixed.at(2), QChar('\n'));
        QCOMPARE(mixed.at(5), QChar(0xe9));
    }
};

QTEST_GUILESS_MAIN(TestStrUtils)
#include "tst_strutils.moc"
