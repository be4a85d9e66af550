/*
 * Fills the HR test database with a small data set whose totals can be worked out by hand: staff,
 * training, skills, issues, pay, positions, leave and safety. One transaction on DBCustom spans
 * the whole run, helpers included, so a failure in one step undoes the steps before it. Some steps
 * edit rows that must already exist and throw when one is absent; the rest add rows of their own.
 * The codes 2001 to 2008 tie the tables together, so the staff come before the rows that refer to
 * them.
 */
#include "HrFixture.h"

#include "engine/Database.h"
#include "engine/Errors.h"

#include <QDate>

namespace {

// One staff row to be added. A default QDate stands for a date that is not known, as with the
// birth date of Davis.
struct Employee
{
    // Repeated as StaffCode in the training, skill, issue, pay, accrual and leave rows, and
    // compared with 2001, 2007 and 2008 below. Renumbering an employee means changing all of those
    // places.
    qint64 code;
    const char *surname;
    const char *sex;
    QDate birth;
    QDate hire;
    const char *type;
    const char *employmentClass;
    // The two location levels are stored as names, not codes, so they must be spelled like the
    // LevelDescription values of the locations, for example Northern and Depot.
    const char *level1;
    const char *level2;
};

// Hughes (2008) left Factory: his current location is empty, the one he left is in Previous.
const Employee employees[] = {
    {2001, "Adams", "Male", QDate(1980, 5, 10), QDate(2023, 1, 9), "Full Time", "Permanent", "Head Office", "Factory"},
    {2002, "Baker", "Female", QDate(1985, 7, 20), QDate(2023, 1, 16), "Full Time", "Permanent", "Head Office", "Factory"},
    {2003, "Clark", "Male", QDate(1990, 3, 3), QDate(2023, 1, 23), "Full Time", "Casual", "Head Office", "O'Brien Yard"},
    {2004, "Davis", "Female", QDate(), QDate(2023, 3, 6), "Part Time", "Casual", "Head Office", "O'Brien Yard"},
    {2005, "Evans", "Male", QDate(1975, 11, 11), QDate(2023, 3, 13), "Part Time", "Permanent", "Northern", "Depot"},
    {2006, "Foster", "Female", QDate(1995, 2, 2), QDate(2023, 3, 20), "Full Time", "Permanent", "Northern", "Depot"},
    {2007, "Green", "Male", QDate(1988, 8, 8), QDate(2023, 3, 27), "Full Time", "Permanent", "Northern", "Depot"},
    {2008, "Hughes", "Male", QDate(1982, 12, 12), QDate(2023, 1, 30), "Part Time", "Permanent", "", ""},
};

} // namespace

