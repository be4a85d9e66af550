/*
 * Keeps the standard reports as two constant tables and gives read access to them. A report row
 * names its data set in equivKey, and that number is the key into Fields, so a caller walks
 * standardReports() and passes each row's equivKey to standardReportFields(). Each equivKey used
 * in Reports has an entry in Fields; a new report on a new data set needs one too, or it starts
 * with no fields. Both tables are built during static initialisation, so they must not be read
 * from another source file's static initialisers, whose order relative to these is not fixed.
 */
#include "StandardReports.h"

#include <QHash>

namespace Catalogue {

namespace {

// Each row gives number, group, category, data set, name and title. Row 734, for instance, is
// "Follow Up" in group 730 of category 20 and takes its fields from data set 730. Group and data
// set are equal in all rows but 750, which sits in group 740 and uses data set 750, so do not
// derive one from the other. Numbers must stay unique, since Number is the primary key of Report;
// names such as "Listing" recur from group to group and identify nothing alone. Report holds 50
// characters for Name and 40 for Title.
const QList<StandardReport> Reports = {
    {451, 450, 6, 450, "Listing", "Company Listing"},
    {461, 460, 6, 460, "Listing", "Contact Listing"},
    {510, 500, 10, 500, "Listing", "Staff Listing"},
    {515, 500, 10, 500, "Birthdays", "Staff Birthday Listing"},
    {520, 500, 10, 500, "Service", "Staff Service Listing"},
    {535, 500, 10, 500, "Addresses", "Staff Address Listing"},
    {540, 500, 10, 500, "Phones", "Staff Phone Listing"},
    {601, 600, 10, 600, "Listing", "Passport Listing"},
    {606, 605, 10, 605, "Listing", "Visa Listing"},
    {712, 710, 20, 710, "Listing", "Medical Issue Listing"},
    {724, 720, 20, 720, "Listing", "Inoculation Listing"},
    {732, 730, 20, 730, "Listing", "Medical History Listing"},
    {734, 730, 20, 730, "Follow Up", "Medical Follow Up Listing"},
    {735, 730, 20, 730, "Costs", "Medical Cost Listing"},
    {736, 730, 20, 730, "Attended", "Medical Attendance Listing"},
    {750, 740, 20, 750, "Listing", "Prescription Listing"},
    {812, 810, 80, 810, "Listing", "Leave Accrual Listing"},
    {822, 820, 80, 820, "Listing", "Leave History Listing"},
    {824, 820, 80, 820, "Status", "Leave Status Listing"},
    {1012, 1000, 30, 1000, "Listing", "Education Listing"},
    {1014, 1000, 30, 1000, "Expiring", "Education Expiry Listing"},
    {1112, 1100, 30, 1100, "Listing", "Employment Listing"},
    {1212, 1200, 30, 1200, "Listing", "Performance Listing"},
    {1214, 1200, 30, 1200, "Follow Up", "Performance Follow Up Listing"},
    {1312, 1300, 30, 1300, "Listing", "Membership Listing"},
    {1314, 1300, 30, 1300, "Expiring", "Membership Expiry Listing"},
    {1412, 1400, 30, 1400, "Listing", "Skill Listing"},
    {2000, 40, 40, 40, "Listing", "Issue Listing"},
    {2005, 40, 40, 40, "Returns", "Issue Return Listing"},
    {2010, 40, 40, 40, "Values", "Issue Value Listing"},
    {3000, 50, 50, 50, "Listing", "Remuneration Listing"},
    {4012, 4000, 60, 4000, "Listing", "Location Listing"},
    {4102, 4100, 60, 4100, "Listing", "Location Policy Listing"},
    {4104, 4100, 60, 4100, "Reviews", "Location Policy Review Listing"},
    {5112, 5100, 70, 5100, "Listing", "Position Skill Listing"},
    {5212, 5200, 70, 5200, "Listing", "Incumbent Listing"},
    {5214, 5200, 70, 5200, "Vacant", "Vacant Position Listing"},
    {5312, 5300, 70, 5300, "Listing", "Succession Listing"},
    {5412, 5400, 70, 5400, "Listing", "Position Educucation Listing"},
    {6002, 6000, 100, 6000, "Listing", "Hazard Listing"},
    {6012, 6010, 100, 6010, "Listing", "Hazard Action Listing"},
    {6102, 6100, 110, 6100, "Listing", "Incident Listing"},
    {6112, 6110, 110, 6110, "Listing", "Incident Action Listing"},
    {6114, 6110, 110, 6110, "Outstanding", "Incident Outstanding Action Listing"},
    {6122, 6120, 110, 6120, "Listing", "Incident Compensation Listing"},
    {6124, 6120, 110, 6120, "Costs", "Incident Compensation Cost Listing"},
    {6132, 6130, 110, 6130, "Listing", "Incident Person Listing"},
    {6133, 6130, 110, 6130, "Injuries", "Incident Injury Listing"},
    {6141, 6140, 110, 6140, "Listing", "Incident RTW Listing"},
    {6202, 6200, 120, 6200, "Listing", "Equipment Listing"},
    {6204, 6200, 120, 6200, "Replacement", "Equipment Replacement Listing"},
    {6205, 6200, 120, 6200, "Warranty", "Equipment Warranty Listing"},
    {6212, 6210, 120, 6210, "Listing", "Equipment History Listing"},
    {6302, 6300, 130, 6300, "Listing", "Committee Listing"},
    {6312, 6310, 130, 6310, "Listing", "Committee Meeting Listing"},
    {6322, 6320, 130, 6320, "Listing", "Committee Audit Listing"},
    {6332, 6330, 130, 6330, "Listing", "Committee Issue Listing"},
    {6334, 6330, 130, 6330, "Outstanding", "Committee Outstanding Issue Listing"},
    {6342, 6340, 130, 6340, "Listing", "Committee Position Listing"},
    {6412, 6410, 140, 6410, "Listing", "Area Guideline Listing"},
    {6414, 6410, 140, 6410, "Reviews", "Area Guideline Review Listing"},
    {6422, 6420, 140, 6420, "Listing", "Area Contact Listing"},
    {6432, 6430, 140, 6430, "Listing", "Area Timesheets"},
};

// By data set: the first fields shown, stored columns of the base table.
const QHash<int, const char *> Fields = {
    {40, "StaffCode;Type;Identifier;IssueDate;ReplaceDate;Value"},
    {50, "StaffCode;EffectiveDate;ExpiryDate;Amount;OnCost;AmountTotal"},
    {450, "Name;ACN;Category;EmailAddress;WebPage"},
    {460, "FullName;Title;Category;Type;EmailAddress;JobPosition"},
    {500, "FullName;Title;Sex;BirthDate"},
    {600, "Code;Number;Name;ExpiryDate"},
    {605, "Code;Number;Type;ExpiryDate;Cost"},
    {710, "StaffCode;Type;AsOf;MedicineType;MedicineDosage"},
    {720, "StaffCode;Type;Date;BoosterDate;NextDate"},
    {730, "StaffCode;Category;StartDate;FinishDate;Duration;Cost"},
    {750, "Dosage;DosageType;Frequency;StartDate;EndDate;ReviewDate"},
    {810, "StaffCode;LeaveCode;Accrued;Taken;Total"},
    {820, "StaffCode;LeaveCode;StartDate;FinishDate;Duration;DurationType"},
    {1000, "StaffCode;Category;StartDate;FinishDate;AchieveDate;ExpiryDate"},
    {1100, "StaffCode;PositionDescription;FromDate;ToDate;Active"},
    {1200, "StaffCode;Date;ScoreNbr;ScorePercent;FollowDate"},
    {1300, "StaffCode;Identifier;JoinedDate;ExpiryDate;Cost"},
    {1400, "StaffCode;Type;Category;AchieveDate;ReviewDate;GapCurrent"},
    {4000, "Name;Level;Created;Ceased;PhoneSwitch"},
    {4100, "LocationCode;Type;Category;Version;ReviseDate;ExpiryDate"},
    {5100, "PositionCode;Type;Category;RequiredNbr;Mandatory"},
    {5200, "PositionCode;ContactCode;Start;Finish;Active;Role"},
    {5300, "PositionCode;ContactCode;SelectedDate;SucceedFlag;SucceedDate"},
    {5400, "PositionCode;CourseCode;Category;Duration;Cost;Mandatory"},
    {6000, "CaseCode;Description;Category;Priority;Risk"},
    {6010, "HazardCode;Category;StartDate;FinishDate;Cost;CompleteFlag"},
    {6100, "CaseCode;Description;Category;Category2"},
    {6110, "IncidentCode;Category;Type;Date;FinishDate;Duration"},
    {6120, "IncidentCode;Date;Cost;InsurerPaidAmt;RejectFlag"},
    {6130, "IncidentCode;ContactCode;BodyParts;PositionAtTime;EmploymentType"},
    {6140, "IncidentCode;ContactCode;Status;StartOn;ExpireOn;LostTime"},
    {6200, "Description;Category;SerialNbr;AssetNbr;PurchaseDate;ReplaceDate"},
    {6210, "EquipmentCode;Category;StartDate;FinishDate;Cost;CompleteFlag"},
    {6300, "Name;NameWithParents;Level"},
    {6310, "CommitteeCode;Type;StartDate;FinishDate;Duration"},
    {6320, "CommitteeCode;Type;Category;StartDate;FinishDate;Cost"},
    {6330, "CommitteeCode;Description;Category;ReportDate;RequireDate"},
    {6340, "CommitteeCode;Type;Role;StartDate;FinishDate;Active"},
    {6410, "AreaCode;Type;Category;Version;ReviseDate;ExpiryDate"},
    {6420, "AreaCode;ContactType;ContactCode;ParentFlag"},
    {6430, "AreaCode;PeriodStart;PeriodEnd;Duration;HeadCount"},
};

} // namespace

// Hands out the constant list itself, not a copy. The reference stays valid for the life of the
// program, and the name and title pointers in the rows refer to string literals, so there is
// nothing to free.
const QList<StandardReport> &standardReports()
{
    return Reports;
}

// Takes the data set number (equivKey), not the report number: 510 and 515 both use data set 500
// and so start with the same four fields, whereas passing 510 itself finds nothing.
QStringList standardReportFields(int dataSet)
{
    // For an unknown key value() returns a null pointer and adds no entry to the table.
    const char *fields = Fields.value(dataSet);
    // Data set 600 gives "Code", "Number", "Name", "ExpiryDate", in that order. The null test
    // matters: splitting an empty string yields a list with one empty name, not an empty list, and
    // a caller would take that for a field. For the same reason an entry in Fields must not end in
    // a semicolon, as split() keeps empty parts.
    return fields ? QString::fromLatin1(fields).split(QLatin1Char(';')) : QStringList();
}

} // namespace Catalogue
