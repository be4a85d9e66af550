/*
 * Pins down the behaviour of the free functions for delimited lists, names, addresses, phone
 * numbers and digits by comparing their results with literal texts. Qt Test calls a slot once for
 * each row that its partner ending in _data adds, and QFETCH reads that row's values by column
 * name. Slots without such a partner check their cases directly. The slots share no state, so they
 * can run alone or in another order.
 */
#include "shared/NameFormat.h"
#include "shared/TextLists.h"

#include "engine/Errors.h"

#include <QTest>

using namespace TovrinCommonShare;

class TestTextLists : public QObject
{
    Q_OBJECT
private slots:
    void extractWordN_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiters");
        QTest::addColumn<QString>("field");
        QTest::newRow("first") << 1 << "a;;c" << ";" << "a";
        // Fields are numbered from 1 and an empty one still takes a number: "a;;c" has a, an empty
        // text and c, which makes c the third.
        QTest::newRow("empty field keeps its place") << 2 << "a;;c" << ";" << "";
        QTest::newRow("third") << 3 << "a;;c" << ";" << "c";
        // A number outside the list gives an empty text and no error, so the result alone does not
        // tell a missing field from an empty one.
        QTest::newRow("beyond the fields") << 4 << "a;;c" << ";" << "";
        QTest::newRow("zero") << 0 << "a;b" << ";" << "";
        QTest::newRow("trailing delimiter gives empty last field") << 3 << "a;b;" << ";" << "";
        QTest::newRow("leading delimiter") << 2 << ";b" << ";" << "b";
        QTest::newRow("empty text") << 1 << "" << ";" << "";
        QTest::newRow("no delimiter") << 1 << "whole" << ";" << "whole";
        // Each character of the delimiter text separates on its own, whatever their order: ";^"
        // splits this into Staff, Surname and Leave.
        QTest::newRow("several delimiters") << 3 << "Staff^Surname;Leave" << ";^" << "Leave";
        QTest::newRow("caret parts") << 2 << "TableName^FieldName" << "^" << "FieldName";
    }
    void extractWordN()
    {
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(QString, delimiters);
        QFETCH(QString, field);
        // QString treats null and empty texts as equal, so the rows that expect "" accept either.
        QCOMPARE(ExtractWordN(n, text, delimiters), field);
    }

    void wordCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        // A run of delimiters counts as one gap here, so "a;;c" has two words although
        // ExtractWordN finds c at number 3. A loop from 1 to this count would miss the last field
        // of such a list.
        QTest::newRow("runs") << "a;;c" << 2;
        QTest::newRow("leading and trailing") << ";a;b;" << 2;
        QTest::newRow("only delimiters") << ";;;" << 0;
    }
    void wordCount()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(WordCount(text, QStringLiteral(";")), count);
    }

    // The function tested here returns a changed list and not a position: the items equal to the
    // searched word are replaced by the new one.
    void getWordPosition_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("delimiters");
        QTest::addColumn<QString>("result");
        QTest::newRow("semicolons") << "x;old;y" << ";" << "x;new;y";
        // The delimiters only say how the list is split. The result is joined with semicolons, so
        // a caller that passes a comma list must not expect commas back.
        QTest::newRow("comma list comes back with semicolons") << "old,b,old" << "," << "new;b;new";
        // An item has to match whole and in the same case, so neither "Old" nor "olds" is replaced
        // by a search for "old".
        QTest::newRow("exact matches only") << "Old;olds" << ";" << "Old;olds";
        QTest::newRow("an empty field keeps the items after it") << "a;;old" << ";" << "a;;new";
        QTest::newRow("a leading empty field") << ";old" << ";" << ";new";
    }
    void getWordPosition()
    {
        QFETCH(QString, list);
        QFETCH(QString, delimiters);
        QFETCH(QString, result);
        QCOMPARE(GetWordPosition(QStringLiteral("old"), QStringLiteral("new"), list, delimiters), result);
    }

    void insertWordAtPos_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("result");
        // An empty list takes the word without padding, even for position 3.
        QTest::newRow("empty list") << "" << 3 << "w";
        // A position past the end is reached by adding empty fields: a, b, two empty ones, then w
        // as the fifth.
        QTest::newRow("position 5 into two words") << "a;b" << 5 << "a;b;;;w";
        QTest::newRow("first") << "a;b" << 1 << "w;a;b";
        QTest::newRow("middle") << "a;b;c" << 2 << "a;w;b;c";
        QTest::newRow("just past the end") << "a;b" << 3 << "a;b;w";
        QTest::newRow("trimmed") << "  a;b " << 2 << "a;w;b";
        QTest::newRow("empty fields keep their place") << "a;;c" << 3 << "a;;w;c";
    }
    void insertWordAtPos()
    {
        QFETCH(QString, list);
        QFETCH(int, position);
        QFETCH(QString, result);
        // The word is passed with spaces around it, so each row also shows that it is trimmed
        // before it goes in.
        QCOMPARE(InsertWordAtPos(QStringLiteral(" w "), list, position, QLatin1Char(';')), result);
    }

    void wordInList()
    {
        QVERIFY(WordInList(QStringLiteral("Staff;Leave"), QStringLiteral("Leave")));
        // The comparison is case-sensitive.
        QVERIFY(!WordInList(QStringLiteral("Staff;Leave"), QStringLiteral("leave")));
        QVERIFY(!WordInList(QString(), QStringLiteral("Leave")));
        QVERIFY(WordInList(QStringLiteral("a;;c"), QStringLiteral("c")));
    }

    void smallTextRoutines()
    {
        QCOMPARE(RemoveChar(QStringLiteral("a-b-c"), QStringLiteral("-")), QStringLiteral("abc"));
        // The token is found whatever its case, and the word after it comes back in upper case.
        QCOMPARE(WordAfterToken(QStringLiteral("alter table Staff ADD Grade"), QStringLiteral("ALTER TABLE ")),
                 QStringLiteral("STAFF"));
        QCOMPARE(WordAfterToken(QStringLiteral("ALTER TABLE Staff ADD Grade char(3)"), QStringLiteral("ADD ")),
                 QStringLiteral("GRADE"));
        // Here the wanted word ends the text and the result is empty, while the same word followed
        // by " char(3)" above is found. Callers depend on something following the word.
        QCOMPARE(WordAfterToken(QStringLiteral("ALTER TABLE Staff ADD Grade"), QStringLiteral("ADD ")), QString());
        // The placeholder is replaced in either case, inside quotes or outside them, and no quotes
        // are added.
        QCOMPARE(SubstituteUserId(QStringLiteral("Code = ':USERID' or :userid"), QStringLiteral("ADMIN")),
                 QStringLiteral("Code = 'ADMIN' or ADMIN"));
        // Without decimals the format has no point either.
        QCOMPARE(ZeroDecimalsFormat(0), QStringLiteral("0"));
        QCOMPARE(ZeroDecimalsFormat(3), QStringLiteral("0.000"));
    }

    void joinNameParts_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("result");
        QTest::newRow("all") << "Smith" << "John" << "Mr" << "Smith, John Mr";
        QTest::newRow("first name alone") << "" << "John" << "" << "John";
        // The space belongs to the title and stays when no name comes before it, whereas the comma
        // appears only between a surname and a first name.
        QTest::newRow("title alone") << "" << "" << "Mr" << " Mr";
        QTest::newRow("surname and title") << "Smith" << "" << "Dr" << "Smith Dr";
    }
    void joinNameParts()
    {
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QString, title);
        QFETCH(QString, result);
        QCOMPARE(JoinNameParts(surname, firstName, title), result);
    }

    void firstLetterOfWord()
    {
        // A space goes before each initial, the first included, so a result that isn't empty
        // starts with one. Runs of spaces between words add nothing.
        QCOMPARE(FirstLetterOfWord(QStringLiteral("John Paul")), QStringLiteral(" J P"));
        QCOMPARE(FirstLetterOfWord(QStringLiteral("  Smith,   John  ")), QStringLiteral(" S J"));
        QCOMPARE(FirstLetterOfWord(QString()), QString());
    }

    void address_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("result");
        const QVariantList full{"1 Main St", "", "Carlton", "VIC", "3053", " Australia "};
        QTest::newRow("single") << "Single" << full << "1 Main St, Carlton, VIC, 3053, Australia";
        // The multi-line form separates lines with a carriage return and puts the third to fifth
        // values on one line, two spaces apart. The empty second value leaves no blank line.
        QTest::newRow("multi") << "Multi" << full << "1 Main St\rCarlton  VIC  3053\rAustralia";
        QTest::newRow("multi post code only")
            << "Multi" << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), "3053", QVariant()}
            << "    3053";
        QTest::newRow("single all empty") << "Single" << QVariantList{QVariant(), "", "", "", "", ""} << "";
        // An unknown mode gives an empty text.
        QTest::newRow("other mode") << "Other" << full << "";
    }
    void address()
    {
        QFETCH(QString, mode);
        QFETCH(QVariantList, values);
        QFETCH(QString, result);
        QCOMPARE(ShareAddressArrayToString(mode, values), result);
    }

    void phone_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("result");
        QTest::newRow("full") << QVariantList{"61", "3", "9555 1234"} << "(61) 3 9555 1234";
        // A missing country or area part takes its brackets and space with it, and a null value
        // counts as empty.
        QTest::newRow("number only") << QVariantList{QVariant(), "", "9555 1234"} << "9555 1234";
        QTest::newRow("all empty") << QVariantList{"", "", ""} << "";
    }
    void phone()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, result);
        QCOMPARE(SharePhoneArrayToString(values), result);
    }

    void digits()
    {
        QCOMPARE(TextBeforeDigits(QStringLiteral("INC000123")), QStringLiteral("INC"));
        QCOMPARE(TextBeforeDigits(QStringLiteral("123")), QString());
        // Everything but the digits is dropped before the conversion: 00, 12 and 3 become 00123,
        // which is 123.
        QCOMPARE(DigitsToInt(QStringLiteral("INC-00 12a3")), qint64(123));
        QCOMPARE(DigitsToInt(QStringLiteral("none")), qint64(0));
        // Twenty nines are beyond the range of qint64, which ends at 9223372036854775807, and the
        // overflow is reported by an exception.
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, DigitsToInt(QStringLiteral("99999999999999999999")));
        // An empty text passes as all digits, so a caller that needs at least one digit has to
        // test for that itself.
        QVERIFY(IsAllDigits(QString()));
        QVERIFY(IsAllDigits(QStringLiteral("0123")));
        QVERIFY(!IsAllDigits(QStringLiteral("12a")));
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTextLists)
#include "tst_textlists.moc"
