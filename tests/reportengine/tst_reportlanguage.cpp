/*
 * Checks expression parsing and evaluation, function registration, criterion matching and template
 * reading and writing, all in memory. Most tests come in pairs: a _data function fills a table of
 * named rows, and the test of the same name runs once for each row. Expressions are parsed first
 * and then evaluated against a resolver that supplies field values and a context that supplies the
 * clock. Rejected input is expected to throw a ReportError whose message quotes the cause, and
 * templates are compared by saving, loading and saving again.
 */
#include "reportengine/Expression.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportFunctions.h"
#include "reportengine/SearchCriterion.h"
#include "reportengine/TemplateFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ReportEngine;

// Expressions, the function registry, search criteria and the template format: the parts of the
// report language that need no data.
class ReportLanguageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void expressions_data();
    void expressions();
    void expressionErrors_data();
    void expressionErrors();
    void passwordDecodingIsNotAFunction();
    void programFunctions();
    void criteria_data();
    void criteria();
    void templateRoundTrip();
    void templateErrors_data();
    void templateErrors();
    void loadEndRunsAfterLoading();
};

void ReportLanguageTest::expressions_data()
{
    // The columns are filled in this order by the << chains below, and expressions() fetches them
    // by these names, so both must be kept in step.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("text join") << "Surname + ', ' + FirstName" << QVariant("Smith, John");
    QTest::newRow("pipeline name") << "Data.Surname" << QVariant("Smith");
    QTest::newRow("bracketed name") << "[First Name]" << QVariant("John");
    QTest::newRow("arithmetic") << "Salary * 2 + 1" << QVariant(2001.0);
    // 7 div 2 gives 3 and 7 mod 2 gives 1, so the sum is 4. Both operators bind more tightly than
    // the plus.
    QTest::newRow("integer division") << "7 div 2 + 7 mod 2" << QVariant(qlonglong(4));
    // 1000 is above 500 and Smith is not Jones, so both sides are true.
    QTest::newRow("comparison and logic") << "(Salary > 500) and not (Surname = 'Jones')" << QVariant(true);
    // Copy counts from 1, so three characters from position 1 are "Smi", which becomes "SMI".
    QTest::newRow("function") << "UpperCase(Copy(Surname, 1, 3))" << QVariant("SMI");
    QTest::newRow("format") << "FormatFloat('$#,##0.00', Salary)" << QVariant("$1,000.00");
    // The salary is exactly 1000, so this row also covers the boundary of >=.
    QTest::newRow("conditional") << "IIf(Salary >= 1000, 'High', 'Low')" << QVariant("High");
    // Inside a quoted text, two quotes in a row stand for one.
    QTest::newRow("doubled quote") << "'O''Brien'" << QVariant("O'Brien");
    QTest::newRow("date function") << "FormatDateTime('dd/mm/yyyy', CurrentDate)" << QVariant("05/03/2024");
}

void ReportLanguageTest::expressions()
{
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    const Expression expression = Expression::parse(text);
    // The keys are in upper case because the resolver raises each name before the lookup, which
    // makes field names work in any case. "FIRST NAME" with its blank serves the bracketed form.
    const QVariantMap record{{"SURNAME", "Smith"}, {"FIRSTNAME", "John"}, {"FIRST NAME", "John"}, {"SALARY", 1000.0}};
    // Names without a pipeline and names under Data reach the same record. Any other pipeline
    // gives an invalid value.
    const auto resolver = [&](const QString &pipeline, const QString &name) {
        return pipeline.isEmpty() || pipeline == QLatin1String("Data") ? record.value(name.toUpper()) : QVariant();
    };
    FunctionContext context;
    // A fixed clock makes CurrentDate give 5 March 2024 on whatever day the test runs.
    context.now = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    const QVariant result = expression.evaluate(resolver, context);
    // Both sides are compared as text, so the double 2001.0 matches as "2001" and true as "true".
    // The type of the result is not part of the check.
    QCOMPARE(result.toString(), expected.toString());
}

