// Tab filters of the child lists and the main lists' filters on the fixture: every handler's
// filter under each Tag on its real table, quotes in values, the issue pages, defaults taken
// from a filter, the filter lines of the structure list and the empty child list.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/FilterDefaults.h"
#include "data/filters/ListFilters.h"
#include "data/filters/TabFilters.h"
#include "engine/Field.h"
#include "engine/MemTable.h"

#include <QTest>

using namespace Engine;
using namespace CustomData;

// Checks how filter text for lists is built and tries much of it on fixture tables. For a child
// list, a declaration is found by handler name, tabFilterBase() gives the condition that ties rows
// to their parent, and tabFilterText() adds the condition of the selected tab. For a main list,
// filterLineExpression() gives the filter, and ApplyListFilters() joins it with the tab filter and
// sets it on the cursor. DefaultsFromFilter() goes the other way and turns a filter into field
// values. The tests share only the fixture.
class TestTabFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // Runs before each data row, not once per function, so records added by one case are gone in
    // the next. handlersByTag() relies on this when it adds code 9001 in case after case.
    void init() { m_fixture = std::make_unique<HrFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void handlersByTag_data();
    void handlersByTag();
    void everyHandlerIsListedOnce();
    void quotesInValuesAreDoubled();
    void issueBaseFollowsThePage_data();
    void issueBaseFollowsThePage();
    void defaultsFromFilter_data();
    void defaultsFromFilter();
    void filterLines_data();
    void filterLines();
    void levelFilterKeepsTheSubtree();
    void listFiltersCombine_data();
    void listFiltersCombine();
    void emptyChildFilterByKeyType_data();
    void emptyChildFilterByKeyType();

private:
    std::unique_ptr<HrFixture> m_fixture;
};

