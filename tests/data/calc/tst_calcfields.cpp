// The '@' calculated fields of the structure, safety, contact, staff and position tables, on
// memory tables that carry only some fields and on real cursors of the back end of the run:
// names through their codes, periods and ages, texts, organisation-chart boxes, the starting
// flag, failing sources, and what the lookups leave alone.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/calc/CalcSources.h"
#include "data/calc/CustomDataCalc.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "shared/ShareDates.h"
#include "shared/catalogue/CodeLists.h"

#include <QLocale>
#include <QTest>

#include <functional>

using Engine::DataSet;
using Engine::FieldKind;
using Engine::FieldType;
using Routine = std::function<void(DataSet &)>;

// Lets a test data column carry a routine. The macro has to stand outside any namespace, so it
// comes before the unnamed one.
Q_DECLARE_METATYPE(Routine)

namespace {

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

// The source cursors of the routines, as the data modules name them, over the fixture's tables.
struct SourceTable
{
    // The name under which a routine asks CalcSources for the cursor.
    const char *name;
    // The fixture's table that the cursor is opened on.
    const char *table;
};
// Several names can share a table, as three do for Contact. Each still gets a cursor of its own,
// so that one lookup's position does not disturb another's.
const SourceTable SourceTables[] = {
    {"FcomContactLookup", "Contact"}, {"FcomContactWork", "Contact"}, {"FcomContact", "Contact"},
    {"FcomCompanyWork", "Company"},   {"TcomCompany", "Company"},     {"FcomPhoneWork", "Phone"},
    {"TcomAddress", "Address"},       {"TcomTableCode", "TableCode"}, {"FHazardWork", "Hazard"},
    {"FEquipmentWork", "Equipment"},  {"FIncidentWork", "Incident"},  {"FAreaLookup", "Area"},
    {"FAreaWork1", "Area"},           {"FLocationLookup", "Location"}, {"FCommitteeWork", "Committee"},
    {"FPositionWork", "Position"},    {"FStaffWork", "Staff"},        {"FStaffSkillWork", "Skill"},
    {"TPositionSuccessor", "PositionSuccessor"},
};
// Cursors over code lists. They carry no table name here; init() asks the catalogue which list
// belongs to each, so a name added here must be known there.
const char *const ListCursors[] = {"QCourseDur", "QAccrualType", "QSkillType", "QIncAction", "QCourseSub",
                                   "QMedicationType", "QHzdAction"};

// Chooses the field type from the type of the test value. A typed null counts by its type, so
// QDate() gives a Date field and a null double a Float field. Types not listed become String.
FieldType typeOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return FieldType::Integer;
    default:
        return FieldType::String;
    }
}

// How the tests declare a '@' field: numbers of years as floats, counts and sizes as integers.
FieldType calcTypeOf(const QString &name)
{
    // The ending decides: "@AgeNbr" becomes Float, "@AgeNext" Integer and "@Age" String. A new '@'
    // field with another numeric ending would be declared as a text of 250 characters unless it is
    // added to one of these lists.
    for (const char *end : {"Nbr", "Percent"})
        if (name.endsWith(QLatin1String(end)))
            return FieldType::Float;
    for (const char *end : {"Next", "Field", "StaffCode", "ParentCode"})
        if (name.endsWith(QLatin1String(end)))
            return FieldType::Integer;
    return FieldType::String;
}

// To be called while the data set is closed. The kind Calculated makes the engine fill these
// fields through onCalcFields instead of looking for stored columns.
void addCalcFields(DataSet &dataSet, const QStringList &targets)
{
    for (const QString &target : targets)
        dataSet.addField(target, calcTypeOf(target), calcTypeOf(target) == FieldType::String ? 250 : 0,
                         FieldKind::Calculated);
}

// Copies the values out, so they remain valid when the next compute() replaces the table. A field
// the routine did not fill stays a null variant, which the tests tell apart from an empty text.
QVariantMap valuesOf(const DataSet &dataSet, const QStringList &targets)
{
    QVariantMap values;
    for (const QString &target : targets)
        values.insert(target, dataSet.fieldByName(target)->value());
    return values;
}

using Values = HrFixture::Values;

} // namespace

// init() puts a cursor for each source name into CalcSources, and the routines under test find
// their lookups there. A test then runs a routine on a single made-up row with compute(), or on a
// stored row with computeOnTable(), and compares the '@' fields that come back. The expected
// periods and ages depend on the fixture's own clock, not on the day of the run.
class TestCalcFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void periods_data();
    void periods();
    void terminateText_data();
    void terminateText();
    void texts_data();
    void texts();
    void names_data();
    void names();
    void onRealCursor_data();
    void onRealCursor();
    void positionBoxes();
    void successorGaps();
    void contactPhonesAndAddresses();
    void startingFillsOnlyTheUnguarded();
    void calculatingMovesNoCursor();
    void failingSourceEndsOnlyTheEndingRoutines();
    void writtenSourceIsReadAgain();

private:
    // One row of a memory table with those data values and '@' fields, named as a component.
    QVariantMap compute(Routine routine, const Values &data, const QStringList &targets,
                        const QString &component = QStringLiteral("TMemory"));
    // The row of that code through a cursor of the table with the '@' fields.
    QVariantMap computeOnTable(Routine routine, const QString &table, qint64 code, const QStringList &targets);

    // Declared first and so destroyed last, since the cursors below stand on its tables.
    std::unique_ptr<HrFixture> m_fixture;
    // Owns the source cursors. CalcSources is given plain pointers to them, so it has to be
    // cleared before this list is.
    std::vector<std::unique_ptr<DataSet>> m_sources;
    // The table of the latest compute(); the next call replaces it.
    std::unique_ptr<Engine::MemTable> m_memory;
    // The cursor of the latest computeOnTable(), also used by calculatingMovesNoCursor().
    std::unique_ptr<TtvnDBISAMTable> m_cursor;
};

