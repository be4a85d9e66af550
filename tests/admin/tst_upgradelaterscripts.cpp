/*
 * Runs the version scripts from 4.8.0 to 5.6.0 directly, without the driver, and checks what they
 * do to existing rows, columns and seeded data. A test first calls onLayoutOf, which builds the
 * older layout and opens the upgrade session, then inserts the rows to be converted, calls the
 * script and reads the result back through the fixture. The scripts take no arguments, so they
 * depend on that session being open. A new fixture is made before each test and each data row, so
 * nothing carries over between them.
 */
#include "admin/upgrade/DeliveredFiles.h"
#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionScripts.h"
#include "admin/upgrade/scripts/RenumberDuplicateCodes.h"

#include "TestBackend.h"
#include "UpgradeFixture.h"
#include "engine/Database.h"
#include "shared/catalogue/Catalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The version scripts from 4.8.0 on, each on the layout of the version before its own.
class TestUpgradeLaterScripts : public QObject
{
    Q_OBJECT
    std::unique_ptr<UpgradeFixture> m_data;

    QVariant value(const QString &sql, const QVariantMap &values = {}) { return m_data->value(sql, values); }
    void insert(const QString &table, const QVariantMap &values) { m_data->insert(table, values); }
    void exec(const QString &sql) { m_data->exec(sql); }
    // Takes the first field of each row as text, in the order the query gives. A null becomes an
    // empty string, so a test cannot tell the two apart through this helper.
    QStringList column(const QString &sql)
    {
        QStringList values;
        for (const auto &row : m_data->rows(sql))
            values << row.value(0).toString();
        return values;
    }
    bool hasColumn(const QString &table, const QString &name)
    {
        // Case is ignored because a back end may fold unquoted names, as PostgreSQL does to lower
        // case, while the tests use the catalogue's spelling.
        for (const Engine::ColumnDef &c : m_data->database().storedColumns(table))
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // The order is fixed: the session works on the layout just built, and the delivered files are
    // loaded into the database that the session opened. The notes are taken last and thrown away,
    // so that v4_8_0 counts only what its own script leaves.
    void onLayoutOf(const Upgrade::Version &version)
    {
        m_data->useLayoutOf(version);
        m_data->openUpgradeSession();
        Upgrade::loadDeliveredFiles(Custom::UpgradeDatabase());
        Upgrade::takeItemNotes();
    }

    void addContact(int code, const QString &name, int company = 0)
    {
        insert(QStringLiteral("Contact"), {{QStringLiteral("Code"), code}, {QStringLiteral("FullName"), name},
                                           {QStringLiteral("CompanyCode"), company}});
    }
    // Links a contact to an incident. Without bodyParts the column gets a null string, which
    // v5_6_0 uses for a victim that must add nothing to the joined list.
    void addVictim(int code, int incident, int contact, const QString &bodyParts = QString())
    {
        insert(QStringLiteral("IncidentEmployee"), {{QStringLiteral("Code"), code}, {QStringLiteral("IncidentCode"), incident},
                                                    {QStringLiteral("ContactCode"), contact},
                                                    {QStringLiteral("BodyParts"), bodyParts}});
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init() { m_data = std::make_unique<UpgradeFixture>(); }
    void cleanup() { m_data.reset(); }

    void renumberDuplicateCodes_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("counter");
        // The first 1, the first 2 and the 5 keep their codes. The three surplus rows are numbered
        // on from the highest code, 5, and get 6, 7 and 8, and the counter ends at the last number
        // given.
        QTest::newRow("duplicates") << QList<int>{1, 1, 1, 2, 2, 5} << QList<int>{1, 2, 5, 6, 7, 8} << 8;
        // With no duplicate nothing is renumbered, and the counter keeps the 40 it started with
        // instead of dropping to the highest code.
        QTest::newRow("none") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3} << 40;
    }