// Adds everything or nothing. The base fixture has to be in place first, because the method refers
// to Head Office, Acme and Bolt and edits three staff it does not create.
void HrFixture::addGraphRecords()
{
    // The transaction is opened before the try block, so the handler rolls back only a transaction
    // that was started.
    Engine::Database *db = database(QStringLiteral("DBCustom"));
    db->startTransaction();
    try {
        // A level 2 location repeats its parent three ways: by code, in Parents and in
        // LevelDescription1. The apostrophe in the name has to be doubled wherever the name ends
        // up inside an SQL string literal.
        addRow("Location", {{"Code", OBrienYard}, {"ParentCode", HeadOffice}, {"Name", "O'Brien Yard"}, {"Level", 2},
                            {"Parents", "Head Office"}, {"LevelDescription1", "Head Office"},
                            {"LevelDescription2", "O'Brien Yard"}, {"Active", true}});
        // A top-level location carries no ParentCode, Parents or LevelDescription2. Depot points
        // back to this row, so the parent is added first.
        addRow("Location", {{"Code", Northern}, {"Name", "Northern"}, {"Level", 1}, {"LevelDescription1", "Northern"},
                            {"Active", true}});
        addRow("Location", {{"Code", Depot}, {"ParentCode", Northern}, {"Name", "Depot"}, {"Level", 2},
                            {"Parents", "Northern"}, {"LevelDescription1", "Northern"}, {"LevelDescription2", "Depot"},
                            {"Active", true}});

        TtvnDBISAMTable &staff = table(QStringLiteral("Staff"));
        // These staff already exist, so they are found and edited. Without a location and an
        // explicit TerminateFlag they would not line up with the employees added below.
        for (qint64 code : {StaffSmith, StaffBrown, StaffNguyen}) {
            // The edit applies to the row that locate has found, so a miss must stop here or
            // another row would be changed.
            if (!staff.locate(QStringLiteral("Code"), code))
                throw Engine::NotFound(QStringLiteral("HrFixture: no staff %1").arg(code));
            staff.edit();
            staff.fieldByName(QStringLiteral("TerminateFlag"))->setValue(false);
            staff.fieldByName(QStringLiteral("LocLevelDescription1"))->setValue(QStringLiteral("Head Office"));
            staff.fieldByName(QStringLiteral("LocLevelDescription2"))->setValue(QStringLiteral("Factory"));
            staff.post();
        }
        // Seven of the eight become current staff with a false TerminateFlag; only 2008 gets a
        // true one.
        for (const Employee &e : employees) {
            // This one flag decides the termination, the previous location and the 40.0 rate, so
            // that they stay consistent with each other.
            const bool hughes = e.code == 2008;
            // The termination date is chosen in order: 2008 gets 10 February 2024, 2007 gets 31
            // December 2023 although its flag stays false, and the others get a null date. The
            // hourly rate is 50 for 2001 and 40 for 2008; the others get a null value, which is
            // not the same as a rate of 0.
            addRow("Staff", {{"Code", e.code},
                             {"Surname", e.surname},
                             {"FullName", e.surname},
                             {"Sex", e.sex},
                             {"BirthDate", e.birth},
                             {"HireDate", e.hire},
                             {"EmploymentType", e.type},
                             {"Class", e.employmentClass},
                             {"TerminateFlag", hughes},
                             // Green's termination is entered but not processed.
                             {"TerminateDate", hughes ? QDate(2024, 2, 10) : e.code == 2007 ? QDate(2023, 12, 31) : QDate()},
                             {"LocLevelDescription1", e.level1},
                             {"LocLevelDescription2", e.level2},
                             {"LocLevelDescriptionPrevious1", hughes ? "Head Office" : ""},
                             {"LocLevelDescriptionPrevious2", hughes ? "Factory" : ""},
                             {"RemHourlyRate", e.code == 2001 ? QVariant(50.0) : hughes ? QVariant(40.0) : QVariant()},
                             {"CompanyCode", Acme}});
        }

        // All tuples in the list must deduce to the same type, or the loop does not compile. The
        // texts may differ in length because each is stored as a const char pointer.
        for (const auto &[code, list, text] : {std::tuple{CourseForklift, 351, "Forklift"}, std::tuple{CourseFirstAid, 351, "First Aid"},
                                               std::tuple{BaseSalary, 421, "Base Salary"}})
            addRow("TableCode", {{"Code", code}, {"ParentCode", list}, {"DescriptionLong", text}, {"DescriptionShort", text}});

        // Training: February 2023 costs 150 at Factory, June 2023 30 (Hughes), and one without a date.
        struct Course
        {
            // The staff member is an employee code from the table above, and the course is one of
            // the two TableCode rows with parent 351.
            qint64 code, staff, course;
            QDate start;
            double cost;
            const char *category;
        };
        // Adams and Baker are both at Factory, which gives 100 + 50 = 150. Hughes has an empty
        // current location, so his 30 can be placed at Factory only through his previous location.
        for (const Course &c : {Course{9001, 2001, CourseForklift, QDate(2023, 2, 1), 100, "Safety"},
                                Course{9002, 2002, CourseForklift, QDate(2023, 2, 15), 50, "Safety"},
                                Course{9003, 2005, CourseFirstAid, QDate(), 70, "Health"},
                                Course{9004, 2008, CourseFirstAid, QDate(2023, 6, 1), 30, "Health"}})
            addRow("Education", {{"Code", c.code}, {"StaffCode", c.staff}, {"CourseCode", c.course}, {"CompanyCode", Acme},
                                 {"StartDate", c.start}, {"Cost", c.cost}, {"Category", c.category}});

        // Skills: the terminated Hughes's low score stays out of the current averages.
        struct SkillRow
        {
            // The last two numbers are stored as AchieveCurrent and AchievePercent.
            qint64 code, staff;
            const char *type;
            int current, percent;
        };
        // For Technical the current staff average (4 + 3) / 2 = 3.5 and (80 + 60) / 2 = 70
        // percent. With Hughes included the percentage would be (80 + 60 + 10) / 3 = 50, so a
        // wrong filter shows up in the result.
        for (const SkillRow &s : {SkillRow{9101, 2001, "Technical", 4, 80}, SkillRow{9102, 2002, "Technical", 3, 60},
                                  SkillRow{9103, 2008, "Technical", 1, 10}, SkillRow{9104, 2005, "Personal", 2, 50}})
            addRow("Skill", {{"Code", s.code}, {"StaffCode", s.staff}, {"Type", s.type}, {"Category", "Core"},
                             {"AchieveCurrent", s.current}, {"AchievePercent", s.percent}});

        // Issues: general (G) and clothing (C) in April 2023.
        struct IssueRow
        {
            // The type holds the letter G or C, which is what separates the two kinds of issue.
            qint64 code, staff;
            const char *type;
            double value;
        };
        // By type this gives G 40 + 60 = 100 and C 25 + 15 = 40. By location it gives Factory 40 +
        // 25 = 65, O'Brien Yard 15 and Depot 60. Both ways add up to 140.
        for (const IssueRow &i : {IssueRow{9201, 2001, "G", 40}, IssueRow{9202, 2002, "C", 25}, IssueRow{9203, 2003, "C", 15},
                                  IssueRow{9204, 2005, "G", 60}})
            addRow("Issue", {{"Code", i.code}, {"StaffCode", i.staff}, {"Type", i.type}, {"Value", i.value},
                             {"IssueDate", QDate(2023, 4, 12)}, {"SupplierCode", Bolt}});

        // Remuneration in force on 5 March 2024: Adams (no expiry) and Clark (no dates); Baker's
        // expired at the end of 2023 and Evans's indicator is neither of the two counted.
        struct Pay
        {
            // The code is the row's own key; the staff code links it to an employee.
            qint64 code, staff;
            int indicator;
            double amount;
            // Either date may be null, which leaves the period open on that side.
            QDate effective, expiry;
        };
        // On 5 March 2024 the rows that count are 50000 for Adams and 30000 for Clark, 80000
        // together. Baker drops out by date and Evans by indicator 1061 alone, since his dates
        // would let him through.
        for (const Pay &p : {Pay{9301, 2001, 1059, 50000, QDate(2023, 1, 1), QDate()}, Pay{9302, 2002, 1060, 40000, QDate(2023, 1, 1), QDate(2023, 12, 31)},
                             Pay{9303, 2003, 1060, 30000, QDate(), QDate()}, Pay{9304, 2005, 1061, 20000, QDate(2023, 1, 1), QDate()}})
            addRow("Remuneration", {{"Code", p.code}, {"StaffCode", p.staff}, {"ComponentCode", BaseSalary},
                                    {"Reason", "Annual review"}, {"Indicator", p.indicator}, {"AmountTotalPlusFBT", p.amount},
                                    {"EffectiveDate", p.effective}, {"ExpiryDate", p.expiry}});

        // Positions with an equivalence: a half-time clerk and a cleaner at none, each held in full.
        for (const auto &[code, name, equivalence] : {std::tuple{PartTimeClerk, "Part Time Clerk", 50.0},
                                                       std::tuple{CasualCleaner, "Casual Cleaner", 0.0}})
            addRow("Position", {{"Code", code}, {"Description", name}, {"FamilyDescription", "Support"},
                                {"Equivalence", equivalence}, {"Created", QDate(2020, 1, 1)}, {"LocationCode", Factory},
                                {"LocLevelDescription1", "Head Office"}, {"LocLevelDescription2", "Factory"}, {"Active", true}});
        // The holder is linked by contact code, not by staff code. The Ratio is 100 while the
        // position's Equivalence is 50, so a result shows which of the two percentages went into
        // it.
        addRow("PositionStaff", {{"Code", 4101}, {"PositionCode", PartTimeClerk}, {"ContactCode", ContactSmith}, {"Ratio", 100.0},
                                 {"Start", QDate(2021, 1, 1)}, {"Active", true}});
        // Here the Equivalence is 0 against a Ratio of 100, the case where a calculation must tell
        // a stored zero from a missing value.
        addRow("PositionStaff", {{"Code", 4102}, {"PositionCode", CasualCleaner}, {"ContactCode", ContactBrown}, {"Ratio", 100.0},
                                 {"Start", QDate(2021, 1, 1)}, {"Active", true}});
        // The leave rows refer to employees 2001, 2002, 2005 and 2008, so this call has to follow
        // the staff loop. Neither helper starts or commits a transaction of its own.
        addLeaveRecords();
        addSafetyRecords();
        // Committing last keeps the rows of both helpers inside the same unit.
        db->commit();
    } catch (...) {
        // The plain throw passes on the original exception with its type, so the test reports the
        // real cause and not the rollback.
        db->rollback();
        throw;
    }
}