// Makes six cases for each of 21 handlers: the All tab, Tag 0, Tags 1 to 3 and Tag 4, which is 126
// in all. The issue handler is left to issueBaseFollowsThePage(), because its base depends on the
// page.
void TestTabFilters::handlersByTag_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // "-": the filter stays

    // A condition text serves twice: it is the expected end of the filter, and its quotes tell
    // which value to pass in.
    struct Handler
    {
        const char *handler;
        const char *table;
        const char *base;
        // Entry 0 belongs to Tag 1. Entries left out of an initializer become null, so a handler
        // listed with one condition has none for Tags 2 and 3.
        const char *tags[3]; // "Code = 7" or "Text = 'Sand'" conditions, nullptr: none
    };
    const Handler handlers[] = {
        {"TFBiog.tbcMedHistoryTabFilterChange", "MedicalHistory", "StaffCode", {"ActionCode = 7", "Category = 'Sand'"}},
        {"TFBiog.tbcLeaveTabFilterChange", "Leave", "StaffCode", {"LeaveCode = 7", "Category = 'Sand'"}},
        {"TFKnowledge.tbcEducationTabFilterChange", "Education", "StaffCode", {"CourseCode = 7", "Category = 'Sand'"}},
        {"TFKnowledge.tbcEmploymentTabFilterChange", "Employment", "StaffCode",
         {"PositionFamily = 'Sand'", "Reason = 'Sand'"}},
        {"TFKnowledge.tbcPerformanceTabFilterChange", "Performance", "StaffCode", {"PerformCode = 7"}},
        {"TFKnowledge.tbcMembershipsTabFilterChange", "Membership", "StaffCode", {"MemberCode = 7"}},
        {"TFKnowledge.tbcSkillsTabFilterChange", "Skill", "StaffCode",
         {"SkillCode = 7", "Type = 'Sand'", "Category = 'Sand'"}},
        {"TFMonetary.tbcRemunerationTabFilterChange", "Remuneration", "StaffCode",
         {"ComponentCode = 7", "Indicator = 7", "Reason = 'Sand'"}},
        {"TFHazard.tbcActionTabFilterChange", "HazardAction", "HazardCode", {"ActionCode = 7", "Category = 'Sand'"}},
        {"TFIncident.tbcActionTabFilterChange", "IncidentAction", "IncidentCode",
         {"ActionCode = 7", "Type = 'Sand'", "Category = 'Sand'"}},
        {"TFIncident.tbcRTWTabFilterChange", "IncidentRTW", "IncidentCode", {"ActionCode = 7"}},
        {"TFIncident.tbcCompensationTabFilterChange", "IncidentCompensation", "IncidentCode", {"ActionCode = 7"}},
        {"TFEquipment.tbcHistoryTabFilterChange", "EquipmentHistory", "EquipmentCode",
         {"ActionCode = 7", "Category = 'Sand'"}},
        {"TFCommittee.tbcDetailsTabFilterChange", "CommitteePosition", "CommitteeCode", {"Type = 'Sand'", "Role = 'Sand'"}},
        {"TFCommittee.tbcMeetingsTabFilterChange", "CommitteeMeeting", "CommitteeCode", {"Type = 'Sand'"}},
        {"TFCommittee.tbcAuditsTabFilterChange", "CommitteeAudit", "CommitteeCode", {"Type = 'Sand'", "Category = 'Sand'"}},
        {"TFCommittee.tbcIssuesTabFilterChange", "CommitteeIssue", "CommitteeCode",
         {"Type = 'Sand'", "Category = 'Sand'", "Category2 = 'Sand'"}},
        {"TFArea.tbcGuidelinesTabFilterChange", "AreaGuideline", "AreaCode",
         {"Type = 'Sand'", "Category = 'Sand'", "Target = 'Sand'"}},
        {"TFStructure.tbcPolicyTabFilterChange", "LocationPolicy", "LocationCode",
         {"Type = 'Sand'", "Category = 'Sand'", "Target = 'Sand'"}},
        {"TFPositionForm.tbcEducationTabFilterChange", "PositionEducation", "PositionCode",
         {"CourseCode = 7", "Category = 'Sand'"}},
        {"TFPositionForm.tbcSkillsTabFilterChange", "PositionSkill", "PositionCode",
         {"SkillCode = 7", "Type = 'Sand'", "Category = 'Sand'"}},
    };
    for (const Handler &h : handlers) {
        // The parent code 42 is written again in handlersByTag(), for the base and for the added
        // row, so the places must change together.
        const QString base = QLatin1String(h.base) + QLatin1String(" = 42");
        const QString name = QLatin1String(h.handler);
        // With tab 0 selected, the Tag and the value have no effect and only the parent condition
        // remains.
        QTest::addRow("%s All under Tag 1", h.handler) << name << h.table << 0 << 1 << "7" << base;
        // Tag 0 adds no condition either, even though a tab other than All is selected.
        QTest::addRow("%s Tag 0", h.handler) << name << h.table << 1 << 0 << "7" << base;
        for (int tag = 1; tag <= 3; ++tag) {
            const char *condition = h.tags[tag - 1];
            // A quote marks a text column: Category = 'Sand' is fed with Sand, ActionCode = 7 with
            // 7. A Tag without a condition gets 7, which must not show up anywhere.
            const QString value = condition && QByteArray(condition).contains('\'') ? "Sand" : "7";
            // For medical history, Tag 1 gives StaffCode = 42 and ActionCode = 7. For performance,
            // Tag 2 has no condition, so the dash is expected.
            QTest::addRow("%s Tag %d", h.handler, tag)
                << name << h.table << 1 << tag << value
                << (condition ? base + QLatin1String(" and ") + QLatin1String(condition) : QStringLiteral("-"));
        }
        // 4 lies past the last condition any of these handlers has, so the filter must stay as it
        // is.
        QTest::addRow("%s Tag 4", h.handler) << name << h.table << 1 << 4 << "7" << "-";
    }
}

