/*
 * Takes a database of the 3.1.0 layout through the complete upgrade to 5.6.1 and checks the
 * outcome from two sides: stored columns and carried rows in one test, seeded rows against the
 * delivered files in the other. Each test gets a fresh fixture and adds rows of its own where it
 * needs them. The driver is handed the fixture's location, and the checks read the result back
 * through the same fixture. Rows meant to be converted must therefore be inserted before
 * upgradeFromTheOldest is called.
 */
#include "admin/upgrade/UpgradeBaseline.h"
#include "admin/upgrade/UpgradeDriver.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "UpgradeFixture.h"
#include "engine/Database.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/CodeLists.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const Upgrade::Version Oldest{3, 1, 0};
// The log query in endsAtTheCatalogue spells this version out as text, so the two have to change
// together.
const Upgrade::Version Program{5, 6, 1};

// What a back end keeps of a declared type: an auto-increment column reads back as an integer,
// and on the server a picture column that a table rebuild copied reads back as plain binary.
bool sameStoredType(Engine::FieldType declared, Engine::FieldType stored)
{
    using Engine::FieldType;
    // The order of the arguments matters: declared AutoInc stored as Integer passes, while
    // declared Integer stored as AutoInc is still a mismatch.
    return (declared == FieldType::AutoInc && stored == FieldType::Integer)
        || (TestBackend::isPostgres() && declared == FieldType::Graphic && stored == FieldType::Blob);
}

} // namespace

// The whole chain from the oldest layout it takes: the tables end as the catalogue declares
// them, and the rows the items seed are the delivered ones.
class TestUpgradeChain : public QObject
{
    Q_OBJECT
    std::unique_ptr<UpgradeFixture> m_data;

    QVariant value(const QString &sql) { return m_data->value(sql); }
    void insert(const QString &table, const QVariantMap &values) { m_data->insert(table, values); }

    void upgradeFromTheOldest()
    {
        // Not passed to the driver, yet it must exist before the call: it collects the dialogs
        // raised, and one dialog is enough to fail the run.
        ScriptedUiServices ui;
        QVERIFY(!FirstTimeCustom::UpgradeDatabaseAt(m_data->location(), Oldest, Program));
        QVERIFY(ui.dialogs.isEmpty());
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        m_data = std::make_unique<UpgradeFixture>();
        m_data->useLayoutOf(Oldest);
    }
    void cleanup() { m_data.reset(); }

    void endsAtTheCatalogue()
    {
        // View choices 0, 2 and 3 are the old numbering; the checks below expect 1, 4 and 8, that
        // is 1 shifted left by the old choice.
        for (const auto &[code, view] : {std::pair{"ALL", 0}, std::pair{"MINE", 2}, std::pair{"LEVEL", 3}})
            insert(QStringLiteral("User"), {{QStringLiteral("Code"), QLatin1String(code)}, {QStringLiteral("ViewWhich"), view},
                                            {QStringLiteral("HRSecurity"), QString(560, QLatin1Char('N'))}});
        insert(QStringLiteral("Contact"), {{QStringLiteral("Code"), 5}, {QStringLiteral("FullName"), QStringLiteral("Old")}});
        insert(QStringLiteral("Staff"), {{QStringLiteral("Code"), 1}, {QStringLiteral("ContactCode"), 5},
                                         {QStringLiteral("Surname"), QStringLiteral("Smith")}, {QStringLiteral("FirstName"), QStringLiteral("Ann")}});
        // Two rows share Code 3, so the renumbering has a duplicate to resolve: one keeps 3 and
        // the other becomes 4.
        for (const int staff : {1, 2})
            insert(QStringLiteral("Education"), {{QStringLiteral("Code"), 3}, {QStringLiteral("StaffCode"), staff}});
        insert(QStringLiteral("Incident"), {{QStringLiteral("Code"), 7}});
        insert(QStringLiteral("IncidentEmployee"), {{QStringLiteral("Code"), 1}, {QStringLiteral("IncidentCode"), 7},
                                                    {QStringLiteral("ContactCode"), 5}});

        upgradeFromTheOldest();

        // The table check at the end adds nothing an item should have made.
        const QString log = value(QStringLiteral("SELECT UpgError FROM Upgrade WHERE Version = '5.6.1'")).toString();
        QVERIFY2(!log.contains(QStringLiteral("The table check added")), qPrintable(log));
        // Gathered first and reported together, so one run shows every wrong column instead of
        // stopping at the first.
        QStringList mismatches;
        for (const Engine::TableDef &declared : Catalogue::tables()) {
            if (!m_data->database().tableExists(declared.name))
                continue;
            // The walk goes from stored to declared, so it finds undeclared columns and wrong
            // types; a column the items failed to make is the business of the log check above.
            for (const Engine::ColumnDef &stored : m_data->database().storedColumns(declared.name)) {
                const Engine::ColumnDef *column = declared.column(stored.name);
                if (!column)
                    mismatches << declared.name + QLatin1Char('.') + stored.name + QStringLiteral(" is not declared");
                else if (column->type != stored.type && !sameStoredType(column->type, stored.type))
                    mismatches << QStringLiteral("%1.%2 %3 not %4").arg(declared.name, stored.name)
                                      .arg(int(stored.type)).arg(int(column->type));
            }
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));

