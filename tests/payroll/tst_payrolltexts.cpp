/*
 * Checks helpers that turn payroll data into texts and numbers: the index of a template id, the
 * value list of an export statement, and small functions on lists and table names. The inputs are
 * literals or a row in an in-memory table, so no database is opened. Results are compared
 * character by character, down to blanks and quotes.
 */
#include "payroll/link/PayrollTexts.h"

#include "engine/MemTable.h"
#include "engine/Field.h"

#include <QtTest>

class TestPayrollTexts : public QObject
{
    Q_OBJECT

private slots:
    void programIndexIsExact_data();
    void programIndexIsExact();
    void fieldValuesFollowTheExportForm();
    void listTexts();
};

void TestPayrollTexts::programIndexIsExact_data()
{
    QTest::addColumn<QString>("templateId");
    QTest::addColumn<int>("index");
    // The comparison is exact, case included: "Payroll" gives 11 but "PAYROLL" gives 0. Zero is
    // the answer for any id that is not known, the empty one among them.
    for (const auto &[id, index] : {std::pair{"Paveno", 1}, {"Attache", 3}, {"ArrowD", 4}, {"ArrowS", 5}, {"Myob", 6},
                                    {"Payroll", 11}, {"myob", 0}, {"PAYROLL", 0}, {"Excel", 0}, {"", 0}})
        QTest::newRow(id) << QString::fromLatin1(id) << index;
}

void TestPayrollTexts::programIndexIsExact()
{
    QFETCH(QString, templateId);
    QFETCH(int, index);
    QCOMPARE(Custom::PayrollProgramIndex(templateId), index);
}

void TestPayrollTexts::fieldValuesFollowTheExportForm()
{
    Engine::MemTable row;
    row.addField(QStringLiteral("TemplateId"), Engine::FieldType::String, 10);
    row.addField(QStringLiteral("DatasetName"), Engine::FieldType::String, 40);
    row.addField(QStringLiteral("DatasetSql"), Engine::FieldType::Memo);
    row.addField(QStringLiteral("IsEmployeeSub"), Engine::FieldType::Boolean);
    row.addField(QStringLiteral("TableOrder"), Engine::FieldType::SmallInt);
    row.addField(QStringLiteral("Created"), Engine::FieldType::DateTime); // no such column in the export
    row.open();
    row.append();
    row.fieldByName(QStringLiteral("TemplateId"))->setAsString(QStringLiteral("Myob"));
    row.fieldByName(QStringLiteral("DatasetName"))->setAsString(QStringLiteral("Employee"));
    row.fieldByName(QStringLiteral("IsEmployeeSub"))->setAsBoolean(true);
    row.fieldByName(QStringLiteral("TableOrder"))->setAsInteger(3);
    row.fieldByName(QStringLiteral("Created"))->setValue(QDateTime::currentDateTime());
    row.post();
    // TemplateId becomes a parameter instead of its value, the memo that was never set becomes
    // Null, and the boolean and the number stand without quotes. Created is left out although it
    // has a value.
    QCOMPARE(Custom::FieldValuesSql(row), QStringLiteral(" :TemplateId, \"Employee\", Null, True, 3"));

    row.edit();
    row.fieldByName(QStringLiteral("DatasetSql"))->setAsString(QStringLiteral("select \"A\" from 'B'"));
    row.post();
    // The quote that encloses a text is doubled inside it: here "A" becomes ""A"" and 'B' stays as
    // it is. With single quotes below it is the other way round.
    QCOMPARE(Custom::FieldValuesSql(row), QStringLiteral(" :TemplateId, \"Employee\", \"select \"\"A\"\" from 'B'\", True, 3"));
    QCOMPARE(Custom::FieldValuesSql(row, Custom::TextQuotes::Single),
             QStringLiteral(" :TemplateId, 'Employee', 'select \"A\" from ''B''', True, 3"));
}

void TestPayrollTexts::listTexts()
{
    QStringList lines{"DSN=%DSN%", "DBQ=%DATA%\\%DSN%.mdb", "Other=%dsn%"};
    // Replaces the mark wherever it occurs within a line, but compares case, so %dsn% stays.
    Custom::ReplaceInList(lines, QStringLiteral("%DSN%"), QStringLiteral("MYOB_AC01"));
    QCOMPARE(lines, (QStringList{"DSN=MYOB_AC01", "DBQ=%DATA%\\MYOB_AC01.mdb", "Other=%dsn%"}));
    // Each entry ends with a null character, the last one too. The nulls are added as QChar,
    // because inside a literal they are easily lost.
    QCOMPARE(Custom::JoinWithNul({"A=1", "B=2"}), QStringLiteral("A=1") + QChar(u'\0') + QStringLiteral("B=2") + QChar(u'\0'));
    QCOMPARE(Custom::TableBaseName(QStringLiteral("Staff.DAT")), QStringLiteral("STAFF"));
    QCOMPARE(Custom::TableBaseName(QStringLiteral("Address")), QStringLiteral("ADDRESS"));
    // The name is cut at the first dot, not the last, and put in upper case: "Pay.Roll.DAT" gives
    // PAY.
    QCOMPARE(Custom::TableBaseName(QStringLiteral("Pay.Roll.DAT")), QStringLiteral("PAY"));
}

QTEST_GUILESS_MAIN(TestPayrollTexts)
#include "tst_payrolltexts.moc"
