/*
 * Answers from fixed tables, keyed by graph code, which primary items a graph offers, which
 * controls go with a chosen item and how the first title line reads. primaryItems(),
 * graphControls() and firstTitleLine() each find their row through rowOf(), and a code without a
 * row gets a neutral answer: no items, default controls or the bare name. The tables depend on
 * each other by position: the conditions on t count the primary items from 1, with 0 for no
 * choice. Adding or moving an item therefore means checking the other two tables as well.
 */
#include "GraphChoiceTables.h"

#include "shared/StrUtils.h"

#include <QLocale>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace GraphChoiceTables {
namespace {

// A primary item: the caption of field of the row's table file, or a literal text.
struct Choice
{
    const char *field;
    // When true, field is itself the item's text and the alias lookup is not asked.
    bool literal = false;
};

// The list shown is items followed by others, and its order matters: the entry at place n is the
// one that controlRows() tests as t = n.
struct PrimaryRow
{
    std::vector<int> codes;
    const char *table;
    std::vector<Choice> items;
    // Items of other table files, by item index.
    std::vector<std::pair<const char *, Choice>> others = {};
};

const std::vector<PrimaryRow> &primaryRows()
{
    // Codes 502 and 508 use all five items, while 505 and 510 copy only the first four. Items 4
    // and 5 are the two that controlRows() treats apart from the first three.
    static const std::vector<Choice> staff = {{"EmploymentType"}, {"Class"}, {"Sex"}, {"@Age"}, {"@PeriodOfService"}};
    static const std::vector<Choice> hazard = {{"Category"}, {"Category2"}, {"Category3"}};
    // Nine items, so those appended from other tables become 10, 11 and, for 6106 and 6110, 12.
    // controlRows() tests 11 and 12 by these numbers.
    static const std::vector<Choice> incident = {{"Category"},  {"Category2"}, {"Category3"}, {"Category4"}, {"Category5"},
                                                 {"Category6"}, {"Category7"}, {"Category8"}, {"Category9"}};
    static const std::vector<PrimaryRow> rows = {
        {{502, 508}, "staff.dat", staff},
        {{505, 510}, "staff.dat", {staff.begin(), staff.begin() + 4}},
        {{1002, 1004}, "education.dat", {{"@CompanyName"}, {"@FacilitatorName"}, {"@CourseDescription"}, {"Category"}}},
        {{1502}, "skill.dat", {{"@SkillDescription"}, {"Type"}, {"Category"}}},
        {{2002, 2004}, "issue.dat", {{"@Description"}, {"@SupplierName"}}},
        {{3002}, "Remuneration.dat", {{"@ComponentDescription"}, {"Reason"}}},
        {{4002, 4003, 4004}, "Leave.DAT", {{"Category", true}, {"@LeaveDescription"}}},
        {{4005, 4006, 4007, 4008, 4009, 4010}, "Leave.DAT", {{"Category", true}}},
        {{5002, 5202}, "position.dat", {{"Description"}, {"FamilyDescription"}, {"ASCODescription"}}},
        {{6002}, "hazard.dat", hazard},
        {{6004}, "hazard.dat", {hazard[0], hazard[1], hazard[2], {"@ActionDescription"}}},
        {{6102, 6104}, "incident.dat", incident,
         {{"IncidentEmployee.DAT", {"PositionAtTime"}}, {"IncidentEmployee.DAT", {"@AgeAtTime"}}}},
        {{6106, 6110}, "incident.dat", incident,
         {{"IncidentEmployee.DAT", {"PositionAtTime"}}, {"IncidentEmployee.DAT", {"@AgeAtTimeNbr"}},
          {"IncidentCompensation.DAT", {"@ActionDescription"}}}},
        // The incident's own categories, which the graph groups by.
        {{6112}, "incident.dat", hazard},
        {{6202, 6204}, "Equipment.DAT", {{"Description"}, {"Category"}}},
        {{6206}, "EquipmentHistory.DAT", {{"Action", true}, {"Category"}}},
        {{6302}, "CommitteeMeeting.DAT", {{"Type"}}},
        {{6304, 6305}, "CommitteeAudit.DAT", {{"Type"}, {"Category"}}, {{"company.DAT", {"Company"}}}},
        {{6308}, "CommitteeIssue.DAT", {{"Type"}, {"Category"}, {"Category2"}, {"Priority"}}},
    };
    return rows;
}

// Both ends count: within(t, 1, 3) holds for 1, 2 and 3.
bool within(int t, int first, int last) { return t >= first && t <= last; }

// Names the list offered by the second selector. Years has no texts in this table; it is passed on
// as the yearsList flag.
enum class Other { None, Years, Aggregates, HeadCount, Contribution, AreaMeasures };

// The conditions are functions of t because they change with the chosen item, whereas other and
// range are fixed for a code.
struct ControlRow
{
    std::vector<int> codes;
    bool (*allSeries)(int t);
    bool (*otherShown)(int t);
    Other other;
    bool (*datePanel)(int t);
    bool range;
};

bool never(int) { return false; }
bool always(int) { return true; }
// False for 0, when no primary item is chosen.
bool anyChoice(int t) { return t > 0; }

// For 6102, items 1 to 9 set allSeries, item 11 shows the second selector, and item 10 does
// neither; the date panel is on throughout. Code 6402 has a row here and a title row but none in
// primaryRows(), so primaryItems() returns an empty list for it.
const std::vector<ControlRow> &controlRows()
{
    static const std::vector<ControlRow> rows = {
        {{502}, [](int t) { return within(t, 1, 3); }, never, Other::None, [](int t) { return t == 4 || t == 5; }, true},
        {{505, 510}, [](int t) { return within(t, 1, 3); }, [](int t) { return t == 4; }, Other::Years, always, true},
        {{508}, [](int t) { return within(t, 1, 3); }, [](int t) { return t == 4 || t == 5; }, Other::Years, always, true},
        {{1002, 1004}, [](int t) { return t > 2; }, never, Other::None, always, true},
        {{1502}, anyChoice, always, Other::Aggregates, never, true},
        {{2002, 2004}, [](int t) { return t == 1; }, never, Other::None, always, true},
        {{3002}, anyChoice, never, Other::None, always, false},
        {{4002, 4003, 4004}, anyChoice, never, Other::None, never, true},
        {{4005, 4006, 4007, 4008, 4009, 4010, 6002, 6004, 6112, 6206, 6302, 6308}, anyChoice, never, Other::None, always, true},
        {{5002, 5202}, [](int t) { return t == 2; }, always, Other::HeadCount, always, false},
        {{6102, 6104}, [](int t) { return within(t, 1, 9); }, [](int t) { return t == 11; }, Other::Years, always, true},
        {{6106, 6110}, [](int t) { return within(t, 1, 9) || t == 12; }, always, Other::Contribution, always, true},
        {{6202, 6204}, [](int t) { return t == 2; }, never, Other::None, always, true},
        {{6304}, [](int t) { return t == 1 || t == 2; }, never, Other::None, always, true},
        {{6305}, [](int t) { return t == 1 || t == 2; }, always, Other::Contribution, always, true},
        {{6402}, anyChoice, always, Other::AreaMeasures, always, true},
    };
    return rows;
}

// None and Years both give an empty list; graphControls() tells them apart through yearsList.
QStringList otherItems(Other other)
{
    switch (other) {
    case Other::Aggregates:
        return {QStringLiteral("Count"), QStringLiteral("# Total"), QStringLiteral("# Avg"), QStringLiteral("% Total"),
                QStringLiteral("% Avg")};
    case Other::HeadCount:
        return {QStringLiteral("Head Cnt"), QStringLiteral("FTE")};
    case Other::Contribution:
        return {QStringLiteral("Total"), QStringLiteral("Contributed")};
    case Other::AreaMeasures:
        return {QStringLiteral("Worked Unit"), QStringLiteral("Worked Hours"), QStringLiteral("Head Count")};
    case Other::None:
    case Other::Years:
        break;
    }
    return {};
}

// The title families: how the parts make the first line.
enum class Title { Count, Employee, Plain, SkillAsOf, RemunerationAsOf, PositionAsOf, Incident, IncidentBand, Area, Name };

// Only the Plain, Incident and IncidentBand families use the prefix. It carries its own trailing
// space, because the name is joined straight on to it.
struct TitleRow
{
    std::vector<int> codes;
    Title family;
    const char *prefix = "";
};

const std::vector<TitleRow> &titleRows()
{
    static const std::vector<TitleRow> rows = {
        {{502}, Title::Count},
        {{505, 508, 510}, Title::Employee},
        {{1002, 1004, 2002, 2004}, Title::Plain},
        {{1502}, Title::SkillAsOf},
        {{3002}, Title::RemunerationAsOf},
        {{5002, 5202}, Title::PositionAsOf},
        {{6002, 6004}, Title::Plain, "Hazard "},
        {{6102, 6104, 6112}, Title::Incident, "Incident "},
        {{6106, 6110}, Title::IncidentBand, "Incident "},
        {{6202, 6204, 6206}, Title::Plain, "Equipment "},
        {{6302, 6304, 6305, 6308}, Title::Plain, "Committee "},
        {{6402}, Title::Area},
        {{4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010}, Title::Name},
    };
    return rows;
}

// Takes the first row that lists the code, so within one table a code belongs in a single row; a
// second would not be reached. The pointer stays valid because the tables are static and constant.
template <typename Row>
const Row *rowOf(const std::vector<Row> &rows, int code)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [code](const Row &row) {
        return std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end();
    });
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

