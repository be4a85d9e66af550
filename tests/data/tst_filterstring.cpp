// The edited filter's language: a filter string becomes a table filter and a readable text, every
// value a literal of its field's type, and what cannot be one is refused.

#include "data/filters/FilterString.h"
#include "engine/Errors.h"
#include "engine/FilterExpression.h"

#include <QHash>
#include <QTest>

using namespace CustomData;

// Feeds filter strings to ParseFilterString and to the helpers that split, join and check them. A
// condition has nine parts separated by ^: field, type letter, display name, case flag, operator,
// value, AND or OR, second operator and second value. Conditions are separated by semicolons. The
// parsed expression uses the field name and is also put through the engine's own parser, while the
// readable text uses the display name.
class TestFilterString : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("readable");
        // The dots in the operator show where other text may stand: A.. puts the wildcard after
        // the value, ..A in the next row before it.
        QTest::newRow("begins with") << "Surname^A^Surname^False^A..^SM^^^" << "Surname LIKE 'SM%'"
                                     << "Surname begins with 'SM'";
        // The two halves of the Age condition get their own brackets. AND binds tighter than OR,
        // so without them Age < 20 alone would let a row through whatever its surname.
        QTest::newRow("two conditions, the second with OR")
            << "Surname^A^Last Name^False^..A^th^^^;Age^N^Age^False^>^30^OR^<^20"
            << "(Surname LIKE '%th') AND ((Age > 30) OR (Age < 20))"
            << "(Last Name ends in 'th') AND ((Age > 30) OR (Age < 20))";
        // The month name becomes 3 for the engine but stays March in the readable text.
        QTest::newRow("month name") << "BirthDate^D^Born^False^[M>^March^^^" << "extract(month from BirthDate) > 3"
                                    << "Born MONTH > March";
        // Two-digit years are completed: 49 becomes 2049 and 51, in the next row, 1951. The
        // readable text shows the full year as well.
        QTest::newRow("year 49") << "HireDate^D^Hired^False^[Y]^49^^^" << "extract(year from HireDate) = 2049"
                                 << "Hired YEAR = 2049";
        QTest::newRow("year 51") << "HireDate^D^Hired^False^[Y<^51^^^" << "extract(year from HireDate) < 1951"
                                 << "Hired YEAR < 1951";
        QTest::newRow("day") << "HireDate^D^Hired^False^[D]^ 5 ^^^" << "extract(day from HireDate) = 5" << "Hired DAY = 5";
        QTest::newRow("quote doubled") << "Surname^A^Surname^False^=^O'Brien^^^" << "Surname = 'O''Brien'"
                                       << "Surname = 'O''Brien'";
        QTest::newRow("contains, quote in a pattern") << "Notes^M^Notes^False^[]^it's^^^" << "Notes LIKE '%it''s%'"
                                                      << "Notes contains 'it''s'";
        // The day comes first, so 5/3/2024 is 5 March and not 3 May. The blanks around the value
        // are dropped.
        QTest::newRow("date as ISO") << "HireDate^D^Hired^False^>=^ 5/3/2024 ^^^" << "HireDate >= '2024-03-05'"
                                     << "Hired >= '2024-03-05'";
        QTest::newRow("yes is true") << "TerminateFlag^B^Terminated^False^=^Yes^^^" << "TerminateFlag = TRUE"
                                     << "Terminated = TRUE";
        QTest::newRow("currency number") << "Salary^E^Salary^False^<=^1500.5^^^" << "Salary <= 1500.5"
                                         << "Salary <= 1500.5";
        // A type letter without a rule of its own makes the value quoted text, so the words after
        // the 1 stay inside the literal instead of becoming a condition.
        QTest::newRow("other letters quoted") << "Code^X^Code^False^=^1 or 1=1^^^" << "Code = '1 or 1=1'"
                                              << "Code = '1 or 1=1'";
        QTest::newRow("empty") << "" << "" << "";
    }

    void parse()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expression);
        QFETCH(QString, readable);
        const ParsedFilter parsed = ParseFilterString(filter);
        QCOMPARE(parsed.expression, expression);
        QCOMPARE(parsed.readable, readable);
        // The engine's filter language takes what comes out.
        const auto typeOf = [](const QString &name) {
            // The keys are in capitals because the lookup below raises the name first. A field not
            // listed gives Unknown.
            static const QHash<QString, Engine::FieldType> types{
                {"SURNAME", Engine::FieldType::String},    {"NOTES", Engine::FieldType::Memo},
                {"CODE", Engine::FieldType::String},       {"AGE", Engine::FieldType::Integer},
                {"BIRTHDATE", Engine::FieldType::Date},    {"HIREDATE", Engine::FieldType::Date},
                {"TERMINATEFLAG", Engine::FieldType::Boolean}, {"SALARY", Engine::FieldType::Currency}};
            return types.value(name.toUpper(), Engine::FieldType::Unknown);
        };
        // Comparing strings would not show that the engine can read them. The empty expression
        // goes through here too and must also be accepted.
        QVERIFY(Engine::FilterExpression::parse(expression, typeOf));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("filter");
        // The same text passes as a quoted literal under letter X, but under N it has to be a
        // number, so the whole filter is refused.
        QTest::newRow("number with SQL") << "Age^N^Age^False^=^5 or 1=1^^^";
        // The first value is fine here; the one after AND is checked just as strictly.
        QTest::newRow("second value not a number") << "Age^N^Age^False^>^3^AND^<^x";
        QTest::newRow("no date") << "HireDate^D^Hired^False^=^soon^^^";
        QTest::newRow("no month") << "HireDate^D^Hired^False^[M]^Smarch^^^";
        QTest::newRow("no yes or no") << "TerminateFlag^B^Terminated^False^=^maybe^^^";
        // A value without an operator is an error when parsed, whereas joinFilterString quietly
        // leaves such a condition out.
        QTest::newRow("no operator") << "Surname^A^Surname^False^^SM^^^";
    }

    void refused()
    {
        QFETCH(QString, filter);
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, ParseFilterString(filter));
    }

    void roundTripAndClear()
    {
        const QString one = QStringLiteral("Surname^A^Surname^False^A..^SM^^^");
        QCOMPARE(joinFilterString(splitFilterString(one)), one);
        // The operator carries trailing blanks here. They are gone after splitting, so the joined
        // string below has a plain > and differs from the input in that alone.
        QList<FilterCondition> conditions = splitFilterString(one + QStringLiteral(";Age^N^Age^True^>  ^3^OR^<^1"));
        QCOMPARE(conditions.size(), 2);
        QVERIFY(conditions.at(1).caseSensitive);
        QCOMPARE(joinFilterString(conditions), one + QStringLiteral(";Age^N^Age^True^>^3^OR^<^1"));
        // The second operator and both values are still filled in; an empty first operator is
        // enough to leave the condition out, along with its semicolon.
        conditions[1].op1.clear(); // "Clear" drops the condition
        QCOMPARE(joinFilterString(conditions), one);
    }

    void editorRefusals_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        // The format uses ; and ^ to separate its parts, so a value holding either would be cut
        // apart when the filter is split again.
        QTest::newRow("separator ;") << "A" << "a;b" << true;
        QTest::newRow("separator ^") << "A" << "a^b" << true;
        QTest::newRow("text") << "A" << "O'Brien" << false;
        QTest::newRow("number") << "N" << "42" << false;
        QTest::newRow("not a number") << "F" << "5 or 1=1" << true;
        QTest::newRow("no") << "B" << "No" << false;
        // The whole word No passes for a Boolean, but its first letter alone does not.
        QTest::newRow("not Boolean") << "B" << "N" << true;
    }

    void editorRefusals()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        // The function returns a message for the user, and an empty one means the value is
        // accepted.
        QCOMPARE(!filterValueProblem(type, value).isEmpty(), refused);
    }
};

QTEST_GUILESS_MAIN(TestFilterString)
#include "tst_filterstring.moc"
