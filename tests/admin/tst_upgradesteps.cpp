/*
 * Runs the upgrade steps singly against the fixture's database and compares the rows, columns and
 * files they leave with expected values. A typical test opens an upgrade session, on an older
 * layout where the step needs one, inserts a few rows, calls the step and reads the outcome back
 * through SQL. The fixture in m_data is the state the helpers and tests share, and it is rebuilt
 * for each test. Two tests take their cases from data tables, and the checks on settings files
 * apply when the backend is not PostgreSQL.
 */
#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/CustomSteps.h"
#include "admin/upgrade/PayrollTemplates.h"
#include "admin/upgrade/UpgradeRunner.h"

#include "TestBackend.h"
#include "UpgradeFixture.h"
#include "engine/Database.h"
#include "engine/TransactionScope.h"
#include "foundation/neighbours/PayrollServices.h"
#include "payroll/link/PayrollLinkServices.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

Q_DECLARE_METATYPE(Upgrade::Version)

namespace {

// Builds a rights string in the form the tests store in HRSecurity: one letter per right, N unless
// its position is listed. Positions count from 0 and must be below length. For example, rights(5,
// {1, 3}) gives NYNYN.
QString rights(int length, const QList<int> &granted = {})
{
    QString text(length, QLatin1Char('N'));
    for (int position : granted)
        text[position] = QLatin1Char('Y');
    return text;
}

} // namespace

// The custom and shared steps on their own, on the layout of the version before theirs.
class TestUpgradeSteps : public QObject
{
    Q_OBJECT
    std::unique_ptr<UpgradeFixture> m_data;

    QVariant value(const QString &sql, const QVariantMap &values = {}) { return m_data->value(sql, values); }
    void insert(const QString &table, const QVariantMap &values) { m_data->insert(table, values); }

    // The layout is chosen before the session opens, so that the step meets the tables as the
    // given version had them. Step 2 brings 3.3.0 and gets 3.2.0 here; step 4 brings 3.4.0 and
    // gets 3.3.9. Tests that call openUpgradeSession directly stay on the layout the fixture
    // starts with.
    void onLayoutOf(const Upgrade::Version &version)
    {
        m_data->useLayoutOf(version);
        m_data->openUpgradeSession();
    }