// Captions come from alias, called with the row's table file and the field name, so they are
// looked up anew on each call and not stored in the table.
QStringList primaryItems(int graphCode, const AliasLookup &alias)
{
    const PrimaryRow *row = rowOf(primaryRows(), graphCode);
    if (!row)
        return {};
    QStringList items;
    const QString table = QString::fromUtf8(row->table);
    for (const Choice &choice : row->items) {
        const QString field = QString::fromUtf8(choice.field);
        items << (choice.literal ? field : alias(table, field));
    }
    // Appended after the row's own items: for 6102 the nine categories are followed by
    // PositionAtTime as item 10 and @AgeAtTime as item 11.
    for (const auto &[otherTable, choice] : row->others)
        items << alias(QString::fromUtf8(otherTable), QString::fromUtf8(choice.field));
    return items;
}

// "3" gives Level 1, Level 2 and Level 3. Empty or non-numeric text gives no levels, and neither
// does a number toInt() cannot read, since it then returns 0.
QStringList areaLevels(const QString &maxLevel)
{
    if (maxLevel.isEmpty() || !StrUtils::StrIsNumeric(maxLevel))
        return {};
    QStringList levels;
    const int count = maxLevel.toInt();
    for (int n = 1; n <= count; ++n)
        levels << QStringLiteral("Level ") + QString::number(n);
    return levels;
}

