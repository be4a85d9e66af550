/*
 * Runs template export, import and parsing against a test database and checks the outcome by
 * reading the tables back. Before a test, init() builds the tables and seeds one template, MYOB01,
 * whose texts are full of quotes, semicolons and line breaks; cleanup() drops it all. The import
 * tests hand in their answers to the user's questions as callbacks, then compare snapshots of the
 * template's rows taken before and after. The parser tests read one text twice, by the normal way
 * and by the tokenizer alone, and demand the same result. Refused and failing files must leave the
 * tables as they were.
 */
#include "HrFixture.h"
#include "TestBackend.h"

#include "payroll/templates/TemplateCopy.h"
#include "payroll/templates/TemplateFiles.h"
#include "payroll/link/TemplateIds.h"

#include "engine/Errors.h"

#include <QtTest>

// Templates out to and in from ".sql" texts.
class TestTemplateFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundTripKeepsEveryRowUnderTheNewId();
    void existingNameIsReplacedOrLeftAlone();
    void olderDoubleQuotedFilesImport();
    // Qt Test runs bothReadersAgree() once for each row this function adds, with init() and
    // cleanup() around each run. The pairing is by name, so a renamed test needs its _data
    // function renamed as well.
    void bothReadersAgree_data();
    void bothReadersAgree();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void failingInsertRollsBack();

private:
    QStringList rows(const QString &templateId);
    int templates();
    TemplateFiles::Choices choices(bool overrideExisting = true, const QString &newId = {});

    std::unique_ptr<HrFixture> m_fixture;
    // Got from m_fixture and not deleted here. It is of no use after cleanup() until the next
    // init() sets it again.
    Engine::Database *m_payLink = nullptr;
};

void TestTemplateFiles::initTestCase()
{
    PS_REQUIRE_BACKEND();
}

void TestTemplateFiles::init()
{
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    m_payLink = m_fixture->database(QStringLiteral("DBPayLink"));
    // With the key at 0, the first id generated for this program is expected to be "myob01". It
    // differs from the seeded MYOB01 only in case, so the tests also rely on ids being compared
    // case by case.
    m_fixture->addRow("PLProgram", {{"Id", "myob"}, {"Name", "MYOB"}, {"TemplateGenKey", 0}});
    // The export's first line is the name, a semicolon and the program id. A semicolon inside the
    // name means that a reader has to part the line at the last one: the first would give the name
    // as "Odd 'one'".
    m_fixture->addRow("PLTemplate", {{"Id", "MYOB01"}, {"Name", "Odd 'one'; \"quoted\""}, {"ProgramId", "myob"}});
    // This text holds single quotes, double quotes, a semicolon and a line break at once, so one
    // value runs over two lines of the exported file.
    m_fixture->addRow("PLProgramDataset", {{"TemplateId", "MYOB01"}, {"DatasetName", "Employee"},
                                           {"DatasetSql", "select 'a;b' as \"X\",\r\n  Name from t"}, {"IsEmployeeSub", true}});
    m_fixture->addRow("PLPayrollField", {{"TemplateId", "MYOB01"}, {"DatasetName", "Employee"}, {"FieldName", "Name"},
                                         {"FieldDescription", "It's \"the\" name; first"}, {"DisplayOrder", 3},
                                         {"HRFieldId", 53}, {"VisibleToUser", true}, {"Sorted", false}});
    // No PLProgramDataset row named "Gone" exists, so the export leaves this field out. Tests that
    // compare a template with its own export have to allow for one row less.
    m_fixture->addRow("PLPayrollField", {{"TemplateId", "MYOB01"}, {"DatasetName", "Gone"}, {"FieldName", "Orphan"}});
    // The semicolon in HRFields and the commas and quotes in ReferenceTableRule must pass through
    // as plain text, and Rec is negative so that the sign is tried too.
    m_fixture->addRow("PLRule", {{"TemplateId", "MYOB01"}, {"DatasetName", "Employee"}, {"PayrollFields", "Name"},
                                 {"HRFields", "53{;}52"}, {"ReferenceTableRule", "M=Male,F='F'"}, {"IsActive", true},
                                 {"Rec", -2}, {"Lookup", false}});
    m_fixture->addRow("PLDelphiDatasets", {{"TemplateId", "MYOB01"}, {"DatasetName", "Employee"}, {"Unit", "CustomTables"},
                                           {"DelphiTable", "TcusStaff"}, {"TableOrder", 1}, {"OpenOnly", false}});
}