void TestCalcFields::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // Money and dates are written in the locale's form, as in "$1,234.50" and "30/09/1982", so the
    // locale is fixed and the machine's setting plays no part.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
}

void TestCalcFields::init()
{
    // The database comes first, because the cursors made below are opened on it.
    m_fixture = std::make_unique<HrFixture>();
    TovrinCommonShare::SetEmptyDate(TovrinCommonShare::ProgramEmptyDate);
    for (const SourceTable &source : SourceTables) {
        auto cursor = m_fixture->newCursor(QLatin1String(source.table));
        cursor->setName(QLatin1String(source.name));
        // The pointer is handed out before the cursor moves into m_sources. Moving a unique_ptr
        // does not move the object, so the address stays good.
        CalcSources::install(QLatin1String(source.name), cursor.get());
        m_sources.push_back(std::move(cursor));
    }
    for (const char *name : ListCursors) {
        // The catalogue entry is used without a check, so each name in ListCursors has to exist in
        // the catalogue.
        auto cursor = m_fixture->listCursor(Catalogue::codeListCursor(QLatin1String(name))->list);
        cursor->setName(QLatin1String(name));
        CalcSources::install(QLatin1String(name), cursor.get());
        m_sources.push_back(std::move(cursor));
    }
}

void TestCalcFields::cleanup()
{
    // Taken down from the users to the used: first the calculated tables, then the registry of
    // pointers, then the cursors themselves, and the database last.
    m_cursor.reset();
    m_memory.reset();
    CalcSources::clear();
    m_sources.clear();
    m_fixture.reset();
}

// Builds a table that has just the given data fields and '@' fields, so a test can also leave out
// a field and see how the routine copes. The engine runs the routine for the single row, and the
// results are read after the post.
QVariantMap TestCalcFields::compute(Routine routine, const Values &data, const QStringList &targets,
                                    const QString &component)
{
    m_memory = std::make_unique<Engine::MemTable>();
    // The name is part of the input: positionBoxes() shows that the same routine fills the chart
    // fields for "TPosition" and leaves them empty for a lookup cursor.
    m_memory->setName(component);
    // Two passes over the data are needed, since all the fields must be declared before the table
    // opens and values can be set only once there is a row.
    for (const auto &[name, value] : data)
        m_memory->addField(name, typeOf(value), typeOf(value) == FieldType::String ? 100 : 0);
    addCalcFields(*m_memory, targets);
    // Set before opening, so the routine is in place from the first calculation.
    m_memory->onCalcFields = routine;
    m_memory->open();
    m_memory->append();
    for (const auto &[name, value] : data)
        m_memory->fieldByName(name)->setValue(value);
    // The row is complete only now; the results are read after this, so they rest on all the
    // values and not on a half-filled row.
    m_memory->post();
    return valuesOf(*m_memory, targets);
}

// Runs the routine on a stored row, so the column types are those of the back end and not the ones
// typeOf() would choose.
QVariantMap TestCalcFields::computeOnTable(Routine routine, const QString &table, qint64 code,
                                           const QStringList &targets)
{
    m_cursor = m_fixture->newCursor(table);
    // Fields can be declared only on a closed cursor. The stored columns are declared along with
    // the '@' fields, so the routine finds both kinds.
    m_cursor->close();
    m_cursor->addFieldsForStoredColumns();
    addCalcFields(*m_cursor, targets);
    // Gives the name that the table's main cursor would have, "TArea" for "Area". The chart fields
    // depend on it.
    m_cursor->setName(QLatin1Char('T') + table);
    m_cursor->onCalcFields = routine;
    m_cursor->open();
    // An unknown code gives an empty map, which onRealCursor() rejects before it compares
    // anything.
    if (!m_cursor->locate(QStringLiteral("Code"), code))
        return {};
    return valuesOf(*m_cursor, targets);
}

// ---- Periods and ages ------------------------------------------------------------------------

void TestCalcFields::periods_data()
{
    // The keys of the expected map also decide which '@' fields the table gets, so each row
    // declares just the fields it checks.
    QTest::addColumn<Values>("data");
    QTest::addColumn<QVariantMap>("expected");

    // From 1 March 2000 to 1 June 2010 is ten years and three months. The Next field holds the
    // year being completed, hence 11.
    QTest::newRow("terminated: to the termination date")
        << Values{{"HireDate", day(2000, 3, 1)}, {"TerminateDate", day(2010, 6, 1)}}
        << QVariantMap{{"@PeriodOfService", "10 Yr 3 Mth"}, {"@PeriodOfServiceNext", 11}};
    // The termination field is present but empty, and that is what makes the period run to today.
    QTest::newRow("not terminated: to today")
        << Values{{"HireDate", day(2000, 3, 1)}, {"TerminateDate", QDate()}}
        << QVariantMap{{"@PeriodOfService", "24 Yr 0 Mth"}, {"@PeriodOfServiceNbr", 24.01}};
    // Here the field itself is missing. The result is null and not a period to today, so absent
    // and empty must not be treated alike.
    QTest::newRow("no termination field: nothing")
        << Values{{"HireDate", day(2000, 3, 1)}} << QVariantMap{{"@PeriodOfService", QVariant()}};
    QTest::newRow("no birth date: no age")
        << Values{{"BirthDate", QDate()}}
        << QVariantMap{{"@Age", QVariant()}, {"@AgeNbr", QVariant()}, {"@AgeNext", QVariant()}};
    // The same age in three forms: as a text, as a fraction of years, and as the number of years
    // reached at the next birthday, 54 for someone of 53.
    QTest::newRow("age to today")
        << Values{{"BirthDate", day(1970, 4, 12)}}
        << QVariantMap{{"@Age", "53 Yr 10 Mth"}, {"@AgeNbr", 53.9}, {"@AgeNext", 54}};
    // A birth date in the future gives a zero text, not a null as a missing date does.
    QTest::newRow("birth after today: what the date routines give")
        << Values{{"BirthDate", day(2030, 1, 1)}} << QVariantMap{{"@Age", "0 Yr 0 Mth"}};
    // Only two of the three period fields exist here; the routine has to pass over the absent one.
    QTest::newRow("period in the position, without a Next field")
        << Values{{"PositionCommenced", day(2023, 3, 5)}}
        << QVariantMap{{"@PeriodOfPosition", "1 Yr 0 Mth"}, {"@PeriodOfPositionNbr", 1.0}};
}

