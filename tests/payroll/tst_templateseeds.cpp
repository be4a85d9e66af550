/*
 * Fills the payroll template tables of one backend database once and then checks what arrived: row
 * counts, individual rules, the loaded template object, the dataset statements and a round trip
 * through export and import. The test slots share that one database through the fixture, and Qt
 * Test runs them in the order they are declared. That order matters, because the export test adds
 * the Attache rows a second time under another id, and the slot that counts all datasets has to
 * run before it. The last slot provokes a failed insert and checks that the rows from the start
 * are still there.
 */
#include "HrFixture.h"
#include "TestBackend.h"

#include "payroll/link/PayrollTexts.h"
#include "payroll/seeds/TemplateSeeds.h"
#include "payroll/templates/MapFields.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Query.h"
#include "shared/DBFunctions.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The ready-made templates as a new database receives them.
class TestTemplateSeeds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyTemplateHasItsRows_data();
    void everyTemplateHasItsRows();
    void arrowLoadsWithItsKeysFirst();
    void rulesNameImportableHrFields();
    void tellingRulesAreAsDelivered_data();
    void tellingRulesAreAsDelivered();
    void eachSelectGivesItsFields();
    void exportedTemplateImportsUnderANewId();
    void aTemplateMetAgainRaisesAndKeepsTheEarlierOnes();

private:
    // Names in values are written without the colon they have in the SQL, so :Id is looked up as
    // Id. A name that is not in the map gives an invalid QVariant and no error, so a misspelt key
    // shows only as a wrong result.
    QList<QVariantList> rows(const QString &sql, const QVariantMap &values = {});

    // Set in initTestCase and released in cleanupTestCase; the slots between them dereference it
    // without a check.
    std::unique_ptr<HrFixture> m_fixture;
};

void TestTemplateSeeds::initTestCase()
{
    PS_REQUIRE_BACKEND();
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    Engine::Database &product = *m_fixture->database(QStringLiteral("DBPayLink"));
    // InsertPayrollTemplates only hands out the scripts, and the callback decides where and
    // whether they run. Here each one runs on the product database; the last test passes a
    // callback that runs just one of them.
    TemplateSeeds::InsertPayrollTemplates([&](const QString &script) { TemplateSeeds::runScript(product, script); });
}

void TestTemplateSeeds::cleanupTestCase()
{
    // Resetting is harmless when initTestCase stopped before it made the fixture, since the
    // pointer is then null.
    m_fixture.reset();
}

QList<QVariantList> TestTemplateSeeds::rows(const QString &sql, const QVariantMap &values)
{
    Engine::Database *db = m_fixture->database(QStringLiteral("DBPayLink"));
    return Engine::DatabaseSql::run(*db, sql, [&](const QString &name) { return values.value(name); }, true).rows;
}

void TestTemplateSeeds::everyTemplateHasItsRows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    // The three numbers follow the order in which the test queries its tables, so for Ruvaster 52
    // belongs to PLPayrollField, 50 to PLRule and 17 to PLDelphiDatasets.
    QTest::addColumn<QList<int>>("counts"); // payroll fields, rules, HR dataset links
    const struct
    {
        const char *id, *name;
        QList<int> counts;
    } expected[] = {{"Ruvaster", "Ruvaster", {52, 50, 17}}, {"ArrowD", "Arrow Dataflex", {32, 32, 10}},
                    {"ArrowS", "Arrow SQL", {32, 32, 10}},  {"Attache", "Attache", {46, 45, 12}},
                    {"EPayDay", "E PayDay", {49, 47, 12}},  {"Excel", "MS Excel", {2, 2, 1}},
                    {"HR3", "HR3", {54, 52, 13}},           {"HR3SQL", "HR3SQL", {54, 53, 13}},
                    {"Myob", "Myob", {33, 32, 13}},         {"Txt", "Text", {2, 2, 1}},
                    {"WageEasy", "WageEasy", {44, 38, 12}}, {"Paveno", "Paveno", {40, 37, 12}}};
    // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps
    // at(i) below within range. A template added to the seeds therefore needs a row here too.
    QCOMPARE(TemplateSeeds::templateIds().size(), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        // Comparing by position fixes the order of the ids as well as their spelling.
        QCOMPARE(TemplateSeeds::templateIds().at(i), QLatin1String(expected[i].id));
        QTest::newRow(expected[i].id) << expected[i].id << expected[i].name << expected[i].counts;
    }
}

