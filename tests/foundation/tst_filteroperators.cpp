/*
 * Checks two filter helpers with tables of rows: one fills the list of operators offered for a
 * field's type letter, the other tests a value against criteria separated by semicolons. The
 * operator texts link the two, since a comparison accepts either a full list item or just its
 * leading symbol. Comparison rows must also stay free of dialogs, and a separate test covers the
 * criterion that does raise one.
 */
#include "foundation/FilterOperators.h"

#include "ScriptedUiServices.h"

#include <QTest>

using namespace TovrinCommon;
using Engine::FieldType;

class TestFilterOperators : public QObject
{
    Q_OBJECT
private slots:
    void assignValidOperators_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QStringList>("items");
        // The symbol fills the first ten columns and the caption follows. "Clear" has only blanks
        // there, so it carries no symbol.
        const QStringList common{"           Clear", "=         Equal", "<>        NotEqual"};
        const QStringList order{">         Greater", ">=        Greater or Eq", "<         Less Than", "<=        Less or Eq"};
        const QStringList text{"A..       Begins Withs", "..A       Ends With", "[]        Contains"};
        const QStringList parts{"[D]       Day Equals",    "[M]       Month Equals",   "[Y]       Year Equals",
                                "[D>       Day Greater",   "[M>       Month Greater",  "[Y>       Year Greater",
                                "[D<       Day Less Than", "[M<       Month Less Than", "[Y<       Year Less Than"};
        QTest::newRow("boolean") << "B" << common;
        // An empty letter gets the same short list as a boolean field.
        QTest::newRow("none") << "" << common;
        QTest::newRow("date") << "D" << common + order + parts;
        QTest::newRow("currency") << "E" << common + order;
        QTest::newRow("time") << "T" << common + order;
        // The text operators come before the order operators. The whole list is compared, so its
        // order counts as much as its contents.
        QTest::newRow("text") << "A" << common + text + order;
        QTest::newRow("memo") << "M" << common + text + order;
        QTest::newRow("picture counts as text") << "G" << common + text + order;
    }
    void assignValidOperators()
    {
        QFETCH(QString, letter);
        QFETCH(QStringList, items);
        // The old entry must be gone afterwards, because the function replaces the list instead of
        // adding to it.
        QStringList list{"left over"};
        AssignValidOperators(list, letter);
        QCOMPARE(list, items);
    }

    void compareVariables_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("passes");
        // The field type travels through the table as an int and is cast back in compareVariables.
        const int text = int(FieldType::String), integer = int(FieldType::Integer), boolean = int(FieldType::Boolean),
                  date = int(FieldType::Date), currency = int(FieldType::Currency);
        QTest::newRow("any case") << "smith;jones" << "=         Equal" << text << false << QVariant("Jones") << true;
        QTest::newRow("case kept") << "smith;jones" << "=" << text << true << QVariant("Jones") << false;
        // With "=" one matching criterion is enough, while "<>" needs all of them to differ.
        // Against smith;jones, Jones therefore fails and Brown passes.
        QTest::newRow("not equal to one of them") << "smith;jones" << "<>" << text << false << QVariant("Jones") << false;
        QTest::newRow("not equal to none") << "smith;jones" << "<>" << text << false << QVariant("Brown") << true;
        QTest::newRow("ends with") << "son" << "..A" << text << false << QVariant("Johnson") << true;
        QTest::newRow("ends with, not begins") << "son" << "..A" << text << false << QVariant("Sonia") << false;
        QTest::newRow("begins with") << "jo" << "A..       Begins Withs" << text << false << QVariant("Johnson") << true;
        QTest::newRow("contains") << "HNS" << "[]" << text << false << QVariant("Johnson") << true;
        // A null value counts as empty text, so it equals an empty criterion.
        QTest::newRow("empty criteria, empty value") << "" << "=" << text << false << QVariant() << true;
        QTest::newRow("empty criteria, a value") << "" << "=" << text << false << QVariant("x") << false;
        QTest::newRow("text order") << "m" << ">" << text << false << QVariant("n") << true;
        // The thousands separator is removed before conversion, so "1,000" is 1000: 1500 lies
        // above it and 999 in the next row does not.
        QTest::newRow("thousands cleaned") << "1,000" << ">" << integer << false << QVariant(1500) << true;
        QTest::newRow("number below") << "1,000" << ">" << integer << false << QVariant(999) << false;
        QTest::newRow("one of numbers") << "5;10;15" << "=" << integer << false << QVariant(10) << true;
        QTest::newRow("numbers none equal") << "5;10;15" << "<>" << integer << false << QVariant(10) << false;
        // The currency sign is dropped too, which leaves 12.50, and "<=" accepts the equal value.
        QTest::newRow("currency") << "$12.50" << "<=" << currency << false << QVariant(12.5) << true;
        // For numbers, an empty criterion and a null value both read as 0 and so match.
        QTest::newRow("empty number is 0") << "" << "=" << integer << false << QVariant() << true;
        QTest::newRow("yes") << "YES" << "=" << boolean << false << QVariant(true) << true;
        // A null boolean reads as false, so it fails "=" against YES and passes "<>" in the next
        // row.
        QTest::newRow("null is false") << "YES" << "=" << boolean << false << QVariant() << false;
        QTest::newRow("null differs from yes") << "YES" << "<>" << boolean << false << QVariant() << true;
        QTest::newRow("true word") << "true;no" << "=" << boolean << false << QVariant(true) << true;
        // YES is true, and true is not greater than true.
        QTest::newRow("boolean order") << "YES" << ">" << boolean << false << QVariant(true) << false;
        QTest::newRow("month part") << "03/03/2024" << "[M]" << date << false << QVariant(QDate(2024, 3, 3)) << false;
        QTest::newRow("date equal") << "03/03/2024" << "=" << date << false << QVariant(QDate(2024, 3, 3)) << true;
        // One criterion is enough here as well: 3 March is after 1 January, although it is before
        // 1 June.
        QTest::newRow("date after") << "01/01/2024;01/06/2024" << ">=" << date << false << QVariant(QDate(2024, 3, 3)) << true;
        // Holds only when the criterion is read day first, as 1 June. Read as 6 January it would
        // lie before 3 March and the row would fail.
        QTest::newRow("date before") << "01/06/2024" << "<" << date << false << QVariant(QDate(2024, 3, 3)) << true;
        QTest::newRow("null date") << "01/06/2024" << "=" << date << false << QVariant() << false;
        // An unreadable date simply does not match. Unlike an unreadable number, it raises no
        // dialog.
        QTest::newRow("criterion no date") << "soon" << "=" << date << false << QVariant(QDate(2024, 3, 3)) << false;
        // "Contains" works on the date written as text: 03/03/2024 has /03/ in it.
        QTest::newRow("date as text") << "/03/" << "[]" << date << false << QVariant(QDate(2024, 3, 3)) << true;
        // Value and criterion are equal here, so the operator alone causes the mismatch.
        QTest::newRow("clear matches nothing") << "x" << "           Clear" << text << false << QVariant("x") << false;
    }
    void compareVariables()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, op);
        QFETCH(int, type);
        QFETCH(bool, caseSensitive);
        QFETCH(QVariant, value);
        QFETCH(bool, passes);
        ScriptedUiServices ui;
        QCOMPARE(CompareVariables(criteria, op, FieldType(type), caseSensitive, value), passes);
        QVERIFY(ui.dialogs.isEmpty());
    }

    void notANumberIsReported()
    {
        ScriptedUiServices ui;
        // Criteria are tried from left to right and the first match ends the search, so "abc" is
        // never converted.
        QVERIFY(CompareVariables("5;abc", "=", FieldType::Integer, false, QVariant(5)));
        QVERIFY(ui.dialogs.isEmpty()); // the first criterion matched before the second was read
        // With nothing matched before it, the bad criterion yields false and a dialog that names
        // both the function and the offending text.
        QVERIFY(!CompareVariables("abc", "=", FieldType::Integer, false, QVariant(5)));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains("CompareVariables"));
        QVERIFY(ui.dialogs.first().text.contains("abc"));
    }
};

QTEST_MAIN(TestFilterOperators)
#include "tst_filteroperators.moc"