void TestCalcFields::periods()
{
    QFETCH(Values, data);
    QFETCH(QVariantMap, expected);
    const QVariantMap values = compute(CustomDataCalc::TStaffCalcFields, data, expected.keys());
    // Compared in three ways: a null must really be null, a double is compared with Qt's
    // tolerance, and the rest goes by text, so the integer 11 matches "11".
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it->isNull())
            QVERIFY2(values.value(it.key()).isNull(), qPrintable(it.key()));
        else if (it->typeId() == QMetaType::Double)
            QCOMPARE(values.value(it.key()).toDouble(), it->toDouble());
        else
            QCOMPARE(values.value(it.key()).toString(), it->toString());
    }
}

void TestCalcFields::terminateText_data()
{
    QTest::addColumn<bool>("terminated");
    QTest::addColumn<QDate>("hired");
    QTest::addColumn<QString>("expected");

    // Taken from the fixture's clock, the one the routines go by, so the rows one day either side
    // of the limit stay exact.
    const QDate today = HrFixture::now().date();
    // The hire date is also in the future here, which alone would give "To Start". The termination
    // flag is stronger.
    QTest::newRow("terminated before starting") << true << today.addDays(30) << "Terminated";
    QTest::newRow("no hire date") << false << QDate() << "To Start";
    QTest::newRow("hired in the future") << false << today.addDays(1) << "To Start";
    // The limit itself: a hire date of today counts as started, and only a later one is still to
    // start.
    QTest::newRow("hired today") << false << today << "";
    QTest::newRow("hired long ago") << false << day(2001, 1, 1) << "";
}

void TestCalcFields::terminateText()
{
    QFETCH(bool, terminated);
    QFETCH(QDate, hired);
    QFETCH(QString, expected);
    const QVariantMap values = compute(CustomDataCalc::TStaffCalcFields,
                                       {{"TerminateFlag", terminated}, {"HireDate", hired}}, {"@TerminateText"});
    QCOMPARE(values.value("@TerminateText").toString(), expected);
}

// ---- Texts -------------------------------------------------------------------------------------

void TestCalcFields::texts_data()
{
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<Values>("data");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");

    const Routine leave = CustomDataCalc::TStaffLeaveCalcFields;
    // The number has three meanings: -1 reads as "Manual", 0 as nothing, and any other number,
    // such as the 3 below, is shown as it is.
    QTest::newRow("manual leave") << leave << Values{{"PayrollProcessNbr", -1}} << "@ManualPayrollProcess"
                                  << "Manual";
    QTest::newRow("unprocessed leave") << leave << Values{{"PayrollProcessNbr", 0}} << "@ManualPayrollProcess"
                                       << "";
    QTest::newRow("processed leave") << leave << Values{{"PayrollProcessNbr", 3}} << "@ManualPayrollProcess"
                                     << "3";
    // The two halves are formatted differently. Dollars have two decimals and thousands
    // separators, while the percentage drops a decimal that is zero, so 50.0 gives "50%" and the
    // 12.5 of the next row stays "12.5%".
    QTest::newRow("contribution in dollars")
        << leave << Values{{"Contrib$", 250.0}, {"Contrib%", 50.0}} << "@ContribCombined" << "$250.00/50%";
    QTest::newRow("contribution with a fraction")
        << Routine(CustomDataCalc::TMedicalHistoryCalcFields) << Values{{"Contrib$", 1234.5}, {"Contrib%", 12.5}}
        << "@ContribCombined" << "$1,234.50/12.5%";

    const Routine prescription = CustomDataCalc::TPrescriptionCalcFields;
    // A zero dosage suppresses the unit as well, so that "mg" does not stand alone.
    QTest::newRow("no dosage") << prescription << Values{{"Dosage", 0.0}, {"DosageType", "mg"}} << "@DosageUnit"
                               << "";
    QTest::newRow("dosage") << prescription << Values{{"Dosage", 2.5}, {"DosageType", "mg"}} << "@DosageUnit"
                            << "2.5 mg";
    // Unlike percentages and durations, a dosage keeps one decimal: 2.0 is shown as "2.0 ml".
    QTest::newRow("whole dosage keeps its decimal")
        << prescription << Values{{"Dosage", 2.0}, {"DosageType", "ml"}} << "@DosageUnit" << "2.0 ml";
    // A whole frequency loses its decimal and is joined to its type without spaces.
    QTest::newRow("frequency") << prescription << Values{{"Frequency", 3.0}, {"FrequencyType", "Daily"}}
                               << "@FrequencyUnit" << "3xDaily";
    // A null that still carries the type double, so that typeOf() declares a Float field and not a
    // text.
    QTest::newRow("no frequency") << prescription << Values{{"Frequency", QVariant(QMetaType(QMetaType::Double))},
                                                            {"FrequencyType", "Daily"}}
                                  << "@FrequencyUnit" << "";

    const Routine meeting = CustomDataCalc::TCommitteeMeetingCalcFields;
    QTest::newRow("duration") << meeting << Values{{"Duration", 2.5}, {"DurationType", "Hours"}}
                              << "@DurationCombined" << "2.5 Hours";

    const Routine area = CustomDataCalc::TAreaCalcFields;
    // The direct parent is the description one level up: at level 3 it is LevelDescription2, and
    // at level 1 there is none, so the text is empty.
    QTest::newRow("area at level 1")
        << area << Values{{"Level", 1}, {"LevelDescription1", "Plant"}} << "@DirectParent" << "";
    QTest::newRow("area at level 3")
        << area << Values{{"Level", 3}, {"LevelDescription1", "Plant"}, {"LevelDescription2", "Workshop"}}
        << "@DirectParent" << "Workshop";

    const Routine medical = CustomDataCalc::TMedicalCalcFields;
    // "A", "Disab" and "L" are the indicators with a description; another value, such as "X",
    // gives an empty text and no error.
    QTest::newRow("allergy") << medical << Values{{"Indicator", "A"}} << "@IndicatorDescription" << "Allergy";
    QTest::newRow("disability") << medical << Values{{"Indicator", "Disab"}} << "@IndicatorDescription"
                                << "Disability";
    QTest::newRow("ailment") << medical << Values{{"Indicator", "L"}} << "@IndicatorDescription" << "Ailment";
    QTest::newRow("other indicator") << medical << Values{{"Indicator", "X"}} << "@IndicatorDescription" << "";

    QTest::newRow("asco") << Routine(CustomDataCalc::QAscoCalcFields)
                          << Values{{"Code", "2231"}, {"Description", "Welder"}} << "@AscoCombined"
                          << "2231 - Welder";
}