void TestTemplateFiles::cleanup()
{
    m_fixture.reset();
}

// Turns the template's rows into texts such as "PLRule|Employee|Name|...", over the tables that
// the import and export themselves go by. The template id is left out, so the rows of two
// templates can be compared directly.
QStringList TestTemplateFiles::rows(const QString &templateId)
{
    QStringList all;
    const QVariantMap id{{QStringLiteral("TemplateId"), templateId}};
    for (const char *table : TemplateFiles::tables) {
        for (const QVariantList &row :
             TemplateCopy::run(*m_payLink, QStringLiteral("select * from %1 where TemplateId = :TemplateId").arg(QLatin1String(table)), id, true)) {
            QStringList values{QLatin1String(table)};
            // Nulls become "<null>", as toString() would give the same text for a null and an
            // empty value and hide a mix-up of the two.
            for (qsizetype i = 1; i < row.size(); ++i) // past TemplateId
                values << (row.at(i).isNull() ? QStringLiteral("<null>") : row.at(i).toString());
            all << values.join(u'|');
        }
    }
    // The queries have no "order by", so the rows may come in another order after an import.
    // Sorting makes the comparison one of contents.
    std::sort(all.begin(), all.end());
    return all;
}

int TestTemplateFiles::templates()
{
    return int(TemplateCopy::run(*m_payLink, QStringLiteral("select Id from PLTemplate"), {}, true).size());
}

// Bundles the answers import() may ask for. An empty newId stands for a cancelled new-template
// window; that does not hinder the import of a file whose name is still free, as the round trip
// shows. The generateId callback holds this object and reads m_payLink when it is called.
TemplateFiles::Choices TestTemplateFiles::choices(bool overrideExisting, const QString &newId)
{
    TemplateFiles::Choices made;
    made.overrideExisting = [overrideExisting](const QString &) { return overrideExisting; };
    made.newTemplate = [newId](const QString &) { return newId; };
    made.generateId = [this](const QString &program) { return PayrollTemplateIds::next(*m_payLink, program); };
    return made;
}

void TestTemplateFiles::roundTripKeepsEveryRowUnderTheNewId()
{
    const QString text = TemplateFiles::exportText(*m_payLink, QStringLiteral("MYOB01"));
    const QStringList lines = text.split(QLatin1String("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("Odd 'one'; \"quoted\";myob"));
    QVERIFY(lines.at(1).startsWith(QLatin1String("INSERT INTO PLProgramDataset (TemplateId, DatasetName")));
    // Single quotes are doubled and double quotes stay as they are. Splitting at line breaks also
    // cut the SQL text in two, so this line ends just after "X", and the rest of the statement
    // stands in the next one.
    QVERIFY(lines.at(1).contains(QLatin1String("VALUES (:TemplateId, 'Employee', 'select ''a;b'' as \"X\",")));
    QVERIFY(!text.contains(QLatin1String("Orphan"))); // fields of datasets the template has not

    // Under another name the same rows come in under a new id.
    QString renamed = text;
    // Only the first line has to change: the statements say :TemplateId instead of a fixed id, so
    // the same rows can go in under whichever id the import settles on.
    renamed.replace(0, text.indexOf(QLatin1String("\r\n")), QStringLiteral("Second;myob"));
    const QString id = TemplateFiles::import(*m_payLink, renamed, choices());
    QCOMPARE(id, QStringLiteral("myob01"));
    QStringList expected = rows(QStringLiteral("MYOB01"));
    // The source template still has its orphan field while the file had none, so it is taken out
    // of the expectation.
    expected.removeIf([](const QString &row) { return row.contains(QLatin1String("Orphan")); });
    QCOMPARE(rows(id), expected);
    QCOMPARE(TemplateCopy::run(*m_payLink, QStringLiteral("select Name from PLTemplate where Id = 'myob01'"), {}, true)
                 .value(0).value(0).toString(),
             QStringLiteral("Second"));
}