    QString userRights(const QString &code)
    {
        // User is a reserved word in PostgreSQL, so the table name has to stay in double quotes.
        return value(QStringLiteral("SELECT HRSecurity FROM \"User\" WHERE Code = :Code"), {{QStringLiteral("Code"), code}})
            .toString();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // Qt Test calls init before and cleanup after each test function and each data row, so m_data
    // is set only while a test runs and no fixture is reused.
    void init() { m_data = std::make_unique<UpgradeFixture>(); }
    void cleanup() { m_data.reset(); }

    void emptyStepsChangeNothing()
    {
        m_data->openUpgradeSession();
        // Taken after the session is open, so that nothing the opening itself does to the tables
        // can be mistaken for the work of a step.
        const QStringList tables = m_data->database().tableNames();
        // A single known row: the count of 1 at the end fails if one of these steps adds codes or
        // deletes this one.
        insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), 750}});
        for (int number : {0, 8, 10, 25, 36})
            Upgrade::UpgradeStep(number);
        QCOMPARE(m_data->database().tableNames(), tables);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TableCode")).toInt(), 1);
    }

    void payrollTemplatesRunThroughTheUpgradeRunner()
    {
        m_data->openUpgradeSession();
        PayrollLinkServices link;
        PayrollServices::install(&link);
        // Locals are destroyed in reverse order, so the guard uninstalls link before link itself
        // goes out of scope; otherwise PayrollServices would be left with a dangling pointer. The
        // guard also runs when a failing QCOMPARE returns early.
        const auto restore = qScopeGuard([] { PayrollServices::install(nullptr); });
        // The templates are inserted inside a transaction scope, which is committed before the
        // rows are counted.
        Engine::TransactionScope item(&Custom::UpgradeDatabase());
        Upgrade::InsertPayrollTemplates();
        item.commit();
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PLTemplate")).toInt(), 12);
        QCOMPARE(value(QStringLiteral("SELECT Name FROM PLTemplate WHERE Id = 'Myob'")).toString(), QStringLiteral("Myob"));
    }

    // 3.3.0: columns, rights, attachment tabs, companies of contacts and remuneration totals.
    void step2()
    {
        onLayoutOf({3, 2, 0});
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("JSMITH")},
                                        {QStringLiteral("HRSecurity"), rights(571, {331})}});
        // These codes show how the suffixes are mapped: _1 becomes _2 and _3 becomes _4, while _4
        // and the code without a suffix stay as they are. The Code values 1 to 4 keep the rows in
        // this order for the comparison after the step.
        const QStringList codes = {"HROHSIncide7_1", "HROHSIncide7_3", "HROHSIncide7_4", "HROHSIncide7"};
        for (int i = 0; i < codes.size(); ++i)
            insert(QStringLiteral("Attachment"), {{QStringLiteral("Code"), i + 1}, {QStringLiteral("AttachCode"), codes.at(i)}});
        // The step has to follow ReportBy 5 to this contact and copy its company, so
        // ReportByCompanyCode must end up as 9.
        insert(QStringLiteral("Contact"), {{QStringLiteral("Code"), 5}, {QStringLiteral("CompanyCode"), 9}});
        insert(QStringLiteral("CommitteeIssue"), {{QStringLiteral("Code"), 1}, {QStringLiteral("ReportBy"), 5}});
        // The incident's employee row points to this contact through ContactCode 6, and the step
        // must carry its JobPosition over to PositionAtTime.
        insert(QStringLiteral("Contact"), {{QStringLiteral("Code"), 6}, {QStringLiteral("JobPosition"), QStringLiteral("Driver")}});
        insert(QStringLiteral("Incident"), {{QStringLiteral("Code"), 1}, {QStringLiteral("OccurDate"), QDate(2020, 5, 1)}});
        insert(QStringLiteral("IncidentEmployee"), {{QStringLiteral("Code"), 1}, {QStringLiteral("IncidentCode"), 1},
                                                    {QStringLiteral("ContactCode"), 6}});
        insert(QStringLiteral("Staff"), {{QStringLiteral("Code"), 1}});
        // This row has no AmountTotal, so its total has to be worked out as 100 + 10 = 110, while
        // the next row already brings 50. Staff 1 must then get RemAmount 100 + 50 = 150 and
        // RemAmountTotal 110 + 50 = 160.
        insert(QStringLiteral("Remuneration"), {{QStringLiteral("Code"), 1}, {QStringLiteral("StaffCode"), 1},
                                                {QStringLiteral("Indicator"), 1059}, {QStringLiteral("Amount"), 100.0},
                                                {QStringLiteral("OnCost"), 10.0}});
        insert(QStringLiteral("Remuneration"), {{QStringLiteral("Code"), 2}, {QStringLiteral("StaffCode"), 1},
                                                {QStringLiteral("Indicator"), 1059}, {QStringLiteral("Amount"), 50.0},
                                                {QStringLiteral("AmountTotal"), 50.0}});
        // Entry 820 exists before the step with its own description, which shows that the step
        // leaves an existing entry's text alone.
        insert(QStringLiteral("Table"), {{QStringLiteral("Table"), 820}, {QStringLiteral("Description"), QStringLiteral("Own")}});

        Upgrade::UpgradeStep(2);

        const QString shifted = userRights(QStringLiteral("JSMITH"));
        // Only position 331 was granted before the step, yet both of its neighbours, 330 and 332,
        // must read Y afterwards.
        QCOMPARE(shifted.at(330), QLatin1Char('Y'));
        QCOMPARE(shifted.at(332), QLatin1Char('Y'));
        QStringList after;
        for (const auto &row : m_data->rows(QStringLiteral("SELECT AttachCode FROM Attachment ORDER BY Code")))
            after << row.value(0).toString();
        QCOMPARE(after, (QStringList{"HROHSIncide7_2", "HROHSIncide7_4", "HROHSIncide7_4", "HROHSIncide7"}));
        QCOMPARE(value(QStringLiteral("SELECT ReportByCompanyCode FROM CommitteeIssue")).toInt(), 9);
        QCOMPARE(value(QStringLiteral("SELECT PositionAtTime FROM IncidentEmployee")).toString(), QStringLiteral("Driver"));
        QCOMPARE(value(QStringLiteral("SELECT RemAmount FROM Staff")).toDouble(), 150.0);
        QCOMPARE(value(QStringLiteral("SELECT RemAmountTotal FROM Staff")).toDouble(), 160.0);
        QCOMPARE(value(QStringLiteral("SELECT AmountTotalPlusFBT FROM Remuneration WHERE Code = 1")).toDouble(), 110.0);
        QCOMPARE(value(QStringLiteral("SELECT Description FROM \"Table\" WHERE \"Table\" = 820")).toString(),
                 QStringLiteral("Own"));
        QCOMPARE(value(QStringLiteral("SELECT DescriptionShort FROM TableCode WHERE Code = 316")).toString(),
                 QStringLiteral("ComPol"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ReportFields WHERE Number = 461")).toInt(), 8);
        QVERIFY(m_data->database().tableExists(QStringLiteral("LocationPolicy")));
    }

    // 3.4.0: a leaver held two positions at the termination date.
    void step4()
    {
        onLayoutOf({3, 3, 9});
        insert(QStringLiteral("Staff"), {{QStringLiteral("Code"), 1}, {QStringLiteral("TerminateFlag"), true},
                                         {QStringLiteral("TerminateDate"), QDate(2020, 6, 30)}});
        // The contrast to the leaver: this person is still employed and has no employment rows, so
        // PositionPrevious is expected to be the plain Position text, Clerk.
        insert(QStringLiteral("Staff"), {{QStringLiteral("Code"), 2}, {QStringLiteral("TerminateFlag"), false},
                                         {QStringLiteral("Position"), QStringLiteral("Clerk")}});
        // Builds two complete chains for staff 1: positions 21 and 22, linked through
        // PositionStaff 11 and 12 to employments 1 and 2. Both employments start in January 2019
        // and get no end date, so both are still running at the termination on 30 June 2020.
        for (int i : {1, 2}) {
            insert(QStringLiteral("Position"), {{QStringLiteral("Code"), 20 + i}, {QStringLiteral("LocLevelDescription1"), QStringLiteral("Head")}});
            insert(QStringLiteral("PositionStaff"), {{QStringLiteral("Code"), 10 + i}, {QStringLiteral("PositionCode"), 20 + i}});
            insert(QStringLiteral("Employment"), {{QStringLiteral("Code"), i}, {QStringLiteral("StaffCode"), 1},
                                                  {QStringLiteral("PositionStaffCode"), 10 + i},
                                                  {QStringLiteral("PositionDescription"), QStringLiteral("Role %1").arg(i)},
                                                  {QStringLiteral("FromDate"), QDate(2019, 1, i)}});
        }

        Upgrade::UpgradeStep(4);

        const auto leaver = m_data->rows(QStringLiteral("SELECT LocNameWithParentsPrevious, PositionCountPrevious, "
                                                        "PositionCurrentCodesPrevious, PositionPrevious FROM Staff WHERE Code = 1"));
        // With two positions the location name is replaced by a fixed marker, although both
        // positions were given the same description, Head. The position codes and role names are
        // instead joined with semicolons, lowest code first.
        QCOMPARE(leaver.first().value(0).toString(), QStringLiteral("*** Multi"));
        QCOMPARE(leaver.first().value(1).toInt(), 2);
        QCOMPARE(leaver.first().value(2).toString(), QStringLiteral("21;22"));
        QCOMPARE(leaver.first().value(3).toString(), QStringLiteral("Role 1;Role 2"));
        QCOMPARE(value(QStringLiteral("SELECT PositionPrevious FROM Staff WHERE Code = 2")).toString(), QStringLiteral("Clerk"));
    }

    void step5()
    {
        m_data->openUpgradeSession();
        // The two users differ in position 557: ADMIN holds 552 and 557, JSMITH holds 552 alone.
        // ADMIN must lose both, while JSMITH must keep 552.
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("ADMIN")}, {QStringLiteral("HRSecurity"), rights(571, {552, 557})}});
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("JSMITH")}, {QStringLiteral("HRSecurity"), rights(571, {552})}});
        // The row starts without a ContactTypeAlias, which the step must fill with Employee for
        // this table and field.
        insert(QStringLiteral("rbField"), {{QStringLiteral("TableName"), QStringLiteral("education.DAT")},
                                           {QStringLiteral("FieldName"), QStringLiteral("StaffCode")}});
        Upgrade::UpgradeStep(5);
        const QString admin = userRights(QStringLiteral("ADMIN"));
        // The step lengthens the string by four letters, 571 + 4 = 575.
        QCOMPARE(admin.size(), 575);
        QCOMPARE(admin.at(552), QLatin1Char('N'));
        QCOMPARE(admin.at(557), QLatin1Char('N'));
        // The first 571 letters must come through unchanged, with the four added rights all
        // granted.
        QCOMPARE(userRights(QStringLiteral("JSMITH")), rights(571, {552}) + QStringLiteral("YYYY"));
        QCOMPARE(value(QStringLiteral("SELECT ContactTypeAlias FROM rbField")).toString(), QStringLiteral("Employee"));
    }

    void step9PrescriptionLists_data()
    {
        // Each row runs step9PrescriptionLists once on its own fixture. The flag decides whether
        // lists numbered 600 and 602 are there before the step.
        QTest::addColumn<bool>("ownLists");
        QTest::newRow("new lists") << false;
        QTest::newRow("the installation's own lists renumbered") << true;
    }

    void step9PrescriptionLists()
    {
        QFETCH(bool, ownLists);
        m_data->openUpgradeSession();
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("JSMITH")}, {QStringLiteral("HRSecurity"), rights(570, {44})}});
        if (ownLists) {
            // Lists 600 and 602 belong to the installation, and entry 7001 hangs under 602. When
            // the step moves 602 to 335, the entry's ParentCode has to move with it, or the entry
            // would point to a list that no longer exists.
            insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), 600}, {QStringLiteral("DescriptionShort"), QStringLiteral("Prescript")}});
            insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), 602}, {QStringLiteral("DescriptionShort"), QStringLiteral("Dose")}});
            insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), 7001}, {QStringLiteral("ParentCode"), 602}});
        }
        Upgrade::UpgradeStep(9);
        const QString after = userRights(QStringLiteral("JSMITH"));
        // The string grows by one letter, from 570 to 571. Only position 44 was granted
        // beforehand, and Y is expected at 45 and at 558.
        QCOMPARE(after.size(), 571);
        QCOMPARE(after.at(558), QLatin1Char('Y'));
        QCOMPARE(after.at(45), QLatin1Char('Y'));
        QCOMPARE(value(QStringLiteral("SELECT Protected FROM TableCode WHERE Code = 330")).toString(), QStringLiteral("N"));
        // Code 335 must exist in both cases. It carries the installation's own name when its list
        // was moved there, and the delivered name otherwise.
        QCOMPARE(value(QStringLiteral("SELECT DescriptionShort FROM TableCode WHERE Code = 335")).toString(),
                 ownLists ? QStringLiteral("Dose") : QStringLiteral("DosageType"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TableCode WHERE Code = 600")).toInt(), 0);
        if (ownLists)
            QCOMPARE(value(QStringLiteral("SELECT ParentCode FROM TableCode WHERE Code = 7001")).toInt(), 335);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ReportFields WHERE Number = 750")).toInt(), 11);
    }

    void sharedStep4OnlyCleansUp()
    {
        m_data->openUpgradeSession();
        // The pairs are code and parent code. One of the three rows may survive the step, while
        // the row numbered 750 in Table, a different table, must stay.
        for (const auto &[code, parent] : QList<QPair<int, int>>{{750, 0}, {1200, 760}, {60, 25}})
            insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), code}, {QStringLiteral("ParentCode"), parent}});
        insert(QStringLiteral("Table"), {{QStringLiteral("Table"), 750}});
        Upgrade::UpgradeCommonFiles(4);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM TableCode")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM \"Table\"")).toInt(), 1);
    }

    // 3.5.0's shared step: the report library's folders, the user settings and the group flag.
    void sharedStep5()
    {
        onLayoutOf({3, 4, 9});
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("GRP")}, {QStringLiteral("Type"), QStringLiteral("G")},
                                        {QStringLiteral("GroupFlag"), true}});
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("JSMITH")}, {QStringLiteral("Type"), QStringLiteral("U")}});
        // Folders 34 and 37 have CanDelete off; 500 and 501 have it on, with 501 nested in 500.
        // The two kinds are renumbered differently, and the nesting shows whether parent links
        // follow.
        for (const auto &[folder, parent, own] : QList<std::tuple<int, int, bool>>{{34, 0, false}, {37, 0, false},
                                                                                   {500, 0, true}, {501, 500, true}})
            insert(QStringLiteral("rbFolder"), {{QStringLiteral("FolderId"), folder}, {QStringLiteral("ParentId"), parent},
                                                {QStringLiteral("CanDelete"), own}});
        insert(QStringLiteral("rbItem"), {{QStringLiteral("ItemId"), 1}, {QStringLiteral("FolderId"), 34}});
        insert(QStringLiteral("rbItem"), {{QStringLiteral("ItemId"), 2}, {QStringLiteral("FolderId"), 501}});
        const QString settings = QDir(m_data->location().CustomDir).filePath(QStringLiteral("HR_JSMITH.ini"));
        if (!m_data->isPostgres()) {
            // The file lives in this inner block so that its destructor closes it and the text
            // reaches the disk before the step runs.
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Grid]\r\nWidth=5\r\n");
        }

        {
            Engine::TransactionScope item(&Custom::UpgradeDatabase());
            Upgrade::UpgradeCommonFiles(5);
            QVERIFY(m_data->isPostgres() || QFile::exists(settings)); // renamed only once the item is committed
            item.commit();
        }

        // Report 1 leaves folder 34 for 38, because number 34 is now the folder named Email.
        QCOMPARE(value(QStringLiteral("SELECT FolderId FROM rbItem WHERE ItemId = 1")).toInt(), 38);
        QCOMPARE(value(QStringLiteral("SELECT Name FROM rbFolder WHERE FolderId = 34")).toString(), QStringLiteral("Email"));
        // The folders with CanDelete on move up by 10000: 500 becomes 10500 and 501 becomes 10501.
        // The child's ParentId and the FolderId of report 2 must change too, or both would still
        // refer to the old numbers.
        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 10501")).toInt(), 10500);
        QCOMPARE(value(QStringLiteral("SELECT FolderId FROM rbItem WHERE ItemId = 2")).toInt(), 10501);
        QVERIFY(value(QStringLiteral("SELECT GroupFlag FROM \"User\" WHERE Code = 'GRP'")).toBool());
        QCOMPARE(value(QStringLiteral("SELECT KeyFieldName FROM rbTable WHERE TableName = 'Location.DAT'")).toString(),
                 QStringLiteral("Code"));
        if (!m_data->isPostgres()) {
            // The text of HR_JSMITH.ini has to arrive in the row of the user its name contains,
            // while the file itself remains under a name ending in _old.
            QVERIFY(value(QStringLiteral("SELECT IniSettings FROM \"User\" WHERE Code = 'JSMITH'")).toString().contains(
                QStringLiteral("Width=5")));
            QVERIFY(!QFile::exists(settings));
            QVERIFY(QFile::exists(settings + QStringLiteral("_old")));
        }
    }

    void sharedStep5RolledBackKeepsTheSettingsFile()
    {
        if (m_data->isPostgres())
            QSKIP("the settings files are read beside the SQLite files");
        onLayoutOf({3, 4, 9});
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("JSMITH")}, {QStringLiteral("Type"), QStringLiteral("U")}});
        const QString settings = QDir(m_data->location().CustomDir).filePath(QStringLiteral("HR_JSMITH.ini"));
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Grid]\r\nWidth=5\r\n");
        // Unlike in the previous test, the QFile stays in scope until the end, so it has to be
        // closed by hand for the text to be on disk before the step.
        file.close();
        {
            // The scope ends without a commit, so the step's database work is undone. The file
            // must then keep its name, because the copy of the settings in the database is gone
            // with the rollback.
            Engine::TransactionScope item(&Custom::UpgradeDatabase());
            Upgrade::UpgradeCommonFiles(5);
        }
        QVERIFY(QFile::exists(settings));
        QVERIFY(!QFile::exists(settings + QStringLiteral("_old")));
    }

    void sharedStep5TurnsATextGroupFlagIntoABoolean()
    {
        onLayoutOf({3, 4, 9});
        // Changes the column to two-character text so that the step has something to convert: "-1"
        // must turn into true and "0" into false.
        m_data->exec(QStringLiteral("ALTER TABLE \"User\" REDEFINE GroupFlag CHAR(2)"));
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("GRP")}, {QStringLiteral("GroupFlag"), QStringLiteral("-1")}});
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("JSMITH")}, {QStringLiteral("GroupFlag"), QStringLiteral("0")}});
        Upgrade::UpgradeCommonFiles(5);
        // Sorting by Code puts GRP before JSMITH, so index 0 is the user with "-1".
        const auto flags = m_data->rows(QStringLiteral("SELECT GroupFlag FROM \"User\" ORDER BY Code"));
        QCOMPARE(flags.value(0).value(0), QVariant(true));
        QCOMPARE(flags.value(1).value(0), QVariant(false));
        // Starts as false, so the test fails when the column is missing as well as when it has
        // another type. The two values alone would not prove how the column is stored.
        bool boolean = false;
        for (const Engine::ColumnDef &column : m_data->database().storedColumns(QStringLiteral("User")))
            if (column.name == QLatin1String("GroupFlag"))
                boolean = column.type == Engine::FieldType::Boolean;
        QVERIFY(boolean);
    }

    void fieldDictionaryMerge_data()
    {
        // The delivered captions are what the update brings, and the last two columns are what
        // rbField must hold afterwards. The stored row starts as Mine and Old in every case.
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("deliveredUserAlias");
        QTest::addColumn<QString>("deliveredFieldAlias");
        QTest::addColumn<QString>("userAlias");
        QTest::addColumn<QString>("fieldAlias");
        // New is delivered against the stored Mine, but the system caption is Old on both sides,
        // so the users' Mine survives.
        QTest::newRow("only the users' caption differs") << "4.2.0" << "Staff.DAT" << "New" << "Old" << "Mine" << "Old";
        QTest::newRow("the system's caption differs") << "4.2.0" << "Staff.DAT" << "Mine" << "New" << "Mine" << "New";
        // The delivered captions equal those of the first row, but for this version and table the
        // users' caption is overwritten: Mine becomes New.
        QTest::newRow("4.1.0's leave tables") << "4.1.0" << "LEAVE.DAT" << "New" << "Old" << "New" << "Old";
    }

    void fieldDictionaryMerge()
    {
        QFETCH(QString, version);
        QFETCH(QString, table);
        QFETCH(QString, deliveredUserAlias);
        QFETCH(QString, deliveredFieldAlias);
        m_data->openUpgradeSession();
        Upgrade::MergeFieldDefinitionUpdates(version); // no delivered table: nothing
        m_data->exec(QStringLiteral("CREATE TABLE upd_rbfield (Id INTEGER, TableName CHAR(60), FieldName CHAR(60), "
                                    "FieldAlias CHAR(60), UserAlias CHAR(60), IgnoreFlag BOOLEAN, Selectable CHAR(1), "
                                    "Searchable CHAR(1), Sortable CHAR(1), DataType CHAR(60), ContactType CHAR(1), "
                                    "ContactTypeAlias CHAR(60), AutoSearch CHAR(1), Mandatory CHAR(1), MappedField "
                                    "CHAR(30), Importable BOOLEAN, ImportCategory CHAR(20), ImportVisible BOOLEAN)"));
        // The stored row and both delivered rows share Id 7, so the Id cannot tell the fields
        // apart; FieldName does.
        const QVariantMap common = {{QStringLiteral("Id"), 7}, {QStringLiteral("TableName"), table},
                                    {QStringLiteral("FieldName"), QStringLiteral("Code")},
                                    {QStringLiteral("ImportVisible"), false}};
        QVariantMap delivered = common;
        delivered.insert(QStringLiteral("UserAlias"), deliveredUserAlias);
        delivered.insert(QStringLiteral("FieldAlias"), deliveredFieldAlias);
        insert(QStringLiteral("upd_rbfield"), delivered);
        // A delivered field that rbField does not have yet; the merge must add it exactly once.
        QVariantMap fresh = delivered;
        fresh[QStringLiteral("FieldName")] = QStringLiteral("Extra");
        fresh[QStringLiteral("FieldAlias")] = QStringLiteral("Extra");
        insert(QStringLiteral("upd_rbfield"), fresh);
        QVariantMap stored = common;
        stored.insert(QStringLiteral("UserAlias"), QStringLiteral("Mine"));
        stored.insert(QStringLiteral("FieldAlias"), QStringLiteral("Old"));
        insert(QStringLiteral("rbField"), stored);

        Upgrade::MergeFieldDefinitionUpdates(version);

        const auto row = m_data->rows(QStringLiteral("SELECT UserAlias, FieldAlias FROM rbField WHERE FieldName = 'Code'"));
        // QTEST compares with the named column of the current data row, which is why userAlias and
        // fieldAlias are not fetched above.
        QTEST(row.first().value(0).toString(), "userAlias");
        QTEST(row.first().value(1).toString(), "fieldAlias");
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM rbField WHERE FieldName = 'Extra'")).toInt(), 1);
        QVERIFY(m_data->database().tableExists(QStringLiteral("upd_rbfield"))); // kept for the later items
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after it, as
// the next line does.
QTEST_MAIN(TestUpgradeSteps)
#include "tst_upgradesteps.moc"