void TestCalcFields::texts()
{
    QFETCH(Routine, routine);
    QFETCH(Values, data);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    // Compared as text, so a null and an empty result count as the same here. Tests that need the
    // difference call isNull().
    QCOMPARE(compute(routine, data, {target}).value(target).toString(), expected);
}

// ---- Names through codes ---------------------------------------------------------------------

void TestCalcFields::names_data()
{
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<Values>("data");
    QTest::addColumn<QVariantMap>("expected");

    const Routine hazard = CustomDataCalc::THazardCalcFields;
    // Two people and an area in one row. The area appears both alone and with its parent in
    // brackets.
    QTest::newRow("hazard names and area")
        << hazard << Values{{"ReportBy", HrFixture::ContactNguyen}, {"AssignTo", HrFixture::ContactSmith},
                            {"AreaCode", HrFixture::Workshop}}
        << QVariantMap{{"@ReportByName", "Nguyen, Peter Mr"}, {"@AssignToName", "Smith, John Mr"},
                       {"@AreaWithParents", "Workshop (Plant)"}, {"@Area", "Workshop"}};
    // Code 0 and a code whose contact no longer exists both give an empty name; neither is an
    // error.
    QTest::newRow("hazard assigned to no one") << hazard << Values{{"AssignTo", 0}}
                                               << QVariantMap{{"@AssignToName", ""}};
    QTest::newRow("hazard assigned to a contact gone") << hazard << Values{{"AssignTo", 3999}}
                                                       << QVariantMap{{"@AssignToName", ""}};
    // The data has a ReportBy code but the table has no field for its name. The routine must skip
    // that one and still fill the next.
    QTest::newRow("report table with ReportBy but no @ReportByName")
        << hazard << Values{{"ReportBy", HrFixture::ContactNguyen}, {"ReportTo", HrFixture::ContactBrown}}
        << QVariantMap{{"@ReportToName", "Brown, Ann Ms"}};

    // Without an incident date the age becomes zero, with 1 as the year being completed. Compare
    // the row without a birth date below, where the age stays empty.
    QTest::newRow("incident person on an incident without a date")
        << Routine(CustomDataCalc::TIncidentEmployeeCalcFields)
        << Values{{"IncidentCode", 6199}, {"ContactCode", HrFixture::ContactBrown}}
        << QVariantMap{{"@VictimName", "Brown, Ann Ms"}, {"@Sex", "Female"}, {"@BirthDate", "30/09/1982"},
                       {"@AgeAtTime", "0 Yr 0 Mth"}, {"@AgeAtTimeNbr", "0"}, {"@AgeAtTimeNext", "1"}};
    // Born on 30 September 1982 and aged 41 years and 4 months at the incident, so the year being
    // completed is 42.
    QTest::newRow("incident person: age at the incident")
        << Routine(CustomDataCalc::TIncidentEmployeeCalcFields)
        << Values{{"IncidentCode", HrFixture::Incident}, {"ContactCode", HrFixture::ContactBrown}}
        << QVariantMap{{"@IncidentDescription", "Forklift collision"}, {"@AgeAtTime", "41 Yr 4 Mth"},
                       {"@AgeAtTimeNext", "42"}};
    QTest::newRow("incident person without a birth date")
        << Routine(CustomDataCalc::TIncidentEmployeeCalcFields)
        << Values{{"IncidentCode", HrFixture::Incident}, {"ContactCode", HrFixture::ContactJones}}
        << QVariantMap{{"@VictimName", "Jones, Mary"}, {"@BirthDate", ""}, {"@AgeAtTime", ""}};

    QTest::newRow("leave texts")
        << Routine(CustomDataCalc::TStaffLeaveCalcFields)
        << Values{{"LeaveCode", HrFixture::AnnualLeave}, {"DurationType", HrFixture::UnitDays},
                  {"ApprovedBy", HrFixture::ContactSmith}, {"TakenEnteredBy", 0}}
        << QVariantMap{{"@LeaveDescription", "Annual Leave"}, {"@DurationTypeDescription", "Days"},
                       {"@ApprovedByName", "Smith, John Mr"}, {"@TakenEnteredByName", ""}};
    // A code that the list does not know leaves its own description empty, and the unit is still
    // looked up.
    QTest::newRow("leave code not in the list")
        << Routine(CustomDataCalc::TStaffLeaveAccrualCalcFields)
        << Values{{"LeaveCode", 99999}, {"UnitCode", HrFixture::UnitWeeks}}
        << QVariantMap{{"@LeaveDescription", ""}, {"@DurationTypeDescription", "Weeks"}};

    const Routine position = CustomDataCalc::TPositionCalcFields;
    // The combined text is the description, " - " and the location. The parent is looked up by its
    // code, whereas @DirectParent comes from the row's own LevelDescription2.
    QTest::newRow("position with its location and parent")
        << position
        << Values{{"Description", "Line Supervisor"}, {"LocationCode", HrFixture::AssemblyLine},
                  {"ParentCode", HrFixture::ProductionManager}, {"Level", 3},
                  {"LevelDescription2", "Production Manager"}}
        << QVariantMap{{"@PosLocDesc", "Line Supervisor - Assembly Line"}, {"@LocationName", "Assembly Line"},
                       {"@ParentPosLocDesc", "Production Manager - Factory"},
                       {"@DirectParent", "Production Manager"}};
    // Position 29 is added by names() before the routine runs. It has no location, so its text
    // ends after the description, without a dash.
    QTest::newRow("parent position without a location")
        << position << Values{{"Description", "Clerk"}, {"ParentCode", 29}}
        << QVariantMap{{"@ParentPosLocDesc", "Records Officer"}};

    QTest::newRow("holding: position 0 looked up too, and the location")
        << Routine(CustomDataCalc::TPositionStaffCalcFields)
        << Values{{"ContactCode", HrFixture::ContactNguyen}, {"PositionCode", 0},
                  {"LocationCode", HrFixture::Factory}}
        << QVariantMap{{"@comNameCombined", "Nguyen, Peter Mr"}, {"@PositionDescription", ""},
                       {"@LocationWithParents", "Factory (Head Office)"}, {"@LocationName", "Factory"}};
    QTest::newRow("contact of an employee")
        << Routine(CustomDataCalc::FContactStaffLookupCalcFields) << Values{{"Code", HrFixture::ContactBrown}}
        << QVariantMap{{"@StaffCode", "1002"}};
    // A contact who is no employee gives 0 and not null.
    QTest::newRow("contact of no employee")
        << Routine(CustomDataCalc::FContactStaffLookupCalcFields) << Values{{"Code", HrFixture::ContactJones}}
        << QVariantMap{{"@StaffCode", "0"}};
    // The parents in brackets run from the top down, separated by a slash. @ParentCode is an
    // integer field that is compared as text.
    QTest::newRow("area timesheet: unit and parent area")
        << Routine(CustomDataCalc::TAreaTimesheetCalcFields)
        << Values{{"DurationType", HrFixture::UnitHours}, {"AreaCode", HrFixture::PaintShop}}
        << QVariantMap{{"@DurationTypeDescription", "Hours"}, {"@ParentCode", "31"},
                       {"@AreaWithParents", "Paint Shop (Plant/Workshop)"}};
    QTest::newRow("area timesheet: area gone")
        << Routine(CustomDataCalc::TAreaTimesheetCalcFields) << Values{{"AreaCode", 39}}
        << QVariantMap{{"@ParentCode", "0"}, {"@AreaWithParents", ""}};
    // An area code of 0, an area that is gone and a table without an area field all give a parent
    // code of 0.
    QTest::newRow("area timesheet: area 0")
        << Routine(CustomDataCalc::TAreaTimesheetCalcFields) << Values{{"AreaCode", 0}} << QVariantMap{{"@ParentCode", "0"}};
    QTest::newRow("area timesheet: no area")
        << Routine(CustomDataCalc::TAreaTimesheetCalcFields) << Values{{"DurationType", HrFixture::UnitHours}}
        << QVariantMap{{"@ParentCode", "0"}};
    // Five lookups and texts from one row. The duration 3.0 loses its decimal and reads "3 Days".
    QTest::newRow("incident action")
        << Routine(CustomDataCalc::TIncidentActionCalcFields)
        << Values{{"IncidentCode", HrFixture::Incident}, {"ContactCode", HrFixture::ContactBrown},
                  {"LostTimeType", HrFixture::UnitDays}, {"Duration", 3.0}, {"DurationType", "Days"}}
        << QVariantMap{{"@IncidentDescription", "Forklift collision"}, {"@StaffName", "Brown, Ann Ms"},
                       {"@LostTimeTypeDescription", "Days"}, {"@DurationCombined", "3 Days"}};
}