void TestTemplateSeeds::everyTemplateHasItsRows()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QList<int>, counts);
    const QVariantMap values{{"Id", id}};
    // QList::value gives a default value when the row is missing, so an absent template fails the
    // comparison with an empty name and does not crash.
    QCOMPARE(rows(QStringLiteral("select Name, ProgramId from PLTemplate where Id = :Id"), values).value(0).value(0).toString(), name);
    QList<int> found;
    // A table name cannot be a bound parameter, so it is put into the text, while the id stays
    // bound. The order of the tables must match that of the expected counts.
    for (const char *table : {"PLPayrollField", "PLRule", "PLDelphiDatasets"})
        found << rows(QStringLiteral("select count(*) from %1 where TemplateId = :Id").arg(QLatin1String(table)), values)
                     .value(0).value(0).toInt();
    QCOMPARE(found, counts);
    // Every dataset reads the payroll by its key fields; none carries an identifier of its own.
    QCOMPARE(rows(QStringLiteral("select count(*) from PLProgramDataset where TemplateId = :Id and "
                                 "(UseLinkingKeys = False or LinkingKey is not null)"), values).value(0).value(0).toInt(), 0);
}

void TestTemplateSeeds::arrowLoadsWithItsKeysFirst()
{
    TDBFunctions functions;
    // The template reaches its rows through these names, so they must be those of the fixture's
    // database and session. The functions object is declared before the template that points to it
    // and so outlives it.
    functions.DatabaseName = QStringLiteral("DBPayLink");
    functions.SessionName = m_fixture->session().name();
    MapFields::TTemplate templ;
    templ.DBFunctions = &functions;
    templ.lookups.fieldDictionary = &m_fixture->table(QStringLiteral("rbField"));
    templ.Load(QStringLiteral("ArrowD"));
    QCOMPARE(templ.Name, QStringLiteral("Arrow Dataflex"));
    QCOMPARE(templ.PayrollFields.Count(), 32);
    QString dataset;
    QStringList keys;
    for (const MapFields::TPayrollField &field : templ.PayrollFields) {
        // Only the first field of each dataset is examined; a change of DatasetName marks it.
        // Fields of one dataset must stand together, because a dataset that came back after
        // another would add a second entry to keys and fail the final comparison.
        if (field.DatasetName == dataset)
            continue;
        dataset = field.DatasetName;
        keys << dataset + QLatin1Char('.') + field.Name;
        QCOMPARE(field.HRFields.Items(0)->Id, 54);
        QVERIFY(field.ReadOnly && field.IsActive && field.DisplayInProc);
        // The key field is expected in the payroll keys list for the Employee dataset and expected
        // to be absent from it for the other two.
        QCOMPARE(field.InPayrollKeysList, dataset == QLatin1String("Employee"));
    }
    // This fixes the order of the datasets as well as the key that opens each of them.
    QCOMPARE(keys, (QStringList{"ContactDetails.PayrollKey", "Employee.PayrollKey", "LeaveAccruals.AccrualPayrollKey"}));
}

// The import ids of the field dictionary: 1 to 106, and 107, 116 and 117 kept from earlier.
void TestTemplateSeeds::rulesNameImportableHrFields()
{
    // Ids are gathered from two places, the HRFields text of the rules, which can name several
    // fields as in 53{SPACE}52, and the single HRFieldId of the payroll fields. The set leaves
    // each id to be checked once.
    QSet<int> used;
    for (const QVariantList &row : rows(QStringLiteral("select HRFields from PLRule")))
        for (const MapFields::THRField &field : MapFields::SplitHRFields(row.value(0).toString(), QString()))
            used.insert(field.Id);
    for (const QVariantList &row : rows(QStringLiteral("select HRFieldId from PLPayrollField where HRFieldId is not null")))
        used.insert(row.value(0).toInt());
    // std::as_const keeps the range loop from detaching the shared set. The message prints the
    // offending id, which a bare QVERIFY would not show.
    for (int id : std::as_const(used))
        QVERIFY2((id >= 1 && id <= 107) || id == 116 || id == 117, qPrintable(QString::number(id)));
    // Without this an empty result would pass the loop above unnoticed. Id 117 is allowed but not
    // required to be in use.
    QVERIFY(used.contains(54) && used.contains(116) && used.contains(107));
}