void ReportLanguageTest::expressionErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // expressionErrors() only parses, so unknown names and wrong argument counts have to be found
    // while parsing, before there is any data.
    QTest::newRow("unknown function") << "Mystery(1)" << "the function \"Mystery\" is not known";
    QTest::newRow("wrong argument count") << "UpperCase(1, 2)" << "takes 1 argument(s), not 2";
    QTest::newRow("open text") << "'abc" << "text not closed";
    QTest::newRow("dangling operator") << "1 +" << "unexpected end";
    QTest::newRow("stray symbol") << "1 ; 2" << "unexpected \";\"";
    // The parser has to stop at a depth limit and report it, since unlimited nesting could exhaust
    // the stack.
    QTest::newRow("nested too deeply") << QString(500, QLatin1Char('(')) + "1" + QString(500, QLatin1Char(')')) << "nested too deeply";
    // Leading signs nest as well, without a single bracket, so they have to count towards the same
    // kind of limit.
    QTest::newRow("signs nested too deeply") << QString(500, QLatin1Char('-')) + "1" << "nested too deeply";
}

void ReportLanguageTest::expressionErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        Expression::parse(text);
        // Reached only when parse() accepted the text, which is a failure for these rows.
        QFAIL("the expression parsed");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        // Besides the cause, the message has to carry the complete expression, even the row with
        // 1001 characters.
        QVERIFY2(error.message().contains(text), qPrintable(error.message()));
    }
}

void ReportLanguageTest::passwordDecodingIsNotAFunction()
{
    // A template author must not be able to print stored passwords in clear.
    QVERIFY(!FunctionRegistry::instance().contains(QStringLiteral("DecodePassword")));
    // An unknown function is rejected by parse() itself, so an expression with this call never
    // gets as far as being evaluated.
    QVERIFY_THROWS_EXCEPTION(ReportError, Expression::parse(QStringLiteral("DecodePassword(Data.Password)")));
}

void ReportLanguageTest::programFunctions()
{
    // The function receives its evaluated arguments as a list. value(0) gives an invalid QVariant
    // when the list is empty, where at(0) would be out of range.
    ReportFunction function{"Initials", "function Initials(const S: string): string;", "String", 1, 1,
                            [](const QVariantList &a, const FunctionContext &) { return QVariant(a.value(0).toString().left(1)); }};
    FunctionRegistry::instance().add(function);
    // The call is written in lower case although the name was registered as Initials. An empty
    // resolver is enough because the expression reads no field.
    QCOMPARE(Expression::parse(QStringLiteral("initials('Smith')")).evaluate({}, {}).toString(), QStringLiteral("S"));
    QVERIFY(FunctionRegistry::instance().names().contains(QStringLiteral("Initials")));
    // The registry is shared by the whole process, so the function is taken out again and does not
    // leak into other tests.
    QVERIFY(FunctionRegistry::instance().remove(QStringLiteral("INITIALS")));
    QVERIFY(!FunctionRegistry::instance().contains(QStringLiteral("Initials")));
}

void ReportLanguageTest::criteria_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("fieldValue");
    QTest::addColumn<bool>("matches");
    // The value is typed as text while the field has its own type, so the comparison has to follow
    // the field's type.
    QTest::newRow("equal number") << "=" << "3" << QVariant(3) << true;
    QTest::newRow("equal text any case") << "=" << "north" << QVariant("North") << true;
    QTest::newRow("not equal") << "<>" << "3" << QVariant(4) << true;
    // Compared as text, "9" would come after "10" and the row would fail. Compared as numbers, 9
    // is less than 10.
    QTest::newRow("less number not text") << "<" << "10" << QVariant(9) << true;
    QTest::newRow("greater or equal date") << ">=" << "2024-03-01" << QVariant(QDate(2024, 3, 1)) << true;
    QTest::newRow("date day first") << "<" << "05/03/2024" << QVariant(QDate(2024, 3, 4)) << true;
    QTest::newRow("like") << "Like" << "Sm%" << QVariant("smith") << true;
    QTest::newRow("not like") << "Not Like" << "Sm%" << QVariant("Jones") << true;
    // Both bounds belong to the range, so 20 still matches, while 21 in the next row is the first
    // whole number outside.
    QTest::newRow("between") << "Between" << "10, 20" << QVariant(20) << true;
    QTest::newRow("not between") << "Not Between" << "10, 20" << QVariant(21) << true;
    // The list is split at the commas and the blanks around each entry are ignored, otherwise " B"
    // would not equal "B".
    QTest::newRow("in list") << "In List" << "A, B, C" << QVariant("B") << true;
    QTest::newRow("not in list") << "Not In List" << "A, B" << QVariant("B") << false;
    QTest::newRow("blank") << "Blank" << "" << QVariant() << true;
    QTest::newRow("not blank") << "Not Blank" << "" << QVariant("x") << true;
    // A null field does not equal a given value, so this row expects no match.
    QTest::newRow("null is not equal") << "=" << "3" << QVariant() << false;
    QTest::newRow("empty value is off") << "=" << "" << QVariant(5) << true;
}

