/*
 * Runs the payroll-template statements of the upgrade versions against a test database and checks
 * the rows they leave. Before each test the first programs, display categories and ready-made
 * templates are seeded, because later versions change those rows. A version runs by opening its
 * bookkeeping and applying its places; the long tests run the versions in chain order, as later
 * ones build on earlier rows. Other helpers read the same statements without running them, so that
 * the delivered queries and fields can be compared with the database.
 */
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"
#include "admin/upgrade/payroll/TemplateRowFiles.h"
#include "admin/upgrade/scripts/PayrollTemplateRows.h"

#include "TestBackend.h"
#include "UpgradeFixture.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "payroll/seeds/TemplateSeeds.h"
#include "shared/catalogue/PayrollLinkSeeds.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The versions whose scripts write template rows, in the order of the chain.
const char *const versions[] = {"4.3.0", "4.4.0", "4.5.1", "4.6.0", "4.6.2", "4.6.3", "4.6.4",
                                "4.8.0", "4.8.1", "4.9.0", "4.10.2", "5.0.0", "5.6.0"};

// Runs the template statements of one version and nothing else of its script. Versions before it
// are not run, so a test that needs their rows calls this for them first.
void runVersion(const QString &version)
{
    // Comes before the statements, whose progress is kept in the version's row of the Upgrade
    // table.
    BeginUpgradeVersion(version);
    for (const PayrollRows::Place &place : PayrollRows::placesOf(version))
        PayrollTemplateRows::apply(version, place.step);
}

// The fields the versions write, as template/dataset/field.
QSet<QString> deliveredFields()
{
    // Collects from the statements themselves and not from the database. Only inserts count, so a
    // field that got its name by an update is not in the set. An entry reads like
    // "Attache7/Employee/YTDTax", and a field inserted by several versions appears once.
    QSet<QString> fields;
    for (const char *version : versions)
        for (const PayrollRows::Place &place : PayrollRows::placesOf(QLatin1String(version)))
            for (const PayrollRows::Statement &statement : place.statements)
                if (statement.sql.startsWith(QLatin1String("INSERT INTO PLPayrollField")))
                    fields << QStringList{statement.values.value(QStringLiteral("TemplateId")).toString(),
                                          statement.values.value(QStringLiteral("DatasetName")).toString(),
                                          statement.values.value(QStringLiteral("FieldName")).toString()}
                                  .join(QLatin1Char('/'));
    return fields;
}

// Every query the versions deliver, by template/dataset, the last one winning.
QMap<QString, QString> deliveredQueries()
{
    QMap<QString, QString> queries;
    for (const char *version : versions)
        for (const PayrollRows::Place &place : PayrollRows::placesOf(QLatin1String(version)))
            for (const PayrollRows::Statement &statement : place.statements) {
                // Statements that carry no query, such as those for fields and rules, give an
                // empty text here and are passed over.
                const QString sql = statement.values.value(QStringLiteral("DatasetSql")).toString();
                if (sql.isEmpty())
                    continue;
                const QVariantMap &v = statement.values;
                // A statement with KeyTemplate names its dataset by the two Key values, the others
                // by TemplateId and DatasetName. Both ways lead to the same form of key.
                const QString key = v.contains(QStringLiteral("KeyTemplate"))
                    ? v.value(QStringLiteral("KeyTemplate")).toString() + QLatin1Char('/') + v.value(QStringLiteral("KeyDataset")).toString()
                    : v.value(QStringLiteral("TemplateId")).toString() + QLatin1Char('/') + v.value(QStringLiteral("DatasetName")).toString();
                // The version is part of the key, so the queries that two versions deliver for one
                // dataset are both kept. Within one version a later statement replaces an earlier
                // one.
                queries.insert(key + QLatin1Char('@') + QLatin1String(version), sql);
            }
    return queries;
}

} // namespace

// The payroll-template rows of the version scripts, on top of the ready-made templates.
class TestPayrollTemplateRows : public QObject
{
    Q_OBJECT
    std::unique_ptr<UpgradeFixture> m_data;

