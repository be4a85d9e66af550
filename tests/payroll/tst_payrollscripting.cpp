/*
 * Feeds literal texts to two parsers and compares their answers: SelectListNames::of gives the
 * column names of a statement and whether it found a select, and ScriptSyntax::check gives an
 * optional error with a message, a line and a column. Three of the tests are table driven: Qt Test
 * calls the slot ending in _data first and then runs the test once per row, fetching the columns
 * by name. The expected texts and positions are exact, so a reworded message or a shifted column
 * fails here.
 */
#include "payroll/fields/ScriptSyntax.h"
#include "payroll/fields/SelectListNames.h"
#include "payroll/screens/TfrmScript.h"

#include <QtTest>

// The two readers of outside text: the select lists of dataset statements and the custom
// scripts' syntax.
class TestPayrollScripting : public QObject
{
    Q_OBJECT

private slots:
    void selectListNames_data();
    void selectListNames();
    void tooManyItemsGiveNoNames();

    void scriptsThatRead_data();
    void scriptsThatRead();
    void scriptErrorsNameTheirPlace_data();
    void scriptErrorsNameTheirPlace();
};

void TestPayrollScripting::selectListNames_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("names");
    // Compared beside the names, because an empty list alone does not say whether a select was
    // there at all.
    QTest::addColumn<bool>("found");
    QTest::newRow("aliases and dotted columns") << "select e.EMPNO AS PayrollKey, e.BIRTHDATE from Employee e"
                                                << QStringList{"PayrollKey", "BIRTHDATE"} << true;
    QTest::newRow("the example") << "select Id as PayrollKey, Name from staff.txt" << QStringList{"PayrollKey", "Name"} << true;
    // A comma splits items only outside parentheses: this list gives X and c, not three names.
    QTest::newRow("comma inside a call") << "select coalesce(a,b) as X, c from t" << QStringList{"X", "c"} << true;
    QTest::newRow("alias without as") << "select coalesce(a, b) X, upper(t.c) Y from t" << QStringList{"X", "Y"} << true;
    QTest::newRow("tabs and line breaks") << "select\tId,\r\n\tName\r\nfrom\tstaff" << QStringList{"Id", "Name"} << true;
    QTest::newRow("upper-case key words") << "SELECT DISTINCT A.Code AS Key1 FROM A" << QStringList{"Key1"} << true;
    // The select inside the parentheses must be passed over. Taking the first one in the text
    // would give a and b instead of First and b.
    QTest::newRow("with before the select")
        << "WITH x AS (select a, b from t) select x.a as First, x.b from x" << QStringList{"First", "b"} << true;
    // Neither the comma nor the from inside the string literal counts, so the list goes on to
    // Code. The double quotes of the alias are not part of its name.
    QTest::newRow("quoted alias and a from inside a string")
        << "select 'a, from b' as \"Odd Name\", Code from t" << QStringList{"Odd Name", "Code"} << true;
    QTest::newRow("no from") << "select Id, Name" << QStringList{"Id", "Name"} << true;
    QTest::newRow("no select") << "update t set a = 1" << QStringList{} << false;
    // The key word has to match as a whole word; selectnames merely begins with it.
    QTest::newRow("only a word select in a name") << "exec selectnames" << QStringList{} << false;
    // With no alias and no plain column to name it, the item's own text becomes the name, without
    // its blanks: "a + b" gives "a+b".
    QTest::newRow("expression without alias keeps its text") << "select a + b from t" << QStringList{"a+b"} << true;
}

void TestPayrollScripting::selectListNames()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, names);
    QFETCH(bool, found);
    const SelectListNames::Result result = SelectListNames::of(statement);
    QCOMPARE(result.names, names);
    QCOMPARE(result.found, found);
}