void ReportLanguageTest::criteria()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QVariant, fieldValue);
    QFETCH(bool, matches);
    SearchCriterion criterion;
    // The name is turned into an operator and back, so the spellings in the table have to be
    // exactly those that searchOperatorName() gives.
    QVERIFY(searchOperatorFromName(op, &criterion.op));
    QCOMPARE(searchOperatorName(criterion.op), op);
    criterion.value = value;
    QCOMPARE(criterion.matches(fieldValue), matches);
    // With this flag set every row has to match, including the rows that expected false a moment
    // ago.
    criterion.showAllValues = true;
    QVERIFY(criterion.matches(fieldValue));
}

void ReportLanguageTest::templateRoundTrip()
{
    Report report;
    report.name = QStringLiteral("Leave batch");
    report.page.setPaper(QStringLiteral("Letter"));
    report.page.orientation = Orientation::Landscape;
    report.page.printerName = QStringLiteral("Office");
    report.dataViews.append(DataView{"Batch", "Data", "DBCustom", "SELECT * FROM LeaveExport"});
    SearchCriterion criterion;
    criterion.field = QStringLiteral("ProcessNumber");
    criterion.value = QStringLiteral("3");
    criterion.mandatory = true;
    report.criteria.append(criterion);
    report.beforePrintHandler = QStringLiteral("BatchBeforePrint");
    Component *label = report.pageHeader.add(ComponentKind::Label, QStringLiteral("Title"));
    // The quotes in the text have to be escaped in the JSON and restored on loading.
    label->text = QStringLiteral("Leave \"batch\"");
    label->font.bold = true;
    label->rect = QRectF(1, 2, 80, 6);
    Component *total = report.summary.add(ComponentKind::DBCalc, QStringLiteral("Total"));
    total->field = QStringLiteral("Duration");
    // The group is named before it is added further down, so the component refers to it by name
    // and not by pointer.
    total->resetGroup = QStringLiteral("Staff");
    total->calc = CalcKind::Average;
    total->displayFormat = QStringLiteral("0.00");
    Group *group = report.addGroup(QStringLiteral("Staff"));
    group->breakField = QStringLiteral("StaffCode");
    group->newPage = true;
    group->footer.add(ComponentKind::Shape, QStringLiteral("Box"))->shape = ShapeKind::Ellipse;

    const QByteArray saved = TemplateFormat::save(report);
    Report loaded;
    TemplateFormat::load(loaded, saved);
    // Saving the loaded report has to give the same bytes, which shows that what was written is
    // also read. The checks below then look at single values in the loaded report.
    QCOMPARE(TemplateFormat::save(loaded), saved);
    // Letter is 215.9 by 279.4 mm upright, and landscape swaps the two sides.
    QCOMPARE(loaded.page.pageSize(), QSizeF(279.4, 215.9));
    QCOMPARE(loaded.criteria.at(0).mandatory, true);
    // Groups and components are found in any case: the names were given as Staff and Box.
    QCOMPARE(loaded.group(QStringLiteral("staff"))->footer.find(QStringLiteral("box"))->shape, ShapeKind::Ellipse);
    QCOMPARE(loaded.findComponent(QStringLiteral("Title"))->text, QStringLiteral("Leave \"batch\""));

    // Only what differs from a kind's defaults is written.
    const QJsonObject root = QJsonDocument::fromJson(saved).object();
    // The title is the only component in the page header, so it is the first entry of the array.
    const QJsonObject title = root.value("bands").toObject().value("pageHeader").toObject().value("components").toArray().at(0).toObject();
    QVERIFY(title.contains("bold"));
    QVERIFY(!title.contains("italic"));
}