void TestTabFilters::handlersByTag()
{
    QFETCH(QString, handler);
    QFETCH(QString, table);
    QFETCH(int, selected);
    QFETCH(int, tag);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const TabFilterDecl *decl = tabFilterByHandler(handler);
    QVERIFY(decl);
    // An empty optional differs from an empty text. The first leaves the list's current filter
    // alone, while the second is a filter that restricts nothing.
    const std::optional<QString> filter = tabFilterText(*decl, tabFilterBase(*decl, 42, 1), selected, tag, value);
    QCOMPARE(filter.value_or(QStringLiteral("-")), expected);
    if (!filter)
        return;
    // The columns exist on the child table with the types the quoting assumes.
    auto child = m_fixture->newCursor(table);
    // The row belongs to parent 42 and leaves the other columns unset. The base filter alone finds
    // it; a filter with a tab condition added does not.
    m_fixture->addRow(table, {{"Code", 9001}, {QLatin1String(decl->baseColumn), 42}});
    child->setFilter(*filter);
    child->setFiltered(true);
    // The cursor was opened before the row was added, so it is refreshed before counting.
    child->refresh();
    // The count of 1 also needs a fixture without other children of parent 42 in these tables.
    QCOMPARE(child->recordCount(), selected == 0 || tag == 0 ? 1 : 0);
}

void TestTabFilters::everyHandlerIsListedOnce()
{
    int count = 0;
    const TabFilterDecl *decls = tabFilterDecls(&count);
    // These are the 21 handlers of handlersByTag_data() and the issue handler. A new declaration
    // changes this number and needs cases of its own.
    QCOMPARE(count, 22);
    QSet<QString> seen;
    for (int i = 0; i < count; ++i) {
        QVERIFY(!seen.contains(QLatin1String(decls[i].handler)));
        seen.insert(QLatin1String(decls[i].handler));
        // Compares addresses, not contents: the search by kind and control must lead back to this
        // very entry. Two entries sharing both would fail here, since the search can return only
        // one of them.
        QCOMPARE(tabFilterByControl(decls[i].kind, QLatin1String(decls[i].tabControl)), &decls[i]);
    }
    // The timesheet tab has no declaration, and the lookup must answer null instead of a near
    // match.
    QVERIFY(!tabFilterByHandler(QStringLiteral("TFArea.tbcTimesheetTabFilterChange")));
}

// A single quote inside a value would end the text literal early, so it is written twice. Tag 2 of
// the skills handler is the Type condition, which makes O'Brien end up as 'O''Brien'.
void TestTabFilters::quotesInValuesAreDoubled()
{
    const TabFilterDecl *skills = tabFilterByHandler(QStringLiteral("TFKnowledge.tbcSkillsTabFilterChange"));
    const QString filter = tabFilterText(*skills, tabFilterBase(*skills, HrFixture::StaffSmith, 1), 1, 2,
                                         QStringLiteral("O'Brien"))
                               .value();
    QCOMPARE(filter, QStringLiteral("StaffCode = 1001 and Type = 'O''Brien'"));
    m_fixture->addRow("Skill", {{"Code", 1}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "O'Brien"}});
    // This row differs only by the missing quote. It would match if the engine dropped the doubled
    // quote, and neither row would match if the engine kept both.
    m_fixture->addRow("Skill", {{"Code", 2}, {"StaffCode", HrFixture::StaffSmith}, {"Type", "OBrien"}});
    auto skill = m_fixture->newCursor("Skill");
    skill->setFilter(filter);
    skill->setFiltered(true);
    QCOMPARE(skill->recordCount(), 1);
    QCOMPARE(skill->fieldByName("Code")->asInteger(), 1);
}

// Page 1 selects type G and page 2 type C, each together with the parent. Page 3 has no base, so
// the tab condition has to stand alone, without a leading "and".
void TestTabFilters::issueBaseFollowsThePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("expected");
    QTest::newRow("general, All") << 1 << 0 << "(Type = 'G') and (StaffCode = 42)";
    QTest::newRow("clothing, All") << 2 << 0 << "(Type = 'C') and (StaffCode = 42)";
    QTest::newRow("general, item 5") << 1 << 1 << "(Type = 'G') and (StaffCode = 42) and ItemCode = 5";
    // The expected result is a text that is present but empty, not the "filter stays" answer of
    // the handler cases.
    QTest::newRow("another page, All") << 3 << 0 << "";
    QTest::newRow("another page, item 5") << 3 << 1 << "ItemCode = 5";
}

