/*
 * Runs single version upgrade scripts against a database laid out as the version before, then
 * reads the result back with SQL. A test picks the older layout, seeds the rows its script should
 * change or leave alone, calls the script once (4.2.0 also a second time) and compares columns,
 * rows and option text. Access to the data goes through one fixture, held by the test object and
 * replaced for each test function and data row, so no rows carry over. The order inside a test
 * matters: layout and session first, then seeds, then the script.
 */
#include "admin/upgrade/StepSupport.h"
#include "admin/upgrade/VersionScripts.h"

#include "TestBackend.h"
#include "UpgradeFixture.h"
#include "engine/Database.h"
#include "reportengine/Report.h"
#include "reportengine/TemplateFormat.h"
#include "shared/PasswordHash.h"
#include "shared/Scramblers.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Works on a copy because KeyedXorCrypt changes its argument in place. The result is what an old
// store holds for a password, with the user's code as the key.
QString keyed(const QString &plain, const QString &key)
{
    QString text = plain;
    StrUtils::KeyedXorCrypt(text, key);
    return text;
}

// Letters cycle A to Z by position, so an inserted or shifted character shows up at an exact
// index. Index 26 is A again, and index 558 is M because 558 = 21 * 26 + 12.
QString rights(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char('A' + i % 26);
    return text;
}

} // namespace

// The version scripts, each on the layout of the version before its own.
class TestUpgradeScripts : public QObject
{
    Q_OBJECT
    std::unique_ptr<UpgradeFixture> m_data;

    // These helpers go through m_data, which is set only between init and cleanup. They cannot be
    // used from initTestCase or from the _data functions, which Qt Test runs before init.
    QVariant value(const QString &sql, const QVariantMap &values = {}) { return m_data->value(sql, values); }
    void insert(const QString &table, const QVariantMap &values) { m_data->insert(table, values); }
    // Keeps the row order of the query, so a query whose result is compared with a list of several
    // values needs an ORDER BY.
    QStringList column(const QString &sql)
    {
        QStringList values;
        for (const auto &row : m_data->rows(sql))
            values << row.value(0).toString();
        return values;
    }

    // Comes first in a test: seeds need the tables of the older layout, and the scripts take no
    // arguments, so the session they work on has to be open before they are called.
    void onLayoutOf(const Upgrade::Version &version)
    {
        m_data->useLayoutOf(version);
        m_data->openUpgradeSession();
    }