void TestTemplateFiles::existingNameIsReplacedOrLeftAlone()
{
    const QString text = TemplateFiles::exportText(*m_payLink, QStringLiteral("MYOB01"));
    // Added after the export, so that the file lacks this rule. An import that merely added or
    // updated rows would leave it standing.
    m_fixture->addRow("PLRule", {{"TemplateId", "MYOB01"}, {"DatasetName", "Employee"}, {"PayrollFields", "Extra"},
                                 {"HRFields", "54"}});
    const QStringList before = rows(QStringLiteral("MYOB01"));

    // No, and the new-template window cancelled: nothing changes.
    QString asked;
    TemplateFiles::Choices no = choices(false, QString());
    // Keeps the name the import asks about, to prove that the whole name was read from the first
    // line, its own semicolon included.
    no.overrideExisting = [&asked](const QString &name) {
        asked = name;
        return false;
    };
    // An empty id is how import() reports that the user backed out; no exception is thrown for it.
    QVERIFY(TemplateFiles::import(*m_payLink, text, no).isEmpty());
    QCOMPARE(asked, QStringLiteral("Odd 'one'; \"quoted\""));
    QCOMPARE(rows(QStringLiteral("MYOB01")), before);
    QCOMPARE(templates(), 1);

    // Yes: the template's rows are the file's.
    QCOMPARE(TemplateFiles::import(*m_payLink, text, choices(true)), QStringLiteral("MYOB01"));
    QStringList after = rows(QStringLiteral("MYOB01"));
    QCOMPARE(after.size(), before.size() - 2); // no "Extra" rule, no orphan field
    QCOMPARE(templates(), 1);
}

// Without a column list the values go by position. In the first statement the third value is
// DatasetSql, then True is IsEmployeeSub, False is UseLinkingKeys and Null is LinkingKey. The
// blank line between the statements must do no harm.
void TestTemplateFiles::olderDoubleQuotedFilesImport()
{
    // Texts in double quotes, no column list: the catalogue's column order.
    const QString text = QStringLiteral(
        "Old;myob\r\n"
        "INSERT INTO PLProgramDataset VALUES ( :TemplateId, \"Employee\", \"select Id from t\", True, False, Null);\r\n"
        "\r\n"
        "INSERT INTO PLRule VALUES ( :TemplateId, \"Employee\", \"Id\", \"54\", 1, Null, Null, True, False, True, 0, Null, False);\r\n");
    const QString id = TemplateFiles::import(*m_payLink, text, choices());
    QCOMPARE(rows(id).size(), 2);
    // Gives the first row of a query on the imported template. The queries turn booleans into 'T'
    // and 'F', so the checks do not depend on how a boolean comes back from the database.
    auto flags = [this, &id](const QString &sql) {
        return TemplateCopy::run(*m_payLink, sql, {{QStringLiteral("Id"), id}}, true).value(0);
    };
    const QVariantList dataset = flags(QStringLiteral("select DatasetSql, case when IsEmployeeSub then 'T' else 'F' end, "
                                                      "case when UseLinkingKeys then 'T' else 'F' end, LinkingKey "
                                                      "from PLProgramDataset where TemplateId = :Id"));
    QCOMPARE(dataset.mid(0, 3), (QVariantList{"select Id from t", "T", "F"}));
    QVERIFY(dataset.at(3).isNull());
    const QVariantList rule = flags(QStringLiteral("select PayrollFields, HRFields, DisplayOrder, case when IsActive then 'T' else 'F' end, "
                                                   "case when InPayrollKeysList then 'T' else 'F' end, Rec from PLRule where TemplateId = :Id"));
    QCOMPARE(rule.at(0).toString(), QStringLiteral("Id"));
    QCOMPARE(rule.at(1).toString(), QStringLiteral("54"));
    QCOMPARE(rule.at(2).toInt(), 1);
    QCOMPARE(rule.at(3).toString(), QStringLiteral("T"));
    QCOMPARE(rule.at(4).toString(), QStringLiteral("F"));
    QCOMPARE(rule.at(5).toInt(), 0);
}

