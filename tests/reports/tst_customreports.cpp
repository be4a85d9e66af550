/*
 * Checks that a report definition survives saving to XML and loading back, and that its setup SQL
 * is rewritten to fit the criteria a user fills in. Tests build a definition on the stack, add
 * criteria to it and hand ApplyCriteria one entry per criterion, matched by position. The result
 * is then checked as SQL text, as bound parameters and as caption lines. The class holds no data,
 * so the tests do not depend on each other or on their order.
 */
#include "reports/custom/CriteriaSql.h"
#include "reports/custom/CustomReportSql.h"

#include "engine/Errors.h"

#include <QDate>
#include <QFile>
#include <QTest>

using namespace CustomReports;

// Custom report definitions as XML and the setup SQL with the user's criteria applied.
class TestCustomReports : public QObject
{
    Q_OBJECT

    static QString golden()
    {
        QFile file(QFINDTESTDATA("golden/customdefinition.xml"));
        // Opened without QIODevice::Text so the line ends arrive unconverted; the writer emits CR
        // LF and the comparison is exact. If the file can't be read, the empty result is caught in
        // writesTheGoldenText before the texts are compared.
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    // Returns the entry held in d.Criteria, so changes the caller makes afterwards reach the
    // definition. Without a description the name in upper case is used: "a" appears as "A" in the
    // captions.
    static TCustomSqlField *addCriterion(TCustomReportSql &d, const QString &name, const QString &op,
                                         const QString &description = QString())
    {
        TCustomSqlField *f = d.Criteria.Add();
        f->name = name;
        f->operator_ = op;
        f->description = description.isEmpty() ? name.toUpper() : description;
        f->data_type = QStringLiteral("ftString");
        return f;
    }

    // An entry the user left switched off; ApplyCriteria then takes the criterion's test out of
    // the SQL.
    static CriterionEntry open() { return CriterionEntry{false, {}, {}, {}}; }
    // The second value stays empty, so this fits operators with one value; betweenBindsFromAndTo
    // builds its entry by hand. Without a display text the value's own text goes into the caption,
    // so given(1) shows as 1.
    static CriterionEntry given(const QVariant &v, const QString &display = QString())
    {
        return CriterionEntry{true, v, {}, display.isEmpty() ? v.toString() : display};
    }

private slots:
    void writesTheGoldenText()
    {
        TCustomReportSql d;
        d.Description = QStringLiteral("Staff List");
        d.MenuCategory = QStringLiteral("Staff\\Lists");
        d.DataView = QStringLiteral("Staff");
        d.SetupSql = {QStringLiteral("select * from Employee"),
                      QStringLiteral("where (Surname = :name) and (Started between :d and :d)")};
        d.ReportSql = {QStringLiteral("select * from memCustom")};
        // The description holds an apostrophe, an ampersand, angle brackets, quotes and a
        // non-ASCII letter, so both the XML escaping and the UTF-8 encoding have to be right to
        // match the golden text.
        TCustomSqlField *a = addCriterion(d, QStringLiteral("name"), QStringLiteral("Like"),
                                          QStringLiteral("O'Brien & <Co> \"caf\u00e9\""));
        a->allow_all = QStringLiteral("True");
        TCustomSqlField *b = addCriterion(d, QStringLiteral("d"), QStringLiteral("Between"), QStringLiteral("Started"));
        b->data_type = QStringLiteral("ftDateTime");
        b->allow_all = QStringLiteral("False");
        b->alias = QStringLiteral("E");
        b->lookup_sql = QStringLiteral("select Code, Name from Dept");
        b->key_field = QStringLiteral("Code");
        b->list_fields = QStringLiteral("Code, Name");
        const QString expected = golden();
        QVERIFY(!expected.isEmpty());
        QCOMPARE(d.SaveToXml(), expected);

        // Load then save gives the same bytes.
        TCustomReportSql again;
        again.LoadFromXml(expected);
        QCOMPARE(again.SaveToXml(), expected);
        // Compared by value, since the loaded definition has its own criterion objects.
        QCOMPARE(*again.Criteria.GetItem(0), *a);
        QCOMPARE(again.SetupSql, d.SetupSql);
        QVERIFY(again.PostSql.isEmpty());
    }

    void emptyDefinitionWritesEmptyElements()
    {
        TCustomReportSql d;
        QCOMPARE(d.SaveToXml(),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<settings>\r\n"
                                "  <report_settings description=\"\" menu_category=\"\" data_view=\"\"/>\r\n"
                                "  <setup_sql/>\r\n  <report_sql>\r\n    <where/>\r\n    <sql/>\r\n"
                                "  </report_sql>\r\n  <post_sql/>\r\n</settings>\r\n"));
        TCustomReportSql back;
        // The extra criterion shows that loading replaces the list: an empty where element brings
        // the count from 1 to 0.
        back.Criteria.Add();
        back.LoadFromXml(d.SaveToXml());
        QCOMPARE(back.Criteria.Count(), 0);
    }

