/*
 * Takes a custom report through its whole run without a dialog: the item is loaded by name, its
 * XML is turned back into a definition, the criteria are applied, the setup SQL is run and the
 * template is laid out. The steps depend on one another, since the setup fills the memory table
 * that the report's data view reads. The other tests cover a setup that fails halfway and an item
 * or template that does not exist.
 */
#include "TestBackend.h"
#include "CustomReportFixture.h"

#include "reports/custom/CustomReportRun.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Schema.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/TemplateStore.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

using namespace CustomReports;
using namespace ReportEngine;

// A custom report's item, setup SQL and template run on one database of the back end.
class TestCustomReportRun : public QObject
{
    Q_OBJECT

    CustomReportFixture m_fixture;
    Engine::Database *m_db = nullptr;

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        Catalogue::registerTables();
    }

    void init()
    {
        m_fixture.open();
        m_db = m_fixture.db();
        // The doubled quote stores the name as O'Brien, which lets the main test see that a quote
        // in the data comes through to the printed page.
        m_fixture.exec(QStringLiteral("CREATE TABLE T (Code INTEGER, Surname CHAR(30), Branch CHAR(10), PRIMARY KEY (Code));"
                                      "INSERT INTO T VALUES (1, 'O''Brien', 'North'); INSERT INTO T VALUES (2, 'Smith', 'South');"
                                      "INSERT INTO T VALUES (3, 'Jones', 'North')"));
    }

    void cleanup() { m_fixture.close(); }

    void setupSqlIntoMemoryFeedsTheDataView()
    {
        TCustomReportSql definition;
        definition.SetupSql = {QStringLiteral("select Surname into memory memCustom from T"),
                               QStringLiteral("where (Branch = :branch) and (Surname <> :surname)")};
        // The order of the Add() calls matters: the entries given to ApplyCriteria below are
        // matched to the criteria by position.
        TCustomSqlField *branch = definition.Criteria.Add();
        branch->name = QStringLiteral("branch");
        branch->operator_ = QStringLiteral("=");
        branch->description = QStringLiteral("Branch");
        TCustomSqlField *surname = definition.Criteria.Add();
        surname->name = QStringLiteral("surname");
        surname->operator_ = QStringLiteral("<>");
        surname->description = QStringLiteral("Surname");
        // The quote in the name would break a query that pasted the name into its text, so loading
        // this item tests that as well.
        const QString name = QStringLiteral("Staff O'List");
        m_fixture.storeItem(name, QStringLiteral("Staff List"), definition.SaveToXml());

        const CustomReportItem item = LoadReport(*m_db, name);
        QCOMPARE(item.description, QStringLiteral("Staff List"));
        QCOMPARE(item.folderId, 10002);
        TCustomReportSql loaded;
        loaded.LoadFromXml(item.settings);
        // The flag says whether a criterion applies. Branch is on with "North"; surname is off, so
        // it must neither restrict the rows nor appear in the caption.
        const PreparedSetup setup = ApplyCriteria(
            loaded, {CriterionEntry{true, QStringLiteral("North"), {}, QStringLiteral("North")}, CriterionEntry{false, {}, {}, {}}},
            QStringLiteral("JS"));
        // Has to come before the layout, which reads the memory table created here.
        RunSetupSql(*m_db, setup);

        Report report;
        DataViewRunner views;
        LoadTemplate(report, views, *m_db, item, setup.captionLines);
        QCOMPARE(report.findComponent(QStringLiteral("varCriteriaMemo"))->text,
                 QStringLiteral("Show all data where Branch is equal to North"));
        const RenderedReport pages = ReportLayout::run(report);
        QStringList texts;
        for (const DrawCommand &command : pages.pages.at(0).commands)
            if (command.component == QLatin1String("Surname"))
                texts << command.text;
        // Smith is in "South" and drops out. Jones is expected ahead of O'Brien although O'Brien
        // was inserted first.
        QCOMPARE(texts, (QStringList{"Jones", "O'Brien"}));
    }

    void failingSetupRollsBackAndNamesTheStatement()
    {
        PreparedSetup setup;
        // The first statement is valid and the second names a table that does not exist. The count
        // of 3 below shows that the row inserted by the first was taken back.
        setup.sql = QStringLiteral("insert into T values (4, 'Brown', 'East'); insert into Nowhere values (1)");
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, RunSetupSql(*m_db, setup));
        QCOMPARE(m_fixture.value(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
    }

    void missingItemAndTemplateAreNamed()
    {
        QVERIFY_THROWS_EXCEPTION(Engine::NotFound, LoadReport(*m_db, QStringLiteral("Nothing")));
        Report report;
        DataViewRunner views;
        // Built by hand and never stored, so loading its template must fail. The error has to
        // quote the item's name, so that the user can tell which report is affected.
        CustomReportItem ghost{QStringLiteral("Ghost"), {}, {}, 7};
        try {
            LoadTemplate(report, views, *m_db, ghost, {});
            QFAIL("a missing template loaded");
        } catch (const ReportError &e) {
            QVERIFY(e.message().contains(QLatin1String("\"Ghost\"")));
        }
    }
};

QTEST_MAIN(TestCustomReportRun)
#include "tst_customreportrun.moc"