        // Users keep their view scope; names and victims come through.
        QCOMPARE(value(QStringLiteral("SELECT ViewWhich FROM \"User\" WHERE Code = 'MINE'")).toInt(), 4);
        QCOMPARE(value(QStringLiteral("SELECT ViewWhich FROM \"User\" WHERE Code = 'LEVEL'")).toInt(), 8);
        QCOMPARE(value(QStringLiteral("SELECT ViewWhich FROM \"User\" WHERE Code = 'ALL'")).toInt(), 1);
        // The contact began as "Old"; the name now comes from the linked staff row as surname,
        // comma, first name.
        QCOMPARE(value(QStringLiteral("SELECT FullName FROM Contact WHERE Code = 5")).toString(), QStringLiteral("Smith, Ann"));
        QCOMPARE(m_data->rows(QStringLiteral("SELECT IncidentCode, ContactCode FROM IncidentEmployee")),
                 (QList<QList<QVariant>>{{7, 5}}));
        QCOMPARE(m_data->rows(QStringLiteral("SELECT Code FROM Education ORDER BY Code")), (QList<QList<QVariant>>{{3}, {4}}));
        // Counts the versions marked as upgraded, so the number moves when a recorded step joins
        // or leaves the chain.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Upgrade WHERE Upgraded = True")).toInt(), 42);
    }

    // Set PESAF_WRITE_UPGRADE_BASELINE to a folder to write the files anew.
    void seedsTheDeliveredRows()
    {
        upgradeFromTheOldest();
        const QMap<QString, QString> made = UpgradeBaseline::filesOf(m_data->database());
        if (const QString folder = qEnvironmentVariable("PESAF_WRITE_UPGRADE_BASELINE"); !folder.isEmpty()) {
            for (auto it = made.begin(); it != made.end(); ++it) {
                QFile file(QDir(folder).filePath(it.key() + QStringLiteral(".rows")));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(it.value().toUtf8());
            }
            // Skipping ends the test here, so fresh files are not compared with the delivered ones
            // in the same run.
            QSKIP("the delivered rows were written anew");
        }
        const QMap<QString, QString> delivered = UpgradeBaseline::deliveredFiles();
        // Both key lists come sorted out of the maps. They are compared first because the last
        // loop walks only the made tables and would miss a delivered one that was not made.
        QCOMPARE(made.keys(), delivered.keys());
        // Every list the scripts seed is one the catalogue knows.
        for (const QVariantList &list : UpgradeBaseline::parse(QStringLiteral("Table"), made.value(QStringLiteral("Table"))).values)
            QVERIFY2(Catalogue::codeList(list.value(0).toInt()), qPrintable(list.value(1).toString()));
        // In any order: the back ends sort texts alike only in part.
        const auto rowsOf = [](const QString &table, const QString &text) {
            QStringList rows;
            for (const QVariantList &row : UpgradeBaseline::parse(table, text).values) {
                QStringList values;
                // Spelling out NULL keeps a null apart from an empty text: 1 and null give
                // "1|NULL", 1 and an empty text give "1|".
                for (const QVariant &value : row)
                    values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
                rows << values.join(QLatin1Char('|'));
            }
            rows.sort();
            return rows;
        };
        for (auto it = made.begin(); it != made.end(); ++it)
            QCOMPARE(rowsOf(it.key(), it.value()), rowsOf(it.key(), delivered.value(it.key())));
    }
};

QTEST_MAIN(TestUpgradeChain)
#include "tst_upgradechain.moc"