    void readingKeepsWhatTheTextDoesNotSay()
    {
        TCustomReportSql d;
        d.LoadFromXml(golden());
        // A null string and a bare line break both count as no definition at all, so neither may
        // empty the two criteria read from the golden text.
        for (const QString &nothing : {QString(), QStringLiteral("\r\n")}) {
            d.LoadFromXml(nothing);
            QCOMPARE(d.Criteria.Count(), 2);
            QCOMPARE(d.Description, QStringLiteral("Staff List"));
        }
        // A bad text throws and leaves criteria and names.
        QVERIFY_THROWS_EXCEPTION(DefinitionError, d.LoadFromXml(QStringLiteral("<settings><where>")));
        // The text breaks off after where has been opened, yet both criteria remain, so a load
        // must not touch the list before the whole text has been parsed.
        QCOMPARE(d.Criteria.Count(), 2);
        QCOMPARE(d.DataView, QStringLiteral("Staff"));

        // Without report_settings the names stay; any child of where is a criterion.
        d.LoadFromXml(QStringLiteral("<settings><setup_sql>select 1</setup_sql><report_sql><where>"
                                     "<item name=\"a\"/><criteria name=\"b\" alias=\"\"/><x/></where></report_sql>"
                                     "</settings>"));
        QCOMPARE(d.Description, QStringLiteral("Staff List"));
        // The three are item, criteria and x; the element name plays no part, and x counts even
        // without attributes.
        QCOMPARE(d.Criteria.Count(), 3);
        QCOMPARE(d.Criteria.GetItem(0)->name, QStringLiteral("a"));
        QCOMPARE(d.SetupSql, QStringList{QStringLiteral("select 1")});
        // The golden definition filled ReportSql. Here report_sql has no sql child, so the load
        // empties it, unlike the names, which stay when their element is absent.
        QVERIFY(d.ReportSql.isEmpty());

        // Clear keeps the names.
        d.Clear();
        QCOMPARE(d.Criteria.Count(), 0);
        QCOMPARE(d.MenuCategory, QStringLiteral("Staff\\Lists"));
    }

    void findMatchesNameAndAliasExactly()
    {
        TCustomSqlFields list;
        TCustomSqlField *a = list.Add();
        a->name = QStringLiteral("a");
        a->alias = QStringLiteral("E");
        TCustomSqlField *b = list.Add();
        b->name = QStringLiteral("a");
        // Both entries are named "a". An empty alias is not a wildcard: it passes over the first
        // entry, whose alias is E, and finds the one without an alias.
        QCOMPARE(list.Find(QStringLiteral("a"), QString()), b);
        QCOMPARE(list.Find(QStringLiteral("a"), QStringLiteral("E")), a);
        QCOMPARE(list.Find(QStringLiteral("A"), QStringLiteral("E")), nullptr);
        // With two entries the valid indexes are 0 and 1; either side of that gives null.
        QCOMPARE(list.GetItem(-1), nullptr);
        QCOMPARE(list.GetItem(2), nullptr);
        // Deleting shifts the indexes, but the remaining entry is still the same object, so the
        // pointer b stays usable.
        list.Delete(0);
        QCOMPARE(list.GetItem(0), b);
    }

    // Each row runs applyCriteria once. The SQL column is the exact text expected after the tests
    // of open criteria are gone, with no stray connector, empty parentheses or dangling where left
    // behind.
    void applyCriteria_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("aOpen");
        QTest::addColumn<bool>("bOpen");
        QTest::addColumn<QString>("sql");