void TestCalcFields::names()
{
    QFETCH(Routine, routine);
    QFETCH(Values, data);
    QFETCH(QVariantMap, expected);
    // The parent position without a location that one of the rows refers to. Each row runs with a
    // new fixture, so it has to be added every time.
    m_fixture->addRow("Position", {{"Code", 29}, {"Description", "Records Officer"}, {"Level", 1}});
    // Drops what the sources have read so far, so the lookups see the row just added.
    CalcSources::dropAll();
    const QVariantMap values = compute(routine, data, expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(values.value(it.key()).toString(), it->toString());
}

void TestCalcFields::onRealCursor_data()
{
    // The code column is declared as qint64 so that the fixture's record codes can be passed on
    // unchanged to locate().
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("staff") << Routine(CustomDataCalc::TStaffCalcFields) << "Staff" << HrFixture::StaffSmith
                           << QVariantMap{{"@Age", "53 Yr 10 Mth"}, {"@PeriodOfService", "9 Yr 2 Mth"},
                                          {"@TerminateText", ""}, {"@RemHrsWorkedTypeName", "Hours"}};
    QTest::newRow("hazard") << Routine(CustomDataCalc::THazardCalcFields) << "Hazard" << HrFixture::Hazard
                            << QVariantMap{{"@ReportByName", "Nguyen, Peter Mr"}, {"@AssignToName", ""},
                                           {"@AreaWithParents", "Workshop (Plant)"}};
    QTest::newRow("incident person") << Routine(CustomDataCalc::TIncidentEmployeeCalcFields) << "IncidentEmployee"
                                     << HrFixture::VictimBrown
                                     << QVariantMap{{"@VictimName", "Brown, Ann Ms"}, {"@AgeAtTimeNbr", "41.41"}};
    // The cursor is named "TArea" by computeOnTable(), and so the chart box is filled for a stored
    // row too.
    QTest::newRow("area") << Routine(CustomDataCalc::TAreaCalcFields) << "Area" << HrFixture::PaintShop
                          << QVariantMap{{"@DirectParent", "Workshop"}, {"@OrgDetails", "Paint Shop"},
                                         {"@OrgHeightField", "30"}, {"@OrgWidthField", "140"}};
    // The level name is not stored with the location: "Section" is the third of the names that
    // onRealCursor() puts into AppState.
    QTest::newRow("location") << Routine(CustomDataCalc::TLocationCalcFields) << "Location"
                              << HrFixture::AssemblyLine
                              << QVariantMap{{"@LevelName", "Section"}, {"@DirectParent", "Factory"}};
    // Empty texts are expected here as well, for a contact whose age and initials cannot be given.
    QTest::newRow("contact") << Routine(CommonDataCalc::TcomContactCalcFields) << "Contact"
                             << HrFixture::ContactSmith
                             << QVariantMap{{"@CompanyName", "Acme Manufacturing"},
                                            {"@AddressHome", "4 Elm Street, Frankston, VIC, 3199"},
                                            {"@Age", ""}, {"@Initials", ""}};
}

void TestCalcFields::onRealCursor()
{
    QFETCH(Routine, routine);
    QFETCH(QString, table);
    QFETCH(qint64, code);
    QFETCH(QVariantMap, expected);
    // Set before the calculation, because the routine reads the names while the cursor calculates
    // its row.
    AppState::instance().locationLevelNames = {"Company", "Division", "Section"};
    const QVariantMap values = computeOnTable(routine, table, code, expected.keys());
    // A missing row gives an empty map, whose values would pass as the empty texts that some rows
    // expect. This check rules that out.
    QVERIFY(!values.isEmpty());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(values.value(it.key()).toString(), it->toString());
}

// ---- Organisation chart and successors -------------------------------------------------------

void TestCalcFields::positionBoxes()
{
    const QStringList box{"@OrgDetails", "@OrgHeightField", "@OrgWidthField"};
    const Routine routine = CustomDataCalc::TPositionCalcFields;
    // Three incumbents under the description make a box 80 high. Its width of 140 is the smallest
    // in this test.
    QVariantMap values = compute(routine,
                                 {{"Description", "Foreman"},
                                  {"IncumbentNamesCurrent", "Smith, John Mr\r\nBrown, Ann Ms\r\nNguyen, Peter Mr"}},
                                 box, QStringLiteral("TPosition"));
    QCOMPARE(values.value("@OrgHeightField").toInt(), 80);
    QCOMPARE(values.value("@OrgWidthField").toInt(), 140);
    // The description is followed by "\r\r\n", while the incumbents keep the plain line breaks of
    // their own text.
    QCOMPARE(values.value("@OrgDetails").toString(),
             QStringLiteral("Foreman\r\r\nSmith, John Mr\r\nBrown, Ann Ms\r\nNguyen, Peter Mr"));

    // Without incumbents the height falls to 50, but the 30 characters of the description widen
    // the box to 220.
    values = compute(routine, {{"Description", QString(30, u'x')}, {"IncumbentNamesCurrent", QString()}}, box,
                     QStringLiteral("TPosition"));
    QCOMPARE(values.value("@OrgHeightField").toInt(), 50);
    QCOMPARE(values.value("@OrgWidthField").toInt(), 220);

    // Narrower boxes computed later are as wide; a longer name widens them all from then on.
    values = compute(routine, {{"Description", "Clerk"}, {"IncumbentNamesCurrent", "Jones, Mary"}}, box,
                     QStringLiteral("TPosition"));
    // The short texts of "Clerk" would fit a narrower box. The 220 is left over from the
    // computation before, so the order of these steps matters.
    QCOMPARE(values.value("@OrgWidthField").toInt(), 220);
    // Incumbent names count for the width as well as the description: 40 characters give 290, ten
    // characters more than before adding 70.
    values = compute(routine, {{"Description", "Clerk"}, {"IncumbentNamesCurrent", QString(40, u'y')}}, box,
                     QStringLiteral("TPosition"));
    QCOMPARE(values.value("@OrgWidthField").toInt(), 290);
    // The common width is kept in AppState and so outlives the table that caused it.
    QCOMPARE(AppState::instance().positionOrgWidth, 290);

    // Lookup cursors get no box.
    values = compute(routine, {{"Description", "Clerk"}, {"IncumbentNamesCurrent", "Jones, Mary"}}, box,
                     QStringLiteral("FPositionLookup"));
    // Same routine and same data; the component name alone decides that the box fields stay null.
    QVERIFY(values.value("@OrgWidthField").isNull());
}

void TestCalcFields::successorGaps()
{
    // One code ties the three sides together: the list entry with the description, the employee's
    // attained skill, and the required skill of the calculated row.
    const qint64 skill = 12001;
    m_fixture->addRow("TableCode", {{"Code", skill}, {"ParentCode", 391}, {"DescriptionLong", "Forklift licence"}});
    m_fixture->addRow("Skill", {{"Code", 9001}, {"StaffCode", HrFixture::StaffBrown}, {"SkillCode", skill},
                                {"AchieveCurrent", 3}, {"AchievePercent", 90}});
    // Makes the employee with that skill a successor for the position. The routine gets from this
    // row's contact to the attained values.
    m_fixture->addRow("PositionSuccessor", {{"Code", 9101}, {"PositionCode", HrFixture::LineSupervisor},
                                            {"ContactCode", HrFixture::ContactBrown}});
    CalcSources::dropAll();
    // The calculated row names no person, so the routine takes the successor from where this
    // cursor stands. It is refreshed and moved to the first row to stand on the one just added.
    DataSet *successor = CalcSources::find("TPositionSuccessor");
    successor->refresh();
    successor->first();

    const QStringList targets{"@RequiredCombined", "@AttainedCombined", "@AttainedNbr", "@AttainedPercent",
                              "@GapCombined", "@GapNbr", "@GapPercent", "@SkillDescription"};
    // Required are 5 and 80 per cent, attained 3 and 90 per cent.
    const QVariantMap values = compute(CustomDataCalc::FSuccessorRequiredCalcFields,
                                       {{"RequiredNbr", 5}, {"RequiredPercent", 80.0}, {"SkillCode", skill}}, targets);
    QCOMPARE(values.value("@RequiredCombined").toString(), QStringLiteral("5/80%"));
    QCOMPARE(values.value("@AttainedCombined").toString(), QStringLiteral("3/90%"));
    // The combined gap stays empty here, where only one of its two halves is a shortfall.
    QCOMPARE(values.value("@GapCombined").toString(), QString());
    // 5 required less 3 attained leaves a gap of 2.
    QCOMPARE(values.value("@GapNbr").toDouble(), 2.0);
    // 90 attained is above the 80 required, so there is no gap and the field is null, not minus
    // 10.
    QVERIFY(values.value("@GapPercent").isNull());
    QCOMPARE(values.value("@SkillDescription").toString(), QStringLiteral("Forklift licence"));
}

// ---- Contacts ------------------------------------------------------------------------------

void TestCalcFields::contactPhonesAndAddresses()
{
    // The type of a phone row decides which field its number goes to: in this test 105 fills the
    // business number and 106 the home number.
    m_fixture->addRow("Phone", {{"Code", 8098}, {"Type", 105}, {"PhoneMemo", "(03) 9555 0100"}});
    // The first street line is empty and no state is given, so the joined address must leave both
    // out without a stray comma.
    m_fixture->addRow("Address", {{"Code", 7099}, {"Type", 100}, {"Street1", QString()}, {"Street2", "Unit 4"},
                                  {"Suburb", "Dandenong"}, {"PostCode", "3175"}});
    m_fixture->addRow("Phone", {{"Code", 8099}, {"Type", 106}, {"PhoneMemo", "(03) 9555 0999"}});
    CalcSources::dropAll();
    const QStringList targets{"@PhoneBusiness", "@PhoneHome", "@AddressBusiness", "@CompanyName"};
    const Routine routine = CommonDataCalc::TcomContactCalcFields;

    // The phone code refers to a number of type 106, so the business field has to stay empty
    // although a phone was found.
    QVariantMap values = compute(routine, {{"PhoneCode", 8099}, {"AddressCode", 7099}, {"CompanyCode", 2}}, targets);
    QCOMPARE(values.value("@PhoneBusiness").toString(), QString());
    QCOMPARE(values.value("@PhoneHome").toString(), QStringLiteral("(03) 9555 0999"));
    QCOMPARE(values.value("@AddressBusiness").toString(), QStringLiteral("Unit 4, Dandenong, 3175"));
    QCOMPARE(values.value("@CompanyName").toString(), QStringLiteral("Bolt Contractors"));

    // The other way round, with the number of type 105. The table has no address or company field
    // this time.
    values = compute(routine, {{"PhoneCode", 8098}}, {"@PhoneBusiness"});
    QCOMPARE(values.value("@PhoneBusiness").toString(), QStringLiteral("(03) 9555 0100"));
}

// ---- The starting flag, cursors and failures -------------------------------------------------

void TestCalcFields::startingFillsOnlyTheUnguarded()
{
    // Set by hand to put the routines in the state they meet while the program starts up.
    AppState::instance().starting = true;
    struct Case
    {
        Routine routine;
        Values data;
        QString target;
        // Whether the routine fills its field in spite of the starting flag.
        bool filled;
    };
    // The first five routines do not look at the flag and fill their fields; the last five leave
    // them null while it is set. Moving a routine from one group to the other changes what the
    // screens show during start-up.
    const Case cases[] = {
        {CustomDataCalc::TEquipmentCalcFields, {{"PurchaseBy", HrFixture::ContactSmith}}, "@PurchaseByName", true},
        {CustomDataCalc::TAreaTimesheetCalcFields, {{"DurationType", HrFixture::UnitDays}},
         "@DurationTypeDescription", true},
        {CustomDataCalc::TAreaGuidelineCalcFields, {{"AreaCode", HrFixture::Plant}}, "@AreaWithParents", true},
        {CustomDataCalc::TStaffChildrenCalcFields, {{"BirthDate", day(2020, 3, 5)}}, "@ChildAge", true},
        {CustomDataCalc::QAscoCalcFields, {{"Code", "1"}, {"Description", "Manager"}}, "@AscoCombined", true},
        {CustomDataCalc::THazardCalcFields, {{"ReportBy", HrFixture::ContactSmith}}, "@ReportByName", false},
        {CustomDataCalc::TStaffCalcFields, {{"BirthDate", day(1970, 1, 1)}}, "@Age", false},
        {CustomDataCalc::TIncidentActionCalcFields, {{"Contrib$", 1.0}, {"Contrib%", 1.0}}, "@ContribCombined",
         false},
        {CommonDataCalc::TcomContactCalcFields, {{"CompanyCode", HrFixture::Acme}}, "@CompanyName", false},
        {CustomDataCalc::TLocationPolicyCalcFields, {{"LocationCode", HrFixture::Factory}}, "@LocationName", false},
    };
    for (const Case &c : cases) {
        const QVariantMap values = compute(c.routine, c.data, {c.target});
        // True when exactly one of "null" and "should be filled" holds, so this covers both groups
        // in one check.
        QVERIFY2(values.value(c.target).isNull() != c.filled, qPrintable(c.target));
    }
}

void TestCalcFields::calculatingMovesNoCursor()
{
    // The sources stand where they stood and hear no scroll; the calculated cursor moves only as
    // it is moved.
    DataSet *contacts = CalcSources::find("FcomContactLookup");
    // Moved away from the first row, so that a lookup which repositions this cursor would show.
    contacts->last();
    const int contactRow = contacts->recNo();
    int sourceScrolls = 0;
    // Hooked up after the move above, so the count starts at zero and holds only scrolls that the
    // calculation causes.
    contacts->afterScroll = [&](DataSet &) { ++sourceScrolls; };

    m_cursor = m_fixture->newCursor("IncidentEmployee");
    m_cursor->close();
    m_cursor->addFieldsForStoredColumns();
    addCalcFields(*m_cursor, {"@VictimName", "@AgeAtTime"});
    m_cursor->onCalcFields = CustomDataCalc::TIncidentEmployeeCalcFields;
    int scrolls = 0;
    m_cursor->afterScroll = [&](DataSet &) { ++scrolls; };
    m_cursor->open();
    // Opening may scroll by itself, so its count is taken as the base and only the moves after it
    // are judged.
    const int opened = scrolls;
    m_cursor->first();
    m_cursor->next();
    QCOMPARE(m_cursor->recNo(), 2);
    // One scroll for first() and one for next(); calculating the fields must add none.
    QCOMPARE(scrolls - opened, 2);
    // Shows that the lookups really ran. Without it, the unmoved sources below would prove
    // nothing.
    QVERIFY(!m_cursor->fieldByName("@VictimName")->asString().isEmpty());
    QCOMPARE(contacts->recNo(), contactRow);
    QCOMPARE(sourceScrolls, 0);
}

void TestCalcFields::failingSourceEndsOnlyTheEndingRoutines()
{
    // An incident source without descriptions fails every lookup of one.
    Engine::MemTable broken;
    // Only a Code field, so a lookup finds the column it searches by but not the Description it
    // should return.
    broken.addField("Code", FieldType::Integer);
    broken.open();
    // Takes the place of the cursor that init() installed under this name.
    CalcSources::install("FIncidentWork", &broken);
    CalcSources::install("FEquipmentWork", &broken);

    // Runs the routine inside the error handler, which catches the exception and leaves its report
    // in LastError.
    const auto guarded = [](DataSet &action) {
        TovrinCommon::Guarded(QStringLiteral("CustomData.TIncidentActionCalcFields"),
                              [&] { CustomDataCalc::TIncidentActionCalcFields(action); });
    };
    QVariantMap values = compute(guarded,
                                 {{"Contrib$", 10.0}, {"Contrib%", 5.0}, {"IncidentCode", HrFixture::Incident},
                                  {"ContactCode", HrFixture::ContactBrown}},
                                 {"@ContribCombined", "@IncidentDescription", "@StaffName"});
    // The contribution was computed before the failing lookup and is kept.
    QCOMPARE(values.value("@ContribCombined").toString(), QStringLiteral("$10.00/5%"));
    // The contact is good, but its lookup comes after the failing one, and the exception has ended
    // the routine by then.
    QVERIFY(values.value("@StaffName").isNull());
    // Reported by the handler under its own name.
    QVERIFY(TovrinCommon::LastError.startsWith(QStringLiteral("(PRG) CustomData.TIncidentActionCalcFields")));
    // The report names the field that was missing, not just the routine.
    QVERIFY(TovrinCommon::LastError.contains(QStringLiteral("'Description'")));

    // Called without the handler: this routine deals with the failure itself. The equipment text
    // stays empty, and the name and the area that follow are still filled.
    values = compute(CustomDataCalc::THazardCalcFields,
                     {{"EquipmentCode", 5}, {"ReportBy", HrFixture::ContactNguyen}, {"AreaCode", HrFixture::Plant}},
                     {"@EquipmentDescription", "@ReportByName", "@Area"});
    QVERIFY(values.value("@EquipmentDescription").isNull());
    QCOMPARE(values.value("@ReportByName").toString(), QStringLiteral("Nguyen, Peter Mr"));
    QCOMPARE(values.value("@Area").toString(), QStringLiteral("Plant"));

    // A missing or closed source is no failure: the field stays empty.
    CalcSources::install("FIncidentWork", nullptr);
    // From here one source is absent altogether and the other is installed but closed.
    broken.close();
    // Emptied so that the final check does not see the report of the first failure.
    TovrinCommon::LastError.clear();
    values = compute(guarded, {{"IncidentCode", HrFixture::Incident}, {"EquipmentCode", 5},
                               {"ContactCode", HrFixture::ContactBrown}},
                     {"@IncidentDescription", "@StaffName"});
    QVERIFY(values.value("@IncidentDescription").isNull());
    // The name that was lost above is now filled, because an absent source no longer ends the
    // routine.
    QCOMPARE(values.value("@StaffName").toString(), QStringLiteral("Brown, Ann Ms"));
    QVERIFY(TovrinCommon::LastError.isEmpty());
}

void TestCalcFields::writtenSourceIsReadAgain()
{
    const QStringList targets{"@ReportByName"};
    // The first computation makes the source read and keep the contact's name; without it there
    // would be nothing out of date to replace.
    QCOMPARE(compute(CustomDataCalc::THazardCalcFields, {{"ReportBy", HrFixture::ContactSmith}}, targets)
                 .value("@ReportByName")
                 .toString(),
             QStringLiteral("Smith, John Mr"));
    // Another cursor of the program renames the contact: the cached names are read again.
    TtvnDBISAMTable &contacts = m_fixture->table("Contact");
    // A cursor other than the one the routine looks through, so the change has to be noticed
    // across cursors.
    QVERIFY(contacts.locate(QStringLiteral("Code"), HrFixture::ContactSmith));
    contacts.edit();
    contacts.fieldByName("FullName")->setAsString("Smith, Jack Mr");
    // No dropAll() follows, unlike in the tests that add rows: the post alone must make the kept
    // name out of date.
    contacts.post();
    QCOMPARE(compute(CustomDataCalc::THazardCalcFields, {{"ReportBy", HrFixture::ContactSmith}}, targets)
                 .value("@ReportByName")
                 .toString(),
             QStringLiteral("Smith, Jack Mr"));
}

// The tests touch only data sets and no windows, so an application object without a user interface
// is enough.
QTEST_GUILESS_MAIN(TestCalcFields)
#include "tst_calcfields.moc"
