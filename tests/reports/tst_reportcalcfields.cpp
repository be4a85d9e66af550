/*
 * Runs the routines that compute the report-only fields against one-row in-memory tables and
 * compares the texts and numbers they leave there. A calculation test adds its rows to the fixture
 * database, fills a CalcContext with the data set number and the lookups the routine may ask for,
 * and hands the routine to computeRow, which attaches it to the row table and posts one record.
 * Code lists and lookup tables reach the routines through CalcSources, which is shared state: init
 * fills it and cleanup empties it around each test. The last test looks at field definitions
 * instead of values.
 */
#include "HrFixture.h"

#include "reports/fields/ReportCalcFields.h"

#include "data/calc/CalcSources.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "platform/Clock.h"

#include <QTest>

using Engine::FieldKind;
using Engine::FieldType;

// The report-only '@' fields of a row: emergency contacts, position equivalents, skill gaps,
// checklist answers and the counters.
class TestReportCalcFields : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> m_fixture;
    // Owns the code lists. CalcSources is given their bare addresses, so the tables have to stay
    // here until CalcSources::clear() has run.
    std::vector<std::unique_ptr<Engine::MemTable>> m_lists;

    // A code list of Code and DescriptionLong installed for the '@' routines.
    void installList(const QString &name, const QList<QPair<int, QString>> &entries)
    {
        // The two columns are declared before the table is opened, and each entry is one append
        // and post, so the list keeps the order of the entries.
        auto list = std::make_unique<Engine::MemTable>();
        list->addField(QStringLiteral("Code"), FieldType::Integer);
        list->addField(QStringLiteral("DescriptionLong"), FieldType::String, 80);
        list->open();
        for (const auto &[code, text] : entries) {
            list->append();
            list->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            list->fieldByName(QStringLiteral("DescriptionLong"))->setAsString(text);
            list->post();
        }
        // The bare address is installed first and the owner moved afterwards. Moving a unique_ptr
        // does not move the table itself, so the installed address still holds.
        CalcSources::install(name, list.get());
        m_lists.push_back(std::move(list));
    }

    // One row with the data fields given and the '@' fields computed by the routine.
    static void computeRow(Engine::MemTable &row, const QList<QPair<QString, QVariant>> &values, const QStringList &calculated,
                           const std::function<void(Engine::DataSet &)> &routine)
    {
        // The column type follows the value's type: 50.0 makes a Float column, while anything
        // else, such as the code 501, makes an Integer one. A text value would therefore need
        // another branch here.
        for (const auto &[name, value] : values)
            row.addField(name, value.typeId() == QMetaType::Double ? FieldType::Float : FieldType::Integer);
        // Two calculated fields are numbers and are named one by one; the rest become strings of
        // 1500, wide enough for several lines. A new numeric field must be added to this condition
        // or it will be made as text.
        for (const QString &name : calculated)
            row.addField(name, name == QLatin1String("@RPO_FTE") || name == QLatin1String("@RPO_PositionEquiv")
                                   ? FieldType::Float : FieldType::String, 1500, FieldKind::Calculated);
        // The routine is attached before the table opens, so it is in place for the row appended
        // below. It is held by reference to the caller's context, which must outlive the row's
        // use.
        row.onCalcFields = routine;
        row.open();
        row.append();
        for (const auto &[name, value] : values)
            row.fieldByName(name)->setValue(value);
        // The data values are complete before the post. Moving to the first record then leaves the
        // cursor on the one row, where the caller reads the calculated fields.
        row.post();
        row.first();
    }

    // Opens a second table object on the same stored table as the fixture's. It takes over the
    // database and table name of `like`, not its position, so a routine can move through the bound
    // table without moving the fixture's own cursor.
    static void bind(TtvnDBISAMTable &table, TtvnDBISAMTable &like)
    {
        table.setDatabase(like.database());
        table.setTableName(like.tableName());
        table.open();
    }