        const QString two = QStringLiteral("select * from T where (A = :a) and (B = :b)");
        QTest::newRow("both open") << two << true << true << QStringLiteral("select * from T");
        QTest::newRow("b open") << two << false << true << QStringLiteral("select * from T where (A = :a)");
        QTest::newRow("a open") << two << true << false << QStringLiteral("select * from T where (B = :b)");
        QTest::newRow("none open") << two << false << false << two;
        // "order" begins with "or" and "Brand" ends with "and", so connectors must be matched as
        // whole words or the text after the removed test would be damaged. No :b occurs here,
        // although b is given.
        QTest::newRow("order by Brand kept")
            << QStringLiteral("select * from T where (A = :a) order by Brand") << true << false
            << QStringLiteral("select * from T order by Brand");
        // Only the first test and the "or" behind it go; the group's own parentheses stay around
        // the remaining test.
        QTest::newRow("or connector") << QStringLiteral("select * from T where ((A = :a) or (B = :b)) and C = 1")
                                      << true << false << QStringLiteral("select * from T where ((B = :b)) and C = 1");
        // Removing the test leaves the outer group empty, so that goes too, and then the where,
        // while group by stays.
        QTest::newRow("nested group emptied")
            << QStringLiteral("select * from T where ((A = :a)) group by A") << true << false
            << QStringLiteral("select * from T group by A");
        // The nearest parentheses around :a belong to the call of upper. Cutting there would leave
        // half a test, so the removal has to reach the parentheses around the whole comparison.
        QTest::newRow("function call inside the test")
            << QStringLiteral("select * from T where (upper(A) = upper(:a)) and (B = :b)") << true << false
            << QStringLiteral("select * from T where (B = :b)");
        // The name a is also the start of ab. Leaving a open must remove (B = :a) and not touch
        // :ab.
        QTest::newRow("a and ab distinct") << QStringLiteral("select * from T where (A = :ab) and (B = :a)")
                                           << true << false << QStringLiteral("select * from T where (A = :ab)");
    }

    void applyCriteria()
    {
        QFETCH(QString, setup);
        QFETCH(bool, aOpen);
        QFETCH(bool, bOpen);
        QFETCH(QString, sql);
        TCustomReportSql d;
        d.SetupSql = {setup};
        addCriterion(d, QStringLiteral("a"), QStringLiteral("="));
        addCriterion(d, QStringLiteral("b"), QStringLiteral("Like"));
        // The entries stand in the order in which the criteria were added: a first, then b.
        const PreparedSetup p = ApplyCriteria(
            d, {aOpen ? open() : given(QStringLiteral("x")), bOpen ? open() : given(QStringLiteral("O'B"))},
            QStringLiteral("JS"));
        QCOMPARE(p.sql, sql);
        // The parameter is looked for only where the expected SQL still has its placeholder. The
        // closing parenthesis in the search text keeps ":ab)" from passing for a.
        if (!aOpen && sql.contains(QLatin1String(":a)")))
            QCOMPARE(p.parameters.value(QStringLiteral("a")).toString(), QStringLiteral("x"));
        // The apostrophe arrives unchanged because the value is bound and not quoted into the
        // text. Nor does the Like operator add a wildcard to it.
        if (!bOpen && sql.contains(QLatin1String(":b)")))
            QCOMPARE(p.parameters.value(QStringLiteral("b")).toString(), QStringLiteral("O'B"));
        // An open a must leave no parameter behind, since its placeholder has gone from the SQL.
        QVERIFY(!p.parameters.contains(aOpen ? QStringLiteral("a") : QStringLiteral("b-none")));
    }

    // One placeholder name used twice needs two values, so the first :d becomes :dFrom and the
    // second :dTo. The upper-case :D shows that case is ignored, and the two setup lines are
    // joined by a line break.
    void betweenBindsFromAndTo()
    {
        TCustomReportSql d;
        d.SetupSql = {QStringLiteral("select * from T"), QStringLiteral("where (S between :d and :D)")};
        addCriterion(d, QStringLiteral("d"), QStringLiteral("Between"), QStringLiteral("Started"));
        CriterionEntry e{true, QDate(2020, 1, 1), QDate(2020, 12, 31), QStringLiteral("01/01/2020, 31/12/2020")};
        const PreparedSetup p = ApplyCriteria(d, {e}, QString());
        QCOMPARE(p.sql, QStringLiteral("select * from T\nwhere (S between :dFrom and :dTo)"));
        QCOMPARE(p.parameters.value(QStringLiteral("dFrom")).toDate(), QDate(2020, 1, 1));
        QCOMPARE(p.parameters.value(QStringLiteral("dTo")).toDate(), QDate(2020, 12, 31));
        QCOMPARE(p.captionLines,
                 QStringList{QStringLiteral("Show all data where Started is between 01/01/2020, 31/12/2020")});

        // With the criterion off the whole where line goes, including the line break in front of
        // it.
        e.enabled = false;
        QCOMPARE(ApplyCriteria(d, {e}, QString()).sql, QStringLiteral("select * from T"));
    }

    void userIdIsBoundAndCaptionsJoined()
    {
        TCustomReportSql d;
        // The first line ends in an SQL comment, so the line break between setup lines matters:
        // joined by a space, the tests for b and c would become part of the note.
        d.SetupSql = {QStringLiteral("select * from T where (Owner = :USERID) and (A = :a) -- note"),
                      QStringLiteral("and (B = :b) and (C = :c)")};
        addCriterion(d, QStringLiteral("a"), QStringLiteral("="));
        addCriterion(d, QStringLiteral("b"), QStringLiteral("<>"));
        addCriterion(d, QStringLiteral("c"), QStringLiteral("In List"));
        const PreparedSetup p = ApplyCriteria(d, {given(1), given(2), given(3)}, QStringLiteral("JS"));
        // The placeholder is recognised in any case, rewritten as :UserId and filled from the last
        // argument, without a criterion of that name.
        QVERIFY(p.sql.startsWith(QLatin1String("select * from T where (Owner = :UserId) and (A = :a)")));
        QCOMPARE(p.parameters.value(QStringLiteral("UserId")).toString(), QStringLiteral("JS"));
        // The first line opens the sentence and the later ones begin with " and ", so the lines
        // read on when put one after another.
        QCOMPARE(p.captionLines, (QStringList{QStringLiteral("Show all data where A is equal to 1"),
                                              QStringLiteral(" and B is not equal to 2"),
                                              QStringLiteral(" and C is one of 3")}));
    }

    // Without parentheses there is nothing to show where the test begins and ends, so it can't be
    // cut out, and ApplyCriteria throws instead of guessing.
    void openCriterionOutsideParenthesesStops()
    {
        TCustomReportSql d;
        d.SetupSql = {QStringLiteral("select * from T where A = :a")};
        addCriterion(d, QStringLiteral("a"), QStringLiteral("="), QStringLiteral("Surname"));
        try {
            ApplyCriteria(d, {open()}, QString());
            QFAIL("no error");
        } catch (const Engine::SqlError &e) {
            // The message has to carry both the placeholder name and the description, here a and
            // Surname.
            QVERIFY(e.message().contains(QLatin1String("\"a\" (Surname)")));
        }
    }

    void refreshFindsThePlaceholders()
    {
        TCustomReportSql d;
        d.SetupSql = {QStringLiteral("select * from T where (A = :a) and (B like :b)"),
                      QStringLiteral("and (Owner = :userid) and (C between :c and :c)")};
        RefreshCriteria(d);
        // Three, not five: userid is filled in by the program and gets no criterion, and the two
        // :c make a single one.
        QCOMPARE(d.Criteria.Count(), 3);
        // The operator is taken from the SQL in front of the placeholder, with "like" and
        // "between" changed to the spelling the criteria use.
        QCOMPARE(d.Criteria.GetItem(0)->operator_, QStringLiteral("="));
        QCOMPARE(d.Criteria.GetItem(1)->operator_, QStringLiteral("Like"));
        QCOMPARE(d.Criteria.GetItem(2)->operator_, QStringLiteral("Between"));
        // Edits made by hand must survive a refresh for as long as the placeholder is still in the
        // SQL.
        d.Criteria.GetItem(1)->description = QStringLiteral("Branch");
        d.Criteria.GetItem(1)->data_type = QStringLiteral("ftInteger");
        RefreshCriteria(d);
        QCOMPARE(d.Criteria.Count(), 3);
        QCOMPARE(d.Criteria.GetItem(1)->description, QStringLiteral("Branch"));
        QCOMPARE(d.Criteria.GetItem(1)->data_type, QStringLiteral("ftInteger"));

        // Now only :b is left, so the criteria a and c are dropped.
        d.SetupSql = {QStringLiteral("select * from T where (B like :b)")};
        RefreshCriteria(d);
        QCOMPARE(d.Criteria.Count(), 1);
        QCOMPARE(d.Criteria.GetItem(0)->name, QStringLiteral("b"));
    }

    // An empty SQL text means there is nothing to run, but the caption for the given criterion is
    // still made.
    void noSetupSqlGivesNothingToRun()
    {
        TCustomReportSql d;
        addCriterion(d, QStringLiteral("a"), QStringLiteral("="));
        const PreparedSetup p = ApplyCriteria(d, {given(QStringLiteral("x"))}, QString());
        QVERIFY(p.sql.isEmpty());
        QCOMPARE(p.captionLines.size(), 1);
    }
};

// Starts a QCoreApplication only, so no display is needed. The moc file has to be included because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCustomReports)
#include "tst_customreports.moc"