    QVariant value(const QString &sql) { return m_data->value(sql); }
    // The first row's values as texts alike on both back ends: NULL, and truth values as 1 and 0.
    QStringList texts(const QString &sql)
    {
        // A query without rows gives an empty list, because value(0) then returns an empty row.
        // The comparison in the test fails in that case instead of reading past the end.
        QStringList values;
        for (const QVariant &value : m_data->rows(sql).value(0))
            values << (value.isNull() ? QStringLiteral("NULL")
                       : value.typeId() == QMetaType::Bool ? QString::number(value.toBool())
                                                           : value.toString());
        return values;
    }
    int count(const QString &table, const QString &where)
    {
        // The condition goes into the statement as it stands, so a caller can pass any SQL
        // condition, or "1 = 1" to count the whole table.
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    int datasetCount(const QString &table, const QString &templateId, const QString &dataset)
    {
        // An empty dataset leaves the second condition out and so counts the rows of the whole
        // template.
        QString where = QStringLiteral("TemplateId = '%1'").arg(templateId);
        if (!dataset.isEmpty())
            where += QStringLiteral(" AND DatasetName = '%1'").arg(dataset);
        return count(table, where);
    }
    // The programs of the first version, the display categories and the ready-made templates, as
    // an upgraded 4.0.0 has them.
    void seedFirstTemplates()
    {
        // The templates come last because they build on the rest: a template names its program,
        // and a field its display category.
        PayrollLinkSeeds::writeMissing(Custom::UpgradeDatabase(), Custom::UpgradeCommon());
        BeginUpgradeVersion(QStringLiteral("4.0.0"));
        PayrollTemplateRows::apply(QStringLiteral("4.0.0"), 6);
        TemplateSeeds::InsertPayrollTemplates([](const QString &script) { Custom::UpgradeStep(script, 0); });
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // The session is opened before the seeding, which reaches the databases through
    // Custom::UpgradeDatabase() and Custom::UpgradeCommon().
    void init()
    {
        m_data = std::make_unique<UpgradeFixture>();
        m_data->openUpgradeSession();
        seedFirstTemplates();
    }
    void cleanup() { m_data.reset(); }

    // Each row names a version and the number of rows expected in four tables once the chain has
    // run up to it. The numbers are totals, not what the version adds: the Employee dataset has 35
    // fields after 4.8.0 and 36 after 4.9.0.
    void eachVersionsRowsLand_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("templateId");
        QTest::addColumn<QString>("dataset"); // empty: the whole template
        QTest::addColumn<int>("datasets");
        QTest::addColumn<int>("work");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("rules");
        QTest::newRow("4.3.0 Attache7") << "4.3.0" << "Attache7" << "" << 5 << 12 << 48 << 46;
        QTest::newRow("4.4.0 Timberline") << "4.4.0" << "Timberline" << "" << 2 << 8 << 15 << 15;
        QTest::newRow("4.6.0 Haldrow") << "4.6.0" << "Payroll" << "" << 1 << 6 << 41 << 40;
        QTest::newRow("4.6.2 HR3 accruals") << "4.6.2" << "HR3" << "LeaveAccruals" << 1 << 2 << 18 << 18;
        QTest::newRow("4.6.2 HR3SQL accruals") << "4.6.2" << "HR3SQL" << "LeaveAccruals" << 1 << 2 << 18 << 18;
        QTest::newRow("4.6.2 Attache history") << "4.6.2" << "Attache" << "LeaveHistory" << 1 << 2 << 6 << 6;
        QTest::newRow("4.8.0 Attache7 employee") << "4.8.0" << "Attache7" << "Employee" << 1 << 6 << 35 << 33;
        QTest::newRow("4.8.1 Attache7 history") << "4.8.1" << "Attache7" << "LeaveHistory" << 1 << 2 << 7 << 7;
        QTest::newRow("4.8.1 Haldrow") << "4.8.1" << "Payroll" << "" << 1 << 6 << 41 << 41;
        QTest::newRow("4.9.0 Attache7 employee") << "4.9.0" << "Attache7" << "Employee" << 1 << 6 << 36 << 34;
        // One dataset and then its whole template after the same version: 17 of the 40 fields and
        // 14 of the 37 rules belong to the accruals.
        QTest::newRow("5.6.0 MYOB EXO accruals") << "5.6.0" << "Myobexo" << "LeaveAccruals" << 1 << 2 << 17 << 14;
        QTest::newRow("5.6.0 MYOB EXO") << "5.6.0" << "Myobexo" << "" << 3 << 11 << 40 << 37;
    }
    void eachVersionsRowsLand()
    {
        QFETCH(QString, version);
        QFETCH(QString, templateId);
        QFETCH(QString, dataset);
        QFETCH(int, datasets);
        QFETCH(int, work);
        QFETCH(int, fields);
        QFETCH(int, rules);
        // Starts from the beginning of the chain and stops after the named version has run. For
        // "4.4.0" that means 4.3.0 and 4.4.0.
        for (const char *each : versions) {
            runVersion(QLatin1String(each));
            if (version == QLatin1String(each))
                break;
        }
        QCOMPARE(datasetCount(QStringLiteral("PLProgramDataset"), templateId, dataset), datasets);
        QCOMPARE(datasetCount(QStringLiteral("PLDelphiDatasets"), templateId, dataset), work);
        QCOMPARE(datasetCount(QStringLiteral("PLPayrollField"), templateId, dataset), fields);
        QCOMPARE(datasetCount(QStringLiteral("PLRule"), templateId, dataset), rules);
        // PLTemplate has no dataset column, so its row is checked only where the data row means
        // the whole template.
        if (dataset.isEmpty())
            QCOMPARE(count(QStringLiteral("PLTemplate"), QStringLiteral("Id = '%1'").arg(templateId)), 1);
    }

    // Runs the full chain once and then looks at single results: renamed programs and fields,
    // moved display orders, chosen columns, and references between the tables. The checks see the
    // final state, so a row that one version writes and a later one changes is compared with the
    // later value.
    void theWholeSequence()
    {
        for (const char *version : versions)
            runVersion(QLatin1String(version));

        QCOMPARE(count(QStringLiteral("PLProgram"), QStringLiteral("1 = 1")), 16 + 4);
        // Program ids: Arrow SQL renamed, Attache7 kept.
        QCOMPARE(value(QStringLiteral("SELECT Id FROM PLProgram WHERE Name = 'Arrow SQL'")).toString(), QStringLiteral("arrows"));
        QCOMPARE(value(QStringLiteral("SELECT Id FROM PLProgram WHERE Name = 'Attache7'")).toString(), QStringLiteral("attache7"));
        // The copied program keeps the source's columns; its dictionary text is the full one of the last version.
        QCOMPARE(value(QStringLiteral("SELECT DSNCreateInfo FROM PLProgram WHERE Id = 'attache7'")),
                 value(QStringLiteral("SELECT DSNCreateInfo FROM PLProgram WHERE Id = 'attache'")));
        // The column holds one text of lines separated by CR LF. Splitting it lets the checks ask
        // for whole lines and for the first and the last one.
        const QStringList file = value(QStringLiteral("SELECT File FROM PLProgram WHERE Id = 'attache7'")).toString().split(QStringLiteral("\r\n"));
        QCOMPARE(file.first(), QStringLiteral("[EXE_PATH]\\[DSN_NAME].db"));
        QCOMPARE(file.last(), QStringLiteral("FINANCIAL_BRANCHES\t[DB_PATH]\\fundsfl.dat"));
        QVERIFY(file.contains(QStringLiteral("PAYROLL_EMPLOYEE_OTHACCT [DB_PATH]\\emploact.dat")));
        // The list compares whole lines, separator included: this line has a tab where the one
        // checked above has a space. The count of one also shows that the line was not added a
        // second time.
        QCOMPARE(file.count(QStringLiteral("PAYROLL_EMPLOYEE_BANKACCT\t[DB_PATH]\\bankacct.dat")), 1);
        QVERIFY(!file.contains(QStringLiteral("LOCATION_NAME\t[DB_PATH]\\locnname.dat")));
        QCOMPARE(value(QStringLiteral("SELECT DSNCreateInfo FROM PLProgram WHERE Id = 'myobexo'")).toString().split(QStringLiteral("\r\n")).size(), 7);

        // Renamed fields and rules.
        QCOMPARE(count(QStringLiteral("PLPayrollField"), QStringLiteral("TemplateId = 'Payroll' AND FieldName = 'TaxFileNumber'")), 1);
        // A rule refers to its field by name, so a rename has to reach both tables. With only one
        // of them changed the rule would point to a field that is gone.
        QCOMPARE(count(QStringLiteral("PLRule"), QStringLiteral("TemplateId = 'Payroll' AND PayrollFields = 'TaxFileNumber'")), 1);
        // Asked without a template, so the old name must be gone everywhere.
        QCOMPARE(count(QStringLiteral("PLPayrollField"), QStringLiteral("FieldName = 'payTFN'")), 0);
        QCOMPARE(m_data->rows(QStringLiteral("SELECT FieldDescription, DisplayOrder FROM PLPayrollField WHERE TemplateId = 'Attache7' "
                                             "AND DatasetName = 'LeaveHistory' AND FieldName = 'FromDate'")),
                 (QList<QList<QVariant>>{{QStringLiteral("From Date"), 4}}));
        QCOMPARE(count(QStringLiteral("PLRule"), QStringLiteral("TemplateId = 'Attache7' AND DatasetName = 'LeaveHistory' AND PayrollFields = 'FromDate'")), 1);
        // The moves: Duration after the new end date, the pay frequency after the user field.
        QCOMPARE(value(QStringLiteral("SELECT DisplayOrder FROM PLPayrollField WHERE TemplateId = 'Attache7' AND DatasetName = 'LeaveHistory' "
                                      "AND FieldName = 'UnitCode'")).toInt(), 7);
        // The user field stands at 12 and the pay frequency, checked below, at 13, which puts the
        // frequency right behind it.
        QCOMPARE(value(QStringLiteral("SELECT DisplayOrder FROM PLPayrollField WHERE TemplateId = 'Attache7' AND DatasetName = 'Employee' "
                                      "AND FieldName = 'UDField1'")).toInt(), 12);

        // One field and one rule, column by column.
        QCOMPARE(texts(QStringLiteral("SELECT FieldDescription, DisplayOrder, DisplayCategoryId, HRFieldId, TableCode, AddNew, "
                                      "VisibleToUser, ReadOnly, Sorted, LinkingKey FROM PLPayrollField WHERE TemplateId = 'Attache7' "
                                      "AND DatasetName = 'Employee' AND FieldName = 'EmpFreqType'")),
                 (QStringList{"Pay Frequency Type", "13", "Remuneration", "NULL", "352", "1", "1", "1", "0", "NULL"}));
        QCOMPARE(texts(QStringLiteral("SELECT HRFields, IsActive, InPayrollKeysList, DisplayInProc, Rec, ReferenceTableRule, Lookup, "
                                      "DisplayOrder, CustomScript FROM PLRule WHERE TemplateId = 'Attache7' AND DatasetName = 'LeaveAccruals' "
                                      "AND PayrollFields = 'RDOTimeAcc'")),
                 (QStringList{"81", "1", "0", "1", "4", "D=Days,H=Hours", "0", "NULL", "NULL"}));
        QCOMPARE(texts(QStringLiteral("SELECT Unit, DelphiTable, TableOrder, OpenOnly FROM PLDelphiDatasets WHERE TemplateId = 'Myobexo' "
                                      "AND DatasetName = 'Employee' AND TableOrder = 11")),
                 (QStringList{"CustomTables", "QCourseDur", "11", "1"}));
        QCOMPARE(texts(QStringLiteral("SELECT Name, ProgramId FROM PLTemplate WHERE Id = 'Timberline'")),
                 (QStringList{"Sage Timberline", "timberline"}));
        // Rows inserted with visibility and read-only left empty.
        QCOMPARE(texts(QStringLiteral("SELECT VisibleToUser, ReadOnly FROM PLPayrollField WHERE TemplateId = 'Attache7' "
                                      "AND FieldName = 'HourPerDay'")),
                 (QStringList{"NULL", "NULL"}));

        // The Haldrow bank ids follow the pay columns' order.
        QCOMPARE(value(QStringLiteral("SELECT HRFields FROM PLRule WHERE TemplateId = 'Payroll' AND PayrollFields = 'payBankName1'")).toString(),
                 QStringLiteral("1272"));
        QCOMPARE(value(QStringLiteral("SELECT HRFields FROM PLRule WHERE TemplateId = 'Payroll' AND PayrollFields = 'payBankAccountName3'")).toString(),
                 QStringLiteral("1287"));
        // Updates of the ready-made templates landed.
        QCOMPARE(value(QStringLiteral("SELECT HRFields FROM PLRule WHERE TemplateId = 'HR3' AND DatasetName = 'Employee' "
                                      "AND PayrollFields = 'EmpFreqType'")).toString(), QStringLiteral("82"));
        // One rule can name several dictionary ids with separators in braces between them: here
        // 53, a comma, 52, a space, 48.
        QCOMPARE(value(QStringLiteral("SELECT HRFields FROM PLRule WHERE TemplateId = 'ArrowS' AND DatasetName = 'Employee' "
                                      "AND PayrollFields = 'FullName'")).toString(), QStringLiteral("53{,}52{SPACE}48"));

        // Every category a field names exists.
        QCOMPARE(m_data->rows(QStringLiteral("SELECT DISTINCT f.DisplayCategoryId FROM PLPayrollField f LEFT OUTER JOIN PLDisplayCategory c "
                                             "ON c.Id = f.DisplayCategoryId WHERE c.Id IS NULL AND f.DisplayCategoryId IS NOT NULL")),
                 QList<QList<QVariant>>());
        // Every dataset a field, rule or work table names exists, and every template's program.
        for (const char *table : {"PLPayrollField", "PLRule", "PLDelphiDatasets"})
            QCOMPARE(m_data->rows(QStringLiteral("SELECT DISTINCT r.TemplateId, r.DatasetName FROM %1 r LEFT OUTER JOIN PLProgramDataset d "
                                                 "ON d.TemplateId = r.TemplateId AND d.DatasetName = r.DatasetName WHERE d.TemplateId IS NULL")
                                      .arg(QLatin1String(table))),
                     QList<QList<QVariant>>());
        // The outer join keeps a template whose program is absent and gives NULL for the program's
        // id. The result must therefore be empty, and a failure shows that there are such
        // templates.
        QCOMPARE(m_data->rows(QStringLiteral("SELECT t.Id FROM PLTemplate t LEFT OUTER JOIN PLProgram p ON p.Id = t.ProgramId "
                                             "WHERE p.Id IS NULL")),
                 QList<QList<QVariant>>());
        // Every dictionary id above the first ones that a rule names is delivered.
        QFile delivered(QStringLiteral(":/upgrade/upd_rbfield.csv"));
        // The file comes from the resources built into the test program, so a failed open means
        // that the resource was not linked in.
        QVERIFY(delivered.open(QIODevice::ReadOnly));
        // The id is the number before the first comma of a line. A heading or an empty line does
        // not read as a number and adds a harmless 0.
        QSet<int> ids;
        for (const QByteArray &line : delivered.readAll().split('\n'))
            ids << line.left(line.indexOf(',')).toInt();
        // Collects the ids that are named but not delivered. A text such as "53{,}52{SPACE}48"
        // splits into 53, 52 and 48; these are not above 117, so they are not looked up. A part
        // that is no number, or an empty one, reads as 0 and is passed over in the same way.
        QStringList missing;
        for (const QList<QVariant> &row : m_data->rows(QStringLiteral("SELECT HRFields FROM PLRule")))
            for (const QString &id : row.value(0).toString().split(QRegularExpression(QStringLiteral("\\{;\\}|\\{,\\}|\\{SPACE\\}"))))
                if (id.toInt() > 117 && !ids.contains(id.toInt()))
                    missing << id;
        // Reports the absent ids together, so that one run shows the whole list.
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }

    // A version resumed after a statement writes the statements after it only.
    void resumesAfterAStatement()
    {
        // Opens the version first so that its row exists in Upgrade. Otherwise the update below
        // would find nothing to change.
        BeginUpgradeVersion(QStringLiteral("4.8.0"));
        // Pretends that the version was interrupted after step 60. runVersion opens the version
        // again, and that must not set the step back.
        m_data->exec(QStringLiteral("UPDATE Upgrade SET UpgStep = 60 WHERE Version = '4.8.0'"));
        runVersion(QStringLiteral("4.8.0"));
        // Only the fields of the steps after 60 arrive, 11 of them, while the full chain up to
        // 4.8.0 gives this dataset 35.
        QCOMPARE(datasetCount(QStringLiteral("PLPayrollField"), QStringLiteral("Attache7"), QStringLiteral("Employee")), 11);
        // These two belong to the steps taken as done and must not be written, whereas YTDTax
        // comes later and must be.
        QCOMPARE(count(QStringLiteral("PLPayrollField"), QStringLiteral("FieldName IN ('Rate', 'YTDGross')")), 0);
        QCOMPARE(count(QStringLiteral("PLPayrollField"), QStringLiteral("FieldName = 'YTDTax'")), 1);
        QCOMPARE(datasetCount(QStringLiteral("PLRule"), QStringLiteral("Attache7"), QStringLiteral("Employee")), 15);
        // The bookkeeping moves on from 60 as the remaining steps run, and stands at 88 when the
        // version is through.
        QCOMPARE(value(QStringLiteral("SELECT UpgStep FROM Upgrade WHERE Version = '4.8.0'")).toInt(), 88);
    }

    // The Haldrow template is written anew, so that its version repeats.
    void haldrowRepeats()
    {
        // The second run meets the rows of the first. The counts below must be those of a single
        // run, with the same 41 fields that the data row for 4.6.0 expects.
        runVersion(QStringLiteral("4.6.0"));
        runVersion(QStringLiteral("4.6.0"));
        QCOMPARE(count(QStringLiteral("PLTemplate"), QStringLiteral("Id = 'Payroll'")), 1);
        QCOMPARE(count(QStringLiteral("PLProgram"), QStringLiteral("Id = 'payroll'")), 1);
        QCOMPARE(datasetCount(QStringLiteral("PLPayrollField"), QStringLiteral("Payroll"), QString()), 41);
    }

    // The HR3 accrual query is ordered by the employee where it ended its statement.
    void accrualQueryOrderedByEmployee()
    {
        // Puts a short query with a closing semicolon in place of the seeded one, so that the
        // expected text can be written out in full and does not depend on the seeds.
        m_data->exec(QStringLiteral("UPDATE PLProgramDataset SET DatasetSql = 'select e.EMPNO from EMPLOYEE e;' "
                                    "WHERE TemplateId = 'HR3' AND DatasetName = 'LeaveAccruals'"));
        runVersion(QStringLiteral("4.6.0"));
        // The new clause has to take the place of the semicolon. Added behind it, the clause would
        // stand outside the statement.
        QCOMPARE(value(QStringLiteral("SELECT DatasetSql FROM PLProgramDataset WHERE TemplateId = 'HR3' AND DatasetName = 'LeaveAccruals'")).toString(),
                 QStringLiteral("select e.EMPNO from EMPLOYEE e order by e.EMPNO"));
    }

    // Each delivered query runs over the tables it reads and gives the fields of its dataset.
    void queriesRunOverTheirTables()
    {
        // The tables are built from the query texts, with just the columns each query mentions.
        // This shows that a query parses, names its tables consistently and returns the right
        // columns, but nothing about the data, as no rows are inserted.
        const QMap<QString, QString> queries = deliveredQueries();
        // The patterns rely on how the delivered queries are written: keywords in lower case, an
        // alias after each table, and aliases of one lower-case letter in front of the columns.
        const QRegularExpression source(QStringLiteral("(?:from|join) (\\w+) (\\w+)"));
        const QRegularExpression column(QStringLiteral("\\b([a-z])\\.(\\w+)"));
        const QRegularExpression result(QStringLiteral(" as (\\w+)"));
        for (auto it = queries.begin(); it != queries.end(); ++it) {
            QMap<QString, QString> tableOf; // alias -> table
            for (const auto &match : source.globalMatch(it.value()))
                tableOf.insert(match.captured(2), match.captured(1));
            // Columns by table, found through the alias: in "from EMPLOYEE e", e.EMPNO adds EMPNO
            // to EMPLOYEE. A column is listed once, since CREATE TABLE refuses a repeated name.
            QMap<QString, QStringList> columns;
            for (const auto &match : column.globalMatch(it.value()))
                if (!columns[tableOf.value(match.captured(1))].contains(match.captured(2)))
                    columns[tableOf.value(match.captured(1))] << match.captured(2);
            for (auto table = columns.begin(); table != columns.end(); ++table) {
                // An alias that no "from" or "join" introduced is looked up as an empty table
                // name. It is caught here, with the dataset and version in the message.
                QVERIFY2(!table.key().isEmpty(), qPrintable(it.key()));
                // Queries can share a table but use different columns of it, so the table left by
                // the query before is dropped.
                m_data->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table.key()));
                // The join puts the type between the names and the pattern adds the last one: A
                // and B give "A VARCHAR(40), B VARCHAR(40)".
                m_data->exec(QStringLiteral("CREATE TABLE %1 (%2 VARCHAR(40))").arg(table.key(), table->join(QStringLiteral(" VARCHAR(40), "))));
            }
            Engine::SqlRunResult ran;
            try {
                // A parameter is answered with an empty value, which is enough here because only
                // the columns of the result are looked at.
                ran = Engine::DatabaseSql::run(m_data->database(), it.value(), [](const QString &) { return QVariant(); }, true);
            } catch (const Engine::EngineError &error) {
                // Names the dataset and version next to the database's message. It ends the test,
                // so later queries are not tried after a failure.
                QFAIL(qPrintable(it.key() + QStringLiteral(": ") + error.message()));
            }
            // The names after "as", in the order of the text. Both lists are put in lower case,
            // because a back end may return names in another case, and they are compared in order,
            // so a swapped column fails too.
            QStringList expected;
            for (const auto &match : result.globalMatch(it.value()))
                expected << match.captured(1).toLower();
            QStringList got;
            for (int i = 0; i < ran.record.count(); ++i)
                got << ran.record.fieldName(i).toLower();
            QCOMPARE(got, expected);
        }
    }

    // After the whole sequence every field the versions write for a dataset with a delivered
    // query is one of its columns.
    void fieldsAreColumnsOfTheirQuery()
    {
        // The whole chain has to run first, as only the final query and the final fields of a
        // dataset are compared.
        for (const char *version : versions)
            runVersion(QLatin1String(version));
        const QMap<QString, QString> queries = deliveredQueries();
        const QSet<QString> written = deliveredFields();
        // The datasets already compared, so that one delivered with the same text by two versions
        // is handled once.
        QSet<QString> last;
        QStringList strays;
        for (auto it = queries.begin(); it != queries.end(); ++it) {
            const QString dataset = it.key().section(QLatin1Char('@'), 0, 0);
            const QStringList parts = dataset.split(QLatin1Char('/'));
            const QString stored = m_data->value(QStringLiteral("SELECT DatasetSql FROM PLProgramDataset WHERE TemplateId = '%1' AND "
                                                                "DatasetName = '%2'").arg(parts.at(0), parts.at(1))).toString();
            // A query that is no longer the stored one was replaced or changed by a later
            // statement and is left out. The comparison is by exact text.
            if (stored != it.value() || last.contains(dataset))
                continue;
            last << dataset;
            QSet<QString> results;
            for (const auto &match : QRegularExpression(QStringLiteral(" as (\\w+)")).globalMatch(stored))
                results << match.captured(1).toLower();
            // The table also holds fields from the ready-made templates. Only those found in the
            // set of delivered fields are held against the query, again without regard to case.
            for (const QList<QVariant> &row : m_data->rows(QStringLiteral("SELECT FieldName FROM PLPayrollField WHERE TemplateId = '%1' "
                                                                         "AND DatasetName = '%2'").arg(parts.at(0), parts.at(1))))
                if (written.contains(dataset + QLatin1Char('/') + row.value(0).toString())
                    && !results.contains(row.value(0).toString().toLower()))
                    strays << dataset + QLatin1Char('/') + row.value(0).toString();
        }
        // Guards the test against passing on nothing: if no stored text matched a delivered one,
        // the loop would skip every dataset and find no strays.
        QVERIFY(last.size() >= 15);
        QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QLatin1Char(' '))));
    }

    // A line that cannot be read must stop with an EngineError whose message quotes the whole
    // line, so that the faulty line can be found among many.
    void aLineItCannotReadIsNamed()
    {
        // Each line spoils another part: the name without a dataset, the option in brackets, the
        // kind of row, the step number at the front, and the word after the dataset.
        for (const char *line : {"0 field Attache7 PayrollKey \"P\" (order 1)", "0 rule A/B X = \"54\" (sideways)", "0 fly A/B",
                                 "x field A/B F \"F\"", "0 dataset A/B sometimes keys"}) {
            try {
                // The call has to throw. If it returns, the next line fails the test and names the
                // line that was accepted.
                PayrollRows::readLine(QLatin1String(line));
                QFAIL(line);
            } catch (const Engine::EngineError &error) {
                QVERIFY2(error.message().contains(QLatin1String(line)), qPrintable(error.message()));
            }
        }
    }
};

QTEST_MAIN(TestPayrollTemplateRows)
#include "tst_payrolltemplaterows.moc"