    // Reads the columns from the database itself, so it sees what a script has altered. Names are
    // compared without regard to case.
    bool hasColumn(const QString &table, const QString &name)
    {
        for (const Engine::ColumnDef &c : m_data->database().storedColumns(table))
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // The rows of the 4.0.0 fixture: the option store, the counter, visas, passports, folders.
    void seedFor4_0_0(const QString &iniSettings)
    {
        // The one Registration row holds the whole option store as text. The tests read it back
        // without a WHERE clause, so a second row here would make that result ambiguous.
        insert(QStringLiteral("Registration"), {{QStringLiteral("Code"), QStringLiteral("C1")},
                                                {QStringLiteral("Primary"), true},
                                                {QStringLiteral("IniSettings"), iniSettings}});
        // The starting point for new codes: row 12 carries the counter at 1000 in
        // ParameterNumber1, while 999 is just an occupied code below it.
        insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), 12}, {QStringLiteral("ParameterNumber1"), 1000}});
        insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), 999}});
        // One running number serves both tables: the visas get 1 to 3 and the passports 4 and 5.
        // Work appears twice on purpose, as the script must make one list entry per distinct type,
        // two in all.
        int code = 0;
        for (const char *type : {"Work", "Student", "Work"})
            insert(QStringLiteral("Visa"), {{QStringLiteral("Code"), ++code}, {QStringLiteral("Type"), QLatin1String(type)}});
        for (const char *name : {"Australia", "Ireland"})
            insert(QStringLiteral("Passport"), {{QStringLiteral("Code"), ++code}, {QStringLiteral("Name"), QLatin1String(name)}});
        // Sets up a small tree with ids on both sides of 160, the point from which the script
        // renumbers.
        const auto folder = [&](int id, int parent, bool canDelete) {
            insert(QStringLiteral("rbFolder"), {{QStringLiteral("FolderId"), id},
                                                {QStringLiteral("Name"), QStringLiteral("F%1").arg(id)},
                                                {QStringLiteral("ParentId"), parent},
                                                {QStringLiteral("CanDelete"), canDelete},
                                                {QStringLiteral("Type"), QStringLiteral("E")}});
        };
        // 34 lies below the limit and keeps its id. 160, 161 and 200 must become 170, 171 and 210,
        // and the parent of the last two must follow from 160 to 170. 200 is the only one seeded
        // as deletable, so that the change of its flag can be seen.
        folder(34, 0, false);
        folder(160, 34, false);
        folder(161, 160, false);
        folder(200, 160, true);
        // Sits in folder 161, so it must point to 171 afterwards. Left at 161, it would land in
        // one of the new leave folders.
        insert(QStringLiteral("rbItem"), {{QStringLiteral("ItemId"), 1}, {QStringLiteral("FolderId"), 161}});
        const auto field = [&](const char *table, const char *name) {
            insert(QStringLiteral("rbField"), {{QStringLiteral("TableName"), QLatin1String(table)},
                                               {QStringLiteral("FieldName"), QLatin1String(name)},
                                               {QStringLiteral("FieldAlias"), QLatin1String(name)}});
        };
        // Seven rows, of which exactly four must end up importable. The others check that unlisted
        // fields stay out, that no row is left under the table name issue.DATE, and that the
        // hazard area gets its mapped field.
        field("Staff.DAT", "Surname");
        field("LeaveAccrual.DAT", "Accrued");
        field("phone.DAT", "Type");
        field("education.DAT", "CourseCode");
        field("Staff.DAT", "Code");
        field("issue.DATE", "Code");
        field("hazard.dat", "AreaCode");
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts on a new fixture.
    void init() { m_data = std::make_unique<UpgradeFixture>(); }
    // Runs even when a check has failed and returned early from the test, so the fixture is
    // released in that case too.
    void cleanup() { m_data.reset(); }

    void v3_6_18AddsTheEducationAreas()
    {
        onLayoutOf({3, 6, 17});
        // Checked before the script runs; otherwise the test would also pass on a layout that
        // already had the column.
        QVERIFY(!hasColumn(QStringLiteral("Education"), QStringLiteral("AreaCode")));
        UpgradeV3_6_18();
        QVERIFY(hasColumn(QStringLiteral("Education"), QStringLiteral("AreaCode")));
        QVERIFY(hasColumn(QStringLiteral("Education"), QStringLiteral("LocationCode")));
    }

    // The same tab line comes in two forms. With bioEnablePrescription=1 it has four parts;
    // without the setting it gains the ending False; and the closing semicolon belongs to the
    // expected text.
    void v4_0_0_data()
    {
        QTest::addColumn<QString>("iniSettings");
        QTest::addColumn<QString>("tab13");
        QTest::newRow("prescriptions shown") << QStringLiteral("[Bio]\r\nbioEnablePrescription=1\r\n")
                                             << QStringLiteral("13=2;5;Prescription;Prescription");
        QTest::newRow("prescriptions hidden") << QString() << QStringLiteral("13=2;5;Prescription;Prescription;False;");
    }

    void v4_0_0()
    {
        QFETCH(QString, iniSettings);
        QFETCH(QString, tab13);
        onLayoutOf({3, 6, 18});
        // Makes sure the layout lacks the leave tables, so that finding them later is the work of
        // the script.
        QVERIFY(!m_data->database().tableExists(QStringLiteral("Leave")));
        seedFor4_0_0(iniSettings);

        UpgradeV4_0_0();

        // The table name is passed as the failure message, since the loop would otherwise not tell
        // which table is missing.
        for (const char *table : {"Leave", "LeaveAccrual", "PLProgram", "PLRule", "Awards", "EmailDefault"})
            QVERIFY2(m_data->database().tableExists(QLatin1String(table)), table);
        QVERIFY(hasColumn(QStringLiteral("Staff"), QStringLiteral("RemAward")));
        QVERIFY(hasColumn(QStringLiteral("Visa"), QStringLiteral("LinkingKey")));

        // The store is one text with CRLF line ends. Split into lines, contains() then compares
        // whole lines, so a line with an extra ending does not count as a match.
        const QStringList ini = value(QStringLiteral("SELECT IniSettings FROM Registration")).toString().split(QStringLiteral("\r\n"));
        QVERIFY(ini.contains(QStringLiteral("5=SaffMone;Staff - Monetary;False;1;Staff - Monetary")));
        QVERIFY(ini.contains(tab13));
        QVERIFY(ini.contains(QStringLiteral("44=12;3;Successors;Successors")));
        // The filter matches part of a line, so it finds both forms of the prescription tab.
        // Comparing with a one-element list proves that the other form was not written as well.
        QCOMPARE(ini.filter(QStringLiteral("2;5;Prescription")), QStringList{tab13});
        // Counts the numbered lines from the [Tabs] heading to the end of the text, not just to
        // the next heading. A numbered section added after the tabs would change the 44.
        const qsizetype tabs = ini.indexOf(QStringLiteral("[Tabs]"));
        QCOMPARE(ini.mid(tabs + 1).filter(QRegularExpression(QStringLiteral("^\\d+="))).size(), 44);

        // The visa types numbered on from counter 12, the passports from the largest code.
        QCOMPARE(column(QStringLiteral("SELECT Code FROM TableCode WHERE ParentCode = 321 ORDER BY Code")),
                 (QStringList{"1003", "1004"}));
        QCOMPARE(value(QStringLiteral("SELECT DescriptionLong FROM TableCode WHERE Code = 1003")).toString(), QStringLiteral("Student"));
        QCOMPARE(column(QStringLiteral("SELECT Code FROM TableCode WHERE ParentCode = 322 ORDER BY Code")),
                 (QStringList{"1007", "1008"}));
        // The counter must end on the highest number handed out, here 1008 for the second
        // passport; a lower value would let later entries reuse codes.
        QCOMPARE(value(QStringLiteral("SELECT ParameterNumber1 FROM TableCode WHERE Code = 12")).toInt(), 1008);

        // Folders from 160 move up by 10 with their children and items; the leave folders take 160-162.
        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 171")).toInt(), 170);
        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 210")).toInt(), 170);
        // This folder was seeded as deletable under its old id 200, so the move also has to clear
        // the flag.
        QCOMPARE(value(QStringLiteral("SELECT CanDelete FROM rbFolder WHERE FolderId = 210")).toBool(), false);
        // The new folder may take id 160 only after the old 160 has moved to 170. The name shows
        // which of the two is there now.
        QCOMPARE(value(QStringLiteral("SELECT Name FROM rbFolder WHERE FolderId = 160")).toString(), QStringLiteral("Staff Leave"));
        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 162")).toInt(), 160);
        QCOMPARE(value(QStringLiteral("SELECT FolderId FROM rbItem WHERE ItemId = 1")).toInt(), 171);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM rbFolder WHERE Type = 'L' AND CanDelete = False")).toInt(), 57);
        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 630")).toInt(), 99);
        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 631")).toInt(), 630);

        // Import ids: the listed rows with their ids and categories, the first batch's three, none else.
        const auto imported = m_data->rows(QStringLiteral(
            "SELECT TableName, FieldName, Id, ImportCategory FROM rbField WHERE Importable ORDER BY Id"));
        // Comes before the at() calls because a failed QCOMPARE leaves the function, which keeps
        // the index 3 below within the list. ORDER BY Id makes the positions fixed.
        QCOMPARE(imported.size(), 4);
        QCOMPARE(imported.at(0).value(2).toInt(), 53);
        QCOMPARE(imported.at(0).value(3).toString(), QStringLiteral("Name"));
        QCOMPARE(imported.at(1).value(2).toInt(), 75);
        QCOMPARE(imported.at(1).value(3).toString(), QStringLiteral("LeaveAccr"));
        QCOMPARE(imported.at(2).value(2).toInt(), 107);
        QCOMPARE(imported.at(3).value(3).toString(), QStringLiteral("EdunTraining"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM rbField WHERE TableName = 'issue.DATE'")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT MappedField FROM rbField WHERE TableName = 'hazard.dat'")).toString(),
                 QStringLiteral("@Area"));

        // Seeds of the payroll link, the lists and the leave listings.
        QCOMPARE(value(QStringLiteral("SELECT Name FROM PLDisplayCategory WHERE Id = 'LeaveAccr'")).toString(), QStringLiteral("Leave Accrual"));
        QCOMPARE(value(QStringLiteral("SELECT Name FROM PLDisplayCategory WHERE Id = 'EdunTraining'")).toString(), QStringLiteral("EdunTraining"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PLGlobal")).toInt(), 1);
        // Table is a reserved word in SQL, as are Order and User, so these names stand in double
        // quotes wherever the queries use them.
        QCOMPARE(value(QStringLiteral("SELECT ParameterString1 FROM \"Table\" WHERE \"Table\" = 365")).toString(), QStringLiteral("Category"));
        QCOMPARE(value(QStringLiteral("SELECT KeyField FROM \"Table\" WHERE \"Table\" = 426")).toString(), QStringLiteral("Code"));
        QCOMPARE(value(QStringLiteral("SELECT ParameterNumber1 FROM TableCode WHERE Code = 18")).toInt(), 13065);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM rbItem WHERE FolderId = 562")).toInt(), 5);
        QCOMPARE(value(QStringLiteral("SELECT PrinterOrientation FROM ReportDefault WHERE Number = 824")).toString(), QStringLiteral("Landscape"));
        // Both report field tables must receive the same rows, so the same checks run on each. The
        // name goes in through arg() because a table name cannot be a bound value.
        for (const char *table : {"ReportFields", "ReportFieldsDefault"}) {
            QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 33);
            QCOMPARE(column(QStringLiteral("SELECT FieldName FROM %1 WHERE CaseSens").arg(QLatin1String(table))),
                     QStringList{QStringLiteral("TakenYes")});
            QCOMPARE(value(QStringLiteral("SELECT PageBreak FROM %1 WHERE Number = 812 AND \"Order\" = 1").arg(QLatin1String(table))).toBool(), true);
        }
    }

    // The captions of a store that has them stay; the key batch is skipped whole when Address has the key.
    void v4_0_0KeepsWhatIsThere()
    {
        onLayoutOf({3, 6, 18});
        seedFor4_0_0(QStringLiteral("[Forms]\r\n0=Own\r\n[Tabs]\r\n1=Own\r\n"));
        // Must follow onLayoutOf, which provides the Address table, and precede the script. One
        // column stands for the whole batch: in v4_0_0 the Visa table gains its LinkingKey, here
        // it must not.
        m_data->exec(QStringLiteral("ALTER TABLE Address ADD LinkingKey VARCHAR(50)"));
        UpgradeV4_0_0();
        // Compares the complete text, so a caption added to either section, or a new section at
        // the end, fails the test.
        QCOMPARE(value(QStringLiteral("SELECT IniSettings FROM Registration")).toString(),
                 QStringLiteral("[Forms]\r\n0=Own\r\n[Tabs]\r\n1=Own\r\n"));
        QVERIFY(!hasColumn(QStringLiteral("Visa"), QStringLiteral("LinkingKey")));
    }

    // One right is added to texts that are too short. 570 becomes 571 by insertion at index 558,
    // 300 becomes 301 by appending, a text already at 571 is left alone, and an empty one stays
    // empty.
    void v4_0_3_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("expectedLength");
        QTest::newRow("570") << 570 << 571;
        QTest::newRow("571") << 571 << 571;
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("300") << 300 << 301;
    }

    void v4_0_3()
    {
        QFETCH(int, length);
        QFETCH(int, expectedLength);
        onLayoutOf({4, 0, 0});
        // The single user row; the query below has no WHERE clause and relies on that.
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("JSMITH")}, {QStringLiteral("HRSecurity"), rights(length)}});
        UpgradeV4_0_3();
        const QString after = value(QStringLiteral("SELECT HRSecurity FROM \"User\"")).toString();
        QCOMPARE(after.size(), expectedLength);
        // The three outcomes. For 570, index 557 stays L, 558 becomes Y and the old M moves to
        // 559. The append case is separate because QString::insert past the end pads with spaces,
        // so inserting at 558 into 300 characters would give 559. The 300 letters end in N, where
        // O would follow, so the added Y stands out.
        if (length == expectedLength)
            QCOMPARE(after, rights(length));
        else if (length >= 558)
            QCOMPARE(after, rights(length).insert(558, QLatin1Char('Y')));
        else
            QCOMPARE(after, rights(length) + QLatin1Char('Y'));
    }

    void v4_0_7WidensTheCriteria()
    {
        onLayoutOf({4, 0, 5});
        UpgradeV4_0_7();
        // Reading the 150 characters back unchanged is the proof of the width: a narrower column
        // would either cut the text or refuse the row.
        const QString criterion(150, QLatin1Char('x'));
        insert(QStringLiteral("ReportFields"), {{QStringLiteral("Number"), 1}, {QStringLiteral("FieldName"), QStringLiteral("A")},
                                                {QStringLiteral("Crit1"), criterion}});
        QCOMPARE(value(QStringLiteral("SELECT Crit1 FROM ReportFields")).toString(), criterion);
    }
    void v4_1_0AddsTheAreaTimesheets()
    {
        onLayoutOf({4, 0, 7});
        UpgradeV4_1_0();
        QVERIFY(hasColumn(QStringLiteral("IncidentAction"), QStringLiteral("LostTimeHours")));
        // Proves that the table can be written, and supplies the one row that the template's query
        // has to return at the end of this test.
        insert(QStringLiteral("AreaTimesheet"), {{QStringLiteral("Code"), 1}, {QStringLiteral("AreaCode"), 2}});
        QCOMPARE(value(QStringLiteral("SELECT Name FROM PLDisplayCategory WHERE Id = 'Area Timesheets'")).toString(),
                 QStringLiteral("Area Timesheets"));
        QCOMPARE(value(QStringLiteral("SELECT ParentId FROM rbFolder WHERE FolderId = 214")).toInt(), 210);
        QCOMPARE(value(QStringLiteral("SELECT Title FROM ReportDefault WHERE Number = 6432")).toString(), QStringLiteral("Area Timesheets"));
        QCOMPARE(column(QStringLiteral("SELECT FieldName FROM ReportFieldsDefault WHERE Number = 6432 AND SortOrder > 0 ORDER BY SortOrder")).size(), 6);
        QCOMPARE(value(QStringLiteral("SELECT Width FROM ReportFields WHERE FieldName = 'NameWithParents'")).toInt(), 160);

        // The data-view item's template reads the timesheets through its one view.
        ReportEngine::Report report;
        // Loads the template stored by the script instead of comparing its bytes, so the checks
        // rest on what the report engine makes of it.
        ReportEngine::TemplateFormat::load(report, value(QStringLiteral("SELECT Template FROM rbItem WHERE Name = 'Area Timesheet'")).toByteArray());
        // Must hold before first() is used below, as first() is not allowed on an empty list.
        QCOMPARE(report.dataViews.size(), 1);
        QCOMPARE(report.dataViews.first().name, QStringLiteral("Query_AreaTimesheet"));
        QCOMPARE(report.dataViews.first().pipeline, QStringLiteral("AreaTimesheet"));
        // Runs the template's own SQL against the upgraded database. A wrong table or column name
        // in it would show here, and the single row is the timesheet inserted above.
        QCOMPARE(m_data->rows(report.dataViews.first().sql).size(), 1);
    }

    // Old keyed passwords become hashes of the upper-cased text once; the rest is left.
    void v4_2_0()
    {
        onLayoutOf({4, 1, 0});
        const QString user = QStringLiteral("User"), code = QStringLiteral("Code"), password = QStringLiteral("Password");
        // The key is the user's own code, so the script has to decode each password with the Code
        // of the same row.
        insert(user, {{code, QStringLiteral("JSMITH")}, {password, keyed(QStringLiteral("SECRET1"), QStringLiteral("JSMITH"))}});
        // X is not a hex digit, so the literal is the control character 1 followed by X. Decoding
        // gives a text that no one could have typed, which the script must take as a failure and
        // not hash.
        const QString undecodable = keyed(QStringLiteral("\x01X"), QStringLiteral("BROKEN"));
        insert(user, {{code, QStringLiteral("BROKEN")}, {password, undecodable}});
        // Two contacts with their staff rows. The first already has a first name, Jo, and must not
        // take the title from Staff. The second has another surname and no first name, and must
        // receive both Ann and Ms.
        insert(QStringLiteral("Contact"), {{code, 1}, {QStringLiteral("Surname"), QStringLiteral("Smith")},
                                           {QStringLiteral("FirstName"), QStringLiteral("Jo")}});
        insert(QStringLiteral("Staff"), {{code, 1}, {QStringLiteral("ContactCode"), 1}, {QStringLiteral("Surname"), QStringLiteral("Smith")},
                                         {QStringLiteral("FirstName"), QStringLiteral("Joanne")}, {QStringLiteral("Title"), QStringLiteral("Dr")}});
        insert(QStringLiteral("Contact"), {{code, 2}, {QStringLiteral("Surname"), QStringLiteral("Old")}});
        insert(QStringLiteral("Staff"), {{code, 2}, {QStringLiteral("ContactCode"), 2}, {QStringLiteral("Surname"), QStringLiteral("New")},
                                         {QStringLiteral("FirstName"), QStringLiteral("Ann")}, {QStringLiteral("Title"), QStringLiteral("Ms")}});

        UpgradeV4_2_0();

        const QString stored = value(QStringLiteral("SELECT Password FROM \"User\" WHERE Code = 'JSMITH'")).toString();
        QVERIFY(PasswordHash::isHash(stored));
        // The hash itself is not compared with a fixed text; it only has to accept the old
        // password.
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("SECRET1")));
        // An undecodable password must stay exactly as stored, and the next check wants exactly
        // one note that names the user.
        QCOMPARE(value(QStringLiteral("SELECT Password FROM \"User\" WHERE Code = 'BROKEN'")).toString(), undecodable);
        QCOMPARE(Upgrade::takeItemNotes().filter(QStringLiteral("BROKEN")).size(), 1);
        // Even the right plain text must be refused here, since the stored value is not a hash.
        // Keeping the old text does not keep the login working.
        QVERIFY(!PasswordHash::verify(undecodable, QStringLiteral("\x01X")));
        QVERIFY(value(QStringLiteral("SELECT Title FROM Contact WHERE Code = 1")).toString().isEmpty());
        QCOMPARE(value(QStringLiteral("SELECT Title FROM Contact WHERE Code = 2")).toString(), QStringLiteral("Ms"));
        QCOMPARE(value(QStringLiteral("SELECT FirstName FROM Contact WHERE Code = 2")).toString(), QStringLiteral("Ann"));
        QVERIFY(hasColumn(QStringLiteral("AreaTimesheet"), QStringLiteral("HeadCount")));

        // A repeated run must find the hash and leave it. Decoding it as an old keyed text would
        // replace the stored value and lock the user out.
        UpgradeV4_2_0();
        QCOMPARE(value(QStringLiteral("SELECT Password FROM \"User\" WHERE Code = 'JSMITH'")).toString(), stored);
    }

    void v4_2_0SkipsThePrescriptionTextOnceDone()
    {
        onLayoutOf({4, 1, 0});
        // A store that had the text has both of its columns.
        m_data->exec(QStringLiteral("ALTER TABLE Prescription ADD CommentsPlain MEMO"));
        // Both columns are needed to mark the text as done; CommentsPlain is added to Prescription
        // just above.
        m_data->exec(QStringLiteral("ALTER TABLE AreaTimesheet ADD HeadCount FLOAT"));
        // A probe row without a MappedField. The script would fill the field if it ran its
        // prescription part, so an empty value afterwards shows that the part was skipped.
        insert(QStringLiteral("rbField"), {{QStringLiteral("TableName"), QStringLiteral("Prescription.DAT")},
                                           {QStringLiteral("FieldName"), QStringLiteral("MedicationCode")},
                                           {QStringLiteral("FieldAlias"), QStringLiteral("Medication")}});
        UpgradeV4_2_0();
        QVERIFY(value(QStringLiteral("SELECT MappedField FROM rbField WHERE FieldName = 'MedicationCode'")).toString().isEmpty());
    }

    // Separators depend on what is present: the comma appears only between a surname and a first
    // name, and a missing part leaves no stray comma or space at either end.
    void v4_6_0_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fullName");
        QTest::newRow("all three") << "Smith" << "Ann" << "Dr" << "Smith, Ann Dr";
        QTest::newRow("first name alone") << "" << "Ann" << "" << "Ann";
        QTest::newRow("surname alone") << "Smith" << "" << "" << "Smith";
        QTest::newRow("none") << "" << "" << "" << "";
    }

    void v4_6_0()
    {
        QFETCH(QString, surname);
        QFETCH(QString, firstName);
        QFETCH(QString, title);
        QFETCH(QString, fullName);
        onLayoutOf({4, 5, 2});
        // FullName starts as stale so that a script that fills only empty names would fail. That
        // includes the row without any names, where the result must be empty.
        insert(QStringLiteral("Staff"), {{QStringLiteral("Code"), 1}, {QStringLiteral("Surname"), surname},
                                         {QStringLiteral("FirstName"), firstName}, {QStringLiteral("Title"), title},
                                         {QStringLiteral("FullName"), QStringLiteral("stale")}});
        UpgradeV4_6_0();
        QCOMPARE(value(QStringLiteral("SELECT FullName FROM Staff")).toString(), fullName);
        // The staff row was inserted before the script ran and sets neither field, so these values
        // must reach rows that already exist, not just new ones.
        QCOMPARE(value(QStringLiteral("SELECT payAustralianResident FROM Staff")).toBool(), true);
        QCOMPARE(value(QStringLiteral("SELECT payBankActive3 FROM Staff")).toBool(), false);
        QVERIFY(hasColumn(QStringLiteral("Staff"), QStringLiteral("payNotesPlain")));
        QVERIFY(m_data->database().tableExists(QStringLiteral("PayrollUpdate")));
        // An exact count, so that a category added twice fails as well as a missing one.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PLDisplayCategory WHERE Id = 'Payroll'")).toInt(), 1);
    }

    // The rights of incident tabs 1 to 4 move to 2 to 5 on texts of that version's length only.
    void v4_7_0MovesTheIncidentTabRights()
    {
        onLayoutOf({4, 6, 4});
        // Filled with N, so that the two marked groups stand out. Each replacement swaps five
        // characters for five and keeps the length at 571.
        QString current(571, QLatin1Char('N'));
        current.replace(90, 5, QStringLiteral("ABCDE"));
        current.replace(240, 5, QStringLiteral("ABCDE"));
        // Carries the same groups but is one character short, so length alone decides that it is
        // left untouched.
        QString older = current.left(570);
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("A")}, {QStringLiteral("HRSecurity"), current}});
        insert(QStringLiteral("User"), {{QStringLiteral("Code"), QStringLiteral("B")}, {QStringLiteral("HRSecurity"), older}});
        UpgradeV4_7_0();
        const QString moved = value(QStringLiteral("SELECT HRSecurity FROM \"User\" WHERE Code = 'A'")).toString();
        // Positions 91 to 94 take the old values of 90 to 93: B, C and D move up one, A stands in
        // both first places and E drops out. Copying upwards in place from the low end would give
        // AAAAA instead.
        QCOMPARE(moved.mid(90, 5), QStringLiteral("AABCD"));
        QCOMPARE(moved.mid(240, 5), QStringLiteral("AABCD"));
        // The move overwrites within the group. Inserting a character would push every later right
        // out of its position.
        QCOMPARE(moved.size(), 571);
        QCOMPARE(value(QStringLiteral("SELECT HRSecurity FROM \"User\" WHERE Code = 'B'")).toString(), older);
        QVERIFY(hasColumn(QStringLiteral("IncidentEmployee"), QStringLiteral("ReportingTo")));
    }

    void v4_7_1AddsTheMissingLists()
    {
        onLayoutOf({4, 7, 0});
        // Different numbers are occupied in the two tables, 892 here and 894 in TableCode. Each
        // table must be checked by itself: 892 is still added to TableCode and 894 to Table, while
        // both Own entries survive.
        insert(QStringLiteral("Table"), {{QStringLiteral("Table"), 892}, {QStringLiteral("Description"), QStringLiteral("Own")}});
        insert(QStringLiteral("TableCode"), {{QStringLiteral("Code"), 894}, {QStringLiteral("DescriptionShort"), QStringLiteral("Own")}});
        UpgradeV4_7_1();
        QCOMPARE(column(QStringLiteral("SELECT Description FROM \"Table\" WHERE \"Table\" BETWEEN 892 AND 896 ORDER BY \"Table\"")),
                 (QStringList{"Own", "IncCat7", "IncCat8", "IncCat9", "PropWorked"}));
        QCOMPARE(column(QStringLiteral("SELECT DescriptionShort FROM TableCode WHERE Code BETWEEN 892 AND 896 ORDER BY Code")),
                 (QStringList{"IncCat6", "IncCat7", "Own", "IncCat9", "PropWorked"}));
        // The parent is checked for the last entry, the one that does not belong to the IncCat
        // series.
        QCOMPARE(value(QStringLiteral("SELECT ParentCode FROM TableCode WHERE Code = 896")).toInt(), 811);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestUpgradeScripts)
#include "tst_upgradescripts.moc"