    void renumberDuplicateCodes()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QList<int>, expected);
        QFETCH(int, counter);
        onLayoutOf({4, 7, 1});
        exec(QStringLiteral("CREATE TABLE Dups (StaffCode INTEGER, Code INTEGER)"));
        // StaffCode is the same throughout, so the rows differ in Code alone, and equal codes give
        // rows that cannot be told apart.
        for (const int code : codes)
            exec(QStringLiteral("INSERT INTO Dups (StaffCode, Code) VALUES (1, %1)").arg(code));
        insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), 999}, {QStringLiteral("ParameterNumber1"), 40}});
        Upgrade::RenumberDuplicateCodes(QStringLiteral("Code"), QStringLiteral("Dups"), 999);
        QList<int> after;
        for (const QString &code : column(QStringLiteral("SELECT Code FROM Dups")))
            after << code.toInt();
        // The query has no ORDER BY, so the rows may come in any order; sorting makes the
        // comparison depend on the set of codes alone.
        std::sort(after.begin(), after.end());
        QCOMPARE(after, expected);
        QCOMPARE(value(QStringLiteral("SELECT ParameterNumber1 FROM TableCode WHERE Code = 999")).toInt(), counter);
    }

    // The folder moves, the history codes, the listing and the data-dictionary lines left to the
    // administrator: no outside file is written.
    void v4_8_0()
    {
        onLayoutOf({4, 7, 1});
        // Both numbers are taken before the script runs. It needs 233 for its own folder, so the
        // old 233 has to move to 234 and the old 234 to 235.
        for (const int id : {233, 234})
            insert(QStringLiteral("rbFolder"), {{QStringLiteral("FolderId"), id}, {QStringLiteral("Name"), QStringLiteral("F%1").arg(id)},
                                                {QStringLiteral("ParentId"), 230}});
        insert(QStringLiteral("rbItem"), {{QStringLiteral("ItemId"), 1}, {QStringLiteral("FolderId"), 233}});
        // One item in each of the neighbouring folders shows whether the moves stay apart: if 233
        // were moved onto 234 before 234 had gone, both items would end in the same folder.
        insert(QStringLiteral("rbItem"), {{QStringLiteral("ItemId"), 2}, {QStringLiteral("FolderId"), 234}});
        insert(QStringLiteral("EmailDefault"), {{QStringLiteral("Code"), 1}, {QStringLiteral("ParentCode"), 233}});
        // Two rows with the same code, which the script has to turn into 1 and 2.
        for (const int code : {1, 1})
            insert(QStringLiteral("PositionStaff"), {{QStringLiteral("Code"), code}, {QStringLiteral("PositionCode"), 3}});
        QTemporaryDir payroll;
        // Named after the data source of company C1. Nothing is created for GONE, the source of
        // C2, so the script meets one company with a dictionary file and one without.
        QFile dictionary(QDir(payroll.path()).filePath(QStringLiteral("ACME.db")));
        QVERIFY(dictionary.open(QIODevice::WriteOnly));
        dictionary.write("KEEP\n");
        // Closed here so the content is on disk before the script runs, and because the same
        // object is opened again for reading at the end.
        dictionary.close();
        // std::pair deduces plain character pointers from the literals, so texts of different
        // lengths can still share one list.
        for (const auto &[code, dsn] : {std::pair{"C1", "ACME"}, std::pair{"C2", "GONE"}}) {
            insert(QStringLiteral("PLSetting"), {{QStringLiteral("CompanyId"), QLatin1String(code)},
                                                 {QStringLiteral("TemplateId"), QStringLiteral("Attache7")}});
            insert(QStringLiteral("PLCompanyDSN"), {{QStringLiteral("Code"), QLatin1String(code)}, {QStringLiteral("DSNName"), QLatin1String(dsn)},
                                                    {QStringLiteral("PayrollProgDir"), payroll.path()},
                                                    {QStringLiteral("PayrollDataLocation"), QStringLiteral("D:\\Pay")},
                                                    {QStringLiteral("IsActive"), true}});
        }

        UpgradeV4_8_0();

        QCOMPARE(value(QStringLiteral("SELECT Name FROM rbFolder WHERE FolderId = 233")).toString(), QStringLiteral("Educ/Train"));
        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 233")).toInt(), 230);
        QCOMPARE(value(QStringLiteral("SELECT Name FROM rbFolder WHERE FolderId = 234")).toString(), QStringLiteral("F233"));
        // References follow their folder: item 1 goes from 233 to 234, item 2 from 234 to 235, and
        // the e-mail default that pointed at 233 now points at 234.
        QCOMPARE(value(QStringLiteral("SELECT FolderId FROM rbItem WHERE ItemId = 1")).toInt(), 234);
        QCOMPARE(value(QStringLiteral("SELECT FolderId FROM rbItem WHERE ItemId = 2")).toInt(), 235);
        QCOMPARE(value(QStringLiteral("SELECT ParentCode FROM EmailDefault")).toInt(), 234);
        QCOMPARE(column(QStringLiteral("SELECT Code FROM PositionStaff ORDER BY Code")), (QStringList{"1", "2"}));
        QCOMPARE(value(QStringLiteral("SELECT Title FROM ReportDefault WHERE Number = 5412")).toString(),
                 QStringLiteral("Position Educucation Listing"));
        // The column name is a reserved word in SQL and needs its quotes. Sorting by it checks the
        // position of the seeded fields as well as their names.
        QCOMPARE(column(QStringLiteral("SELECT FieldName FROM ReportFieldsDefault WHERE Number = 5412 ORDER BY \"Order\"")),
                 (QStringList{"@PositionDescription", "@CourseDescription", "Category", "@CompanyName", "Ceased"}));
        QCOMPARE(value(QStringLiteral("SELECT Op1 FROM ReportFields WHERE Number = 5412 AND FieldName = 'Ceased'")).toString(),
                 QStringLiteral("="));
        QCOMPARE(value(QStringLiteral("SELECT ParentCode FROM TableCode WHERE Code = 897")).toInt(), 300);
        QCOMPARE(value(QStringLiteral("SELECT Name FROM PLDisplayCategory WHERE Id = 'PositionEducation'")).toString(),
                 QStringLiteral("Position Education"));
        QVERIFY(m_data->database().tableExists(QStringLiteral("PositionEducation")));
        QVERIFY(hasColumn(QStringLiteral("Skill"), QStringLiteral("Mandatory")));

        // The bytes must be just those written above: the lines for this file go into a note and
        // not into the file.
        QVERIFY(dictionary.open(QIODevice::ReadOnly));
        QCOMPARE(dictionary.readAll(), QByteArray("KEEP\n"));
        // One note is expected for the two companies, and it has to name C1, the one whose
        // dictionary file exists.
        const QStringList notes = Upgrade::takeItemNotes();
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes.first().contains(QStringLiteral("C1")));
        // A line is a name, a tab and a path, the path being the company's PayrollDataLocation
        // joined to a file name: D:\Pay and bankacct.dat give D:\Pay\bankacct.dat.
        QVERIFY(notes.first().contains(QStringLiteral("PAYROLL_EMPLOYEE_BANKACCT\tD:\\Pay\\bankacct.dat")));
        QVERIFY(notes.first().contains(QStringLiteral("FINANCIAL_BRANCHES\tD:\\Pay\\fundsfl.dat")));
        QCOMPARE(value(QStringLiteral("SELECT Upgraded FROM Upgrade WHERE Version = '4.8.0'")).toBool(), true);
    }

    void v4_8_1()
    {
        onLayoutOf({4, 8, 0});
        // The layout has idxDescription on Equipment already: the index statement must not fail.
        insert(QStringLiteral("IncidentEmployee"), {{QStringLiteral("Code"), 1}, {QStringLiteral("Detail"), QStringLiteral("{\\rtf1 Cut\\par hand}")}});
        insert(QStringLiteral("IncidentEmployee"), {{QStringLiteral("Code"), 2}, {QStringLiteral("Detail"), QStringLiteral("Plain words")}});
        UpgradeV4_8_1();
        // The rich text loses its braces and control words, and \par becomes a line break. The
        // second row holds no markup and has to come through unchanged.
        QCOMPARE(value(QStringLiteral("SELECT DetailPlain FROM IncidentEmployee WHERE Code = 1")).toString(), QStringLiteral("Cut\nhand"));
        QCOMPARE(value(QStringLiteral("SELECT DetailPlain FROM IncidentEmployee WHERE Code = 2")).toString(), QStringLiteral("Plain words"));
        QCOMPARE(value(QStringLiteral("SELECT Upgraded FROM Upgrade WHERE Version = '4.8.1'")).toBool(), true);
    }

    void v4_9_0_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("expected");
        // The user's caption is replaced only while it still equals the old built-in one; "Days
        // taken" is a choice of the user's and stays.
        QTest::newRow("the old caption") << "Taken Yes" << "Taken No";
        QTest::newRow("the user's own") << "Days taken" << "Days taken";
    }

    void v4_9_0()
    {
        QFETCH(QString, alias);
        QFETCH(QString, expected);
        onLayoutOf({4, 8, 1});
        insert(QStringLiteral("rbField"), {{QStringLiteral("Id"), 608}, {QStringLiteral("TableName"), QStringLiteral("Leave.DAT")},
                                           {QStringLiteral("FieldName"), QStringLiteral("TakenNo")},
                                           {QStringLiteral("FieldAlias"), QStringLiteral("Taken Yes")},
                                           {QStringLiteral("UserAlias"), alias}});
        UpgradeV4_9_0();
        // The built-in caption changes in both data rows, whatever the user's own caption says.
        QCOMPARE(value(QStringLiteral("SELECT FieldAlias FROM rbField WHERE Id = 608")).toString(), QStringLiteral("Taken No"));
        QCOMPARE(value(QStringLiteral("SELECT UserAlias FROM rbField WHERE Id = 608")).toString(), expected);
        // Inserted after the script to show that the column now takes 80 characters: a back end
        // that enforces the length would refuse the row, and one that cuts the text would fail the
        // size check.
        insert(QStringLiteral("Staff"), {{QStringLiteral("Code"), 1}, {QStringLiteral("Class"), QString(80, QLatin1Char('c'))}});
        QCOMPARE(value(QStringLiteral("SELECT Class FROM Staff")).toString().size(), 80);
    }

    void v4_10_0ListsTheVictims()
    {
        onLayoutOf({4, 9, 0});
        // Three incidents for three cases: 10 gets two victims, 11 gets one and 12 gets none.
        for (const int code : {10, 11, 12})
            insert(QStringLiteral("Incident"), {{QStringLiteral("Code"), code}});
        addContact(1, QStringLiteral("Ann"));
        addContact(2, QStringLiteral("Bob"));
        // The quotation marks have to survive the copy into the incident's list, so the script
        // must not let them end a text early.
        addContact(3, QStringLiteral("Cid \"C\""));
        addVictim(1, 10, 1);
        addVictim(2, 11, 3);
        // Incident 10 gets its second victim after incident 11 got one, so the script cannot rely
        // on the victims of an incident lying next to each other.
        addVictim(3, 10, 2);
        insert(QStringLiteral("rbField"), {{QStringLiteral("TableName"), QStringLiteral("IncidentEmployee.DAT")},
                                           {QStringLiteral("FieldName"), QStringLiteral("@VictimName")},
                                           {QStringLiteral("FieldAlias"), QStringLiteral("Victim")},
                                           {QStringLiteral("UserAlias"), QStringLiteral("The \"injured\"")}});
        // Has no user caption of its own; after the script it must carry the one given to
        // @VictimName above, quotation marks included.
        insert(QStringLiteral("rbField"), {{QStringLiteral("TableName"), QStringLiteral("Incident.DAT")},
                                           {QStringLiteral("FieldName"), QStringLiteral("Victim")},
                                           {QStringLiteral("FieldAlias"), QStringLiteral("Victim")}});
        UpgradeV4_10_0();
        const QStringList victims = column(QStringLiteral("SELECT Victim FROM Incident ORDER BY Code"));
        // Either order is accepted, because the order in which the victims are joined is not part
        // of what is tested.
        QVERIFY(victims.at(0) == QStringLiteral("Ann;Bob") || victims.at(0) == QStringLiteral("Bob;Ann"));
        QCOMPARE(victims.at(1), QStringLiteral("Cid \"C\""));
        QVERIFY(victims.at(2).isEmpty());
        QCOMPARE(value(QStringLiteral("SELECT UserAlias FROM rbField WHERE TableName = 'Incident.DAT'")).toString(),
                 QStringLiteral("The \"injured\""));
    }

    void v4_10_1To4_10_3()
    {
        // The three scripts run one after another on a single layout, so the later ones work on
        // what the earlier ones left behind, as they would in a real chain.
        onLayoutOf({4, 10, 0});
        insert(QStringLiteral("Table"), {{QStringLiteral("Table"), 857}});
        addContact(1, QStringLiteral("Old, Name"));
        // The staff row and its contact disagree on the name. The staff row wins: "Old, Name" has
        // to become "New, Name", and the surname is copied too.
        insert(QStringLiteral("Staff"), {{QStringLiteral("Code"), 1}, {QStringLiteral("ContactCode"), 1},
                                         {QStringLiteral("FullName"), QStringLiteral("New, Name")},
                                         {QStringLiteral("Surname"), QStringLiteral("New")}});
        UpgradeV4_10_1();
        UpgradeV4_10_2();
        UpgradeV4_10_3();
        QCOMPARE(value(QStringLiteral("SELECT ParameterString2 FROM \"Table\" WHERE \"Table\" = 857")).toString(), QStringLiteral("^498"));
        QCOMPARE(value(QStringLiteral("SELECT FullName FROM Contact WHERE Code = 1")).toString(), QStringLiteral("New, Name"));
        QCOMPARE(value(QStringLiteral("SELECT Surname FROM Contact WHERE Code = 1")).toString(), QStringLiteral("New"));
        // One row for each of the three scripts called, so a script that ran without recording
        // itself would show here.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Upgrade WHERE Upgraded = True")).toInt(), 3);
    }

    // View choices become bits once, however often the script runs; the web question of an
    // administrator stays and no answer is ever written.
    void v5_0_0()
    {
        onLayoutOf({4, 10, 3});
        // Choices 0 to 3 turn into 1, 2, 4 and 8. The 7 is no known choice and falls back to 1,
        // the same result as for 0.
        const QList<int> old{0, 1, 2, 3, 7};
        for (int i = 0; i < old.size(); ++i)
            insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("U%1").arg(i)},
                                            {QStringLiteral("ViewWhich"), old.at(i)},
                                            {QStringLiteral("HRSecurity"), QStringLiteral("NY")}});
        // This registration already has a question, set by an administrator, and it must come
        // through as it is.
        insert(QStringLiteral("Registration"), {{QStringLiteral("Code"), QStringLiteral("A")}, {QStringLiteral("Product"), QStringLiteral("HR")},
                                                {QStringLiteral("Primary"), true},
                                                {QStringLiteral("IniSettings"), QStringLiteral("[OptionsCustom]\r\nwebDefaultSecQuestion=First pet\r\n")}});
        // The other product's registration starts with empty settings and has to end with empty
        // settings, so the default question is not written to it.
        insert(QStringLiteral("Registration"), {{QStringLiteral("Code"), QStringLiteral("B")}, {QStringLiteral("Product"), QStringLiteral("OHS")},
                                                {QStringLiteral("Primary"), true}, {QStringLiteral("IniSettings"), QString()}});
        insert(QStringLiteral("LocationPolicy"), {{QStringLiteral("Code"), 1}});
        UpgradeV5_0_0();
        // The second run must change nothing. If the view choices were converted again, the user
        // who went from 0 to 1 would end at 2.
        UpgradeV5_0_0();
        QCOMPARE(column(QStringLiteral("SELECT ViewWhich FROM \"User\" ORDER BY Code")), (QStringList{"1", "2", "4", "8", "1"}));
        // One right is added at the end, taking NY to NYY; a second letter would mean that the
        // repeated run had added it again.
        QCOMPARE(value(QStringLiteral("SELECT HRSecurity FROM \"User\" WHERE Code = 'U0'")).toString(), QStringLiteral("NYY"));
        const QString options = value(QStringLiteral("SELECT IniSettings FROM Registration WHERE Code = 'A'")).toString();
        QVERIFY(options.contains(QStringLiteral("webDefaultSecQuestion=First pet")));
        QVERIFY(!options.contains(QStringLiteral("webDefaultSecAnswer")));
        QVERIFY(value(QStringLiteral("SELECT IniSettings FROM Registration WHERE Code = 'B'")).toString().isEmpty());
        // The row existed before the script and was inserted without this value, so the script has
        // to turn it on for old rows too.
        QCOMPARE(value(QStringLiteral("SELECT webVisibleToAll FROM LocationPolicy")).toBool(), true);
        QCOMPARE(value(QStringLiteral("SELECT DescriptionLong FROM TableCode WHERE Code = 899")).toString(), QStringLiteral("Approve Reasons"));
        QCOMPARE(value(QStringLiteral("SELECT ParentCode FROM TableCode WHERE Code = 19")).toInt(), 11);
        QVERIFY(hasColumn(QStringLiteral("Education"), QStringLiteral("ApprovedReason")));
    }

    void v5_0_0WritesTheMissingQuestionOnly()
    {
        onLayoutOf({4, 10, 3});
        // These settings have a section and a version line but no question, so the default
        // question must be added while the existing text is kept.
        insert(QStringLiteral("Registration"), {{QStringLiteral("Code"), QStringLiteral("A")}, {QStringLiteral("Product"), QStringLiteral("HR")},
                                                {QStringLiteral("Primary"), true}, {QStringLiteral("IniSettings"), QStringLiteral("[Options]\r\nVersion=4.10.3\r\n")}});
        UpgradeV5_0_0();
        const QString options = value(QStringLiteral("SELECT IniSettings FROM Registration")).toString();
        QVERIFY(options.contains(QStringLiteral("webDefaultSecQuestion=Mother's Maiden Name")));
        QVERIFY(options.contains(QStringLiteral("Version=4.10.3")));
        QVERIFY(!options.contains(QStringLiteral("Brimstoker")));
    }

    void v5_1_0()
    {
        onLayoutOf({5, 0, 0});
        insert(QStringLiteral("PLSetting"), {{QStringLiteral("CompanyId"), QStringLiteral("C1")}, {QStringLiteral("TemplateId"), QStringLiteral("T")}});
        // Three datasets are marked as parts of the employee data and one is not. The script folds
        // the three into a single Masterfile entry and keeps Leave by itself, so four rows become
        // two.
        for (const auto &[name, sub] : {std::pair{"Employee", true}, std::pair{"Bank", true}, std::pair{"Super", true},
                                        std::pair{"Leave", false}})
            insert(QStringLiteral("PLProgramDataset"), {{QStringLiteral("TemplateId"), QStringLiteral("T")},
                                                        {QStringLiteral("DatasetName"), QLatin1String(name)},
                                                        {QStringLiteral("IsEmployeeSub"), sub}});
        // An e-mail default in the old group, which the script has to move to HRStaffBiog_7
        // without changing its code.
        insert(QStringLiteral("EmailDefault"), {{QStringLiteral("Code"), 1}, {QStringLiteral("EmailGroup"), QStringLiteral("HRStaffLeave_1")}});
        UpgradeV5_1_0();
        QCOMPARE(column(QStringLiteral("SELECT DatasetName FROM PLAutoDataset ORDER BY Code")), (QStringList{"Masterfile", "Leave"}));
        QCOMPARE(value(QStringLiteral("SELECT Auto FROM PLAutoDataset WHERE DatasetName = 'Leave'")).toBool(), false);
        QCOMPARE(value(QStringLiteral("SELECT EmailGroup FROM EmailDefault WHERE Code = 1")).toString(), QStringLiteral("HRStaffBiog_7"));
        // Sorted by the short description, so the list does not depend on the order in which the
        // script added the four rows.
        QCOMPARE(column(QStringLiteral("SELECT DescriptionShort FROM EmailDefault WHERE ParentCode = 162 ORDER BY DescriptionShort")),
                 (QStringList{"LveAppr", "LveRej", "LveReq", "LveTkn"}));
        QCOMPARE(value(QStringLiteral("SELECT TriggerTime FROM EmailDefault WHERE DescriptionShort = 'LveTkn'")).toTime(), QTime(1, 0));
        QCOMPARE(value(QStringLiteral("SELECT ChangeFields FROM EmailDefault WHERE DescriptionShort = 'LveRej'")).toString(),
                 QStringLiteral("ApprovedNo"));
        QCOMPARE(value(QStringLiteral("SELECT Name FROM rbFolder WHERE FolderId = 124")).toString(), QStringLiteral("Prescription"));
        QCOMPARE(value(QStringLiteral("SELECT Auto FROM PLSetting")).toBool(), false);
    }

    void v5_5_0()
    {
        onLayoutOf({5, 1, 0});
        // One user with three places to convert. Location 5 becomes an access row of type 1 and
        // second area 7 one of type 2, while area 0 means none and must give no row.
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("JO")}, {QStringLiteral("LocationCode"), 5},
                                        {QStringLiteral("AreaCode"), 0}, {QStringLiteral("AreaCode2"), 7},
                                        {QStringLiteral("AreaFlag"), false}, {QStringLiteral("AreaFlag2"), true}});
        insert(QStringLiteral("rbField"), {{QStringLiteral("Id"), 5}, {QStringLiteral("TableName"), QStringLiteral("Staff.DAT")},
                                           {QStringLiteral("FieldName"), QStringLiteral("Code")}, {QStringLiteral("FieldAlias"), QStringLiteral("Code")}});
        // Names the same table and field as the row before it under another caption. The script
        // has to leave one of the two, and the one captioned Code is expected to stay.
        insert(QStringLiteral("rbField"), {{QStringLiteral("TableName"), QStringLiteral("Staff.DAT")},
                                           {QStringLiteral("FieldName"), QStringLiteral("Code")}, {QStringLiteral("FieldAlias"), QStringLiteral("Key")}});
        // A table the user made, with a space in its name. The script must get past it without
        // failing and must not add its columns to it.
        exec(QStringLiteral("CREATE TABLE \"My Table\" (A INTEGER)"));

        UpgradeV5_5_0();

        const auto access = m_data->rows(QStringLiteral("SELECT UserCode, \"Key\", KeyType FROM UserAccess ORDER BY KeyType"));
        // Checked before the rows are read by index, since a failed comparison leaves the test and
        // at() must not go past the end.
        QCOMPARE(access.size(), 2);
        QCOMPARE(access.at(0), (QList<QVariant>{QStringLiteral("JO"), 5, 1}));
        QCOMPARE(access.at(1).value(1).toInt(), 7);
        QCOMPARE(access.at(1).value(2).toInt(), 2);
        // AreaFlag started as false and AreaFlag2 as true; the one flag that remains has to be
        // true, so the second flag is not lost with its column.
        QCOMPARE(value(QStringLiteral("SELECT AreaFlag FROM \"User\"")).toBool(), true);
        QVERIFY(!hasColumn(QStringLiteral("User"), QStringLiteral("AreaCode2")));
        // Compared as a whole list, so a leftover duplicate fails the test just as a wrong caption
        // does.
        QCOMPARE(column(QStringLiteral("SELECT FieldAlias FROM rbField WHERE TableName = 'Staff.DAT' AND FieldName = 'Code'")),
                 QStringList{QStringLiteral("Code")});

        // These tables must stay without the column; the message names the table, since the check
        // itself looks the same on each pass.
        for (const char *table : {"rbFolder", "PLSetting", "WebLogin", "PayrollUpdate", "My Table"})
            QVERIFY2(!hasColumn(QLatin1String(table), QStringLiteral("CreatedBy")), table);
        for (const char *table : {"Staff", "LeaveExport", "Upgrade", "IncidentRTW"})
            QVERIFY2(hasColumn(QLatin1String(table), QStringLiteral("CreatedWhen")), table);
        // For this database the catalogue decides: a table has the column after the script exactly
        // when it is declared there, so a missing column and an extra one both fail.
        for (const Engine::TableDef *table : Catalogue::tablesOf(QStringLiteral("DBCustom")))
            QCOMPARE(hasColumn(table->name, QStringLiteral("CreatedBy")), table->column(QStringLiteral("CreatedBy")) != nullptr);

        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 585")).toInt(), 580);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM ReportFieldsDefault WHERE Number = 6141")).toInt(), 7);
        QCOMPARE(value(QStringLiteral("SELECT \"Order\" FROM ReportFields WHERE Number = 6141 AND FieldName = 'ExpireOn'")).toInt(), 14);
        QCOMPARE(value(QStringLiteral("SELECT EmailGroup FROM EmailDefault WHERE Description = 'Action Begins'")).toString(),
                 QStringLiteral("HROHSIncide_4"));
        QCOMPARE(value(QStringLiteral("SELECT ParentCode FROM TableCode WHERE Code = 838")).toInt(), 820);
    }

    void v5_6_0()
    {
        onLayoutOf({5, 5, 0});
        insert(QStringLiteral("Incident"), {{QStringLiteral("Code"), 1}});
        insert(QStringLiteral("Company"), {{QStringLiteral("Code"), 1}, {QStringLiteral("Name"), QStringLiteral("A")}});
        insert(QStringLiteral("Company"), {{QStringLiteral("Code"), 2}, {QStringLiteral("Name"), QStringLiteral("B")}});
        // The two victims of the one incident belong to different companies, so the script must go
        // from victim to contact to company to collect both names.
        addContact(1, QStringLiteral("Ann"), 1);
        addContact(2, QStringLiteral("Bob"), 2);
        addVictim(1, 1, 1, QStringLiteral("Arm"));
        addVictim(2, 1, 2);
        UpgradeV5_6_0();
        const QString companies = value(QStringLiteral("SELECT VictimCompany FROM Incident")).toString();
        QVERIFY(companies == QStringLiteral("A;B") || companies == QStringLiteral("B;A"));
        // The second victim has no body part and must leave no trace: the result is "Arm", without
        // a separator or an empty entry after it.
        QCOMPARE(value(QStringLiteral("SELECT VictimBodyPart FROM Incident")).toString(), QStringLiteral("Arm"));
        QVERIFY(value(QStringLiteral("SELECT KeyField FROM \"Table\" WHERE \"Table\" = 394")).isNull());
        QCOMPARE(value(QStringLiteral("SELECT DescriptionLong FROM TableCode WHERE Code = 394")).toString(), QStringLiteral("Type"));
        QVERIFY(hasColumn(QStringLiteral("PositionSkill"), QStringLiteral("Type")));
    }
};

// A core application without a window system is enough here. The moc output is included afterwards
// because the class is defined in this source file.
QTEST_GUILESS_MAIN(TestUpgradeLaterScripts)
#include "tst_upgradelaterscripts.moc"
