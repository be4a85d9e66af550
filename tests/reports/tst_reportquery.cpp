/*
 * Turns a field grid into SQL, runs it on the fixture's database and checks both the text of the
 * statement and the rows that come back. row() and criterion() describe what the user chose,
 * input() adds the field lookup, and ReportRun builds the statement, runs it and leaves the result
 * in repQuery. A report that sorts or filters on a calculated field takes two passes: the first
 * statement fills memQuery, the calculated values are written into it, and the second one filters,
 * sorts and limits. Join rules, criteria, visibility limits and the sources of calculated fields
 * are also tested directly. Messages go to the fixture's dialog list, which is where a failed run
 * leaves its reason.
 */
#include "HrFixture.h"

#include "reports/fields/CalcFieldSources.h"
#include "reports/query/JoinRules.h"
#include "reports/query/ReportRun.h"
#include "reports/query/ReportVisibility.h"
#include "reports/query/SqlCriteria.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"

#include <QTest>

#include <tuple>

using namespace ReportQuery;
using Engine::FieldType;

// The report's statement built from the field grid and run on the back end of the run.
class TestReportQuery : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;
    Engine::MemTable m_calcFields; // the '@' field objects the grid names

    // The field name doubles as the caption. The sort order gives the rank among the sorted
    // columns, and 0 leaves the column unsorted.
    static GridRow row(const QString &field, const QString &table, const QString &letter = QStringLiteral("A"),
                       int sortOrder = 0, bool group = false)
    {
        GridRow r;
        r.fieldName = field;
        r.name = field;
        r.tableName = table;
        r.letter = letter;
        r.sortOrder = sortOrder;
        r.group = group;
        r.display = true;
        return r;
    }

    StatementInput input(int dataSet, const QString &baseFile, const QStringList &entries, const QList<GridRow> &grid)
    {
        StatementInput in;
        in.dataSet = dataSet;
        in.baseFile = baseFile;
        in.tableFields = entries;
        in.grid = grid;
        // Calculated fields are looked up first, since no table of the fixture has them. The
        // lambda holds this object, so an input must not outlive the test that made it.
        in.fieldOf = [this](const QString &table, const QString &name) -> const Engine::Field * {
            if (const Engine::Field *calc = m_calcFields.findField(name))
                return calc;
            // A table name such as "Staff.DAT" loses its ending in either case to become the
            // fixture's "Staff". The copy is needed because remove() changes the string in place.
            return m_fixture->table(QString(table).remove(QStringLiteral(".DAT"), Qt::CaseInsensitive)).findField(name);
        };
        return in;
    }

    // Fills only the first operator and value; the rest of the criterion keeps its defaults.
    static ReportCriteria::Criterion criterion(const QString &field, const QString &op, const QString &value)
    {
        ReportCriteria::Criterion c;
        c.fieldName = field;
        c.op1 = op;
        c.value1 = value;
        return c;
    }

    // Code, person and start date are all that differ between entries. Fields not named here stay
    // unset, and criteriaRun relies on that for Contrib$.
    void addLeave(qint64 code, qint64 staff, const QDate &start)
    {
        m_fixture->addRow(QStringLiteral("Leave"), {{QStringLiteral("Code"), code},
                                                    {QStringLiteral("StaffCode"), staff},
                                                    {QStringLiteral("LeaveCode"), HrFixture::AnnualLeave},
                                                    {QStringLiteral("StartDate"), start},
                                                    {QStringLiteral("Duration"), 1.0}});
    }

    // Returns the values in row order, so a comparison checks the sort as well as the content. The
    // data set is left at its end.
    static QStringList column(Engine::DataSet &set, const QString &field)
    {
        QStringList values;
        for (set.first(); !set.eof(); set.next())
            values << set.fieldByName(field)->asString();
        return values;
    }

    // The dialogs collected since the test began. Most checks join them into their failure
    // message, so that a failed run explains itself.
    QStringList errors() const
    {
        QStringList texts;
        for (const DialogRequest &request : m_fixture->ui.dialogs)
            texts << request.text;
        return texts;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        m_fixture->database(QStringLiteral("DBCommon"));
        m_fixture->database(QStringLiteral("DBCustom"));
        // This set is a member and outlives the fixture, so the fields of the last test are taken
        // out before they are added again. It is closed before its field list changes.
        m_calcFields.close();
        for (const QString &name : m_calcFields.fieldNames())
            m_calcFields.removeField(name);
        m_calcFields.addField(QStringLiteral("@Age"), FieldType::Integer, 0, Engine::FieldKind::Calculated);
        m_calcFields.addField(QStringLiteral("Contact__Sex"), FieldType::String, 80, Engine::FieldKind::Calculated);
        // One entry per person, each in a different year. The tests below count on these three
        // rows, and visibility adds its own to them.
        addLeave(9001, HrFixture::StaffSmith, QDate(2024, 1, 8));
        addLeave(9002, HrFixture::StaffBrown, QDate(2023, 6, 1));
        addLeave(9003, HrFixture::StaffNguyen, QDate(2003, 2, 3));
    }
    void cleanup() { m_fixture.reset(); }

    // The leave listing with the staff surname, sorted, ten entries: one statement.
    void leaveListingWithTheStaffJoin()
    {
        // The base table is written as baseFile spells it and the joined one as its entry does,
        // hence 'Leave.DAT' beside 'STAFF.DAT' in the statement.
        StatementInput in = input(820, QStringLiteral("Leave.DAT"), {"LEAVE.DAT^StaffCode", "STAFF.DAT^Surname"},
                                  {row("StaffCode", "Leave.DAT", "N"), row("Surname", "Staff.DAT", "A", 1)});
        in.rowLimit = 10;
        ReportRun run;
        QVERIFY(run.UpdateReportProcessFile({in, {}, {}}));
        QCOMPARE(run.statement().first,
                 QStringLiteral("select A.'StaffCode',B.'Surname'\nFROM 'Leave.DAT' A LEFT OUTER JOIN 'STAFF.DAT' B ON "
                                "(A.StaffCode = B.Code)\norder by B.'Surname'\nTOP 10"));
        // Neither the sort nor a criterion touches a calculated field, so one pass is enough and
        // the limit can stand in this statement.
        QVERIFY(!run.statement().twoPass());
        QCOMPARE(column(run.repQuery, QStringLiteral("Surname")), (QStringList{"Brown", "Nguyen", "Smith"}));
        QCOMPARE(run.statement().summary, QStringLiteral("Sorted By: Surname     Sample of 10 entries"));
    }

    // Criteria of every kind run unchanged on both back ends: a year, begins-with values, an
    // empty amount, on a column whose name holds a '$'.
    void criteriaRun()
    {
        // The sort order decides, not the place in the grid: Contrib$ stands before Surname in the
        // grid but comes second in "order by".
        StatementInput in = input(820, QStringLiteral("Leave.DAT"),
                                  {"LEAVE.DAT^StartDate", "LEAVE.DAT^Contrib$", "STAFF.DAT^Surname"},
                                  {row("StartDate", "Leave.DAT", "D"), row("Contrib$", "Leave.DAT", "E", 2),
                                   row("Surname", "Staff.DAT", "A", 1)});
        // The year 24 means 2024 and leaves only Smith's entry of 8 January. "Sm;Br" would also
        // admit Brown, whose entry is from 2023. The empty amount asks for a field without a
        // value, which holds for the entries made in init.
        in.criteria = {criterion("StartDate", "[Y]", "24"), criterion("Surname", "A..", "Sm;Br"), criterion("Contrib$", "=", "")};
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile({in, {}, {}}), qPrintable(errors().join('\n')));
        // Drops the first two lines, the select and the joins, and compares from the "where" on.
        QCOMPARE(run.statement().first.section(QLatin1Char('\n'), 2),
                 QStringLiteral("where (EXTRACT(YEAR FROM A.'StartDate') = :c1) and ((UPPER(B.'Surname') LIKE :c2) or "
                                "(UPPER(B.'Surname') LIKE :c3)) and (A.'Contrib$' IS NULL)\norder by B.'Surname',A.'Contrib$'"));
        QCOMPARE(column(run.repQuery, QStringLiteral("Surname")), QStringList{"Smith"});
    }

    // A copied field under its own name ("Contact__Sex") beside the base table's field of the
    // same name, each written with its own alias.
    void copiedFieldUnderItsOwnName()
    {
        // The two tables get different codes for the same people, so a column read from the wrong
        // table shows at once.
        for (const auto &[table, code, sex] : QList<std::tuple<QString, qint64, QString>>{
                 {"IncidentEmployee", HrFixture::VictimBrown, "F"},
                 {"IncidentEmployee", HrFixture::VictimJones, "M"},
                 {"Contact", HrFixture::ContactBrown, "Female"},
                 {"Contact", HrFixture::ContactJones, "Unknown"}}) {
            Engine::DataSet &rows = m_fixture->table(table);
            // A failed search has to stop the test here, because the edit below would otherwise
            // change whichever row is current.
            QVERIFY(rows.locate(QStringLiteral("Code"), code));
            rows.edit();
            rows.fieldByName(QStringLiteral("Sex"))->setAsString(sex);
            rows.post();
        }
        StatementInput in = input(6130, QStringLiteral("IncidentEmployee.DAT"),
                                  {"INCIDENTEMPLOYEE.DAT^Sex", "CONTACT.DAT^Contact__Sex"},
                                  {row("Sex", "IncidentEmployee.DAT", "A", 2), row("Contact__Sex", "Contact.DAT", "A", 1)});
        // Nobody has this value, so both rows pass. The criterion is there to show that the
        // condition is written on the real column B.'Sex' and not on the alias.
        in.criteria = {criterion("Contact__Sex", "<>", "Nobody")};
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile({in, {}, {}}), qPrintable(errors().join('\n')));
        QCOMPARE(run.statement().first,
                 QStringLiteral("select A.'Sex',B.Sex as Contact__Sex\nFROM 'IncidentEmployee.DAT' A LEFT OUTER JOIN "
                                "'CONTACT.DAT' B ON (A.ContactCode = B.Code)\nwhere (UPPER(B.'Sex') <> :c1)\n"
                                "order by B.'Sex',A.'Sex'"));
        // Brown's "Female" sorts before Jones's "Unknown", and the base table's own column follows
        // with F and M in the same row order.
        QCOMPARE(column(run.repQuery, QStringLiteral("Contact__Sex")), (QStringList{"Female", "Unknown"}));
        QCOMPARE(column(run.repQuery, QStringLiteral("Sex")), (QStringList{"F", "M"}));
        // The double underscore of the field name becomes a blank in the label.
        QCOMPARE(run.repQuery.fieldByName(QStringLiteral("Contact__Sex"))->displayLabel(), QStringLiteral("Contact Sex"));
    }

    void joinRules_data()
    {
        QTest::addColumn<int>("dataSet");
        QTest::addColumn<QString>("table");
        // The place of the joined table in the statement decides its letter: 2 gives B and 3 gives
        // C, the base table being A.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("condition");
        QTest::newRow("710 staff as B") << 710 << "STAFF.DAT" << 2 << "A.StaffCode = Cast(B.Code as Float)";
        QTest::newRow(".dat in any case") << 820 << "Staff.dat" << 3 << "A.StaffCode = C.Code";
        // The area hangs on the table at B and not on the base table, so the equipment has to be
        // joined before it.
        QTest::newRow("6210 area after equipment") << 6210 << "AREA" << 3 << "B.AreaCode = C.Code";
        // An empty condition means that there is no rule for this pair of report and table.
        QTest::newRow("no rule") << 820 << "AREA" << 2 << "";
        QTest::newRow("unknown data set") << 9999 << "STAFF" << 2 << "";
    }
    void joinRules()
    {
        QFETCH(int, dataSet);
        QFETCH(QString, table);
        QFETCH(int, position);
        QFETCH(QString, condition);
        QCOMPARE(ReportCustom::JoinConditionGet(dataSet, table, position), condition);
    }

    // The medical listing joins the staff on a cast code, run unchanged on both back ends.
    void castJoinRuns()
    {
        // The only medical entry, so the joined list has exactly one surname.
        m_fixture->addRow(QStringLiteral("Medical"), {{QStringLiteral("Code"), 5501}, {QStringLiteral("StaffCode"), HrFixture::StaffBrown}});
        StatementInput in = input(710, QStringLiteral("Medical.DAT"), {"MEDICAL.DAT^Code", "STAFF.DAT^Surname"},
                                  {row("Code", "Medical.DAT", "N"), row("Surname", "Staff.DAT")});
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile({in, {}, {}}), qPrintable(errors().join('\n')));
        QVERIFY(run.statement().first.contains(QStringLiteral("ON (A.StaffCode = Cast(B.Code as Float))")));
        QCOMPARE(column(run.repQuery, QStringLiteral("Surname")), QStringList{"Brown"});
    }

    // An area field of an equipment history report brings the equipment table in before the area.
    void areaJoinsThroughTheEquipment()
    {
        // The grid names only the history and the area, so the equipment table is asked for here,
        // before the run joins it.
        m_fixture->table(QStringLiteral("Equipment"));
        StatementInput in = input(6210, QStringLiteral("EquipmentHistory.DAT"), {"EQUIPMENTHISTORY.DAT^Code", "AREA.DAT^Name"},
                                  {row("Code", "EquipmentHistory.DAT", "N"), row("Name", "Area.DAT")});
        // Builds the text without running it, so a wrong join is reported with its statement
        // before the back end sees it.
        const ReportStatement s = UpdateReportStatement(in);
        // The inserted table comes from the join rules and not from an entry, so it has no .DAT
        // ending.
        QVERIFY2(s.first.contains(QStringLiteral("FROM 'EquipmentHistory.DAT' A LEFT OUTER JOIN 'EQUIPMENT' B ON "
                                                 "(A.EquipmentCode = B.Code) LEFT OUTER JOIN 'AREA.DAT' C ON (B.AreaCode = C.Code)")),
                 qPrintable(s.first));
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile({in, {}, {}}), qPrintable(errors().join('\n')));
    }

    // A sort on a calculated field goes through memQuery; a criterion on it into the second
    // statement, one on a table field into the first.
    void twoPassSortAndCriteria()
    {
        // The sort on @Age is what forces two passes: the back end cannot order by a value that is
        // computed only after the rows have been read.
        StatementInput in = input(500, QStringLiteral("Staff.DAT"), {"STAFF.DAT^Code", "STAFF.DAT^Surname", "STAFF.DAT^@Age"},
                                  {row("Code", "Staff.DAT", "N"), row("Surname", "Staff.DAT"), row("@Age", "Staff.DAT", "N", 1)});
        in.criteria = {criterion("@Age", ">=", "35"), criterion("Surname", "<>", "O'Brien")};
        in.rowLimit = 10;
        RunInput runInput{in, {}, {}};
        // Runs on the rows of the first pass. The year is fixed at 2024, so the expected ages do
        // not change with the calendar.
        runInput.calcFields = [](Engine::DataSet &set) {
            if (Engine::Field *age = set.findField(QStringLiteral("@Age")))
                age->setAsInteger(2024 - set.fieldByName(QStringLiteral("BirthDate"))->asDate().year());
        };
        // The age needs the birth date, as the calculated-field sources add it.
        ReportCustom::CalcFieldSourcesAdd(500, QStringLiteral("STAFF.DAT"), QStringLiteral("@Age"), runInput.statement.tableFields);
        // The birth date is not in the grid and does not print; as an entry it still reaches the
        // select list, where the calculation finds it.
        QCOMPARE(runInput.statement.tableFields.last(), QStringLiteral("STAFF.DAT^BirthDate"));
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile(runInput), qPrintable(errors().join('\n')));
        const ReportStatement &s = run.statement();
        // The calculated column is created as a typed 0, to be filled in afterwards. No "TOP 10"
        // appears here: a limit before the ages are known could drop rows that belong in the
        // result.
        QCOMPARE(s.first, QStringLiteral("select A.'Code', A.'Surname', CAST(0 AS INTEGER) AS 'calc_Age', A.'BirthDate'\n"
                                         "INTO MEMORY memQuery\nFROM 'Staff.DAT' A\nwhere (UPPER(A.'Surname') <> :c1)"));
        // The column is compared in upper case, so the value is bound in upper case too, its
        // apostrophe unchanged.
        QCOMPARE(s.firstParameters.value(QStringLiteral("c1")).toString(), QStringLiteral("O'BRIEN"));
        // The parameters are numbered anew in the second statement, so c1 is the age here and the
        // surname in the first one.
        QCOMPARE(s.second, QStringLiteral("SELECT * FROM MEMORY memQuery\nwhere (calc_Age >= :c1)\norder by calc_Age\nTOP 10"));
        // Brown (42) and Smith (54) by year; Nguyen (34) is too young.
        QCOMPARE(column(run.repQuery, QStringLiteral("Surname")), (QStringList{"Brown", "Smith"}));
        // Inside the statements the column is called calc_Age, but the result carries the field's
        // own name again.
        QCOMPARE(column(run.repQuery, QStringLiteral("@Age")), (QStringList{"42", "54"}));
    }

    // Every row of a long two-pass run comes back once with its own computed value: on the
    // server the rows are written anew many to a statement, the last statement holding the rest.
    void twoPassKeepsEveryRow()
    {
        constexpr int Extra = 950; // more than two statements of rows at four columns
        // Row i gets the surname "Many" with four digits and a birth year from 1950 to 1999, so
        // the expected age can be worked out again from the name alone.
        for (int i = 0; i < Extra; ++i)
            m_fixture->addRow(QStringLiteral("Staff"), {{QStringLiteral("Code"), 20000 + i},
                                                        {QStringLiteral("Surname"), QStringLiteral("Many%1").arg(i, 4, 10, QLatin1Char('0'))},
                                                        {QStringLiteral("BirthDate"), QDate(1950 + i % 50, 3, 1)}});
        StatementInput in = input(500, QStringLiteral("Staff.DAT"), {"STAFF.DAT^Code", "STAFF.DAT^Surname", "STAFF.DAT^@Age"},
                                  {row("Code", "Staff.DAT", "N"), row("Surname", "Staff.DAT"), row("@Age", "Staff.DAT", "N", 1)});
        // Keeps the fixture's own staff out of the count.
        in.criteria = {criterion("Surname", "A..", "Many")};
        RunInput runInput{in, {}, {}};
        runInput.calcFields = [](Engine::DataSet &set) {
            if (Engine::Field *age = set.findField(QStringLiteral("@Age")))
                age->setAsInteger(2024 - set.fieldByName(QStringLiteral("BirthDate"))->asDate().year());
        };
        // Without this the birth date would be missing from the first statement and the
        // calculation would have no source.
        ReportCustom::CalcFieldSourcesAdd(500, QStringLiteral("STAFF.DAT"), QStringLiteral("@Age"), runInput.statement.tableFields);
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile(runInput), qPrintable(errors().join('\n')));
        QSet<QString> seen;
        // Lower than any age that can occur, as these run from 25 to 74.
        int previousAge = -1;
        for (run.repQuery.first(); !run.repQuery.eof(); run.repQuery.next()) {
            const QString surname = run.repQuery.fieldByName(QStringLiteral("Surname"))->asString();
            // Skips the four letters of "Many": "Many0123" gives 123, the birth year 1950 + 23 =
            // 1973 and the age 51.
            const int i = surname.mid(4).toInt();
            const int age = run.repQuery.fieldByName(QStringLiteral("@Age"))->asInteger();
            QCOMPARE(age, 2024 - (1950 + i % 50));
            // Equal neighbours are allowed, as 950 rows over 50 birth years put 19 in each age.
            QVERIFY(age >= previousAge); // sorted on the computed value
            previousAge = age;
            seen.insert(surname);
        }
        // The set holds distinct surnames, so a lost row leaves it short of 950.
        QCOMPARE(seen.size(), Extra);
    }

    void criteria_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("op");
        // Field types travel through the data table as plain integers and are turned back in
        // criteria().
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("parameters");
        // The column is called HireDate in all the rows below, whatever its type; only the type
        // passed in decides how a value is read.
        const int date = int(FieldType::Date), text = int(FieldType::String), integer = int(FieldType::Integer);
        // Two-digit years fall into two centuries: 03 is read as 2003 and 51 in the next row as
        // 1951.
        QTest::newRow("[Y] 03") << "03" << "[Y]" << date << "EXTRACT(YEAR FROM A.'HireDate') = :c1" << QVariantList{2003};
        QTest::newRow("[Y] 51") << "51" << "[Y]" << date << "EXTRACT(YEAR FROM A.'HireDate') = :c1" << QVariantList{1951};
        QTest::newRow("[M> 6") << "6" << "[M>" << date << "EXTRACT(MONTH FROM A.'HireDate') > :c1" << QVariantList{6};
        // An empty value asks whether the field is empty at all. It binds nothing, and for a
        // number it does not mean 0.
        QTest::newRow("empty =") << "" << "=" << date << "A.'HireDate' IS NULL" << QVariantList{};
        QTest::newRow("empty <>") << "" << "<>" << date << "A.'HireDate' IS NOT NULL" << QVariantList{};
        QTest::newRow("empty number") << "" << "=" << integer << "A.'HireDate' IS NULL" << QVariantList{};
        // A semicolon separates alternatives. Each gets its own parameter and brackets, joined by
        // "or"; a single value is written without brackets.
        QTest::newRow("two begins") << "Sm;Jo" << "A.." << text
                                    << "(UPPER(A.'HireDate') LIKE :c1) or (UPPER(A.'HireDate') LIKE :c2)"
                                    << QVariantList{"SM%", "JO%"};
        QTest::newRow("two numbers") << "1;2" << "=" << integer << "(A.'HireDate' = :c1) or (A.'HireDate' = :c2)"
                                     << QVariantList{1.0, 2.0};
        // The percent signs belong to the bound value and not to the statement, and the apostrophe
        // needs no doubling there.
        QTest::newRow("contains") << "o'b" << "[] " << text << "UPPER(A.'HireDate') LIKE :c1" << QVariantList{"%O'B%"};
        // A Boolean is written into the condition itself, so the parameter list stays empty.
        QTest::newRow("Boolean") << "Yes" << "=" << int(FieldType::Boolean) << "A.'HireDate' = True" << QVariantList{};
    }
    void criteria()
    {
        QFETCH(QString, values);
        QFETCH(QString, op);
        QFETCH(int, type);
        QFETCH(QString, condition);
        QFETCH(QVariantList, parameters);
        Parameters p;
        QCOMPARE(ConstructSQLCriteria(values, op, false, QStringLiteral("A.'HireDate'"), FieldType(type),
                                      QStringLiteral("HireDate"), p),
                 condition);
        // The names c1 and c2 are already checked as part of the condition, so only the values are
        // compared here.
        QCOMPARE(p.values().values(), parameters);
    }

    void aNumberThatDoesNotRead()
    {
        Parameters p;
        // Text that is no number must stop with an error; read as 0, it would quietly select the
        // wrong rows.
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, ConstructSQLCriteria(QStringLiteral("ten"), QStringLiteral("="), false,
                                                                           QStringLiteral("A.'Level'"), FieldType::Integer,
                                                                           QStringLiteral("Level"), p));
    }

    void noColumnRunsNothing()
    {
        ReportRun run;
        // Without entries and grid rows there is nothing to select, so the run stops with one
        // message before the query is opened.
        QVERIFY(!run.UpdateReportProcessFile({input(450, QStringLiteral("Company.DAT"), {}, {}), {}, {}}));
        QCOMPARE(errors(), QStringList{"(C54) Insufficient columns were chosen for display\r\rPlease select some columns"});
        QVERIFY(!run.repQuery.isActive());
    }

    // A statement the back end refuses is reported with the engine's message; memQuery goes.
    void aBackEndErrorIsReported()
    {
        // The unknown column is only an entry and not in the grid, yet it reaches the select list.
        // The sort on @Age makes this a two-pass run, so memQuery is involved when the back end
        // refuses.
        StatementInput in = input(500, QStringLiteral("Staff.DAT"), {"STAFF.DAT^NoSuchColumn", "STAFF.DAT^@Age"},
                                  {row("@Age", "Staff.DAT", "N", 1)});
        ReportRun run;
        QVERIFY(!run.UpdateReportProcessFile({in, {}, {}}));
        QCOMPARE(errors().size(), 1);
        // The heading names the routine, and the engine's own text with the column name follows
        // it.
        QVERIFY2(errors().first().startsWith(QStringLiteral("(PRG) ReportForm.UpdateReportProcessFile\r\r")),
                 qPrintable(errors().first()));
        QVERIFY(errors().first().contains(QStringLiteral("NoSuchColumn")));
        Engine::Table memory;
        // The table is sought in the report's session, where the run would have left it; looking
        // in another one would prove little.
        memory.setSessionName(ReportSession);
        memory.setDatabaseName(QStringLiteral("Memory"));
        memory.setTableName(QStringLiteral("memQuery"));
        // Opening has to fail, as a leftover memQuery could get in the way of the next run.
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, memory.open());
    }

    // Rows picked by hand: only they are shown, and the footer says so.
    void selectedRows()
    {
        StatementInput in = input(500, QStringLiteral("Staff.DAT"), {"STAFF.DAT^Surname"}, {row("Surname", "Staff.DAT", "A", 1)});
        in.mode = 1;
        // Nobody has this surname, so any row in the result shows that criteria are ignored when
        // rows were picked by hand.
        in.criteria = {criterion("Surname", "=", "Nobody")};
        RunInput runInput{in, {}, {HrFixture::StaffSmith, HrFixture::StaffNguyen}};
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile(runInput), qPrintable(errors().join('\n')));
        // The picked codes are not written as a condition into the first statement.
        QVERIFY(!run.statement().first.contains(QStringLiteral("where")));
        // The result follows the sort on the surname and not the order in which the rows were
        // picked.
        QCOMPARE(column(run.repQuery, QStringLiteral("Surname")), (QStringList{"Nguyen", "Smith"}));
        QCOMPARE(run.statement().summary, QStringLiteral("Sorted By: Surname     Where: User Selected"));
    }

    // What a restricted user may see: every limit applies.
    void visibility_data()
    {
        // The limits add up as flags: 2 is the subordinates, 8 the level, and 10 is both at once.
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("surnames");
        QTest::addColumn<int>("rows");
        // Brown and Nguyen have seven entries each, Smith one; ten entries in surname order.
        QTest::newRow("unrestricted") << 0 << false << QStringList{"Brown", "Nguyen"} << 10;
        // A user limited to subordinates but not linked sees nothing at all, rather than
        // everything.
        QTest::newRow("unlinked subordinates") << 2 << false << QStringList{} << 0;
        // Brown's seven and Smith's one make 8, fewer than the limit of ten. By level Brown and
        // Nguyen have 14 between them, cut to 10. With both limits only Brown's 7 remain.
        QTest::newRow("subordinates") << 2 << true << QStringList{"Brown", "Smith"} << 8;
        QTest::newRow("level") << 8 << true << QStringList{"Brown", "Nguyen"} << 10;
        QTest::newRow("subordinates and level") << 10 << true << QStringList{"Brown"} << 7;
    }
    void visibility()
    {
        QFETCH(int, which);
        QFETCH(bool, linked);
        QFETCH(QStringList, surnames);
        QFETCH(int, rows);
        // Raises Smith to 300, above the 100 in the scope below, so the level limit takes him out
        // while the others stay.
        m_fixture->table(QStringLiteral("Staff")).locate(QStringLiteral("Code"), HrFixture::StaffSmith);
        m_fixture->table(QStringLiteral("Staff")).edit();
        m_fixture->table(QStringLiteral("Staff")).fieldByName(QStringLiteral("SecurityLevel"))->setAsInteger(300);
        m_fixture->table(QStringLiteral("Staff")).post();
        Engine::MemTable memStaff;
        memStaff.addField(QStringLiteral("StaffCode"), FieldType::Integer);
        memStaff.open();
        // The subordinates are Smith and Brown. Nguyen is missing, so the two limits exclude
        // different people and their combination leaves one.
        for (qint64 code : {HrFixture::StaffSmith, HrFixture::StaffBrown}) {
            memStaff.append();
            memStaff.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(code);
            memStaff.post();
        }
        VisibilityInput v;
        v.keyField = QStringLiteral("StaffCode");
        v.selectionTable = QStringLiteral("memStaff");
        v.scope = {which, 100, true};
        v.linked = linked;
        // Answers only to the name set in selectionTable and gives null for any other.
        v.listOf = [&memStaff](const QString &name) { return name == QLatin1String("memStaff") ? &memStaff : nullptr; };
        // Reads the levels when it is called, so it sees the change made to Smith above. The level
        // is passed on as a variant, which can also be empty.
        v.staffLevels = [this] {
            QList<QPair<qint64, QVariant>> levels;
            Engine::DataSet &staff = m_fixture->table(QStringLiteral("Staff"));
            for (staff.first(); !staff.eof(); staff.next())
                levels << qMakePair(staff.fieldByName(QStringLiteral("Code"))->asInteger(),
                                    staff.fieldByName(QStringLiteral("SecurityLevel"))->value());
            return levels;
        };
        // Ten entries for a limited user are ten rows he may see: the limit comes before TOP.
        for (int i = 0; i < 12; ++i)
            addLeave(9100 + i, i % 2 ? HrFixture::StaffBrown : HrFixture::StaffNguyen, QDate(2024, 2, 1 + i));
        StatementInput in = input(820, QStringLiteral("Leave.DAT"), {"LEAVE.DAT^StaffCode", "STAFF.DAT^Surname"},
                                  {row("StaffCode", "Leave.DAT", "N"), row("Surname", "Staff.DAT", "A", 1)});
        // The limit goes into the statement as a condition, so rows are excluded by the back end
        // before the ten are counted.
        in.visibility = RecordVisibility(v).sql;
        in.rowLimit = 10;
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile({in, {}, {}}), qPrintable(errors().join('\n')));
        QStringList seen = column(run.repQuery, QStringLiteral("Surname"));
        // Counted before the duplicates go, because the number of entries and the people they
        // belong to are two separate expectations.
        QCOMPARE(seen.size(), rows);
        seen.removeDuplicates();
        QCOMPARE(seen, surnames);
    }

    // Area-limited users see the area contacts of their areas, and those of no area.
    void areaContactsForAnAreaLimitedUser()
    {
        Engine::MemTable memArea;
        memArea.addField(QStringLiteral("AreaCode"), FieldType::Integer);
        memArea.open();
        memArea.append();
        // The user's list holds the Workshop alone.
        memArea.fieldByName(QStringLiteral("AreaCode"))->setAsInteger(HrFixture::Workshop);
        memArea.post();
        // The contact type serves as a label: 1 belongs to the Workshop, 2 to the Plant, and 3 has
        // no area.
        for (const auto &[code, area] : QList<QPair<int, QVariant>>{{1, HrFixture::Workshop}, {2, HrFixture::Plant}, {3, QVariant()}})
            m_fixture->addRow(QStringLiteral("AreaContact"), {{QStringLiteral("ContactType"), code}, {QStringLiteral("AreaCode"), area}});
        VisibilityInput v;
        v.keyField = QStringLiteral("AreaCode");
        v.selectionTable = QStringLiteral("memArea");
        v.hasAreaField = true;
        // 16 is the flag of the area limit, tried here without any other.
        v.scope = {16, 0, false};
        v.listOf = [&memArea](const QString &) { return &memArea; };
        StatementInput in = input(6420, QStringLiteral("AreaContact.DAT"), {"AREACONTACT.DAT^ContactType"},
                                  {row("ContactType", "AreaContact.DAT", "N", 1)});
        in.visibility = RecordVisibility(v).sql;
        ReportRun run;
        QVERIFY2(run.UpdateReportProcessFile({in, {}, {}}), qPrintable(errors().join('\n')));
        // Contact 3 has to be admitted on purpose, since comparing an empty area with a list never
        // comes out true in SQL.
        QCOMPARE(column(run.repQuery, QStringLiteral("ContactType")), (QStringList{"1", "3"}));
    }

    void calcFieldSources()
    {
        // @Age adds the code and the birth date. @AgeNext needs nothing beyond them, so the list
        // does not grow: an entry already there is not added twice.
        QStringList entries{"STAFF.DAT^Surname"};
        ReportCustom::CalcFieldSourcesAdd(500, QStringLiteral("STAFF.DAT"), QStringLiteral("@Age"), entries);
        ReportCustom::CalcFieldSourcesAdd(500, QStringLiteral("STAFF.DAT"), QStringLiteral("@AgeNext"), entries);
        QCOMPARE(entries, (QStringList{"STAFF.DAT^Surname", "STAFF.DAT^Code", "STAFF.DAT^BirthDate"}));
        entries.clear();
        ReportCustom::CalcFieldSourcesAdd(820, QStringLiteral("STAFF.DAT"), QStringLiteral("@PeriodOfService"), entries);
        ReportCustom::CalcFieldSourcesAdd(820, QStringLiteral("LEAVE.DAT"), QStringLiteral("@LeaveDescription"), entries);
        QCOMPARE(entries, (QStringList{"STAFF.DAT^Code", "STAFF.DAT^HireDate", "STAFF.DAT^TerminateDate", "LEAVE.DAT^LeaveCode"}));
        entries.clear();
        // A set "on" a file applies to that table only; names by position, upper-cased or contained.
        ReportCustom::CalcFieldSourcesAdd(820, QStringLiteral("LEAVE.DAT"), QStringLiteral("@Age"), entries);
        ReportCustom::CalcFieldSourcesAdd(500, QStringLiteral("STAFF.DAT"), QStringLiteral("@periodofpositionYears"), entries);
        ReportCustom::CalcFieldSourcesAdd(6130, QStringLiteral("INCIDENTEMPLOYEE.DAT"), QStringLiteral("@AgeAtTimeYears"), entries);
        ReportCustom::CalcFieldSourcesAdd(1000, QStringLiteral("EDUCATION.DAT"), QStringLiteral("@LocLevelDescription2"), entries);
        ReportCustom::CalcFieldSourcesAdd(6400, QStringLiteral("AREA.DAT"), QStringLiteral("@DirectParent"), entries);
        // The age asked for on the leave table added nothing, so the list starts with the staff
        // entries. The lower-case name with "Years" at its end still finds its rule.
        QCOMPARE(entries.mid(0, 6), (QStringList{"STAFF.DAT^Code", "STAFF.DAT^PositionCommenced",
                                                 "INCIDENTEMPLOYEE.DAT^IncidentCode", "INCIDENTEMPLOYEE.DAT^ContactCode",
                                                 "EDUCATION.DAT^LocationCode", "AREA.DAT^Code"}));
        // The first six are compared by name; @DirectParent then brings eleven more, the last of
        // them LevelDescription10.
        QCOMPARE(entries.size(), 6 + 11);
        QCOMPARE(entries.last(), QStringLiteral("AREA.DAT^LevelDescription10"));
        entries = QStringList{"leave.dat^staffcode"};
        // Positions count from 1 and the entry is found in lower case too. It is there already, so
        // the list keeps its one item.
        QCOMPARE(ReportCustom::BaseTableIndex(820, entries), 1);
        QCOMPARE(entries.size(), 1);
        // The answer is 2, one past the single entry there was; 0 in the next line means that this
        // report has no such table.
        QCOMPARE(ReportCustom::BaseTableIndex(6100, entries), 2);
        QCOMPARE(ReportCustom::BaseTableIndex(450, entries), 0);
        // Names the table that has to be joined before the requested one. An empty result means
        // that the table can be joined directly.
        QCOMPARE(ReportCustom::JoinTableSubstitute(6210, QStringLiteral("area.dat")), QStringLiteral("EQUIPMENT"));
        QCOMPARE(ReportCustom::JoinTableSubstitute(6200, QStringLiteral("AREA")), QString());
    }
};

QTEST_MAIN(TestReportQuery)
#include "tst_reportquery.moc"