void TestTabFilters::issueBaseFollowsThePage()
{
    QFETCH(int, page);
    QFETCH(int, selected);
    QFETCH(QString, expected);
    const TabFilterDecl *issues = tabFilterByHandler(QStringLiteral("TFIssue.tbcGeneralTabFilterChange"));
    QCOMPARE(issues->panelTab, 1);
    // value() throws on an empty optional, so each case must yield a filter, the empty one
    // included.
    QCOMPARE(tabFilterText(*issues, tabFilterBase(*issues, 42, page), selected, 1, QStringLiteral("5")).value(),
             expected);
    auto issue = m_fixture->newCursor("Issue");
    issue->setFilter(expected);
    issue->setFiltered(true);
    // The empty filter of the page 3 case lets every row through, so the 0 depends on a fixture
    // without issues. Adding one there would break that case.
    QCOMPARE(issue->recordCount(), 0);
}

// An invalid QVariant means that the field gets no default. Equalities joined by "and" are taken
// over, while brackets, "or" and other comparisons yield nothing.
void TestTabFilters::defaultsFromFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariant>("staffCode");
    QTest::addColumn<QVariant>("type");

    // Sand contains the letters of the joining word, so a split on bare letters would cut the
    // value in two. BAND repeats this for capitals.
    QTest::newRow("a value holding AND") << "StaffCode = 42 and Type = 'Sand'" << QVariant(42) << QVariant("Sand");
    QTest::newRow("AND in capitals") << "StaffCode = 42 AND Type = 'BAND'" << QVariant(42) << QVariant("BAND");
    // Here the joining word stands between spaces inside the quotes. Looking for whole words is
    // therefore not enough; the quotes have to be followed too.
    QTest::newRow("the words of a value") << "Type = 'Rock and Roll'" << QVariant() << QVariant("Rock and Roll");
    // The doubled quote must come back as one, the reverse of quotesInValuesAreDoubled().
    QTest::newRow("a doubled quote") << "StaffCode = 7 and Type = 'O''Brien'" << QVariant(7) << QVariant("O'Brien");
    QTest::newRow("bracketed pairs are passed over") << "(Type = 'G') and (StaffCode = 42)" << QVariant() << QVariant();
    // A new record could be of either type, so neither value can be taken as its default.
    QTest::newRow("either of two is no default") << "Type = 'A' or Type = 'B'" << QVariant() << QVariant();
    QTest::newRow("no equality") << "StaffCode > 3" << QVariant() << QVariant();
    QTest::newRow("no filter") << "" << QVariant() << QVariant();
}

void TestTabFilters::defaultsFromFilter()
{
    QFETCH(QString, filter);
    QFETCH(QVariant, staffCode);
    QFETCH(QVariant, type);
    auto skill = m_fixture->newCursor("Skill");
    skill->setFilter(filter);
    skill->setFiltered(true);
    // The defaults go into the record being inserted, so append() comes before the call, and the
    // filter they are read from is set earlier still.
    skill->append();
    DefaultsFromFilter(*skill);
    const QVariant staff = skill->fieldByName("StaffCode")->value();
    // Both sides pass through a 64-bit integer, so the column's integer type does not matter. A
    // null is kept as an invalid variant, since converting it would give 0.
    QCOMPARE(staff.isValid() ? QVariant(staff.toLongLong()) : QVariant(), staffCode.isValid() ? QVariant(staffCode.toLongLong()) : QVariant());
    QCOMPARE(skill->fieldByName("Type")->value(), type);
    // Drops the inserted record without posting it.
    skill->cancel();
}