void ReportLanguageTest::templateErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("not json") << QByteArray("{rtf1") << "is not a report template";
    // Valid JSON alone is not enough: without the format entry the text is refused with the same
    // message as text that is not JSON.
    QTest::newRow("no tag") << QByteArray(R"({"version": 1})") << "is not a report template";
    // Version 2 is one above the highest readable version, and the message gives both the version
    // found and the range that can be read.
    QTest::newRow("newer version") << QByteArray(R"({"format": "PeplarSafrin.ReportTemplate", "version": 2})")
                                   << "has template version 2; this program reads versions 1 to 1";
    // The header of this template is valid and the fault lies deep in a band, so a load that
    // changed the report while reading could leave it half filled.
    QTest::newRow("unknown kind")
        << QByteArray(R"({"format": "PeplarSafrin.ReportTemplate", "version": 1, "bands": {"detail": {"components": [{"kind": "Gauge"}]}}})")
        << "Unknown component kind \"Gauge\"";
    QTest::newRow("unknown operator")
        << QByteArray(R"({"format": "PeplarSafrin.ReportTemplate", "version": 1, "criteria": [{"field": "A", "operator": "~"}]})")
        << "Unknown search operator \"~\"";
}

void ReportLanguageTest::templateErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    Report report;
    // The report starts with content of its own, so that the checks at the end can tell whether a
    // failed load touched it.
    report.name = QStringLiteral("Kept");
    report.detail.add(ComponentKind::Label, QStringLiteral("KeptLabel"));
    try {
        // The third argument names the source, and each error message has to repeat it.
        TemplateFormat::load(report, text, QStringLiteral("broken.rtm"));
        QFAIL("the template loaded");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("broken.rtm")), qPrintable(error.message()));
    }
    // A template that does not read changes nothing.
    QCOMPARE(report.name, QStringLiteral("Kept"));
    QVERIFY(report.detail.find(QStringLiteral("KeptLabel")));
}

void ReportLanguageTest::loadEndRunsAfterLoading()
{
    Report source;
    // The template stores only the name of the handler. The function itself is bound to the report
    // that does the loading.
    source.loadEndHandler = QStringLiteral("CaptionHandOver");
    source.summary.add(ComponentKind::Memo, QStringLiteral("varCriteriaMemo"));
    Report report;
    QStringList calls;
    // Bound before loading and still in force afterwards, so load() has to keep the bindings of
    // the report it fills. The handler dereferences the memo it looks up, which works only once
    // the components have been read.
    report.bindHandler(QStringLiteral("CaptionHandOver"), [&](Report &r) {
        calls << QStringLiteral("named");
        r.findComponent(QStringLiteral("varCriteriaMemo"))->text = QStringLiteral("Show all data where Branch is equal to North");
    });
    report.onLoadEnd = [&](Report &) { calls << QStringLiteral("callback"); };
    TemplateFormat::load(report, TemplateFormat::save(source));
    // Each is called exactly once, the handler named in the template ahead of the program's own
    // callback.
    QCOMPARE(calls, (QStringList{"named", "callback"}));
    QCOMPARE(report.findComponent(QStringLiteral("varCriteriaMemo"))->text,
             QStringLiteral("Show all data where Branch is equal to North"));
}

// These tests open no windows, so a main function without the GUI is enough.
QTEST_GUILESS_MAIN(ReportLanguageTest)
#include "tst_reportlanguage.moc"