private slots:
    void init()
    {
        // The fixture is made anew for each test, so rows one test adds do not reach the next. The
        // codes below pair with the Type values in the added rows: an address of type 101 is
        // written as "Home", a phone of type 106 as "Mobile".
        m_fixture = std::make_unique<HrFixture>();
        installList(QStringLiteral("QContType"), {{1, "Spouse"}, {2, "Friend"}});
        installList(QStringLiteral("QcomAddress"), {{101, "Home"}, {100, "Business"}});
        installList(QStringLiteral("QcomPhone"), {{106, "Mobile"}, {105, "Business"}});
        installList(QStringLiteral("QSkillType"), {{501, "First Aid"}});
    }
    void cleanup()
    {
        // CalcSources goes first because it points both into m_lists and, in several tests, at
        // tables of the fixture. Dropping either owner earlier would leave it with dangling
        // addresses.
        CalcSources::clear();
        m_lists.clear();
        m_fixture.reset();
    }

    // Two emergency contacts, the second with a street address and a mobile: four lines.
    void emergencyContacts()
    {
        // Contact 3010 leads to its address through AddressCode 7300 and to its phone through
        // PhoneCode 8300, the codes of the next two rows.
        m_fixture->addRow(QStringLiteral("Contact"), {{"Code", 3010}, {"FullName", "Doe, Jane"}, {"AddressCode", 7300}, {"PhoneCode", 8300}});
        m_fixture->addRow(QStringLiteral("Address"), {{"Code", 7300}, {"Type", 101}, {"Street1", "1 Main St"}, {"Suburb", "Kew"}});
        m_fixture->addRow(QStringLiteral("Phone"), {{"Code", 8300}, {"Type", 106}, {"Number", "0400 999 000"}});
        // Smith gets Jones as type 2, "Friend", and then Doe as type 1, "Spouse". The expected
        // text keeps Jones first, so the lines are not sorted by type.
        m_fixture->addRow(QStringLiteral("Emergency"), {{"Code", HrFixture::StaffSmith}, {"Type", 2}, {"ContactCode", HrFixture::ContactJones}});
        m_fixture->addRow(QStringLiteral("Emergency"), {{"Code", HrFixture::StaffSmith}, {"Type", 1}, {"ContactCode", 3010}});
        ReportTables tables;
        bind(tables.repTableOther, m_fixture->table(QStringLiteral("Contact")));
        bind(tables.repTableOther2, m_fixture->table(QStringLiteral("Emergency")));
        ReportCustom::CalcContext context;
        context.dataSet = 500;
        context.tables = &tables;
        // The routine asks for its tables by component name. These two names lead to fixture
        // tables and any other gets null.
        context.componentOf = [this](const QString &name) -> Engine::DataSet * {
            if (name == QLatin1String("TcomAddress"))
                return &m_fixture->table(QStringLiteral("Address"));
            if (name == QLatin1String("TcomPhone"))
                return &m_fixture->table(QStringLiteral("Phone"));
            return nullptr;
        };
        Engine::MemTable row;
        computeRow(row, {{"Code", HrFixture::StaffSmith}}, {"@RPO_EmergContAddPh"},
                   [&context](Engine::DataSet &set) { ReportCustom::repBiogCalcFields(set, context); });
        // Lines are parted by a carriage return. Jones gives just the name line; Doe gives three,
        // with (A) before the address and (P) before the phone, and the street and suburb joined
        // by a comma.
        QCOMPARE(row.fieldByName(QStringLiteral("@RPO_EmergContAddPh"))->asString().split(QLatin1Char('\r')),
                 (QStringList{"Friend: Jones, Mary", "Spouse: Doe, Jane", "(A) Home: 1 Main St, Kew", "(P) Mobile: 0400 999 000"}));
    }

    // A company with a street and a postal address: two "type: address" lines.
    void companyAddressesAndPhones()
    {
        // Adds the postal address alone, type 111 in the list below. The street line expected
        // further down comes from rows the fixture already has.
        m_fixture->addRow(QStringLiteral("Address"), {{"Code", 7100}, {"Type", 111}, {"Street1", "PO Box 1"}, {"Suburb", "Dandenong"}});
        installList(QStringLiteral("QcomAddressC"), {{110, "Street"}, {111, "Postal"}});
        installList(QStringLiteral("QcomPhoneC"), {{115, "Switchboard"}});
        CalcSources::install(QStringLiteral("FcomCompanyWork"), &m_fixture->table(QStringLiteral("Company")));
        ReportCustom::CalcContext context;
        context.dataSet = 450;
        context.componentOf = [this](const QString &name) -> Engine::DataSet * {
            // This lookup has no null answer: a name other than TcomAddress gets the Phone table,
            // so a routine asking for some third table would read phones.
            return &m_fixture->table(name == QLatin1String("TcomAddress") ? QStringLiteral("Address") : QStringLiteral("Phone"));
        };
        Engine::MemTable row;
        computeRow(row, {{"Code", HrFixture::Acme}}, {"@RPO_CompanyAddressAll", "@RPO_CompanyPhoneAll"},
                   [&context](Engine::DataSet &set) { ReportCustom::CalcCommonFields(set, context); });
        const QStringList lines = row.fieldByName(QStringLiteral("@RPO_CompanyAddressAll"))->asString().split(QLatin1Char('\r'));
        QCOMPARE(lines.size(), 2);
        // The start alone is compared, since the rest of the line depends on what the fixture's
        // address row holds. The line for the address added here is compared in full.
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("Street: 12 Foundry Road")), qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), QStringLiteral("Postal: PO Box 1, Dandenong"));
        QVERIFY(row.fieldByName(QStringLiteral("@RPO_CompanyPhoneAll"))->asString().startsWith(QStringLiteral("Switchboard: ")));
    }

    // Copied staff fields are filled from the staff row only while the Selected page shows.
    void relatedRowCopies()
    {
        CalcSources::install(QStringLiteral("FStaff"), &m_fixture->table(QStringLiteral("Staff")));
        ReportCustom::CalcContext context;
        context.dataSet = 820;
        // SecurityLevel is listed for copying, but the row below has no such field, so the copy
        // has to cope with a listed name that the row lacks.
        context.copiedFields[QStringLiteral("TStaff")] = QStringList{"Surname", "SecurityLevel"};
        // Each pass builds a new row, so the name copied in one pass cannot stay behind in
        // another. With the page hidden the field must read as empty text; with it shown, as
        // "Brown".
        for (const bool shown : {false, true}) {
            context.selectedPageShown = shown;
            Engine::MemTable row;
            computeRow(row, {{"StaffCode", HrFixture::StaffBrown}}, {"Surname"},
                       [&context](Engine::DataSet &set) { ReportCustom::CalcCommonFields(set, context); });
            QCOMPARE(row.fieldByName(QStringLiteral("Surname"))->asString(), shown ? QStringLiteral("Brown") : QString());
        }
    }

    void positionEquivalentAndFte()
    {
        Engine::DataSet &positions = m_fixture->table(QStringLiteral("Position"));
        // The edit applies to the record the cursor is on, so the position must be found first; if
        // it is not, the test stops here instead of changing another position.
        QVERIFY(positions.locate(QStringLiteral("Code"), HrFixture::ProductionManager));
        positions.edit();
        positions.fieldByName(QStringLiteral("Equivalence"))->setAsFloat(80);
        positions.post();
        CalcSources::install(QStringLiteral("FPositionLookup"), &positions);
        ReportCustom::CalcContext context;
        context.dataSet = 5200;
        Engine::MemTable row;
        computeRow(row, {{"PositionCode", HrFixture::ProductionManager}, {"Ratio", 50.0}}, {"@RPO_FTE", "@RPO_PositionEquiv"},
                   [&context](Engine::DataSet &set) { ReportCustom::CalcCommonFields(set, context); });
        // The full-time equivalent multiplies two percentages: equivalence 80 and ratio 50 give
        // 0.8 * 0.5 = 0.4. The equivalence itself is shown unscaled, as 80.
        QCOMPARE(row.fieldByName(QStringLiteral("@RPO_FTE"))->asFloat(), 0.4);
        QCOMPARE(row.fieldByName(QStringLiteral("@RPO_PositionEquiv"))->asFloat(), 80.0);
    }

    // A skill required at 3 and 80 percent, held at 5 and 60 percent: no gap in number.
    void skillGapNeverBelowZero()
    {
        // The requirement hangs on the position and the achievement on the staff member, and skill
        // 501 joins them. The row names the person by contact code, while the Skill row uses the
        // staff code, so the Staff table is installed as well.
        m_fixture->addRow(QStringLiteral("PositionSkill"), {{"Code", 1}, {"PositionCode", HrFixture::LineSupervisor},
                                                            {"SkillCode", 501}, {"RequiredNbr", 3}, {"RequiredPercent", 80.0}});
        m_fixture->addRow(QStringLiteral("Skill"), {{"Code", 1}, {"StaffCode", HrFixture::StaffNguyen}, {"SkillCode", 501},
                                                    {"AchieveCurrent", 5}, {"AchievePercent", 60}});
        CalcSources::install(QStringLiteral("FStaff"), &m_fixture->table(QStringLiteral("Staff")));
        CalcSources::install(QStringLiteral("FStaffSkillWork"), &m_fixture->table(QStringLiteral("Skill")));
        CalcSources::install(QStringLiteral("FPositionLookup"), &m_fixture->table(QStringLiteral("Position")));
        ReportTables tables;
        bind(tables.repTableOther, m_fixture->table(QStringLiteral("PositionSkill")));
        ReportCustom::CalcContext context;
        context.dataSet = 5300;
        context.tables = &tables;
        Engine::MemTable row;
        computeRow(row, {{"PositionCode", HrFixture::LineSupervisor}, {"ContactCode", HrFixture::ContactNguyen}},
                   {"@RPO_SkillSet", "@RPO_SkillRqd", "@RPO_SkillAtt", "@RPO_SkillGap"},
                   [&context](Engine::DataSet &set) { ReportCustom::repPositionCalcFields(set, context); });
        QCOMPARE(row.fieldByName(QStringLiteral("@RPO_SkillSet"))->asString(), QStringLiteral("First Aid"));
        QCOMPARE(row.fieldByName(QStringLiteral("@RPO_SkillRqd"))->asString(), QStringLiteral("3/80%"));
        QCOMPARE(row.fieldByName(QStringLiteral("@RPO_SkillAtt"))->asString(), QStringLiteral("5/60%"));
        // Number and percent are worked out apart: 3 - 5 would be -2 and is shown as 0, while 80 -
        // 60 leaves 20. A surplus in one does not make up for a shortfall in the other.
        QCOMPARE(row.fieldByName(QStringLiteral("@RPO_SkillGap"))->asString(), QStringLiteral("0/20%"));
    }

    // Question 2 was not answered: its text shows, its answers are empty; past the last
    // question the query stays on its last row.
    void checklistAnswers()
    {
        Engine::MemTable questions;
        questions.addField(QStringLiteral("Question"), FieldType::String, 50);
        questions.addField(QStringLiteral("Notes"), FieldType::String, 30);
        questions.open();
        for (const auto &[question, notes] : QList<QPair<QString, QString>>{{"Guards fitted?", "All"}, {"Signs up?", {}}}) {
            questions.append();
            questions.fieldByName(QStringLiteral("Question"))->setAsString(question);
            questions.fieldByName(QStringLiteral("Notes"))->setAsString(notes);
            questions.post();
        }
        QList<qint64> opened;
        ReportCustom::CalcContext context;
        context.dataSet = 6000;
        context.questionsShown = true;
        context.componentOf = [&questions](const QString &name) { return name == QLatin1String("qryQuestions") ? &questions : nullptr; };
        // Stands in for opening the query and notes just the key asked for, so the test can check
        // below that the questions were requested for the row's own code.
        context.openQuestions = [&opened](int, int, qint64 key) { opened << key; };
        Engine::MemTable row;
        // The name carries the column and the question number: "@Notes_1" reads Notes of the first
        // question, "@Question_2" the text of the second. The shared origin ties these fields to
        // the questions.
        for (const char *name : {"@Question_2", "@Notes_1", "@Notes_2", "@Question_3"})
            row.addField(QLatin1String(name), FieldType::String, 50, FieldKind::Calculated)->setOrigin(QStringLiteral("QUESTIONS.x"));
        row.addField(QStringLiteral("@counter"), FieldType::Integer, 0, FieldKind::Calculated);
        row.addField(QStringLiteral("@nowdate"), FieldType::Date, 0, FieldKind::Calculated);
        // The calculated fields were added by hand above because computeRow would make them
        // strings, and the counter and date need their own types. They had to be added before this
        // call, which opens the table.
        computeRow(row, {{"Code", HrFixture::Hazard}}, {}, [&context](Engine::DataSet &set) { ReportCustom::repTableCalcFields(set, context); });
        // A dialog here means the routine complained, and its text becomes the failure message.
        // value(0) gives an empty entry when there is no dialog, where first() needs one.
        QVERIFY2(m_fixture->ui.dialogs.isEmpty(), qPrintable(m_fixture->ui.dialogs.value(0).text));
        QCOMPARE(opened.last(), HrFixture::Hazard);
        QCOMPARE(row.fieldByName(QStringLiteral("@Question_2"))->asString(), QStringLiteral("Signs up?"));
        QCOMPARE(row.fieldByName(QStringLiteral("@Notes_1"))->asString(), QStringLiteral("All"));
        QVERIFY(row.fieldByName(QStringLiteral("@Notes_2"))->isNull());
        // There are two questions, so asking for a third leaves the query on the second and
        // repeats its text.
        QCOMPARE(row.fieldByName(QStringLiteral("@Question_3"))->asString(), QStringLiteral("Signs up?"));
        QCOMPARE(row.fieldByName(QStringLiteral("@counter"))->asInteger(), 1);
        QCOMPARE(row.fieldByName(QStringLiteral("@nowdate"))->asDate(), Clock::today());
    }

    // The fields a data set gets: copied related fields, the report-only fields, the counters.
    void fieldsOfADataSet()
    {
        // The table stays closed: adding fields changes its definition, and the checks below look
        // at definitions alone.
        Engine::MemTable repTable;
        repTable.addField(QStringLiteral("PositionCode"), FieldType::Integer);
        ReportCustom::CalcContext context;
        context.dataSet = 5300;
        context.componentOf = [this](const QString &name) -> Engine::DataSet * {
            return name == QLatin1String("TPosition") ? &m_fixture->table(QStringLiteral("Position")) : nullptr;
        };
        ReportCustom::AddNewCalcFields(repTable, QStringLiteral("PositionSuccessor.DAT"), context);
        for (const char *name : {"Description", "Equivalence", "@RPO_SkillSet", "@RPO_SkillGap", "@RPO_PositionEquiv",
                                 "@counter", "@nowdate", "@nowtime", "@codeCalc"})
            QVERIFY2(repTable.findField(QLatin1String(name)), name);
        // AddNewCalcFields also records which fields it copied from which table. This is the same
        // map that relatedRowCopies fills by hand for the calculation to read, so the key must be
        // the component name.
        QVERIFY(context.copiedFields[QStringLiteral("TPosition")].contains(QStringLiteral("Description")));
        QCOMPARE(repTable.fieldByName(QStringLiteral("@RPO_SkillRqd"))->displayLabel(), QStringLiteral("Skill Reqd"));
    }
};

// The class is declared in a source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestReportCalcFields)
#include "tst_reportcalcfields.moc"