// The cases are run with level 2, code 15 and the name Paint %. The level goes into the column
// name and the code into the value, which gives Level2 = 15. A line that the kind lacks gives
// empty texts, not an error.
void TestTabFilters::filterLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("lineCaption");

    QTest::newRow("employees, all") << 3 << 0 << "" << "" << "All Employees";
    QTest::newRow("employees, current") << 5 << 1 << "TerminateFlag = False" << "Terminated = False"
                                        << "Non Terminated Employees";
    QTest::newRow("employees lack line 2") << 2 << 2 << "" << "" << "";
    QTest::newRow("equipment, active") << 8 << 1 << "Active = True" << "Active = True" << "Active Equipment";
    QTest::newRow("committee subtree") << 9 << 1 << "((Level2 = 15))" << "Committee = Paint % - inc sub-ordinates"
                                       << "Chosen Committee and Sub-ordinates";
    // The active condition joins the subtree condition in brackets of its own. This caption
    // mentions it, while the position caption in the next case does not, and both are expected as
    // they stand.
    QTest::newRow("structure, active subtree")
        << 11 << 3 << "((Level2 = 15) and (Active = True))"
        << "Location = Paint % - inc sub-ordinates (Active = True)"
        << "Chosen Structure and Sub-ordinates \u00bb Active Locations";
    QTest::newRow("positions, active subtree") << 12 << 3 << "((Level2 = 15) and (Active = True))"
                                               << "Position = Paint % - inc sub-ordinates"
                                               << "Chosen Position and Sub-ordinates \u00bb Active Positions";
    QTest::newRow("areas lack line 2") << 10 << 2 << "" << "" << "";
    QTest::newRow("no list kind") << 1 << 1 << "" << "" << "";
}

void TestTabFilters::filterLines()
{
    QFETCH(int, kind);
    QFETCH(int, line);
    QFETCH(QString, filter);
    QFETCH(QString, caption);
    QFETCH(QString, lineCaption);
    // The percent sign in the name must come through unchanged, although Qt's string patterns use
    // that sign for placeholders.
    const FilterLine expression = filterLineExpression(kind, line, 2, 15, QStringLiteral("Paint %"));
    QCOMPARE(expression.filter, filter);
    QCOMPARE(expression.caption, caption);
    QCOMPARE(filterLineCaptions(kind).value(line), lineCaption);
}

// A location carries the codes of the nodes above it in the Level columns, and its own code in the
// column of its own level. One comparison on Level2 therefore takes in node 15 and the nodes below
// it.
void TestTabFilters::levelFilterKeepsTheSubtree()
{
    // Level 2 node 15 with an active and an inactive child, beside another level-2 node.
    m_fixture->addRow("Location", {{"Code", 15}, {"Level", 2}, {"Level1", 10}, {"Level2", 15}, {"Active", true}});
    m_fixture->addRow("Location", {{"Code", 16}, {"Level", 3}, {"Level1", 10}, {"Level2", 15}, {"Level3", 16},
                                   {"Active", true}});
    m_fixture->addRow("Location", {{"Code", 17}, {"Level", 3}, {"Level1", 10}, {"Level2", 15}, {"Level3", 17},
                                   {"Active", false}});
    auto locations = m_fixture->newCursor("Location");
    QVERIFY(locations->locate(QStringLiteral("Code"), 15));
    // Level and code are read while the cursor still stands on node 15, before the filter is
    // applied. The name can be empty, because only the filter text is used here.
    const FilterLine line = filterLineExpression(11, 3, locations->fieldByName("Level")->asInteger(),
                                                 locations->fieldByName("Code")->asInteger(), QString());
    ApplyListFilters(*locations, line.filter, QString());
    QList<qint64> kept;
    for (locations->first(); !locations->eof(); locations->next())
        kept << locations->fieldByName("Code")->asInteger();
    // Sorting keeps the check independent of the order in which the cursor returns the rows.
    std::sort(kept.begin(), kept.end());
    // 15 passes through its own Level2 value and 16 as an active child. 17 is in the same branch
    // but fails Active = True.
    QCOMPARE(kept, (QList<qint64>{15, 16}));
}