namespace {

// A value as the rows are compared: its type and its text, nulls marked.
QString described(const QVariant &value)
{
    // The type name goes in front, so that the number 12 and the text '12' read differently.
    // Without it, two readers that disagree on a value's type would seem to agree.
    return value.isNull() ? QStringLiteral("<null>") : QLatin1String(value.typeName()) + u':' + value.toString();
}

// One line of text for each parsed row: table, line number, columns and values. Where templateIdAt
// is set the marker is written instead of the value, so whatever the readers leave in that place
// does not count.
QStringList described(const TemplateFiles::Parsed &parsed)
{
    QStringList rows;
    for (const TemplateFiles::Row &row : parsed.rows) {
        QStringList values;
        for (qsizetype i = 0; i < row.values.size(); ++i)
            values << (row.templateIdAt.at(i) ? QStringLiteral(":TemplateId") : described(row.values.at(i)));
        rows << QStringLiteral("%1 line %2 (%3) %4").arg(row.table).arg(row.line).arg(row.columns.join(u','), values.join(u'|'));
    }
    return rows;
}

} // namespace

void TestTemplateFiles::bothReadersAgree_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariant>("last");  // the statement's last value
    QTest::addColumn<bool>("plain");     // read without the tokenizer
    QTest::newRow("quotes doubled") << "INSERT INTO PLRule (DatasetName, PayrollFields) VALUES ('E', 'It''s \"so\"');"
                                    << QVariant("It's \"so\"") << true;
    QTest::newRow("double-quoted text") << "INSERT INTO PLRule (DatasetName, PayrollFields) VALUES (\"E\", \"a \"\"b\"\" 'c'\");"
                                        << QVariant("a \"b\" 'c'") << true;
    QTest::newRow("null and booleans") << "INSERT INTO PLRule (DatasetName, IsActive, Lookup, HRFields) VALUES ('E', True, false, Null);"
                                       << QVariant() << true;
    // A number without point or exponent is expected as a qlonglong. Since the comparison includes
    // the type, a double of -2 would fail here.
    QTest::newRow("whole numbers") << "INSERT INTO PLRule (DatasetName, DisplayOrder, Rec) VALUES ('E', 12, -2);"
                                   << QVariant(qlonglong(-2)) << true;
    QTest::newRow("negative decimal") << "INSERT INTO PLPayrollField (DatasetName, DisplayOrder, HRFieldId) VALUES ('E', .25, -1.5);"
                                      << QVariant(-1.5) << true;
    // The exponent makes it a double, though 2000 is whole.
    QTest::newRow("exponent") << "INSERT INTO PLPayrollField (DatasetName, HRFieldId) VALUES ('E', 2e3);" << QVariant(2000.0) << true;
    QTest::newRow("; and parentheses in a text")
        << "INSERT INTO PLProgramDataset (DatasetName, DatasetSql) VALUES ('E', 'select coalesce(a, b) as \"X\"; -- no comment /* */');"
        << QVariant("select coalesce(a, b) as \"X\"; -- no comment /* */") << true;
    QTest::newRow("a text over lines") << "INSERT INTO PLProgramDataset (DatasetName, DatasetSql) VALUES ('E', 'select a,\r\n b;\r\n from t');"
                                       << QVariant("select a,\r\n b;\r\n from t") << true;
    QTest::newRow("no column list") << "INSERT INTO PLRule VALUES ( :TemplateId, \"E\", \"Id\", \"54\", 1, Null, Null, True, False, True, 0, Null, False);"
                                    << QVariant(false) << true;
    // Keywords, names and the marker are in lower case with hardly a space, and a space stands
    // before the semicolon. All of this still belongs to the plain reading.
    QTest::newRow("template id named") << "insert into plrule(templateid,datasetname)values(:templateid,'E') ;" << QVariant("E") << true;
    // Shapes the plain reading leaves to the tokenizer, which reads them as before.
    QTest::newRow("a comment before") << "-- kept; or not\r\nINSERT INTO PLRule (DatasetName) VALUES ('E');" << QVariant("E") << false;
    QTest::newRow("a comment after") << "INSERT INTO PLRule (DatasetName) VALUES ('E') /* ; */ ;" << QVariant("E") << false;
    QTest::newRow("a quoted column") << "INSERT INTO PLRule (\"DatasetName\") VALUES ('E');" << QVariant("E") << false;
    QTest::newRow("a spaced minus") << "INSERT INTO PLRule (DatasetName, Rec) VALUES ('E', - 3);" << QVariant(qlonglong(-3)) << false;
}

