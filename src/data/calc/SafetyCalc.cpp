// The '@' fields of hazards, equipment, incidents, prescriptions and the courses a position
// requires.

#include "CustomDataCalc.h"

#include "CalcSteps.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/DateRoutines.h"

namespace CustomDataCalc {

using namespace CalcSteps;

namespace {

// For the hazard, equipment history and incident routines: both guards apply, and a step that
// fails costs only its own field, so the steps after it still run.
constexpr Routine Usual{BothGuards, OnFailure::LeaveField, nullptr};
// A failing lookup ends these routines; the calling handler reports it.
constexpr Routine Ending{BothGuards, OnFailure::EndRoutine, nullptr};
// Sets the WhileStarting guard alone, so the prescription and course routines run without the
// WhenEmpty guard that Usual adds.
constexpr Routine NotWhenEmpty{WhileStarting, OnFailure::LeaveField, nullptr};

// Names the field to fill and the field holding the code; the person is found through Src::Contact
// and shown by FullName. No flags are passed, so the default of Step decides which codes are
// looked up.
Step contactName(const char *target, const char *code)
{
    return {target, code, Src::Contact, "FullName"};
}

Step companyName(const char *target, const char *code)
{
    return {target, code, Src::Company, "Name"};
}

// The list cursor differs by caller, but the text shown comes from DescriptionLong. Flags given by
// a caller replace CodeAboveZero and are not added to it, so a caller that wants both must combine
// them.
Step listText(const char *target, const char *code, const char *listCursor, unsigned flags = CodeAboveZero)
{
    return {target, code, listCursor, "DescriptionLong", flags};
}

Step incidentDescription()
{
    return {"@IncidentDescription", "IncidentCode", Src::Incident, "Description"};
}

Step equipmentDescription()
{
    return {"@EquipmentDescription", "EquipmentCode", Src::Equipment, "Description"};
}

// The victim's birth date and ages at the incident's date (none when the incident has none).
void victimAges(Engine::DataSet &person)
{
    // Without a contact there is nobody to date, so all four fields are left as they are.
    Engine::Field *contact = field(person, "ContactCode");
    if (!contact || contact->asInteger() <= 0)
        return;
    const QVariant birth = CalcSources::lookupValue(QLatin1String(Src::Contact), QStringLiteral("Code"),
                                                    {contact->asInteger()}, QStringLiteral("BirthDate"));
    // The ages need a start date, so a contact that yields no birth date ends the rule before any
    // field is written.
    if (birth.isNull())
        return;
    const QDateTime born = birth.toDateTime();
    // The birth date is shown in the short format of the engine and needs no incident, so it is
    // written before the incident is read.
    if (Engine::Field *text = field(person, "@BirthDate"))
        text->setAsString(born.date().toString(Engine::dateFormats().shortDate));
    // An incident without a date lies before every birth: the span is zero (0 Yr 0 Mth, 0, 1).
    // The date routines take no missing date, so they are handed an end equal to the start.
    QDateTime occurred = born;
    // The end of the span moves off the birth date only when the row has an incident code above
    // zero and that incident yields a date; in the other cases it stays equal to the start.
    Engine::Field *incident = field(person, "IncidentCode");
    if (incident && incident->asInteger() > 0) {
        const QVariant date = CalcSources::lookupValue(QLatin1String(Src::Incident), QStringLiteral("Code"),
                                                       {incident->asInteger()}, QStringLiteral("OccurDate"));
        if (!date.isNull())
            occurred = date.toDateTime();
    }
    // All three fields take the same pair, start first and end second, so the text, the number and
    // the next age cannot come from different incident dates.
    store(person, "@AgeAtTime", TovrinCommon::CalculateTimeBetween(born, occurred));
    store(person, "@AgeAtTimeNbr", TovrinCommon::CalculateTimeBetweenNbr(born, occurred));
    store(person, "@AgeAtTimeNext", TovrinCommon::CalculateNextAnniversaryAge(born, occurred));
}

// The amount as text, then, where the dataset has the unit's description, a blank and it.
void durationWithUnit(Engine::DataSet &dataSet, const char *target, const char *amount, const char *unit)
{
    // The target and the amount are both required; the unit is optional and is looked for only
    // once these two are found.
    Engine::Field *combined = field(dataSet, target);
    Engine::Field *value = field(dataSet, amount);
    if (!combined || !value)
        return;
    QString text = value->asString();
    // An amount of 3 with the unit text Days gives "3 Days"; in a dataset without the unit field
    // the text is just "3".
    if (Engine::Field *description = field(dataSet, unit))
        text += QLatin1Char(' ') + description->asString();
    combined->setAsString(text);
}

// Reads the unit descriptions that two list steps of TIncidentRTWCalcFields fill, so it has to
// come after them in that list; run earlier it would join the amounts to descriptions not yet set.
void returnToWorkDurations(Engine::DataSet &returnToWork)
{
    durationWithUnit(returnToWork, "@LostTimeDurationCombined", "LostTime", "@LostTimeTypeDescription");
    durationWithUnit(returnToWork, "@SuitableDutiesDurationCombined", "SuitableDutiesDuration",
                     "@SuitableDutiesDurationType");
}

// "2.5 mg": above 0.1 only, in fixed notation with the given decimals.
void amountWithUnit(Engine::DataSet &dataSet, const char *target, const char *amount, const char *unit,
                    int decimals, const QString &separator)
{
    Engine::Field *text = field(dataSet, target);
    Engine::Field *value = field(dataSet, amount);
    Engine::Field *type = field(dataSet, unit);
    // The limit itself is excluded: an amount of 0.1 writes nothing, 0.2 does. A null amount is
    // tested before it is read as a number.
    if (!text || !value || !type || value->isNull() || value->asFloat() <= 0.1)
        return;
    text->setAsString(fixedText(value->asFloat(), decimals) + separator + type->asString());
}

// One decimal is kept and a blank parts amount and unit, so 5 with the type ml becomes "5.0 ml".
void dosageUnit(Engine::DataSet &prescription)
{
    amountWithUnit(prescription, "@DosageUnit", "Dosage", "DosageType", 1, QStringLiteral(" "));
}

// No decimals are kept and the separator is an x without blanks, so 3 with the type daily becomes
// "3xdaily".
void frequencyUnit(Engine::DataSet &prescription)
{
    amountWithUnit(prescription, "@FrequencyUnit", "Frequency", "FrequencyType", 0, QStringLiteral("x"));
}

} // namespace

// The area rule calls run again with settings of its own, but it is reached only after the guards
// given here have let the row through.
void THazardCalcFields(Engine::DataSet &hazard)
{
    run(hazard, Usual,
        {contactName("@ReportByName", "ReportBy"), contactName("@ReportToName", "ReportTo"),
         contactName("@CloseByName", "CloseBy"), contactName("@AssignToName", "AssignTo"), equipmentDescription(),
         rule(SetAreaWithParents)});
}

void THazardActionCalcFields(Engine::DataSet &action)
{
    run(action, Usual,
        {{"@HazardDescription", "HazardCode", Src::Hazard, "Description"},
         listText("@ActionDescription", "ActionCode", "QHzdAction"), companyName("@CompanyName", "CompanyCode"),
         contactName("@PerformedByName", "PerformedBy")});
}

// The same fields are filled for two kinds of cursor; only the source of the area names differs.
// The cursor named FEquipmentLookup, compared without regard to case, reads them through the area
// work cursor, and any other dataset through the area lookup cursor.
void TEquipmentCalcFields(Engine::DataSet &equipment)
{
    const bool lookupCursor = equipment.name().compare(QLatin1String("FEquipmentLookup"), Qt::CaseInsensitive) == 0;
    // Only the WhenEmpty guard is set, which matches the area routines: the supplier and contact
    // names are filled while the program starts too.
    run(equipment, Routine{WhenEmpty, OnFailure::LeaveField, nullptr},
        {companyName("@SupplierName", "CompanyCode"), contactName("@PurchaseByName", "PurchaseBy"),
         contactName("@SupplierContact", "CompanyContactCode"),
         rule(lookupCursor ? SetAreaWithParentsWork : SetAreaWithParents)});
}

// The person is read from PerformBy here, while the hazard and incident action tables call that
// field PerformedBy; the target has the same name in each, so check the code field when copying a
// step.
void TEquipmentHistoryCalcFields(Engine::DataSet &history)
{
    run(history, Usual,
        {equipmentDescription(), listText("@ActionDescription", "ActionCode", "QEqpAction"),
         companyName("@CompanyName", "CompanyCode"), contactName("@PerformedByName", "PerformBy"),
         contactName("@CoOrdinatorName", "Coordinator")});
}

// Each person has a code and a target field of its own, so one missing or failing contact does not
// affect the other names.
void TIncidentCalcFields(Engine::DataSet &incident)
{
    run(incident, Usual,
        {contactName("@AssignToName", "AssignTo"), contactName("@NotifyByName", "NotifyBy"),
         contactName("@WitnessName", "WitnessCode"), contactName("@Witness2Name", "Witness2Code"),
         contactName("@ManagedByName", "ManagedBy"), contactName("@ManagedByName2", "ManagedBy2"),
         contactName("@ManagedByName3", "ManagedBy3"),
         {"@HazardDescription", "HazardCode", Src::Hazard, "Description"}, equipmentDescription(),
         rule(SetAreaWithParents)});
}

// With Ending, a failure stops the list where it stands: fields filled by earlier steps keep their
// values and later ones are not tried. The order of the steps therefore decides what a partly
// filled row shows.
void TIncidentActionCalcFields(Engine::DataSet &action)
{
    run(action, Ending,
        {rule(contribCombined), incidentDescription(),
         listText("@ActionDescription", "ActionCode", "QIncAction", OpenFirst),
         contactName("@StaffName", "ContactCode"), contactName("@PerformedByName", "PerformedBy"),
         contactName("@Coordinator", "CoordinatorCode"), companyName("@PerformedCompany", "PerformedCompanyCode"),
         rule(durationCombined), listText("@LostTimeTypeDescription", "LostTimeType", "QCourseDur")});
}

void TIncidentCompensationCalcFields(Engine::DataSet &compensation)
{
    run(compensation, Ending,
        {rule(contribCombined), incidentDescription(), listText("@ActionDescription", "ActionCode", "QIncComp"),
         contactName("@StaffName", "ContactCode"), contactName("@AuthorisedByName", "AuthorisedBy"),
         contactName("@ClaimContactName", "ClaimContact"), companyName("@CompanyName", "CompanyCode")});
}

// Name, sex and ages all start from ContactCode, but the ages need the incident's date as well, so
// they are worked out by a rule instead of a plain lookup step.
void TIncidentEmployeeCalcFields(Engine::DataSet &person)
{
    run(person, Ending,
        {incidentDescription(), contactName("@VictimName", "ContactCode"),
         {"@Sex", "ContactCode", Src::Contact, "Sex"}, rule(victimAges),
         contactName("@ReportingToName", "ReportingTo"), contactName("@RTWCoordinator", "RTWCoordinatorCode")});
}

// The two duration types must be turned into descriptions before the last rule joins them to their
// amounts. Under Ending a failing lookup also skips that rule, so the combined texts are not built
// from a half-filled row.
void TIncidentRTWCalcFields(Engine::DataSet &returnToWork)
{
    run(returnToWork, Ending,
        {incidentDescription(), listText("@ActionDescription", "ActionCode", "QIncRTW"),
         contactName("@StaffName", "ContactCode"), contactName("@PerformedByName", "PerformedBy"),
         contactName("@MedCertContact", "MedCertForwardedTo"),
         companyName("@PerformedCompany", "PerformedCompanyCode"),
         listText("@LostTimeTypeDescription", "LostTimeType", "QCourseDur"),
         listText("@SuitableDutiesDurationType", "SuitableDutiesDurationType", "QCourseDur"),
         rule(returnToWorkDurations)});
}

// The two unit texts come from the row's own fields and need no lookup, so they stand before the
// steps that depend on other cursors.
void TPrescriptionCalcFields(Engine::DataSet &prescription)
{
    run(prescription, NotWhenEmpty,
        {rule(dosageUnit), rule(frequencyUnit), listText("@MedicationName", "MedicationCode", "QMedicationType"),
         contactName("@PrescribedByName", "PrescribedByCode"), contactName("@ReviewedByName", "ReviewedByCode"),
         contactName("@SignedByName", "SignedByCode")});
}

// LocationCode feeds the location step, and the area rule at the end brings its own WhenEmpty
// guard, which the settings here leave out.
void TPositionEducationCalcFields(Engine::DataSet &course)
{
    run(course, NotWhenEmpty,
        {listText("@CourseDescription", "CourseCode", "QCourseSub", OpenFirst),
         companyName("@CompanyName", "CompanyCode"), rule(durationCombined), rule(contribCombined),
         contactName("@FacilitatorName", "FacilitatorCode"),
         {"@LocNameWithParents", "LocationCode", Src::Location, "NameWithParents"}, rule(locationLevels),
         {"@PositionDescription", "PositionCode", Src::Position, "Description"}, rule(SetAreaWithParents)});
}

} // namespace CustomDataCalc