// The two texts are joined unchanged, so the spacing of Category= 'Fire' survives. A lone text
// gets no joining word.
void TestTabFilters::listFiltersCombine_data()
{
    QTest::addColumn<QString>("listFilter");
    QTest::addColumn<QString>("tabFilter");
    QTest::addColumn<bool>("recordFilter");
    QTest::addColumn<QString>("combined");
    QTest::addColumn<bool>("filtered");

    QTest::newRow("both") << "Active = True" << "Category= 'Fire'" << false << "Active = True and Category= 'Fire'"
                          << true;
    QTest::newRow("the tab filter alone") << "" << "Category= 'Fire'" << false << "Category= 'Fire'" << true;
    QTest::newRow("the list filter alone") << "Active = True" << "" << false << "Active = True" << true;
    QTest::newRow("neither") << "" << "" << false << "" << false;
    // A record handler is consulted only while filtering is on, so filtering must stay on here
    // even though there is no text.
    QTest::newRow("neither, with the visibility filter") << "" << "" << true << "" << true;
}

void TestTabFilters::listFiltersCombine()
{
    QFETCH(QString, listFilter);
    QFETCH(QString, tabFilter);
    QFETCH(bool, recordFilter);
    QFETCH(QString, combined);
    QFETCH(bool, filtered);
    m_fixture->addRow("Hazard", {{"Code", 6002}, {"Category", "Fire"}, {"Active", true}});
    auto hazards = m_fixture->newCursor("Hazard");
    if (recordFilter)
        hazards->setOnFilterRecord([](DataSet &, bool &accept) { accept = true; });
    // Filtering starts switched on, so the case with neither filter shows that ApplyListFilters()
    // really turns it off.
    hazards->setFiltered(true);
    ApplyListFilters(*hazards, listFilter, tabFilter);
    QCOMPARE(hazards->filter(), combined);
    QCOMPARE(hazards->isFiltered(), filtered);
    // A busy state entered during filtering must have been left again by now.
    QCOMPARE(m_fixture->ui.busyDepth, 0);
}

// The generated filter has to match nothing: a text key is compared with a fixed text, the number
// and date keys with -9999. A Boolean key gets no filter, and a filter already set is kept.
void TestTabFilters::emptyChildFilterByKeyType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("text key") << int(FieldType::String) << "" << "Key = \"xxxxx\"";
    QTest::newRow("integer key") << int(FieldType::Integer) << "" << "Key = -9999";
    QTest::newRow("small integer key") << int(FieldType::SmallInt) << "" << "Key = -9999";
    QTest::newRow("float key") << int(FieldType::Float) << "" << "Key = -9999";
    QTest::newRow("date key") << int(FieldType::Date) << "" << "Key = -9999";
    QTest::newRow("auto-increment key") << int(FieldType::AutoInc) << "" << "Key = -9999";
    QTest::newRow("Boolean key: none") << int(FieldType::Boolean) << "" << "";
    QTest::newRow("a filter already") << int(FieldType::Integer) << "Key = 3" << "Key = 3";
}

void TestTabFilters::emptyChildFilterByKeyType()
{
    QFETCH(int, type);
    QFETCH(QString, before);
    QFETCH(QString, after);
    MemTable table;
    // Only the text field is given a length; the other types are declared with 0.
    table.addField(QStringLiteral("Key"), FieldType(type), type == int(FieldType::String) ? 10 : 0);
    table.open();
    table.append();
    // The record needs a filled key that fits the column's type, so that its later disappearance
    // is due to the filter.
    const QVariant value = type == int(FieldType::Boolean) ? QVariant(true)
                         : type == int(FieldType::Date)  ? QVariant(QDate(2024, 3, 5))
                                                         : QVariant(3);
    table.fieldByName(QStringLiteral("Key"))->setValue(value);
    table.post();
    table.setFilter(before);
    // The name is passed in lower case, but the filter must use the field's own spelling, Key.
    EmptyChildFilter(table, QStringLiteral("key"));
    QCOMPARE(table.filter(), after);
    // The Boolean case has no filter, and Key = 3 matches the record. In both the row stays
    // visible, so the emptiness check below does not apply.
    if (after.isEmpty() || !before.isEmpty())
        return;
    // With filtering on, the text takes effect: an integer key of 3 fails Key = -9999 and the
    // table appears empty.
    table.setFiltered(true);
    QVERIFY(table.isEmpty());
}

QTEST_GUILESS_MAIN(TestTabFilters)
#include "tst_tabfilters.moc"