void TestTemplateFiles::bothReadersAgree()
{
    QFETCH(QString, statement);
    QFETCH(QVariant, last);
    QFETCH(bool, plain);
    // Between two rows of the export's shape, so that the reading goes on past it.
    const QString row = QStringLiteral("INSERT INTO PLRule (DatasetName, PayrollFields) VALUES ('E', 'A');\r\n");
    const QString text = "T;myob\r\n" + row + statement + "\r\n" + row;
    const TemplateFiles::Parsed read = TemplateFiles::parse(text);
    const TemplateFiles::Parsed tokenized = TemplateFiles::parse(text, TemplateFiles::ReadWith::TokenizerOnly);
    QCOMPARE(described(read), described(tokenized));
    QCOMPARE(read.rows.size(), 3);
    QCOMPARE(read.rows.at(2).line, int(statement.count(u'\n')) + 4);
    QCOMPARE(described(read.rows.at(1).values.last()), described(last));
    // Falling back is a matter of one statement: the two rows around it must still be read the
    // plain way, so the count is at most 1.
    QCOMPARE(read.tokenizedStatements, plain ? 0 : 1);
}

void TestTemplateFiles::refusedFilesChangeNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    const QString good = QStringLiteral("INSERT INTO PLRule (DatasetName, PayrollFields) VALUES ('E', 'A');\r\n");
    QTest::newRow("a delete") << "New;myob\r\n" + good + "DELETE FROM \"User\";\r\n" << "line 3";
    QTest::newRow("an update") << "New;myob\r\n" + good + good + "UPDATE PLRule SET HRFields = '1';\r\n" << "line 4";
    QTest::newRow("another table") << "New;myob\r\nINSERT INTO \"User\" VALUES ('x');\r\n" << "line 2 writes to User";
    QTest::newRow("a select inside") << "New;myob\r\nINSERT INTO PLRule (DatasetName) VALUES ((select 1));\r\n" << "line 2";
    QTest::newRow("a value count") << "New;myob\r\nINSERT INTO PLRule (DatasetName, Rec) VALUES ('E');\r\n"
                                   << "line 2 has 1 values for the 2 columns of PLRule";
    QTest::newRow("an unknown column") << "New;myob\r\nINSERT INTO PLRule (Secret) VALUES ('E');\r\n" << "Secret";
    QTest::newRow("no semicolon in the first line") << "New\r\n" + good << "line 1";
    QTest::newRow("an unknown program") << "New;nosuch\r\n" + good << "nosuch";
    // Without a column list the values must match the table's full set of columns, which is 13 for
    // PLRule.
    QTest::newRow("older file, wrong count") << "New;myob\r\nINSERT INTO PLRule VALUES ( :TemplateId, \"E\");\r\n"
                                             << "line 2 has 2 values for the 13 columns";
}

void TestTemplateFiles::refusedFilesChangeNothing()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    const QStringList before = rows(QStringLiteral("MYOB01"));
    try {
        TemplateFiles::import(*m_payLink, text, choices());
        QFAIL("the file was imported");
    } catch (const Engine::EngineError &error) {
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
    }
    QCOMPARE(templates(), 1);
    QCOMPARE(rows(QStringLiteral("MYOB01")), before);
    // A new template gets an id of its own, so rows left behind by a half-done import would not
    // show in the snapshot of MYOB01. This query looks for rules under other ids.
    QVERIFY(TemplateCopy::run(*m_payLink, QStringLiteral("select TemplateId from PLRule where TemplateId <> 'MYOB01'"), {}, true).isEmpty());
}

// Both rows are well formed, so the file gets past the parser; it is the second insert that fails,
// as it repeats the first. By then the template and one rule have gone in, and both must be taken
// back.
void TestTemplateFiles::failingInsertRollsBack()
{
    const QString row = QStringLiteral("INSERT INTO PLRule (DatasetName, PayrollFields) VALUES ('E', 'A');\r\n");
    try {
        TemplateFiles::import(*m_payLink, "Twice;myob\r\n" + row + row, choices());
        QFAIL("the file was imported");
    } catch (const Engine::EngineError &error) {
        QVERIFY2(error.message().startsWith(QLatin1String("Line 3 of the template file")), qPrintable(error.message()));
    }
    QCOMPARE(templates(), 1);
    QVERIFY(TemplateCopy::run(*m_payLink, QStringLiteral("select TemplateId from PLRule where PayrollFields = 'A'"), {}, true).isEmpty());
}

// No widgets are needed, since the questions to the user are answered by callbacks. A core
// application is enough.
QTEST_GUILESS_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