// Runs inside the transaction of addGraphRecords and relies on it to undo the rows if one of them
// fails.
void HrFixture::addLeaveRecords()
{
    // Two leave codes with their categories (ParameterString1), counted in days of 8 hours.
    addRow("TableCode", {{"Code", LeaveHolidays}, {"ParentCode", 365}, {"DescriptionLong", "Holidays"}, {"ParameterString1", "Annual"}});
    addRow("TableCode", {{"Code", LeaveSickDays}, {"ParentCode", 365}, {"DescriptionLong", "Sick Days"}, {"ParameterString1", "Personal"}});
    // Accruals: Adams and the terminated Hughes in days with an hourly rate, Baker without a unit.
    struct Accrual
    {
        // A unit of 0 means that the accrual has none; it is turned into a null UnitCode when the
        // row is added.
        qint64 code, staff, leave;
        double accrued;
        qint64 unit;
    };
    // With the hourly rates set above, Adams's accrual is worth 10 * 8 * 50 = 4000 and Hughes's 5
    // * 8 * 40 = 1600. Baker has neither a unit nor a rate.
    for (const Accrual &a : {Accrual{9401, 2001, LeaveHolidays, 10, UnitDays}, Accrual{9402, 2008, LeaveHolidays, 5, UnitDays},
                             Accrual{9403, 2002, LeaveSickDays, 3, 0}})
        addRow("LeaveAccrual", {{"Code", a.code}, {"StaffCode", a.staff}, {"LeaveCode", a.leave}, {"Accrued", a.accrued},
                                {"UnitCode", a.unit ? QVariant(a.unit) : QVariant()}});
    // Leave in May and June 2023: taken or not, approved or rejected.
    struct LeaveRow
    {
        // The duration is given in days only; the hours are derived from it when the row is added.
        qint64 code, staff, leave;
        QDate start;
        // Each of these is stored twice, as a Yes column and its opposite No column, so the pair
        // cannot contradict itself.
        bool taken, approved;
        double days;
    };
    // May has 2 + 3 = 5 days taken, or 6 with Baker's day that was approved but not taken. June
    // has only Hughes's day, taken but rejected. The 2 days of Adams are stored as 16 hours as
    // well.
    for (const LeaveRow &l : {LeaveRow{9501, 2001, LeaveHolidays, QDate(2023, 5, 2), true, true, 2},
                              LeaveRow{9502, 2002, LeaveHolidays, QDate(2023, 5, 20), false, true, 1},
                              LeaveRow{9503, 2008, LeaveSickDays, QDate(2023, 6, 5), true, false, 1},
                              LeaveRow{9504, 2005, LeaveSickDays, QDate(2023, 5, 10), true, true, 3}})
        addRow("Leave", {{"Code", l.code}, {"StaffCode", l.staff}, {"LeaveCode", l.leave}, {"StartDate", l.start},
                         {"TakenYes", l.taken}, {"TakenNo", !l.taken}, {"ApprovedYes", l.approved}, {"ApprovedNo", !l.approved},
                         {"Duration", l.days}, {"DurationHours", l.days * 8}});
}