void TestTemplateSeeds::tellingRulesAreAsDelivered_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("hrFields");
    QTest::addColumn<int>("rec");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<bool>("active");
    QTest::newRow("Ruvaster type") << "Ruvaster" << "Employee" << "EmploymentType" << "41" << 0 << "F=Full Time,C=Casual,P=Part Time" << true;
    QTest::newRow("Ruvaster sex") << "Ruvaster" << "Employee" << "Sex" << "45" << 0 << "-1=Male,0=Female" << true;
    QTest::newRow("Ruvaster attended") << "Ruvaster" << "Training" << "Attended" << "101" << 0 << "-1=True,0=False" << true;
    // The translation is compared as one whole text, so the blank before R=Contract is part of
    // what is expected.
    QTest::newRow("Attache status") << "Attache" << "Employee" << "EmployStatus" << "41" << 0
                                    << "F=Full Time,G=Full Time,P=Part Time,T=Terminated,C=Casual,S=Seasonal, R=Contract,O=Other" << true;
    QTest::newRow("Attache units") << "Attache" << "LeaveAccruals" << "ALTimeAcc" << "81" << 1 << "D=Days,H=Hours" << true;
    QTest::newRow("Attache RDO units") << "Attache" << "LeaveAccruals" << "RDOTimeAcc" << "81" << 4 << "D=Days,H=Hours" << true;
    QTest::newRow("HR3 smoker") << "HR3" << "Employee" << "Smoker" << "26" << 0 << "F=False,T=True" << true;
    QTest::newRow("Myob entitlement") << "Myob" << "LeaveTypes" << "EntitlementName" << "71" << 0
                                      << "Holiday Leave Accrual=Holiday,Sick Leave Accrual=Sick" << true;
    QTest::newRow("WageEasy type") << "WageEasy" << "Employee" << "EmploymentType" << "41" << 0 << "0=Full-time,1=Part-time,2=Casual" << true;
    QTest::newRow("Paveno sex") << "Paveno" << "Employee" << "Sex" << "45" << 0 << "70=Female,77=Male" << true;
    QTest::newRow("Paveno frequency") << "Paveno" << "FrequencyTypes" << "PayFreq" << "71" << 0
                                      << "1W=Weeks,2W=Fortnight,4W=Four Weeks,1B=Bi-Monthly,1M=Months" << true;
    // An empty translation matches a stored empty text and a stored NULL alike, because toString
    // turns NULL into a null QString and QCOMPARE treats that as equal to an empty one.
    QTest::newRow("Arrow name") << "ArrowS" << "Employee" << "FullName" << "53{SPACE}52" << 0 << "" << true;
    QTest::newRow("Attache name") << "Attache" << "Employee" << "FullName2" << "53{,}52" << 0 << "" << true;
    QTest::newRow("Attache town") << "Attache" << "ContactDetails" << "Addr3Type1" << "67{SPACE}66{SPACE}65{SPACE}64" << 1 << "" << true;
    QTest::newRow("Text name") << "Txt" << "Employee" << "Name" << "52{SPACE}53" << 0 << "" << true;
    QTest::newRow("WageEasy mobile") << "WageEasy" << "ContactDetails" << "MobilePhone" << "58" << 2 << "" << true;
    // The rows ending in false check that rules delivered switched off are present all the same,
    // with their fields filled in.
    QTest::newRow("Attache second name off") << "Attache" << "Employee" << "FullName1" << "52{SPACE}53" << 0 << "" << false;
    QTest::newRow("WageEasy postal off") << "WageEasy" << "ContactDetails" << "PostalCity" << "67" << 2 << "" << false;
    QTest::newRow("Myob salutation off") << "Myob" << "ContactDetails" << "Salutation" << "51" << 1 << "" << false;
}

void TestTemplateSeeds::tellingRulesAreAsDelivered()
{
    QFETCH(QString, templ);
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(QString, hrFields);
    QFETCH(int, rec);
    QFETCH(QString, translation);
    QFETCH(bool, active);
    const QList<QVariantList> found = rows(
        QStringLiteral("select HRFields, Rec, ReferenceTableRule, IsActive from PLRule where TemplateId = :T and DatasetName = :D "
                       "and PayrollFields = :F"),
        {{"T", templ}, {"D", dataset}, {"F", field}});
    // Template, dataset and payroll field together must pick out exactly one rule. The check also
    // protects the found[0] accesses that follow.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].value(0).toString(), hrFields);
    QCOMPARE(found[0].value(1).toInt(), rec);
    QCOMPARE(found[0].value(2).toString(), translation);
    QCOMPARE(found[0].value(3).toBool(), active);
}

