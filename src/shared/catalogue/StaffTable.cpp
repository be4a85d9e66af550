/*
 * Declares one table, Staff in DBCustom, and returns it as a list of one, the same form the other
 * table functions of the catalogue use. The row is wide because it carries derived and repeated
 * values beside the codes they belong to: dates with their year, month and day, location names by
 * level, and previous position and location values. Nothing in the declaration keeps such copies
 * in step, so code that changes one has to change the others. TStaffCompanyCodeChange, for
 * example, refills CompanyRegCode and CompanyNameBase, and uses ContactCode to find the employee's
 * contact.
 */
#include "Declarations.h"
#include "TableBuilders.h"

namespace Catalogue {

using namespace Build;

// The employee master table.
QList<TableDef> staffTables()
{
    // The written list stops at payNotesPlain, but Stamped makes table() append LinkingKey,
    // CreatedBy, CreatedByEmployee and CreatedWhen. idxLinkingKey depends on that: with
    // CreationStamp or NoStamp it would name a column the table lacks. CompanyRegCode (6) and
    // CompanyNameBase (50) are as wide as Code and CompanyName in Registration, which they are
    // filled from, so widen them together. The current location levels are declared from 10 down
    // to 1 and the previous ones from 1 up to 10, so match them by name, not by position. Only
    // Code is unique; two employees may share a name.
    return {
        table(DBCustom, "Staff",
              {text("FullName", 100), text("Surname", 40), text("PreferredName", 25), text("FirstName", 25),
               text("OtherNames", 40), text("Initials", 8), text("Title", 20), text("SurnamePrevious", 40),
               integer("Code"), text("PayrollKey", 10), integer("ContactCode"), text("Sex", 80),
               date("BirthDate"), integer("BirthYear"), integer("BirthMonth"), integer("BirthDay"),
               real("Status"), date("HireDate"), integer("HireYear"), integer("HireMonth"), integer("HireDay"),
               text("EmploymentType", 80), text("Class", 80), date("TerminateDate"), integer("TerminateYear"),
               integer("TerminateMonth"), integer("TerminateDay"), text("TerminateReason", 80),
               memo("TerminateComments"), memo("TerminateCommentsPlain"), boolean("TerminateFlag"),
               boolean("TerminateProcessed"), memo("TerminateAudit"), boolean("ReHire"), text("BirthCountry", 30),
               date("VisaExpiry"), text("ResidencyCountry", 40), text("ResidencyStatus", 80), text("Weight", 10),
               date("WeightDate"), text("Height", 10), boolean("SmokerFlag"), date("SmokerFromDate"),
               date("SmokerToDate"), integer("SmokerStrength"), integer("SmokerNbrPerDay"), text("BloodType", 80),
               memo("MedicalNotes"), memo("MedicalNotesPlain"), integer("LocationCode"), integer("PositionCode"),
               text("Position", 200), text("PositionIdentifier", 25), date("PositionCommenced"),
               text("PositionFamily", 80), integer("PositionCount"), text("PositionCurrentCodes", 50),
               text("PositionPrevious", 200), text("PositionIdentifierPrevious", 25),
               date("PositionCommencedPrevious"), text("PositionFamilyPrevious", 80),
               integer("PositionCountPrevious"), text("PositionCurrentCodesPrevious", 50),
               text("AddressHome", 400), text("PhoneHome", 75), text("PhoneMobile", 75),
               text("AddressBusiness", 400), text("PhoneBusiness", 75), text("EmailAddress", 100),
               text("EmailAddress2", 100), memo("ResidencyNotes"), memo("ResidencyNotesPlain"),
               text("MaritalStatus", 80), integer("SpouseCode"), text("SpouseName", 100), currency("RemAmount"),
               real("RemOnCost"), currency("RemAmountTotal"), currency("RemFBT"),
               currency("RemAmountTotalPlusFBT"), real("RemHoursWorked"), currency("RemAvgEarn"),
               currency("RemTotalSuper"), real("RemHourlyRate"), text("RemAward", 30), integer("CompanyCode"),
               text("CompanyRegCode", 6), text("CompanyNameBase", 50), memo("Notes"), memo("NotesPlain"),
               picture("Photo"), integer("SetAddress1"), integer("SetAddress2"), integer("SetPhone1"),
               integer("SetPhone2"), integer("SetEmergencyType1"), integer("SetEmergencyType2"),
               integer("SetConsiderType1"), integer("SetConsiderType2"), integer("SetConsiderType3"),
               integer("SecurityLevel"), text("LocNameWithParents", 600), text("LocLevelDescription10", 50),
               text("LocLevelDescription9", 50), text("LocLevelDescription8", 50),
               text("LocLevelDescription7", 50), text("LocLevelDescription6", 50),
               text("LocLevelDescription5", 50), text("LocLevelDescription4", 50),
               text("LocLevelDescription3", 50), text("LocLevelDescription2", 50),
               text("LocLevelDescription1", 50), text("LocNameWithParentsPrevious", 600),
               text("LocLevelDescriptionPrevious1", 50), text("LocLevelDescriptionPrevious2", 50),
               text("LocLevelDescriptionPrevious3", 50), text("LocLevelDescriptionPrevious4", 50),
               text("LocLevelDescriptionPrevious5", 50), text("LocLevelDescriptionPrevious6", 50),
               text("LocLevelDescriptionPrevious7", 50), text("LocLevelDescriptionPrevious8", 50),
               text("LocLevelDescriptionPrevious9", 50), text("LocLevelDescriptionPrevious10", 50),
               integer("RemHrsWorkedType"), text("payTFN", 20), date("payTFNDeclaredOn"), text("payTaxScale", 5),
               integer("payTaxWeeks"), boolean("payAustralianResident"), boolean("payAboriginal"),
               text("sprFundName", 50), integer("sprProvider"), text("sprMemberNbr", 20),
               boolean("sprTFNSupplied"), currency("payYTDGross"), currency("payYTDTax"), currency("payYTDNet"),
               currency("payYTDNonTax"), currency("payYTDSuper"), boolean("payBankActive1"),
               text("payBankBSB1", 7), text("payBankName1", 50), text("payBankBranch1", 30),
               text("payBankAccountNbr1", 20), text("payBankAccountName1", 30), boolean("payBankActive2"),
               text("payBankBSB2", 7), text("payBankName2", 50), text("payBankBranch2", 30),
               text("payBankAccountNbr2", 20), text("payBankAccountName2", 30), boolean("payBankActive3"),
               text("payBankBSB3", 7), text("payBankName3", 50), text("payBankBranch3", 30),
               text("payBankAccountNbr3", 20), text("payBankAccountName3", 30), memo("payNotes"),
               memo("payNotesPlain")},
              Stamped,
              {primary("Code"),
               index("idx_2", "Surname;FirstName", NoCase),
               index("idxContactCode", "ContactCode"),
               // The web library finds employees by their web key, in any case.
               index("idxLinkingKey", "LinkingKey", NoCase)}),
    };
}

} // namespace Catalogue
