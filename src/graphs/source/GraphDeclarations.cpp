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

const std::vector<Item> staffItems = {
    {"employmenttype", "", "", "QEmployType"},
    {"class", "", "", "QClass"},
    {"sex", "", "", "QcomSex"},
    {"BirthDate", "", "", "", OfExtra},
    {"HireDate", "", "", "", OfExtra},
};
const std::vector<Item> staffBandItems = {
    {"employmenttype", "", "", "QEmployType"},
    {"class", "", "", "QClass"},
    {"sex", "", "", "QcomSex"},
    {"BirthDate", "", "", "", OfInterval},
    {"HireDate", "", "", "", OfInterval},
};
std::vector<Item> firstItems(const std::vector<Item> &items, size_t count)
{
    return std::vector<Item>(items.begin(), items.begin() + qsizetype(count));
}

std::vector<Item> trainingItems()
{
    return {
        {R"(b."name")", "LEFT OUTER JOIN company b ON (a.companycode = b.code)", "a.companycode"},
        {"b.fullname", "LEFT OUTER JOIN contact b ON (a.facilitatorcode = b.code)", "a.facilitatorcode"},
        {"b.descriptionlong", "LEFT OUTER JOIN tablecode b ON (a.coursecode = b.code)", "", "QCourseSub"},
        {"a.category", "", "", "QCourseCat"},
    };
}

std::vector<Item> issueItems(const char *list)
{
    return {
        {"b.descriptionlong", "LEFT OUTER JOIN tablecode b ON (a.itemcode = b.code)", "a.itemcode", list},
        {R"(b."name")", "LEFT OUTER JOIN company b ON (a.suppliercode = b.code)", "a.suppliercode"},
    };
}

std::vector<Item> positionItems(const char *ascoList)
{
    return {{"description"}, {"familydescription", "", "", "QJobFamily"}, {"ascodescription", "", "", ascoList}};
}

// Leave: the staff, the leave code (its category in ParameterString1) and the unit (its hours).
#define LEAVE_STAFF "LEFT OUTER JOIN staff b ON (a.staffcode = b.code)"
#define LEAVE_CODE "LEFT OUTER JOIN tablecode c ON (a.Leavecode = c.code)"
#define LEAVE_UNIT "LEFT OUTER JOIN tablecode u ON (a.Unitcode = u.code)"
const char *const LeaveCategory = "c.ParameterString1";

std::vector<Item> accrualItems()
{
    return {{LeaveCategory, "", "", "QLeaveCategory"}, {"c.descriptionlong", "", "", "QAccrualType"}};
}

Declaration accrualTotal(int code, const char *y, const char *joins, const char *format)
{
    return {.code = code, .axis = AsOf, .table = "LeaveAccrual a", .parts = {}, .measures = {{y, ""}},
            .items = accrualItems(), .fixedJoin = joins, .terminated = true, .format = format};
}

// Taken or approved leave per start date, in units or hours.
Declaration leaveHistory(int code, const char *y, const char *condition)
{
    return {.code = code, .axis = Dates, .table = "Leave a", .parts = {{"a.startdate"}}, .measures = {{y, ""}},
            .items = {{LeaveCategory, LEAVE_STAFF "\n" LEAVE_CODE, "", "QLeaveCategory", Band::None, LEAVE_STAFF "\n" LEAVE_CODE}},
            .base = condition, .staffJoin = "LEFT OUTER JOIN staff c ON (a.staffcode = c.code)", .terminated = true};
}

// Two counts per start date: the label of the first part is padded to the second's length.
Declaration leavePair(int code, Part first, Part second)
{
    return {.code = code, .axis = Dates, .table = "Leave a", .parts = {first, second},
            .measures = {{"COUNT(a.startdate)", ""}}, .items = {{LeaveCategory, LEAVE_CODE, "", "QLeaveCategory"}},
            .staffJoin = LEAVE_STAFF, .terminated = true};
}

const std::vector<Measure> skillMeasures = {
    {"COUNT(a.code)", " HAVING COUNT(a.code) > 0"},
    {"SUM(AchieveCurrent)", " HAVING SUM(AchieveCurrent) > 0"},
    {"AVG(AchieveCurrent)", " HAVING AVG(AchieveCurrent) > 0"},
    {"SUM(AchievePercent)", " HAVING SUM(AchievePercent) > 0"},
    {"AVG(AchievePercent)", " HAVING AVG(AchievePercent) > 0"},
};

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
};

#undef LEAVE_STAFF
#undef LEAVE_CODE
#undef LEAVE_UNIT

} // namespace

const Declaration *find(int code)
{
    const auto found = std::find_if(std::begin(declarations), std::end(declarations),
                                    [code](const Declaration &d) { return d.code == code; });
    return found == std::end(declarations) ? nullptr : &*found;
}

} // namespace GraphDeclarations
