/*
 * Holds the standard graphs as data: each row of the table gives the SQL fragments, code lists and
 * options for one graph code, and no statement is put together or run here. Small builders above
 * the table return item lists or whole rows, so graphs with the same items or joins are described
 * once. The table is filled during static initialisation, and find then hands out pointers to its
 * rows. Table aliases tie a row together: an expression such as b.fullname works only beside a
 * join that declares b, and one statement cannot declare the same alias twice.
 */
#include "GraphDeclarations.h"

#include <algorithm>
#include <iterator>

namespace GraphDeclarations {
namespace {

using enum Axis;
using enum Band;

// Columns are qualified wherever a join could make them ambiguous; the staff table's own graphs
// read it without an alias.
const char *const StaffJoin = "LEFT OUTER JOIN staff c ON (a.staffcode = c.code)";

// The staff items, with the two date items banded by band.
std::vector<Item> staffItemsBanded(Band band)
{
    // The order matters, because the position is the number of the primary item and firstItems
    // cuts from the end. HireDate has to stay fifth for the rows that keep only four items.
    return {
        {"employmenttype", "", "", "QEmployType"},
        {"class", "", "", "QClass"},
        {"sex", "", "", "QcomSex"},
        {"BirthDate", "", "", "", band},
        {"HireDate", "", "", "", band},
    };
}
// Has to be defined above the declarations: objects in one source file are initialised in order,
// and the rows copy this vector while they are being built.
const std::vector<Item> staffItems = staffItemsBanded(OfExtra);
// Only row 502 takes these; 505, 508 and 510 use staffItems.
const std::vector<Item> staffBandItems = staffItemsBanded(OfInterval);
std::vector<Item> firstItems(const std::vector<Item> &items, size_t count)
{
    // The count must not exceed items.size(), or the end iterator would lie past the vector. With
    // 4, staffItems gives employmenttype, class, sex and BirthDate, and HireDate drops out for
    // rows 505 and 510, whose date columns already include it.
    return std::vector<Item>(items.begin(), items.begin() + qsizetype(count));
}

std::vector<Item> trainingItems()
{
    // Three different tables share the alias b, so the joins of two items cannot stand in one
    // statement. The alias c is left free for StaffJoin, which both training rows add on the
    // location paths.
    return {
        {R"(b."name")", "LEFT OUTER JOIN company b ON (a.companycode = b.code)", "a.companycode"},
        {"b.fullname", "LEFT OUTER JOIN contact b ON (a.facilitatorcode = b.code)", "a.facilitatorcode"},
        {"b.descriptionlong", "LEFT OUTER JOIN tablecode b ON (a.coursecode = b.code)", "", "QCourseSub"},
        {"a.category", "", "", "QCourseCat"},
    };
}

// The list belongs with the row's condition on the type: 2002 pairs QGenItem with "G" and 2004
// pairs QClothItem with "C", so change the two together.
std::vector<Item> issueItems(const char *list)
{
    return {
        {"b.descriptionlong", "LEFT OUTER JOIN tablecode b ON (a.itemcode = b.code)", "a.itemcode", list},
        {R"(b."name")", "LEFT OUTER JOIN company b ON (a.suppliercode = b.code)", "a.suppliercode"},
    };
}

// The columns carry no alias because 5002 reads position as a while 5202 joins it as b, so a
// qualified name would fit only one of them. An empty ascoList, as in 5002, leaves the third item
// without a lookup.
std::vector<Item> positionItems(const char *ascoList)
{
    return {{"description"}, {"familydescription", "", "", "QJobFamily"}, {"ascodescription", "", "", ascoList}};
}

// Leave: the staff, the leave code (its category in ParameterString1) and the unit (its hours).
#define LEAVE_STAFF "LEFT OUTER JOIN staff b ON (a.staffcode = b.code)"
// These are macros because adjacent string literals merge at compile time, which const char
// pointers cannot do: LEAVE_STAFF "\n" LEAVE_CODE is a single literal. The alias c is the leave
// code here, so a staff join that is also named c cannot be used beside it.
#define LEAVE_CODE "LEFT OUTER JOIN tablecode c ON (a.Leavecode = c.code)"
// Needed by 4003 and 4004, whose measures multiply by u.parameternumber2.
#define LEAVE_UNIT "LEFT OUTER JOIN tablecode u ON (a.Unitcode = u.code)"
const char *const LeaveCategory = "c.ParameterString1";

// Both items read the alias c without joining it, so a row that uses them must have LEAVE_CODE in
// its fixed join.
std::vector<Item> accrualItems()
{
    return {{LeaveCategory, "", "", "QLeaveCategory"}, {"c.descriptionlong", "", "", "QAccrualType"}};
}

Declaration accrualTotal(int code, const char *y, const char *joins, const char *format)
{
    // The measure may use only aliases that joins declares. 4002 reads a alone, 4003 needs u for
    // the unit factor, and 4004 also takes the hourly rate from staff b.
    return {.code = code, .axis = AsOf, .table = "LeaveAccrual a", .parts = {}, .measures = {{y, ""}},
            .items = accrualItems(), .fixedJoin = joins, .terminated = true, .format = format};
}

// Taken or approved leave per start date, in units or hours.
Declaration leaveHistory(int code, const char *y, const char *condition)
{
    // The level join repeats the item's join on purpose. Without it the location path would add
    // staffJoin, which names staff c, although c is already the leave code; with it, staff is
    // reached as b.
    return {.code = code, .axis = Dates, .table = "Leave a", .parts = {{"a.startdate"}}, .measures = {{y, ""}},
            .items = {{LeaveCategory, LEAVE_STAFF "\n" LEAVE_CODE, "", "QLeaveCategory", Band::None, LEAVE_STAFF "\n" LEAVE_CODE}},
            .base = condition, .staffJoin = "LEFT OUTER JOIN staff c ON (a.staffcode = c.code)", .terminated = true};
}

// Two counts per start date: the label of the first part is padded to the second's length.
Declaration leavePair(int code, Part first, Part second)
{
    // Staff is b and the leave code is c, so the item's join and the staff join fit together and
    // no level join is needed, unlike in leaveHistory. Each part filters by its own condition
    // while both share the one measure. In 4009 the label "Taken    " has nine characters, like
    // "Not Taken"; its suffix " Taken" is given separately because the default, a blank and the
    // label, would carry the padding into the series key.
    return {.code = code, .axis = Dates, .table = "Leave a", .parts = {first, second},
            .measures = {{"COUNT(a.startdate)", ""}}, .items = {{LeaveCategory, LEAVE_CODE, "", "QLeaveCategory"}},
            .staffJoin = LEAVE_STAFF, .terminated = true};
}

// Safety, equipment and committee records reach their location through the record's area.
const char *const AreaJoin = "LEFT OUTER JOIN area c ON (a.areacode = c.code)";

// The prefix is the alias of the hazard table: "a" where the row reads hazard itself (6002), "b"
// where hazard is joined (6004). Anything other than "b" selects the a columns.
std::vector<Item> hazardCategories(const char *prefix)
{
    const QString column = QString::fromUtf8(prefix);
    static const char *const lists[] = {"QHzdCat", "QHzdCat2", "QHzdCat3"};
    // Items keep bare pointers to these names, so they have to be literals that outlive the call.
    // A name composed from the prefix in a local QString would be gone on return.
    static const char *const columns[][3] = {{"a.category", "a.category2", "a.category3"}, {"b.category", "b.category2", "b.category3"}};
    const auto &names = columns[column == QLatin1String("b") ? 1 : 0];
    return {{names[0], "", "", lists[0]}, {names[1], "", "", lists[1]}, {names[2], "", "", lists[2]}};
}

// Row 6112 keeps only the first three of these through firstItems, so the order decides which
// categories it offers.
std::vector<Item> incidentCategories()
{
    static const char *const columns[] = {"a.category",  "a.category2", "a.category3", "a.category4", "a.category5",
                                          "a.category6", "a.category7", "a.category8", "a.category9"};
    // Matched to columns by index, and the loop runs to the length of columns, so a new category
    // needs an entry at the same position in both arrays.
    static const char *const lists[] = {"QIncCat",  "QIncCat2", "QIncCat3", "QIncCat4", "QIncCat5",
                                        "QIncCat6", "QIncCat7", "QIncCat8", "QIncCat9"};
    std::vector<Item> items;
    for (size_t n = 0; n < std::size(columns); ++n)
        items.push_back({columns[n], "", "", lists[n]});
    return items;
}

// The alias b is whatever table the row's fixed join brings in: incidentaction for 6106,
// incidentcompensation for 6110. Each HAVING repeats its sum, so groups without a positive total
// are left out.
const std::vector<Measure> incidentCosts = {{"SUM(b.Cost)", " HAVING SUM(b.Cost) > 0"},
                                            {R"(SUM(b."Contrib$"))", R"( HAVING SUM(b."Contrib$") > 0)"}};

// Incidents, with the graph's one further table b. The involved employee is c (b itself where b
// is the involved employees), so that it is joined once.
Declaration incidents(int code, const char *b, const char *date, std::vector<Measure> measures, int band, const char *action,
                      const char *format)
{
    std::vector<Item> items = incidentCategories();
    // The join text itself tells whether b is already the employee table. 6104 passes such a join
    // and its items read b; 6102, 6106 and 6110 do not, so their items join the employee as c. The
    // search is case sensitive, so the table name must keep this spelling in the join.
    const bool employees = QLatin1String(b).contains(QLatin1String("incidentemployee"));
    // 6106 and 6110 pass 4, because their extra choice already picks one of two cost measures and
    // cannot also pick the kind of age band. 6102 and 6104 pass 0 and leave the band to the extra
    // choice.
    const Band age = band == 4 ? Band::YearsAtDate : Band::OfExtraAtDate;
    if (employees) {
        items.push_back({"b.positionattime"});
        // Naming the contact d keeps c free for AreaJoin on the location paths, so no level join
        // is needed in this branch.
        items.push_back({"d.BirthDate", "LEFT OUTER JOIN contact d ON (b.contactcode = d.code)", "", "", age});
    } else {
        // The employee occupies c here, which AreaJoin would declare again, so the level join
        // brings the area in as d instead.
        items.push_back({"c.positionattime", "LEFT OUTER JOIN incidentemployee c ON (a.code = c.incidentcode)", "", "", Band::None,
                         "LEFT OUTER JOIN incidentemployee c ON (a.code = c.incidentcode)\nLEFT OUTER JOIN area d ON (a.areacode = d.code)"});
        // The birth date is two joins away, and their order counts because the second reads
        // c.contactcode from the first. With c and d both taken, the area becomes e.
        items.push_back({"d.BirthDate",
                         "LEFT OUTER JOIN incidentemployee c ON (a.code = c.incidentcode)\nLEFT OUTER JOIN contact d ON (c.contactcode = d.code)",
                         "", "", age,
                         "LEFT OUTER JOIN incidentemployee c ON (a.code = c.incidentcode)\nLEFT OUTER JOIN contact d ON (c.contactcode = d.code)"
                         "\nLEFT OUTER JOIN area e ON (a.areacode = e.code)"});
    }
    // An empty action adds nothing, as for 6102 and 6104; the pointer is dereferenced, so it must
    // not be null. Adding this item last keeps the numbers of the others equal in all four graphs:
    // categories 1 to 9, position 10, birth date 11, action 12.
    if (*action)
        items.push_back({"c.descriptionlong", "LEFT OUTER JOIN tablecode c ON (b.actioncode = c.code)", "", action, Band::None,
                         "LEFT OUTER JOIN tablecode c ON (b.actioncode = c.code)\nLEFT OUTER JOIN area d ON (a.areacode = d.code)"});
    // The text in b becomes the fixed join and so stands ahead of the item's join, which may read
    // b.contactcode or b.actioncode. For 6102 it is empty and the incident table stands alone.
    return {.code = code, .axis = Dates, .table = "incident a", .parts = {{date}}, .measures = std::move(measures),
            .items = std::move(items), .fixedJoin = b, .staffJoin = AreaJoin, .format = format};
}

// The items must not join under an alias that areaJoins already uses, since both can appear in the
// same statement.
Declaration committee(int code, const char *table, const char *date, std::vector<Measure> measures, std::vector<Item> items,
                      const char *areaJoins, const char *format = "")
{
    return {.code = code, .axis = Dates, .table = table, .parts = {{date}}, .measures = std::move(measures),
            .items = std::move(items), .staffJoin = areaJoins, .format = format};
}

// The committee comes first because the area join reads c.areacode. This uses up c and d, which
// suits 6302 and 6308, whose items join nothing.
#define COMMITTEE_AREA "LEFT OUTER JOIN committee c ON (a.committeecode = c.code)\nLEFT OUTER JOIN area d ON (c.areacode = d.code)"
// The area is b here, not c, because auditItems joins company as c.
#define AUDIT_AREA "LEFT OUTER JOIN area b ON (a.areacode = b.code)"

std::vector<Item> auditItems()
{
    // The company item has no lookup and no grouping column, so it groups by the series key, the
    // name itself.
    return {{R"(a."Type")", "", "", "QComAudit"},
            {"a.Category", "", "", "QComAudCat"},
            {R"(c."name")", "LEFT OUTER JOIN company c ON (a.companycode = c.code)"}};
}

// The position is significant, since the extra choice's item picks the measure: inserting one in
// the middle would shift the meaning of those after it. Each HAVING has to test the same aggregate
// that the row selects.
const std::vector<Measure> skillMeasures = {
    {"COUNT(a.code)", " HAVING COUNT(a.code) > 0"},
    {"SUM(AchieveCurrent)", " HAVING SUM(AchieveCurrent) > 0"},
    {"AVG(AchieveCurrent)", " HAVING AVG(AchieveCurrent) > 0"},
    {"SUM(AchievePercent)", " HAVING SUM(AchievePercent) > 0"},
    {"AVG(AchievePercent)", " HAVING AVG(AchievePercent) > 0"},
};

// Designated initialisers must follow the field order of Declaration, and a field left out keeps
// its default from there. As-of rows leave parts empty; where they limit records by date,
// asOfStart and asOfFinish name the columns. A row with two parts, such as 510, describes two
// selects that are told apart by their labels. Give each graph its own code, as find stops at the
// first match.
const Declaration declarations[] = {
    // Staff count and movement.
    {.code = 502, .axis = AsOf, .table = "staff", .parts = {}, .measures = {{"COUNT(code)", " HAVING COUNT(code) > 0"}},
     .items = staffBandItems, .base = "TerminateFlag = False", .extraOnBoth = false, .order = Order::Always},
    {.code = 505, .axis = Dates, .table = "staff", .parts = {{"HireDate"}},
     .measures = {{"COUNT(hiredate)", " HAVING COUNT(hiredate) > 0"}}, .items = firstItems(staffItems, 4),
     .terminated = true},
    {.code = 508, .axis = Dates, .table = "staff", .parts = {{"TerminateDate", "(TerminateFlag = True)"}},
     .measures = {{"COUNT(terminatedate)", " HAVING COUNT(terminatedate) > 0"}}, .items = staffItems, .terminated = true},
    {.code = 510, .axis = Dates, .table = "staff",
     .parts = {{"HireDate", "", "Hire"}, {"TerminateDate", "TerminateFlag = True", "Term"}},
     .measures = {{"COUNT(hiredate)", " HAVING COUNT(hiredate) > 0"}}, .items = firstItems(staffItems, 4),
     .terminated = true},
    // Training, skills, issues, remuneration and positions.
    {.code = 1002, .axis = Dates, .table = "education a", .parts = {{"a.startdate"}},
     .measures = {{"SUM(a.Cost)", " HAVING (SUM(a.cost) >0) "}}, .items = trainingItems(), .staffJoin = StaffJoin,
     .terminated = true, .format = "$#,##0.##"},
    {.code = 1004, .axis = Dates, .table = "education a", .parts = {{"a.startdate"}},
     .measures = {{"COUNT(a.code)", " HAVING COUNT(a.startdate) > 0"}}, .items = trainingItems(), .staffJoin = StaffJoin,
     .terminated = true},
    {.code = 1502, .axis = AsOf, .table = "skill a", .parts = {}, .measures = skillMeasures,
     .items = {{"b.descriptionlong", "LEFT OUTER JOIN tablecode b ON (a.skillcode = b.code)"},
               {"a.type", "", "", "QSkillType2"},
               {"a.category", "", "", "QSkillCat"}},
     .base = "TerminateFlag = False", .staffJoin = StaffJoin, .staffJoinAlways = true, .order = Order::PrimaryOnly},
    {.code = 2002, .axis = Dates, .table = "issue a", .parts = {{"a.issuedate"}},
     .measures = {{R"(SUM(a."Value"))", R"( HAVING (SUM(a."Value") >0) )"}}, .items = issueItems("QGenItem"),
     .base = R"(a."Type" = "G")", .staffJoin = StaffJoin, .terminated = true, .format = "$#,##0.##"},
    {.code = 2004, .axis = Dates, .table = "issue a", .parts = {{"a.issuedate"}},
     .measures = {{R"(SUM(a."Value"))", R"( HAVING (SUM(a."Value") >0) )"}}, .items = issueItems("QClothItem"),
     .base = R"(a."Type" = "C")", .staffJoin = StaffJoin, .terminated = true, .format = "$#,##0.##"},
    {.code = 3002, .axis = AsOf, .table = "remuneration a", .parts = {},
     .measures = {{"SUM(a.AmountTotalPlusFBT)", " HAVING SUM(a.AmountTotalPlusFBT) > 0"}},
     .items = {{"c.descriptionlong", "LEFT OUTER JOIN tablecode c ON (a.componentcode = c.code)", "", "QRemComp"},
               {"a.reason", "", "", "QRemReason"}},
     .base = "((a.Indicator = 1059) or (a.Indicator = 1060))", .asOfStart = "a.EffectiveDate",
     .asOfFinish = "a.ExpiryDate", .fixedJoin = "LEFT OUTER JOIN staff b ON (a.staffcode = b.code)", .terminated = true,
     .format = "$#,##0.##"},
    {.code = 5002, .axis = AsOf, .table = "position a", .parts = {},
     .measures = {{"COUNT(a.code)", " HAVING yaxis > 0", "COUNT(a.code)"},
                  {"SUM(Equivalence / 100)", " HAVING yaxis > 0", "SUM(Equivalence)"}},
     .items = positionItems(""), .asOfStart = "a.Created", .asOfFinish = "a.Ceased"},
    {.code = 5202, .axis = AsOf, .table = "positionstaff a", .parts = {},
     .measures = {{"COUNT(a.code)", " HAVING COUNT(a.code) > 0", "COUNT(a.code)"},
                  {"SUM(Ratio * Equivalence / 10000)", " HAVING ((SUM(Ratio) <> 0) AND (SUM(Equivalence) <> 0))",
                   "SUM(Ratio),SUM(Equivalence)"}},
     .items = positionItems("QASCO"), .asOfStart = "a.Start", .asOfFinish = "a.Finish",
     .fixedJoin = "LEFT OUTER JOIN position b ON (a.positioncode = b.code)"},
    // Leave.
    accrualTotal(4002, "SUM(a.Accrued)", LEAVE_STAFF "\n" LEAVE_CODE, "#,##0.##"),
    accrualTotal(4003, "SUM(a.Accrued*u.parameternumber2)", LEAVE_STAFF "\n" LEAVE_CODE "\n" LEAVE_UNIT, "#,##0.##"),
    accrualTotal(4004, "SUM(a.Accrued*u.parameternumber2*b.RemHourlyRate)", LEAVE_STAFF "\n" LEAVE_CODE "\n" LEAVE_UNIT,
                 "$#,##0.##"),
    leaveHistory(4005, "SUM(a.Duration)", "a.TakenYes"),
    leaveHistory(4006, "SUM(a.DurationHours)", "a.TakenYes"),
    leaveHistory(4007, "SUM(a.Duration)", "a.ApprovedYes"),
    leaveHistory(4008, "SUM(a.DurationHours)", "a.ApprovedYes"),
    leavePair(4009, {"a.startdate", "", "Taken    ", "a.TakenYes", " Taken"}, {"a.startdate", "", "Not Taken", "a.TakenNo"}),
    leavePair(4010, {"a.startdate", "", "Approved", "a.ApprovedYes"}, {"a.startdate", "", "Rejected", "a.ApprovedNo"}),
    // Hazards and incidents.
    {.code = 6002, .axis = Dates, .table = "hazard a", .parts = {{"a.reportdate"}},
     .measures = {{"COUNT(a.code)", " HAVING COUNT(a.code) > 0"}}, .items = hazardCategories("a"), .staffJoin = AreaJoin},
    {.code = 6004, .axis = Dates, .table = "hazardaction a", .parts = {{"a.startdate"}},
     .measures = {{"SUM(a.Cost)", " HAVING (SUM(a.Cost) >0) "}},
     .items = [] {
         // A lambda called on the spot, because the joins have to be filled in after
         // hazardCategories has built the items, which a plain initialiser cannot do.
         std::vector<Item> items = hazardCategories("b");
         for (Item &item : items) {
             // The b columns need the action's hazard record, and hazardCategories supplies no
             // join for it.
             item.join = "LEFT OUTER JOIN hazard b ON (a.hazardcode = b.code)";
             // Replaces both the item's join and staffJoin on a location path. Each of those joins
             // hazard as b, so using them together would declare b twice.
             item.levelJoin = "LEFT OUTER JOIN hazard b ON (a.hazardcode = b.code)\nLEFT OUTER JOIN area c ON (b.areacode = c.code)";
         }
         // Here c is the action's tablecode, so the area moves to d, whereas the category items
         // above reach it as c.
         items.push_back({"c.descriptionlong", "LEFT OUTER JOIN tablecode c ON (a.actioncode = c.code)", "", "QHzdAction", Band::None,
                          "LEFT OUTER JOIN hazard b ON (a.hazardcode = b.code)\nLEFT OUTER JOIN area d ON (b.areacode = d.code)"
                          "\nLEFT OUTER JOIN tablecode c ON (a.actioncode = c.code)"});
         return items;
     }(),
     .staffJoin = "LEFT OUTER JOIN hazard b ON (a.hazardcode = b.code)\nLEFT OUTER JOIN area c ON (b.areacode = c.code)",
     .format = "$#,##0.##"},
    incidents(6102, "", "a.occurdate", {{"COUNT(a.code)", " HAVING COUNT(a.code) > 0"}}, 0, "", ""),
    incidents(6104, "LEFT OUTER JOIN incidentemployee b ON (a.code = b.incidentcode)", "a.occurdate",
              {{"COUNT(a.code)", " HAVING COUNT(a.code) > 0"}}, 0, "", ""),
    incidents(6106, "LEFT OUTER JOIN incidentaction b ON (a.code = b.incidentcode)", R"(b."date")", incidentCosts, 4, "QIncAction",
              "$#,##0.##"),
    incidents(6110, "LEFT OUTER JOIN incidentcompensation b ON (a.code = b.incidentcode)", R"(b."date")", incidentCosts, 4,
              "QIncComp", "$#,##0.##"),
    {.code = 6112, .axis = Dates, .table = "incident a", .parts = {{"a.occurdate"}},
     .measures = {{"COUNT(a.occurdate)", " HAVING COUNT(a.occurdate) > 0"}},
     .items = firstItems(incidentCategories(), 3), .staffJoin = AreaJoin,
     .rowLabelCondition = "((a.HazardCode = NULL) or (a.HazardCode = 0))", .rowLabelPair = "YES^NO"},
    // Equipment.
    {.code = 6202, .axis = Dates, .table = "equipment a", .parts = {{"a.PurchaseDate"}},
     .measures = {{"COUNT(a.code)", " HAVING (COUNT(a.code)> 0)"}},
     .items = {{"a.description"}, {"a.category", "", "", "QEqpCat"}}, .staffJoin = AreaJoin},
    {.code = 6204, .axis = Dates, .table = "equipment a", .parts = {{"a.PurchaseDate"}},
     .measures = {{"SUM(a.PurchaseCost)", " HAVING (SUM(a.PurchaseCost) >0) "}},
     .items = {{"a.description"}, {"a.category", "", "", "QEqpCat"}}, .staffJoin = AreaJoin, .format = "$#,##0.##"},
    {.code = 6206, .axis = Dates, .table = "equipmenthistory a", .parts = {{"a.StartDate"}},
     .measures = {{"SUM(a.Cost)", " HAVING (SUM(a.Cost) >0) "}},
     .items = {{"c.descriptionlong", "LEFT OUTER JOIN tablecode c ON (a.actioncode = c.code)", "", "QEqpAction", Band::None,
                "LEFT OUTER JOIN equipment e ON (a.equipmentcode = e.code)\nLEFT OUTER JOIN area d ON (e.areacode = d.code)"
                "\nLEFT OUTER JOIN tablecode c ON (a.actioncode = c.code)"},
               {"a.category", "", "", "QEqpHistCat", Band::None,
                "LEFT OUTER JOIN equipment c ON (a.equipmentcode = c.code)\nLEFT OUTER JOIN area d ON (c.areacode = d.code)"}},
     .staffJoin = "LEFT OUTER JOIN equipment b ON (a.equipmentcode = b.code)\nLEFT OUTER JOIN area c ON (b.areacode = c.code)",
     .format = "$#,##0.##"},
    // Committees.
    committee(6302, "CommitteeMeeting a", "a.startdate", {{"COUNT(a.startdate)", " HAVING COUNT(a.startdate) > 0"}},
              {{R"(a."Type")", "", "", "QComMeet"}}, COMMITTEE_AREA),
    committee(6304, "CommitteeAudit a", "a.startdate", {{"COUNT(a.startdate)", " HAVING COUNT(a.startdate) > 0"}}, auditItems(),
              AUDIT_AREA),
    committee(6305, "CommitteeAudit a", "a.startdate",
              {{"SUM(a.Cost)", " HAVING (SUM(a.Cost) >0) "}, {R"(SUM(a."Contrib$"))", R"( HAVING (SUM(a."Contrib$") >0) )"}},
              auditItems(), AUDIT_AREA, "$#,##0.##"),
    committee(6308, "CommitteeIssue a", "a.reportdate", {{"COUNT(a.reportdate)", " HAVING COUNT(a.reportdate) > 0 "}},
              {{R"(a."Type")", "", "", "QComIssue"},
               {"a.Category", "", "", "QComIssCat"},
               {"a.Category2", "", "", "QComIssCat2"},
               {"a.Priority", "", "", "QComPrior"}},
              COMMITTEE_AREA),
    // Area timesheets: the list filters by area level, the series are the areas.
    {.code = 6402, .axis = Dates, .table = "AreaTimesheet ts", .parts = {{"ts.PeriodStart"}},
     .measures = {{"Sum(ts.Duration) ", ""}, {"Sum(ts.DurationHours) ", ""}, {"Sum(ts.HeadCount) ", ""}},
     .items = {{"a.NameWithParents"}}, .fixedJoin = "JOIN Area a ON (ts.AreaCode = a.code)", .areaLevels = true},
};

#undef COMMITTEE_AREA
#undef AUDIT_AREA
#undef LEAVE_STAFF
#undef LEAVE_CODE
#undef LEAVE_UNIT

} // namespace

// The result points into the static table: callers may keep it but must not delete it. Do not call
// this from another file's static initialiser, as the table may not be filled yet.
const Declaration *find(int code)
{
    const auto found = std::find_if(std::begin(declarations), std::end(declarations),
                                    [code](const Declaration &d) { return d.code == code; });
    // An unknown code is an ordinary result, so callers have to test for nullptr before reading
    // the row.
    return found == std::end(declarations) ? nullptr : &*found;
}

} // namespace GraphDeclarations