// Prepares existing areas, a hazard and two involved employees by editing them, then adds new rows
// around them. A missing row throws, and the caller then rolls back the earlier changes too.
void HrFixture::addSafetyRecords()
{
    // Workshop lies at Head Office/Factory; the Yard Store (level 2 under Plant) at O'Brien Yard.
    TtvnDBISAMTable &areas = table(QStringLiteral("Area"));
    // All three areas get the same location, so the Yard Store added next is the only one set here
    // that lies elsewhere.
    for (qint64 code : {Plant, Workshop, PaintShop}) {
        if (!areas.locate(QStringLiteral("Code"), code))
            throw Engine::NotFound(QStringLiteral("HrFixture: no area %1").arg(code));
        areas.edit();
        areas.fieldByName(QStringLiteral("LocLevelDescription1"))->setValue(QStringLiteral("Head Office"));
        areas.fieldByName(QStringLiteral("LocLevelDescription2"))->setValue(QStringLiteral("Factory"));
        areas.post();
    }
    // The area's parent is Plant, but its location differs from Plant's. Grouping by area and
    // grouping by location therefore give different results.
    addRow("Area", {{"Code", YardStore}, {"ParentCode", Plant}, {"Name", "Yard Store"}, {"Level", 2}, {"Parents", "Plant"},
                    {"NameWithParents", "Yard Store (Plant)"}, {"LevelDescription1", "Plant"}, {"LevelDescription2", "Yard Store"},
                    {"LocLevelDescription1", "Head Office"}, {"LocLevelDescription2", "O'Brien Yard"}, {"Active", true}});

    // Hazards: the fixture's one (Workshop, February 2024) and one at the Yard Store in January are
    // both "Slip"; a third has no report date.
    TtvnDBISAMTable &hazards = table(QStringLiteral("Hazard"));
    // Hazard without quotes is the code of the existing row, while the quoted word is the table
    // name.
    if (!hazards.locate(QStringLiteral("Code"), Hazard))
        throw Engine::NotFound(QStringLiteral("HrFixture: no hazard"));
    hazards.edit();
    hazards.fieldByName(QStringLiteral("Category"))->setValue(QStringLiteral("Slip"));
    hazards.post();
    // The category must match the one just set on the existing hazard, so that Slip counts one in
    // January and one in February.
    addRow("Hazard", {{"Code", 6002}, {"Description", "Wet floor"}, {"AreaCode", YardStore}, {"Category", "Slip"},
                      {"ReportDate", QDate(2024, 1, 5)}, {"Active", true}});
    addRow("Hazard", {{"Code", 6003}, {"Description", "Unmarked step"}, {"AreaCode", Workshop}, {"Category", "Trip"}, {"Active", true}});

    // Incidents in February 2024: the fixture's (hazard 6001, Brown and Jones), one with hazard 0
    // and one without, each with a Line Supervisor.
    TtvnDBISAMTable &involved = table(QStringLiteral("IncidentEmployee"));
    // Only the position is changed. It is a plain char pointer here, hence the conversion to
    // QString before it is stored.
    for (const auto &[code, position] : {std::pair{VictimBrown, "Production Manager"}, std::pair{VictimJones, "Electrician"}}) {
        if (!involved.locate(QStringLiteral("Code"), code))
            throw Engine::NotFound(QStringLiteral("HrFixture: no involved employee %1").arg(code));
        involved.edit();
        involved.fieldByName(QStringLiteral("PositionAtTime"))->setValue(QString::fromLatin1(position));
        involved.post();
    }
    // A HazardCode of 0 and a HazardCode that is not given are two separate ways of having no
    // hazard, and the next row covers the second.
    addRow("Incident", {{"Code", 6102}, {"Description", "Strained back"}, {"AreaCode", Workshop}, {"HazardCode", 0},
                        {"OccurDate", QDate(2024, 2, 10)}, {"Active", true}});
    addRow("Incident", {{"Code", 6103}, {"Description", "Cut finger"}, {"AreaCode", YardStore},
                        {"OccurDate", QDate(2024, 2, 12)}, {"Active", true}});
    // Line Supervisor occurs in two incidents, while Production Manager and Electrician occur once
    // each in the existing one.
    addRow("IncidentEmployee", {{"Code", 6203}, {"IncidentCode", 6102}, {"ContactCode", ContactNguyen}, {"PositionAtTime", "Line Supervisor"}});
    addRow("IncidentEmployee", {{"Code", 6204}, {"IncidentCode", 6103}, {"ContactCode", ContactSmith}, {"PositionAtTime", "Line Supervisor"}});
    // The two actions fall in March 2024 and add up to a cost of 150 with 50 contributed. With the
    // compensation of 500 the incident's costs come to 650.
    addRow("IncidentAction", {{"Code", 6301}, {"IncidentCode", Incident}, {"Date", QDate(2024, 3, 1)}, {"Cost", 100.0}, {"Contrib$", 30.0}});
    addRow("IncidentAction", {{"Code", 6302}, {"IncidentCode", Incident}, {"Date", QDate(2024, 3, 15)}, {"Cost", 50.0}, {"Contrib$", 20.0}});
    addRow("IncidentCompensation", {{"Code", 6401}, {"IncidentCode", Incident}, {"Date", QDate(2024, 3, 1)}, {"Cost", 500.0}});

    // Equipment bought in July 2023 and one without a purchase date; committee records; timesheets
    // of January 2024 for Workshop and Yard Store (level 2) and Plant (level 1).
    addRow("Equipment", {{"Code", 7501}, {"Description", "Forklift"}, {"AreaCode", Workshop}, {"PurchaseDate", QDate(2023, 7, 1)},
                         {"PurchaseCost", 1000.0}});
    // This 300 has no month to belong to, so a total by purchase date holds only the 1000 of the
    // forklift.
    addRow("Equipment", {{"Code", 7502}, {"Description", "Ladder"}, {"AreaCode", YardStore}, {"PurchaseCost", 300.0}});
    addRow("CommitteeAudit", {{"Code", 7601}, {"StartDate", QDate(2023, 8, 1)}, {"AreaCode", Workshop}, {"Cost", 200.0},
                              {"Contrib$", 80.0}});
    addRow("CommitteeIssue", {{"Code", 7701}, {"ReportDate", QDate(2023, 9, 1)}, {"Type", "Safety"}});
    addRow("CommitteeIssue", {{"Code", 7702}, {"ReportDate", QDate(2023, 10, 15)}, {"Type", "Safety"}});
    // The hours follow from the heads: 5 gives 40, 3 gives 24 and 9 gives 72. Plant's 9 is not the
    // sum of its two areas, 5 + 3 = 8, so mixing the levels is visible as 17.
    for (const auto &[code, area, heads] : {std::tuple{7801, Workshop, 5.0}, std::tuple{7802, YardStore, 3.0}, std::tuple{7803, Plant, 9.0}})
        addRow("AreaTimesheet", {{"Code", code}, {"AreaCode", area}, {"PeriodStart", QDate(2024, 1, 1)}, {"HeadCount", heads},
                                 {"DurationHours", heads * 8}});
}