void TestPayrollScripting::tooManyItemsGiveNoNames()
{
    QStringList items;
    // The names run from c0 to c1000, one item over the limit of 1000.
    for (int i = 0; i < 1001; ++i)
        items << QStringLiteral("c%1").arg(i);
    QVERIFY(SelectListNames::of(QStringLiteral("select ") + items.join(u',') + QStringLiteral(" from t")).names.isEmpty());
    // Without c1000 exactly 1000 items remain and all are named. Over the limit the answer is an
    // empty list, not the first 1000 names.
    items.removeLast();
    QCOMPARE(SelectListNames::of(QStringLiteral("select ") + items.join(u',') + QStringLiteral(" from t")).names.size(), 1000);
}

void TestPayrollScripting::scriptsThatRead_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("the default script") << TfrmScript::defaultScript();
    // One script packs in the forms most easily misread: a comment over several lines, the doubled
    // quote in 'It''s', the range 3..5, whose dots must not be taken for a decimal point, an empty
    // case branch, and the character codes #13#10 joined to an expression.
    QTest::newRow("statements and comments") << QStringLiteral(
        "unit Mine;\n"
        "{ a brace comment }\n"
        "(* a star comment\n over lines *)\n"
        "var Count: Integer;\n"
        "function ChangeFieldValue(const sFieldValue: string; var Extra: Integer): string;\n"
        "var i: Integer;\n"
        "begin\n"
        "  // a line comment\n"
        "  Result := sFieldValue;\n"
        "  if (sFieldValue = 'M') and not False then Result := 'Male' else Result := 'It''s';\n"
        "  for i := 1 to 10 do Count := Count + i * 2;\n"
        "  while Count > 0 do begin Count := Count - 1; end;\n"
        "  repeat Dec(Count) until Count <= 0;\n"
        "  case Count of 1, 2: Inc(Count); 3..5: ; else Count := 0; end;\n"
        "  try Result := Copy(Result, 1, 3) + #13#10; except Result := ''; end;\n"
        "  Query.Params[0].AsString := Result;\n"
        "end;\n"
        "end.");
    QTest::newRow("a program body") << QStringLiteral("begin\n  ShowMessage('hi');\nend.");
}

void TestPayrollScripting::scriptsThatRead()
{
    QFETCH(QString, script);
    const auto error = ScriptSyntax::check(script);
    // The conditional keeps the text from being read out of an empty result when the script is
    // accepted.
    QVERIFY2(!error, error ? qPrintable(error->text()) : "");
}

void TestPayrollScripting::scriptErrorsNameTheirPlace_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");
    QTest::newRow("begin without end.") << QStringLiteral("unit A;\nprocedure Main;\nbegin\n  x := 1;\n") << 5 << 1
                                        << QStringLiteral("'end' expected but end of script found");
    // Columns count from 1 and include the indent. In "  if x = 1 x := 2;" the second x, where
    // 'then' should stand, is the 12th character.
    QTest::newRow("missing then") << QStringLiteral("begin\n  if x = 1 x := 2;\nend.") << 2 << 12
                                  << QStringLiteral("'then' expected but 'x' found");
    // The place is that of the opening quote, not of the line end where the string breaks off.
    QTest::newRow("unterminated string") << QStringLiteral("begin\n  x := 'abc;\nend.") << 2 << 8
                                         << QStringLiteral("Unterminated string");
    QTest::newRow("unterminated comment") << QStringLiteral("begin\n { open\nend.") << 2 << 2
                                          << QStringLiteral("Unterminated comment");
    QTest::newRow("text after end.") << QStringLiteral("begin end. more") << 1 << 12
                                     << QStringLiteral("end of script expected but 'more' found");
}

void TestPayrollScripting::scriptErrorsNameTheirPlace()
{
    QFETCH(QString, script);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, message);
    const auto error = ScriptSyntax::check(script);
    // Leaves the test before the lines below dereference an empty result.
    QVERIFY(error);
    QCOMPARE(error->message, message);
    QCOMPARE(error->line, line);
    QCOMPARE(error->column, column);
    QCOMPARE(error->text(), QStringLiteral("%1 at line %2, column %3").arg(message).arg(line).arg(column));
}

QTEST_GUILESS_MAIN(TestPayrollScripting)
#include "tst_payrollscripting.moc"