// Each dataset's statement, run on an embedded database holding the outside tables it names
// (every column it reads, as text), returns exactly the payroll fields of the dataset.
void TestTemplateSeeds::eachSelectGivesItsFields()
{
    const QString connection = QStringLiteral("payrollOutside");
    {
        // The block around this ends the connection object and its queries before removeDatabase
        // is called, which Qt requires of a connection that is to be removed.
        QSqlDatabase outside = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        outside.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(outside.open());
        // Captures the table after from or join, either in square brackets or as a name that may
        // contain a dot, and then an optional alias. The lookahead keeps on, inner and left from
        // being taken for an alias, so "join Staff on" gives Staff without one.
        static const QRegularExpression source(QStringLiteral("\\b(?:from|join)\\s+(\\[[^\\]]+\\]|[\\w.]+)(?:\\s+(?!on\\b|inner\\b|left\\b)(\\w+))?"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Finds every pair of words joined by a dot. Pairs that are not alias and column, such as
        // the parts of a file name, drop out later because their left word is no known alias.
        static const QRegularExpression qualified(QStringLiteral("\\b(\\w+)\\.(\\w+)\\b"));
        int dataset = 0;
        for (const QVariantList &row : rows(QStringLiteral("select TemplateId, DatasetName, DatasetSql from PLProgramDataset"))) {
            const QString sql = row.value(2).toString();
            QMap<QString, QString> tableOfAlias;
            QMap<QString, QSet<QString>> columns;
            for (const QRegularExpressionMatch &match : source.globalMatch(sql)) {
                // A table without an alias is entered under its own name, so that columns
                // qualified by the table name are found too.
                const QString alias = match.captured(2).isEmpty() ? match.captured(1) : match.captured(2);
                tableOfAlias.insert(alias, match.captured(1));
                // The bare access creates an empty entry, which makes the table known even when no
                // qualified column refers to it.
                columns[match.captured(1)];
            }
            for (const QRegularExpressionMatch &match : qualified.globalMatch(sql))
                if (tableOfAlias.contains(match.captured(1)))
                    columns[tableOfAlias.value(match.captured(1))].insert(match.captured(2));
            // With one table and no qualified names the columns come from the select list. mid(7)
            // drops "select " and the first word of each item is the column, so "select Code c,
            // Name from staff.txt" gives Code and Name.
            if (tableOfAlias.size() == 1 && columns.first().isEmpty()) // a plain list of columns
                for (const QString &item : sql.section(QStringLiteral(" from "), 0, 0).mid(7).split(u','))
                    columns.first().insert(item.trimmed().section(u' ', 0, 0));
            // A fresh schema per statement, so that each statement sees only its own tables.
            const QString schema = QStringLiteral("s%1").arg(++dataset);
            QSqlQuery setUp(outside);
            QVERIFY(setUp.exec(QStringLiteral("attach ':memory:' as %1").arg(schema)));
            QString run = sql;
            // Each table is created with the columns gathered for it, and the statement is then
            // pointed at the new schema: in the first round "from Staff" becomes "from s1.Staff".
            // Names in square brackets stay as they are, since SQLite accepts that quoting.
            for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
                QString table = it.key();
                if (table.contains(u'.')) // a text file: "staff.txt"
                    table = QLatin1Char('"') + table + QLatin1Char('"');
                const QStringList names(it.value().cbegin(), it.value().cend());
                QVERIFY2(setUp.exec(QStringLiteral("create table %1.%2 (%3)").arg(schema, table, names.join(u','))),
                         qPrintable(setUp.lastError().text()));
                run.replace(QRegularExpression(QStringLiteral("\\b(from|join)\\s+") + QRegularExpression::escape(it.key())),
                            QStringLiteral("\\1 %1.%2").arg(schema, table));
            }
            QSqlQuery select(outside);
            QVERIFY2(select.exec(run), qPrintable(row.value(1).toString() + QStringLiteral(": ") + select.lastError().text() + run));
            QStringList returned;
            // The result's field names are taken in select order and the listed ones in
            // DisplayOrder, so the comparison fails on a wrong order as well as on a missing or
            // extra field.
            for (int i = 0; i < select.record().count(); ++i)
                returned << select.record().fieldName(i);
            QStringList listed;
            for (const QVariantList &field : rows(QStringLiteral("select FieldName from PLPayrollField where TemplateId = :T and "
                                                                 "DatasetName = :D order by DisplayOrder"),
                                                  {{"T", row.value(0)}, {"D", row.value(1)}}))
                listed << field.value(0).toString();
            QCOMPARE(returned, listed);
            // SQLite refuses to detach a database that a statement is still reading, so the select
            // is finished first. Detaching in each round is needed because SQLite by default
            // allows only ten attached databases, far fewer than the 47 statements.
            select.finish();
            setUp.exec(QStringLiteral("detach %1").arg(schema));
        }
        // Shows that the loop really ran over all datasets; an empty query result would otherwise
        // pass.
        QCOMPARE(dataset, 47);
    }
    QSqlDatabase::removeDatabase(connection);
}

// The export writes one INSERT per row in the tables' column order, the template id as a
// parameter; the import runs them under a new id.
void TestTemplateSeeds::exportedTemplateImportsUnderANewId()
{
    Engine::Database &product = *m_fixture->database(QStringLiteral("DBPayLink"));
    const QStringList tables{"PLProgramDataset", "PLPayrollField", "PLRule", "PLDelphiDatasets"};
    // Renders each row of one template as the value list of an INSERT. As the template id appears
    // there as a parameter and not as its value, the lists of two templates with the same content
    // are equal.
    auto contents = [&](const QString &table, const QString &id) {
        Engine::Query query;
        query.setDatabase(&product);
        query.setSql(QStringLiteral("select * from %1 where TemplateId = :Id order by DatasetName").arg(table));
        query.setParam(QStringLiteral("Id"), id);
        query.open();
        QStringList lines;
        for (; !query.eof(); query.next())
            lines << Custom::FieldValuesSql(query, Custom::TextQuotes::Single);
        return lines;
    };
    QString script;
    // The INSERT names no columns, so the values must come in the table's own column order, which
    // select * provides.
    for (const QString &table : tables)
        for (const QString &values : contents(table, QStringLiteral("Attache")))
            script += QStringLiteral("insert into %1 values (%2);\n").arg(table, values);
    // The resolver answers TemplateId with the new id and any other parameter with an invalid
    // QVariant. PLTemplate is not among the tables, so the number of templates stays as it was.
    Engine::DatabaseSql::run(product, script, [](const QString &name) {
        return name == QLatin1String("TemplateId") ? QVariant(QStringLiteral("attache01")) : QVariant();
    }, false);
    for (const QString &table : tables) {
        const QStringList original = contents(table, QStringLiteral("Attache"));
        // Two empty lists would compare as equal, so the original must have rows.
        QVERIFY(!original.isEmpty());
        QCOMPARE(contents(table, QStringLiteral("attache01")), original);
    }
}

void TestTemplateSeeds::aTemplateMetAgainRaisesAndKeepsTheEarlierOnes()
{
    Engine::Database &product = *m_fixture->database(QStringLiteral("DBPayLink"));
    QStringList ran;
    auto runner = [&](const QString &script) {
        // Takes the text between the first two single quotes of the script, which is the
        // template's id, as a record of what was handed out.
        ran << script.section(u'\'', 1, 1);
        // The first script is only recorded. The second, ArrowD, is run against a database that
        // already holds it, so the insert raises.
        if (ran.size() == 2)
            TemplateSeeds::runScript(product, script);
    };
    QVERIFY_THROWS_EXCEPTION(std::exception, TemplateSeeds::InsertPayrollTemplates(runner));
    // Two entries show that the exception left InsertPayrollTemplates at once and no third
    // template was tried.
    QCOMPARE(ran, (QStringList{"Ruvaster", "ArrowD"}));
    QCOMPARE(rows(QStringLiteral("select count(*) from PLTemplate")).value(0).value(0).toInt(), 12);
    // Still the 32 rules of the first delivery, so the failed script left no additional ones
    // behind.
    QCOMPARE(rows(QStringLiteral("select count(*) from PLRule where TemplateId = 'ArrowD'")).value(0).value(0).toInt(), 32);
}

QTEST_GUILESS_MAIN(TestTemplateSeeds)
#include "tst_templateseeds.moc"
