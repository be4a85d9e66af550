/*
 * Pins down the text DisplayFormat produces for numbers, dates and variants. Each test method runs
 * once per row of the _data method with the same name, which Qt Test calls first, and compares one
 * result with the expected text. A new DisplayFormat is made for each row, so no setting carries
 * over from one case to the next.
 */
#include "reportengine/DisplayFormat.h"

#include <QTest>

using ReportEngine::DisplayFormat;

class DisplayFormatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbers_data();
    void numbers();
    void dates_data();
    void dates();
    void byValueType_data();
    void byValueType();
};

void DisplayFormatTest::numbers_data()
{
    // QFETCH finds a column by name and needs the same type, so these lines and the fetches in
    // numbers() change together.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("money") << 1234.5 << "$#,##0.00" << "$1,234.50";
    QTest::newRow("negative money") << -1234.5 << "$#,##0.00" << "-$1,234.50";
    QTest::newRow("millions") << 1234567.0 << "#,##0" << "1,234,567";
    QTest::newRow("float option") << 1234.56789 << "0.0000" << "1234.5679";
    // 2.5 tells the two roundings apart: half to even would give 2.
    QTest::newRow("rounds half away from zero") << 2.5 << "0" << "3";
    // A # prints a digit only where there is one to show, so the leading zero goes here and the
    // second decimal goes in the next case.
    QTest::newRow("optional decimals") << 0.25 << "#.##" << ".25";
    QTest::newRow("optional decimals trimmed") << 3.1 << "0.##" << "3.1";
    // Sections are split by semicolons: positive, negative, zero. The negative one gets the value
    // without its sign, so the brackets replace the minus.
    QTest::newRow("negative section") << -5.0 << "#,##0;(#,##0)" << "(5)";
    QTest::newRow("zero section") << 0.0 << "#,##0;(#,##0);Nil" << "Nil";
    QTest::newRow("quoted literal") << 7.0 << "0 'days'" << "7 days";
    QTest::newRow("exponent") << 12345.0 << "0.00E+00" << "1.23E+04";
    // The sign follows the rounded value, so there is no "-0.00".
    QTest::newRow("tiny negative rounds to zero") << -0.001 << "0.00" << "0.00";
    QTest::newRow("general") << 3.14159 << "" << "3.14159";
    QTest::newRow("general integer") << 42.0 << "" << "42";
}

void DisplayFormatTest::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat().formatNumber(value, format), expected);
}

void DisplayFormatTest::dates_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // Minutes and seconds below 10 make missing padding visible, and day 5 in month 3 shows a
    // swapped order.
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QDateTime morning(QDate(2024, 3, 5), QTime(0, 30));
    QTest::newRow("day first") << afternoon << "dd/mm/yyyy" << "05/03/2024";
    QTest::newRow("short month") << afternoon << "d mmm yyyy" << "5 Mar 2024";
    QTest::newRow("long names") << afternoon << "dddd d mmmm yy" << "Tuesday 5 March 24";
    // After hours, mm means minutes (07) and not the month (03).
    QTest::newRow("minutes after hours") << afternoon << "hh:mm" << "14:07";
    QTest::newRow("minutes as n") << afternoon << "h:nn:ss" << "14:07:09";
    QTest::newRow("twelve hour") << afternoon << "hh:mm am/pm" << "02:07 PM";
    QTest::newRow("midnight hour is twelve") << morning << "h:nn a/p" << "12:30 a";
    QTest::newRow("short date word") << afternoon << "ddddd" << "05/03/2024";
    QTest::newRow("quoted text") << afternoon << "'Week of' d/m" << "Week of 5/3";
    QTest::newRow("c with time") << afternoon << "c" << "05/03/2024 2:07:09 PM";
}

void DisplayFormatTest::dates()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat().formatDateTime(value, format), expected);
}

void DisplayFormatTest::byValueType_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("blankWhenZero");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer") << QVariant(1500) << "$#,##0.00" << false << "$1,500.00";
    QTest::newRow("zero shown") << QVariant(0.0) << "0.00" << false << "0.00";
    QTest::newRow("zero blank") << QVariant(0.0) << "0.00" << true << "";
    // Null gives empty text even with blankWhenZero off.
    QTest::newRow("null") << QVariant() << "0.00" << false << "";
    QTest::newRow("date") << QVariant(QDate(2024, 12, 1)) << "dd/mm/yyyy" << false << "01/12/2024";
    QTest::newRow("date default") << QVariant(QDate(2024, 12, 1)) << "" << false << "01/12/2024";
    // 30 December 1899 counts as the empty date, so blankWhenZero clears it just as it clears a
    // zero.
    QTest::newRow("empty date blank") << QVariant(QDate(1899, 12, 30)) << "dd/mm/yyyy" << true << "";
    QTest::newRow("time") << QVariant(QTime(9, 5)) << "hh:mm am/pm" << false << "09:05 AM";
    // For a boolean the semicolon separates the word for true from the word for false.
    QTest::newRow("boolean words") << QVariant(true) << "Yes;No" << false << "Yes";
    QTest::newRow("boolean default") << QVariant(false) << "" << false << "False";
    // Text that isn't a number ignores a numeric format.
    QTest::newRow("text as is") << QVariant(QStringLiteral("Smith")) << "0.00" << false << "Smith";
}

void DisplayFormatTest::byValueType()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(bool, blankWhenZero);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat().format(value, format, blankWhenZero), expected);
}

QTEST_GUILESS_MAIN(DisplayFormatTest)
#include "tst_displayformat.moc"