// otherItems and yearsList depend on the code alone and are filled even when otherShown is false.
// For 508 with t = 1, yearsList is set although the selector is not to be shown, so a caller has
// to look at otherShown first.
Controls graphControls(int graphCode, int t)
{
    Controls controls;
    const ControlRow *row = rowOf(controlRows(), graphCode);
    if (!row)
        return controls;
    controls.allSeries = row->allSeries(t);
    controls.otherShown = row->otherShown(t);
    controls.yearsList = row->other == Other::Years;
    controls.otherItems = otherItems(row->other);
    controls.datePanel = row->datePanel(t);
    controls.range = row->range;
    return controls;
}

// Joins the parts in the way the code's family lays down. For 6102 with t = 11, n "Count", p
// "Age", x "5" and an empty h, the line is "Incident Count By Age (5)". h is mostly joined without
// a space, so any gap before it has to come with it.
QString firstTitleLine(int graphCode, const TitleParts &parts)
{
    const TitleRow *row = rowOf(titleRows(), graphCode);
    if (!row)
        return parts.n;
    const QString &n = parts.n, &p = parts.p, &x = parts.x, &h = parts.h;
    const int t = parts.t;
    // Written in the short date form of the default locale; only the three "As of" families use
    // it.
    const QString d = QLocale().toString(parts.d, QLocale::ShortFormat);
    const QString prefixed = QString::fromUtf8(row->prefix) + n;
    switch (row->family) {
    case Title::Count:
        // h is added only from item 4 on, which matches controlRows(), where 502 has its date
        // panel only for items 4 and 5.
        return t == 0 ? n + QStringLiteral(" Count")
                      : n + QStringLiteral(" Count By ") + p + (t >= 4 ? h : QString());
    case Title::Employee:
        // The word "Employee" appears only when no item is chosen.
        return t == 0 ? QStringLiteral("Employee ") + n + h : n + QStringLiteral(" By ") + p + h;
    case Title::Plain:
        return t == 0 ? prefixed + h : prefixed + QStringLiteral(" By ") + p + h;
    case Title::SkillAsOf:
        return QStringLiteral("Employee ") + n + QLatin1Char(' ') + x + QStringLiteral(" As of ") + d;
    case Title::RemunerationAsOf:
        // Without an item the line ends in h; with one it ends in the date, and h is left out.
        return t == 0 ? n + h : n + QStringLiteral(" By ") + p + QStringLiteral(" As of ") + d;
    case Title::PositionAsOf:
        return t == 0 ? n + QStringLiteral(" As of ") + d : n + QLatin1Char(' ') + x + QStringLiteral(" As of ") + d;
    case Title::Incident:
        if (t == 0)
            return prefixed + h;
        // Only item 11, the one for which 6102 and 6104 show the second selector, puts x in
        // brackets.
        return t == 11 ? prefixed + QStringLiteral(" By ") + p + QStringLiteral(" (") + x + QLatin1Char(')') + h
                       : prefixed + QStringLiteral(" By ") + p + h;
    case Title::IncidentBand:
        // Unlike the Incident family, each chosen item here carries x in brackets, as
        // controlRows() shows the second selector for 6106 and 6110 whatever the item.
        return t == 0 ? prefixed + h : prefixed + QStringLiteral(" By ") + p + QStringLiteral(" (") + x + QLatin1Char(')') + h;
    case Title::Area: {
        const QString area = QStringLiteral("Area ") + n + QStringLiteral(" (") + x + QStringLiteral(") ");
        if (t == 1)
            return area + QStringLiteral(" By ") + p + h;
        // From 3 on h is dropped; 0 and 2 keep it.
        return t >= 3 ? area : area + h;
    }
    // Leaves the switch for the bare name below, the same answer as for a code without a row.
    case Title::Name:
        break;
    }
    return n;
}

} // namespace GraphChoiceTables
