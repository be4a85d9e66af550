/*
 * Adds code lists and listing reports to the database from the constant arrays below. A code list
 * can give a row in Table, a row in TableCode or both, and insertList decides on each separately.
 * A report gives one row in each report table and a row for each of its fields in each field
 * table, tied together by the report number. The step 2 reports are inserted without looking for
 * existing rows, while the prescription reports are first checked against both tables of each
 * pair.
 */
#include "ListingReports.h"

#include "StepSupport.h"
#include "UpgradeRunner.h"

#include <initializer_list>

namespace Upgrade {

namespace {

// A code list: its Table row (name empty: none) and its list row in TableCode.
struct CodeList
{
    // Key of both rows, as Table in "Table" and as Code in "TableCode"; the parent of other lists
    // refers to it too.
    int code;
    const char *name;       // Table.Description and the list row's short description
    const char *flags;      // nullptr: all fourteen "N"
    const char *listName;   // the list row's short description when it differs from name
    const char *description; // nullptr: no list row
    int parent;
    const char *protection;
    bool numbered;          // ParameterNumber1 0
};

// Inserted from top to bottom, with 455 ahead of 456 to 458, which name it as their parent. Entry
// 820 has no description and gives only a Table row, 316 has no name and gives only a list row,
// and 393 can give both. An entry with a description needs a name or a listName, since one of them
// becomes the short description.
const CodeList step2Lists[] = {
    {820, "Counters", "NNNYNNNNNNNNNN", nullptr, nullptr, 0, nullptr, false},
    {393, "SkillCat", nullptr, nullptr, "Categories", 390, "AN", true},
    {316, nullptr, nullptr, "ComPol", "Location Policies", 300, nullptr, true},
    {349, "MedCat", nullptr, nullptr, "History Categories", 340, "AN", true},
    {455, "LocPolicy", nullptr, nullptr, "Policies", 230, "N", false},
    {456, "PolType", nullptr, nullptr, "Policy Types", 455, "AN", false},
    {457, "PolCat", nullptr, nullptr, "Policy Categories", 455, "AN", false},
    {458, "PolTarget", nullptr, nullptr, "Policy Targets", 455, "AN", false},
    {849, "HzdPrty", nullptr, nullptr, "Priority", 810, "AN", false},
    {852, "HzdCat2", nullptr, nullptr, "Categories 2", 810, "AN", false},
    {853, "HzdCat3", nullptr, nullptr, "Categories 3", 810, "AN", false},
    {854, "HzdActCat", nullptr, nullptr, "Action Categories", 810, "AN", false},
    {860, "IncCat2", nullptr, nullptr, "Categories 2", 811, "AN", false},
    {861, "IncCat3", nullptr, nullptr, "Categories 3", 811, "AN", false},
    {862, "IncCat4", nullptr, nullptr, "Categories 4", 811, "AN", false},
    {863, "IncCat5", nullptr, nullptr, "Categories 5", 811, "AN", false},
    {864, "IncActCat", nullptr, nullptr, "Action Categories", 811, "AN", false},
    {868, "EqpHistCat", nullptr, nullptr, "Action Categories", 812, "AN", false},
    {876, "ComAudCat", nullptr, nullptr, "Audit Categories", 813, "AN", false},
    {877, "ComAudIss", nullptr, nullptr, "Issue Categories", 813, "AN", false},
    {878, "ComAudIss2", nullptr, nullptr, "Issue Categories 2", 813, "AN", false},
    {883, "AreGdCat", nullptr, nullptr, "Guideline Categories", 814, "AN", false},
    {890, "HzdRisk", nullptr, nullptr, "Risk", 810, "AN", false},
};

// The lists an installation may have made itself keep theirs.
bool keepsExisting(int code)
{
    // Only these two codes are looked up before inserting; the other lists are inserted without a
    // check.
    return code == 820 || code == 393;
}

// Table and key become part of the SQL text as quoted identifiers, so they must be fixed names
// from this code; only the number is passed as a parameter. For example, "TableCode", "Code" and
// 393 ask whether list row 393 exists.
bool hasRow(const char *table, const char *key, int code)
{
    return Custom::UpgradeHasRows(QStringLiteral("SELECT \"%2\" FROM \"%1\" WHERE \"%2\" = :Code")
                                      .arg(QLatin1String(table), QLatin1String(key)),
                                  {{QStringLiteral("Code"), code}});
}

void insertList(const CodeList &list)
{
    // The two rows are checked apart: if code 393 has its Table row but no list row, only the list
    // row is added.
    if (list.name && !(keepsExisting(list.code) && hasRow("Table", "Table", list.code))) {
        QVariantMap values = {{QStringLiteral("Code"), list.code},
                              {QStringLiteral("Name"), QLatin1String(list.name)},
                              {QStringLiteral("Flags"), QLatin1String(list.flags ? list.flags : "NNNNNNNNNNNNNN")}};
        // %1 and %2 leave room for one more column and its value, and must be filled as a pair.
        QString sql = QStringLiteral("INSERT INTO \"Table\" (\"Table\", \"Description\", \"ParameterFlag\"%1) VALUES "
                                     "(:Code, :Name, :Flags%2)");
        // Only list 820 sets ParameterNumber1 here, to the text Count; for the others both places
        // become empty and the column is not named.
        sql = list.code == 820 ? sql.arg(QStringLiteral(", \"ParameterNumber1\""), QStringLiteral(", 'Count'"))
                               : sql.arg(QString(), QString());
        direct(sql, values);
    }
    if (!list.description || (keepsExisting(list.code) && hasRow("TableCode", "Code", list.code)))
        return;
    // The code is given explicitly because other entries refer to it as their ParentCode. Missing
    // protection is stored as null, and ParameterNumber1 is 0 for numbered lists and null for the
    // others, so the two kinds stay distinct.
    direct(QStringLiteral("INSERT INTO \"TableCode\" NOAUTOINC (\"Code\", \"DescriptionShort\", \"DescriptionLong\", "
                          "\"ParentCode\", \"Protected\", \"ParameterNumber1\") VALUES (:Code, :Short, :Long, :Parent, "
                          ":Protection, :Number)"),
           {{QStringLiteral("Code"), list.code},
            {QStringLiteral("Short"), QLatin1String(list.listName ? list.listName : list.name)},
            {QStringLiteral("Long"), QLatin1String(list.description)},
            {QStringLiteral("Parent"), list.parent},
            {QStringLiteral("Protection"), list.protection ? QVariant(QLatin1String(list.protection)) : QVariant()},
            {QStringLiteral("Number"), list.numbered ? QVariant(0) : QVariant()}});
}

// One column of a report, which becomes one row in each field table. A field may be there only to
// sort or filter, with shown false: in report 4104, Active is hidden but limits the rows to those
// equal to True.
struct ReportField
{
    const char *name;
    int order;
    // Separate from order: report 461 has FullName first in order, but Name has sort 1 and
    // FullName sort 2.
    int sort;      // 0: not sorted
    bool shown;
    const char *op; // nullptr: no filter
    const char *value;
};

// A report with its fields; the number is written to the report rows and to the field rows and is
// what links them.
struct ListingReport
{
    int number;
    const char *name;
    int parent;
    int place;
    const char *title;
    // An initializer_list refers to its elements without owning them. They last here because the
    // reports are constants at namespace scope; a copied report would share the same elements.
    std::initializer_list<ReportField> fields;
};

// Hidden fields do real work here: NameWithParents sorts reports 4102 and 4104 without being
// displayed, and Type keeps HRStaff out of report 461.
const ListingReport step2Reports[] = {
    {451, "Company Listing", 450, 6, "Company Details Listing",
     {{"Name", 1, 1, true, nullptr, nullptr},
      {"ACN", 5, 0, true, nullptr, nullptr},
      {"Category", 6, 0, true, nullptr, nullptr},
      {"EmailAddress", 7, 0, true, nullptr, nullptr},
      {"@RPO_CompanyAddressAll", 12, 0, true, nullptr, nullptr},
      {"@RPO_CompanyPhoneAll", 13, 0, true, nullptr, nullptr}}},
    {461, "Contact Listing", 460, 6, "Contact Details Listing",
     {{"FullName", 1, 2, true, nullptr, nullptr},
      {"Name", 2, 1, true, nullptr, nullptr},
      {"@AddressBusiness", 3, 0, true, nullptr, nullptr},
      {"@PhoneBusiness", 4, 0, true, nullptr, nullptr},
      {"@PhoneMobile", 5, 0, true, nullptr, nullptr},
      {"EmailAddress", 6, 0, true, nullptr, nullptr},
      {"Category", 8, 0, true, nullptr, nullptr},
      {"Type", 11, 0, false, "<>", "HRStaff"}}},
    {4102, "Listing", 4100, 60, "Location Policy Listing",
     {{"NameWithParents", 1, 1, false, nullptr, nullptr},
      {"Type", 2, 0, true, nullptr, nullptr},
      {"Category", 3, 0, true, nullptr, nullptr},
      {"ReviseDate", 4, 2, true, nullptr, nullptr},
      {"Version", 5, 0, true, nullptr, nullptr},
      {"Target", 6, 0, true, nullptr, nullptr}}},
    {4104, "File Location", 4100, 60, "Policy File Location Listing",
     {{"NameWithParents", 1, 1, false, nullptr, nullptr},
      {"FileLocation", 2, 2, true, nullptr, nullptr},
      {"ReviseDate", 3, 0, true, nullptr, nullptr},
      {"Version", 4, 0, true, nullptr, nullptr},
      {"Active", 5, 0, false, "=", "True"}}},
    {6133, "Register", 6130, 110, "Register of Injuries Listing",
     {{"OccurDate", 1, 0, true, nullptr, nullptr},
      {"@VictimName", 2, 1, true, nullptr, nullptr},
      {"@IncidentDescription", 3, 0, true, nullptr, nullptr},
      {"BodyParts", 4, 0, true, nullptr, nullptr},
      {"PositionAtTime", 5, 0, true, nullptr, nullptr},
      {"@AgeAtTime", 6, 0, true, nullptr, nullptr},
      {"RegisterFlag", 7, 0, false, "=", "True"}}},
};

// Both reports hang under parent 740 at place 20 and use the hidden TerminateFlag to leave out
// terminated rows. Review Due sorts by reviewer, then review date, full name and start date, which
// is not the order of its fields.
const ListingReport prescriptionReports[] = {
    {745, "Listing", 740, 20, "Prescription Listing",
     {{"FullName", 1, 1, false, nullptr, nullptr},
      {"StartDate", 2, 2, true, nullptr, nullptr},
      {"EndDate", 3, 3, true, nullptr, nullptr},
      {"@MedicationName", 4, 4, true, nullptr, nullptr},
      {"@DosageUnit", 5, 0, true, nullptr, nullptr},
      {"Method", 6, 0, true, nullptr, nullptr},
      {"@FrequencyUnit", 7, 0, true, nullptr, nullptr},
      {"@PrescribedByName", 8, 0, true, nullptr, nullptr},
      {"TerminateFlag", 9, 0, false, "=", "False"}}},
    {750, "Review Due", 740, 20, "Review Due Listing",
     {{"ReviewDate", 1, 2, true, nullptr, nullptr},
      {"@ReviewedByName", 2, 1, true, nullptr, nullptr},
      {"FullName", 3, 3, false, nullptr, nullptr},
      {"@MedicationName", 4, 0, true, nullptr, nullptr},
      {"StartDate", 5, 4, true, nullptr, nullptr},
      {"EndDate", 6, 0, true, nullptr, nullptr},
      {"DiscontinuedDate", 7, 0, true, nullptr, nullptr},
      {"@DosageUnit", 8, 0, true, nullptr, nullptr},
      {"@FrequencyUnit", 9, 0, true, nullptr, nullptr},
      {"Method", 10, 0, true, nullptr, nullptr},
      {"TerminateFlag", 11, 0, false, "=", "False"}}},
};

// A report goes into both tables of this pair, and its fields into both of the next, so the
// default copy starts out the same as the working one.
const char *const reportTables[] = {"Report", "ReportDefault"};
const char *const fieldTables[] = {"ReportFields", "ReportFieldsDefault"};

// Type is always S, and the one :Parent value fills both ParentNumber and EquivKey.
void insertReportRow(const char *table, const ListingReport &report, bool defaultLayout)
{
    QVariantMap values = {{QStringLiteral("Number"), report.number},     {QStringLiteral("Name"), QLatin1String(report.name)},
                          {QStringLiteral("Parent"), report.parent},     {QStringLiteral("Place"), report.place},
                          {QStringLiteral("Title"), QLatin1String(report.title)}};
    // Only the default layout brings its own date and page captions; otherwise both columns are
    // null.
    values.insert(QStringLiteral("DateText"), defaultLayout ? QVariant(QStringLiteral("Date:")) : QVariant());
    values.insert(QStringLiteral("PageText"), defaultLayout ? QVariant(QStringLiteral("Page:")) : QVariant());
    direct(QStringLiteral("INSERT INTO \"%1\" (\"Number\", \"Name\", \"Type\", \"ParentNumber\", \"ParentTop\", "
                          "\"EquivKey\", \"Title\", \"DateText\", \"PageText\") VALUES (:Number, :Name, 'S', :Parent, "
                          ":Place, :Parent, :Title, :DateText, :PageText)")
               .arg(QLatin1String(table)),
           values);
}

void insertFieldRows(const char *table, const ListingReport &report)
{
    // A field without a filter stores null in Op1 and Crit1. The filter value is passed as text
    // even for a flag, as with True in report 4104.
    for (const ReportField &field : report.fields)
        direct(QStringLiteral("INSERT INTO \"%1\" (\"Number\", \"FieldName\", \"Order\", \"SortOrder\", \"Display\", "
                              "\"Op1\", \"Crit1\") VALUES (:Number, :FieldName, :Order, :Sort, :Shown, :Op, :Value)")
                   .arg(QLatin1String(table)),
               {{QStringLiteral("Number"), report.number},
                {QStringLiteral("FieldName"), QLatin1String(field.name)},
                {QStringLiteral("Order"), field.order},
                {QStringLiteral("Sort"), field.sort},
                {QStringLiteral("Shown"), field.shown},
                {QStringLiteral("Op"), field.op ? QVariant(QLatin1String(field.op)) : QVariant()},
                {QStringLiteral("Value"), field.value ? QVariant(QLatin1String(field.value)) : QVariant()}});
}

// Takes exactly two table names, and one hit is enough, so a number present in only one table
// counts as taken for both.
bool numberInEither(const char *const (&tables)[2], int number)
{
    for (const char *table : tables)
        if (hasRow(table, "Number", number))
            return true;
    return false;
}

} // namespace

// Follows the array's order, so a parent listed before its children is also inserted before them.
void insertStep2CodeLists()
{
    for (const CodeList &list : step2Lists)
        insertList(list);
}

// Existing rows are not looked for, so the report numbers have to be free in all four tables when
// this runs.
void insertStep2Reports()
{
    for (const ListingReport &report : step2Reports) {
        for (const char *table : reportTables)
            insertReportRow(table, report, false);
        for (const char *table : fieldTables)
            insertFieldRows(table, report);
    }
}

// Adds only what is not there yet, so report rows and field rows already stored under these
// numbers are left alone.
void insertPrescriptionReports()
{
    for (const ListingReport &report : prescriptionReports) {
        // The test comes once, ahead of both inserts. Inside the loop it would find the row just
        // put into Report and leave ReportDefault without one.
        if (!numberInEither(reportTables, report.number))
            for (const char *table : reportTables)
                insertReportRow(table, report, true);
        // Checked apart from the report rows: if 745 is already in Report but in neither field
        // table, its fields are still added.
        if (!numberInEither(fieldTables, report.number))
            for (const char *table : fieldTables)
                insertFieldRows(table, report);
    }
}

} // namespace Upgrade
