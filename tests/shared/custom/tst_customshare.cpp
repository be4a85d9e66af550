// New-row defaults, date order, durations, contributions and the visibility lists both
// deliverables share, on the HR fixture.

#include "HrFixture.h"
#include "EngineErrors.h"
#include "TestBackend.h"

#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/NewEmployee.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "platform/AppState.h"

#include <QTest>

using namespace CustomShare;

namespace {

using Engine::FieldType;

// A one-row table of the named fields, the row in insert.
std::unique_ptr<Engine::MemTable> rowOf(const QList<QPair<QString, FieldType>> &fields, const QString &name = {})
{
    // Text columns get a width of 40 and other types a size of 0. The columns must be declared
    // before open, and append leaves the row in insert, so tests can write fields at once without
    // an edit call.
    auto row = std::make_unique<Engine::MemTable>();
    row->setName(name);
    for (const auto &[field, type] : fields)
        row->addField(field, type, type == FieldType::String ? 40 : 0);
    row->open();
    row->append();
    return row;
}

// An open, empty table with one integer column, for the list builders to fill. The column name is
// the caller's choice, because codesIn reads the first column whatever it is called.
std::unique_ptr<Engine::MemTable> listOf(const QString &field)
{
    auto list = std::make_unique<Engine::MemTable>();
    list->addField(field, FieldType::Integer);
    list->open();
    return list;
}

// Codes come back in table order, so comparing with a literal list checks the order and duplicates
// as well as the content. At most 1000 rows are requested, so a longer list would be cut short. A
// null code reads as 0, the same as a stored 0.
QList<qint64> codesIn(Engine::DataSet &list)
{
    QList<qint64> codes;
    for (const Engine::RowValues &row : list.rowsAt(1, 1000))
        codes << row.values.first().toLongLong();
    return codes;
}

// The columns of the row that dateOrder builds. They are present in each case, so a rule looking
// at a date the case did not set finds a null column rather than a missing one. A field named in
// dateOrder_data has to be listed here too, or fieldByName cannot find it.
const QStringList dateFields{"HireDate",    "TerminateDate", "StartDate",   "FinishDate",   "SmokerFromDate",
                             "SmokerToDate", "EndDate",      "DiscontinuedDate", "FromDate", "ToDate",
                             "JoinedDate",  "ExpiryDate",    "Date",        "FollowDate",   "IssueDate",
                             "ReplaceDate", "EffectiveDate", "ReportDate",  "CloseDate",    "OccurDate",
                             "PurchaseDate", "RetireDate",   "RequireDate", "ResolveDate",  "Created",
                             "Ceased",      "Start",         "Finish"};

} // namespace

// Each test function, and each data row of a data-driven one, starts from cleared application
// state and without a fixture. The rules under test read global state (ShareState, AppState and
// the option store), so a flag or option set by one case would otherwise change the result of the
// next. Tests that only need a row in memory use rowOf and skip the database; the others reach it
// through hr() and table(), which build the fixture on demand.
class TestCustomShare : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m_hr;

    // Made on first use: the field rules below run on rows in memory and need no database.
    HrFixture &hr()
    {
        // The fixture lives until cleanup drops it, so cursors obtained through it must not be
        // kept beyond one test row.
        if (!m_hr)
            m_hr = std::make_unique<HrFixture>();
        return *m_hr;
    }
    // Asking for a table is enough to build the fixture, so a test that calls this needs the
    // database backend.
    TtvnDBISAMTable &table(const char *name) { return hr().table(QString::fromLatin1(name)); }
    // The fixture's duration units (Days 8, Hours 1, Weeks 40), loaded from a list in memory.
    static void loadUnits()
    {
        // ParameterNumber2 is the number of hours in one unit, the factor by which durations are
        // converted: 0.5 days times 8 gives 4 hours.
        auto list = rowOf({{"Code", FieldType::Integer}, {"DescriptionLong", FieldType::String},
                           {"ParameterNumber2", FieldType::Float}});
        // The order matters to the durations cases, where the preferred unit is given as a
        // position counted from one: entry 1 is Days, entry 3 is Weeks and entry 4 lies past the
        // end.
        const QList<std::tuple<qint64, const char *, double>> units{
            {HrFixture::UnitDays, "Days", 8}, {HrFixture::UnitHours, "Hours", 1}, {HrFixture::UnitWeeks, "Weeks", 40}};
        // rowOf has already put the first row in insert, so each pass fills the pending row, posts
        // it and appends the next.
        for (const auto &[code, name, factor] : units) {
            list->fieldByName("Code")->setAsInteger(code);
            list->fieldByName("DescriptionLong")->setAsString(name);
            list->fieldByName("ParameterNumber2")->setAsFloat(factor);
            list->post();
            list->append();
        }
        // The last pass leaves an empty row pending. Cancelling it keeps a unit without code or
        // factor out of the loaded table.
        list->cancel();
        CustomDataShare::LoadCodeTableFloat(*list);
    }
    static void resetState()
    {
        // All three are shared by the whole process, so they outlive the test object's own members
        // and have to be cleared by hand.
        AppState::instance().reset();
        ShareState::instance().reset();
        OptionValues::store().clear();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init() { resetState(); }
    // Qt Test calls this after each data row, also when a check failed and the test function
    // returned early. That is why tests may leave their closing cancel() calls unreached on
    // failure.
    void cleanup()
    {
        // The fixture goes first, so whatever its teardown may still write to the shared state is
        // wiped by the reset that follows.
        m_hr.reset();
        resetState();
    }

    void newEmployee()
    {
        TtvnDBISAMTable &staff = table("Staff");
        // The name is one comma-separated string of surname, first name and title. 1101 becomes
        // the staff code, while the contact code 3101 is drawn from the contact counter. The staff
        // row is left in insert for the caller to complete and post.
        StaffNewEntryShare("Lee,Sam,Mr", 1101, HrFixture::Acme, staff, hr().contactCursors(), false, false);
        QCOMPARE(staff.state(), Engine::DataSetState::Insert);
        // The flags are expected as a real false, not as null; a column the routine forgot would
        // hold an empty variant and fail the comparison. Dates come from the fixture's fixed clock
        // rather than from today.
        const QVariantMap expected{{"Code", 1101},
                                   {"ContactCode", 3101},
                                   {"PositionCount", 0},
                                   {"HireDate", HrFixture::now().date()},
                                   {"ReHire", false},
                                   {"TerminateProcessed", false},
                                   {"TerminateFlag", false},
                                   {"SmokerFlag", false},
                                   {"payAustralianResident", true},
                                   {"payAboriginal", false},
                                   {"sprTFNSupplied", false},
                                   {"payBankActive1", false},
                                   {"payBankActive2", false},
                                   {"payBankActive3", false},
                                   {"SetAddress1", 101},
                                   {"SetAddress2", 100},
                                   {"SetPhone1", 106},
                                   {"SetPhone2", 105},
                                   {"CompanyCode", HrFixture::Acme},
                                   {"SecurityLevel", 100}};
        // QVariant compares integers by value across widths, so a plain int such as 1101 matches a
        // 64-bit code. The column name is passed as the message, because a bare failure inside the
        // loop would not say which column differed.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(staff.fieldByName(it.key())->value() == it.value(), qPrintable(it.key()));
        staff.post();
        // A separate cursor reads what was stored, independent of the contact cursors the routine
        // was given.
        auto contacts = hr().newCursor("Contact");
        // Several result columns in one lookup come back as a list in the order they are named,
        // here type, surname, first name and title. It shows the name string was split into the
        // right columns.
        QCOMPARE(contacts->lookup("Code", {3101}, "Type;Surname;FirstName;Title"),
                 (QVariantList{"HRStaff", "Lee", "Sam", "Mr"}));

        // The work cursor's new employee sets the same columns but the pay flags.
        staff.append();
        // The third value is the company. A company other than the one used above shows that the
        // value is taken from the argument and not left over from the first employee.
        SetNewEmployeeDefaults(staff, {3200, 1200, HrFixture::Bolt}, NewEmployeeRoutine::StaffWorkNewRecord);
        QCOMPARE(staff.fieldByName("CompanyCode")->asInteger(), HrFixture::Bolt);
        QCOMPARE(staff.fieldByName("SecurityLevel")->asInteger(), 100);
        // Null, not false, is the point here: this routine must leave the pay columns untouched,
        // whereas StaffNewEntryShare fills them.
        QVERIFY(staff.fieldByName("payAustralianResident")->isNull());
        QVERIFY(staff.fieldByName("payBankActive1")->isNull());
        staff.cancel();
    }

    void newEmployeeWithoutContact()
    {
        // The counters are rows of TableCode, and row 13 is the one for contacts. The locate is
        // checked because deleteRecord removes whichever row is current.
        TtvnDBISAMTable &codes = table("TableCode");
        QVERIFY(codes.locate("Code", 13));
        codes.deleteRecord(); // no contact counter: no contact code can be drawn
        TtvnDBISAMTable &staff = table("Staff");
        // Counted before the append, so the pending row cannot distort the comparison below.
        const int before = staff.recordCount();
        staff.append(); // the caller's pending row
        // The cursor handed over is already in insert. Giving up therefore also means cancelling
        // that row: afterwards nothing is being edited, the record count is unchanged and no staff
        // row 1101 exists.
        StaffNewEntryShare("Lee,Sam,Mr", 1101, HrFixture::Acme, staff, hr().contactCursors(), true, false);
        QVERIFY(!staff.isEditing());
        QCOMPARE(staff.recordCount(), before);
        QVERIFY(!hr().stored("Staff", 1101, "Code").isValid());
    }

    void caseEntries()
    {
        // Both switches must be on before AppendCaseEntry runs, since the numbering option decides
        // whether a case code is assigned at all.
        OptionValues::setBoolean(hr().options(), "AutoNumberHazard", true);
        OptionValues::setBoolean(hr().options(), "AutoNumberIncident", true);
        TtvnDBISAMTable &hazards = table("Hazard");
        // Kind 6 is a hazard. The routine appends the row itself, sets the given code and takes
        // the next case number through TableCode: two letters followed by six digits, padded with
        // zeros.
        AppendCaseEntry(6, hazards, table("TableCode"), 6002);
        QCOMPARE(hazards.state(), Engine::DataSetState::Insert);
        QCOMPARE(hazards.fieldByName("Code")->asInteger(), 6002);
        QVERIFY(hazards.fieldByName("Active")->asBoolean());
        QCOMPARE(hazards.fieldByName("CaseCode")->asString(), QStringLiteral("HZ000124"));
        hazards.cancel();

        TtvnDBISAMTable &incidents = table("Incident");
        // Kind 7 is an incident, with its own option, prefix and number sequence. RegisterFlag
        // must be an explicit false, which the comparison with QVariant(false) tells apart from
        // null.
        AppendCaseEntry(7, incidents, table("TableCode"), 6102);
        QCOMPARE(incidents.fieldByName("CaseCode")->asString(), QStringLiteral("IN000042"));
        QCOMPARE(incidents.fieldByName("RegisterFlag")->value(), QVariant(false));
        incidents.cancel();

        OptionValues::setBoolean(hr().options(), "AutoNumberHazard", false);
        // With numbering off for hazards the case code stays null, even though the same cursor
        // received a number a moment ago.
        AppendCaseEntry(6, hazards, table("TableCode"), 6003);
        QVERIFY(hazards.fieldByName("CaseCode")->isNull());
        hazards.cancel();
        // Kind 5 has no case entries, so the call must not even start a row: the cursor is still
        // in Browse and needs no cancel.
        AppendCaseEntry(5, hazards, table("TableCode"), 6004);
        QCOMPARE(hazards.state(), Engine::DataSetState::Browse);
    }

    // The counter number, not the table name, selects which defaults AppendHistoryEntry adds to
    // the code and staff code. In the expected maps an empty QVariant means the column must be
    // null, which is different from false or 0.
    void historyEntries_data()
    {
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<int>("counter");
        QTest::addColumn<qint64>("staff");
        QTest::addColumn<QVariantMap>("expected");
        // The request is stamped with the requester's contact code and the fixture's clock.
        // ApprovedYes stays null, because this case does not switch on educAutoApproved;
        // approvalDefaults covers the case that does.
        QTest::newRow("education") << "Education" << 302 << HrFixture::StaffBrown
                                   << QVariantMap{{"StaffCode", HrFixture::StaffBrown},
                                                  {"AttendFlag", false},
                                                  {"RequestBy", HrFixture::ContactSmith},
                                                  {"RequestDate", HrFixture::now().date()},
                                                  {"RequestTime", HrFixture::now().time()},
                                                  {"ApprovedYes", QVariant()}};
        QTest::newRow("employment") << "Employment" << 303 << HrFixture::StaffBrown
                                    << QVariantMap{{"Active", true}};
        // The numeric columns start at 0 rather than null, including the two that hold contact
        // codes.
        QTest::newRow("performance") << "Performance" << 304 << HrFixture::StaffBrown
                                     << QVariantMap{{"PerformedBy", 0}, {"FollowBy", 0}, {"ScoreNbr", 0},
                                                    {"ScorePercent", 0}};
        // Counter 305 has no defaults of its own, so only the code and staff code are set and Cost
        // remains null.
        QTest::newRow("another counter") << "Membership" << 305 << HrFixture::StaffBrown
                                         << QVariantMap{{"StaffCode", HrFixture::StaffBrown}, {"Cost", QVariant()}};
        // A staff code of 0 means none is known. It is left null instead of being stored as 0, and
        // the other defaults still apply.
        QTest::newRow("no staff code") << "Employment" << 303 << qint64(0)
                                       << QVariantMap{{"StaffCode", QVariant()}, {"Active", true}};
    }

    void historyEntries()
    {
        QFETCH(QString, tableName);
        QFETCH(int, counter);
        QFETCH(qint64, staff);
        QFETCH(QVariantMap, expected);
        TtvnDBISAMTable &history = hr().table(tableName);
        // 9001 becomes the row's code. The requester is passed in each case, but among these rows
        // only education is checked for it.
        AppendHistoryEntry(9001, staff, counter, history, HrFixture::ContactSmith);
        QCOMPARE(history.state(), Engine::DataSetState::Insert);
        QCOMPARE(history.fieldByName("Code")->asInteger(), 9001);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(history.fieldByName(it.key())->value() == it.value(), qPrintable(it.key()));
        // The row is only inspected, so it is dropped rather than posted.
        history.cancel();
    }

    void approvalDefaults()
    {
        // The option has to be on before the defaults are applied, because it decides whether a
        // new request counts as approved straight away.
        OptionValues::setBoolean(hr().options(), "educAutoApproved", true);
        TtvnDBISAMTable &education = table("Education");
        education.append();
        // ApprovalDefaults works on a row that is already in insert and appends nothing itself.
        // With automatic approval the requester is also recorded as the approver, at the fixture's
        // date and time.
        ApprovalDefaults(education, HrFixture::ContactBrown);
        QVERIFY(education.fieldByName("ApprovedYes")->asBoolean());
        QCOMPARE(education.fieldByName("ApprovedBy")->asInteger(), HrFixture::ContactBrown);
        QCOMPARE(education.fieldByName("ApprovedDate")->asDate(), HrFixture::now().date());
        QCOMPARE(education.fieldByName("ApprovedTime")->value(), QVariant(HrFixture::now().time()));
        education.cancel();

        // Without a requester the request is dated and approved, but by no one.
        education.append();
        // A contact of 0 must end up as null in both columns and not as a reference to contact 0.
        ApprovalDefaults(education, 0);
        QVERIFY(education.fieldByName("RequestBy")->isNull());
        QVERIFY(education.fieldByName("ApprovedBy")->isNull());
        QVERIFY(education.fieldByName("ApprovedYes")->asBoolean());
        education.cancel();
    }

    // Two things decide the outcome: the kind and the table must belong together, and the web
    // library flag changes what education does. finishSet and preferredSet say whether each date
    // should have been copied from the start date.
    void finishDates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tableName");
        QTest::addColumn<QString>("startField");
        QTest::addColumn<bool>("webLibrary");
        QTest::addColumn<bool>("finishSet");
        QTest::addColumn<bool>("preferredSet");
        QTest::newRow("medical history") << 2 << "MedicalHistory" << "StartDate" << false << true << false;
        // Leave is the exception within kind 2: its finish stays empty when the start is entered,
        // although medical history of the same kind gets one.
        QTest::newRow("leave keeps an empty finish") << 2 << "Leave" << "StartDate" << false << false << false;
        // Education is the one table here that also copies the start into PreferredDate.
        QTest::newRow("education") << 3 << "Education" << "StartDate" << false << true << true;
        // In the web library the stored table still gets its finish date but no preferred date;
        // the work table below gets neither.
        QTest::newRow("education, web library") << 3 << "Education" << "StartDate" << true << true << false;
        QTest::newRow("education work table") << 3 << "memEducation" << "StartDate" << false << true << true;
        QTest::newRow("education work table, web library") << 3 << "memEducation" << "StartDate" << true << false
                                                           << false;
        // For incident actions the start date is held in a column called Date, which is why the
        // start field is part of the data.
        QTest::newRow("incident action") << 7 << "IncidentAction" << "Date" << false << true << false;
        QTest::newRow("equipment history") << 8 << "EquipmentHistory" << "StartDate" << false << true << false;
        QTest::newRow("committee meeting") << 9 << "CommitteeMeeting" << "StartDate" << false << true << false;
        QTest::newRow("committee audit") << 9 << "CommitteeAudit" << "StartDate" << false << true << false;
        // Education belongs to kind 3. Passing it with kind 2 must leave both dates alone, so the
        // table name by itself is not enough.
        QTest::newRow("another kind's table") << 2 << "Education" << "StartDate" << false << false << false;
        QTest::newRow("an unknown kind") << 13 << "MedicalHistory" << "StartDate" << false << false << false;
    }

    void finishDates()
    {
        QFETCH(int, kind);
        QFETCH(QString, tableName);
        QFETCH(QString, startField);
        QFETCH(bool, webLibrary);
        // Set before the rule runs, since DefaultFinishDate reads the flag from the shared state
        // and not from an argument.
        ShareState::instance().WebLibrary = webLibrary;
        const QDate start(2024, 4, 2);
        // The table is known by the dataset's name here; the cursor case is below.
        auto row = rowOf({{startField, FieldType::Date}, {"FinishDate", FieldType::Date}, {"PreferredDate", FieldType::Date}},
                         tableName);
        row->fieldByName(startField)->setAsDate(start);
        // Only the changed field is passed; the rule reaches the neighbouring date columns through
        // the field's own row.
        DefaultFinishDate(kind, *row->fieldByName(startField));
        // The comparison with the start date gives a bool, which QTEST checks against the data
        // column. A null finish compares unequal and so counts as not set.
        QTEST(row->fieldByName("FinishDate")->value() == QVariant(start), "finishSet");
        QTEST(row->fieldByName("PreferredDate")->value() == QVariant(start), "preferredSet");
    }

    // The same rule on real table cursors. Besides recognising the table, it checks that a finish
    // date is only filled in while empty.
    void finishDateOnTableCursors()
    {
        TtvnDBISAMTable &history = table("MedicalHistory");
        history.append();
        history.fieldByName("StartDate")->setAsDate(QDate(2024, 4, 2));
        DefaultFinishDate(2, *history.fieldByName("StartDate"));
        QCOMPARE(history.fieldByName("FinishDate")->asDate(), QDate(2024, 4, 2));
        history.fieldByName("FinishDate")->setAsDate(QDate(2024, 5, 1));
        history.fieldByName("StartDate")->setAsDate(QDate(2024, 4, 9));
        // The finish is already 1 May when the start moves from 2 to 9 April. The rule must keep 1
        // May, or correcting a start date would overwrite a finish that was entered on purpose.
        DefaultFinishDate(2, *history.fieldByName("StartDate"));
        QCOMPARE(history.fieldByName("FinishDate")->asDate(), QDate(2024, 5, 1));
        history.cancel();

        TtvnDBISAMTable &leave = table("Leave");
        leave.append();
        leave.fieldByName("StartDate")->setAsDate(QDate(2024, 4, 2));
        DefaultFinishDate(2, *leave.fieldByName("StartDate"));
        QVERIFY(leave.fieldByName("FinishDate")->isNull());
        leave.cancel();
    }

    // Each kind has its own set of date pairs, and most pairs appear twice because the wording
    // depends on which of the two dates was changed. An empty message means that the dates are
    // accepted.
    void dateOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("dataSetName");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QVariantMap>("dates");
        QTest::addColumn<QString>("message");
        const QDate early(2024, 3, 1), late(2024, 3, 10);
        // A failing case of one rule: the changed date on the wrong side of the other.
        auto fails = [&](int kind, const char *changed, const char *other, const char *message,
                         const char *dataSetName = "TTable") {
            // The message itself decides which date is the late one. For "Hire Date must be
            // earlier than Termination Date", HireDate gets 10 March and TerminateDate 1 March,
            // the wrong way round. A message without the word "earlier" is taken as a "later" rule
            // and gets the opposite dates, so the wording must contain the right word.
            const bool mustBeEarlier = QByteArray(message).contains("earlier");
            // One pair occurs under several kinds and dataset names, so all of them go into the
            // row name to keep it unique.
            QTest::addRow("%d %s/%s %s", kind, changed, other, dataSetName)
                << kind << QString::fromLatin1(dataSetName) << QString::fromLatin1(changed)
                << QVariantMap{{changed, mustBeEarlier ? late : early}, {other, mustBeEarlier ? early : late}}
                << QString::fromLatin1(message);
        };
        fails(2, "HireDate", "TerminateDate", "Hire Date must be earlier than Termination Date");
        fails(2, "TerminateDate", "HireDate", "Termination Date must be later than Hired Date");
        fails(2, "StartDate", "FinishDate", "Start Date must be earlier than Finish Date");
        fails(2, "FinishDate", "StartDate", "Finish Date must be later than Start Date");
        fails(2, "SmokerFromDate", "SmokerToDate", "From Date must be earlier than To Date");
        fails(2, "SmokerToDate", "SmokerFromDate", "To Date must be later than From Date");
        // Prescriptions share kind 2 but are told apart by the dataset name, and compare the start
        // with the end and discontinued dates instead of FinishDate.
        fails(2, "StartDate", "EndDate", "Start Date must be earlier than End Date", "TPrescription");
        fails(2, "StartDate", "DiscontinuedDate", "Start Date must be earlier than Discontinued Date", "TPrescription");
        fails(2, "EndDate", "StartDate", "End Date must be later than Start Date", "TPrescription");
        fails(2, "DiscontinuedDate", "StartDate", "Discontinued Date must be later than Start Date", "TPrescription");
        fails(3, "StartDate", "FinishDate", "Start Date must be earlier than Finish Date");
        fails(3, "FinishDate", "StartDate", "Finish Date must be later than Start Date");
        fails(3, "FromDate", "ToDate", "From Date must be earlier than To Date");
        fails(3, "ToDate", "FromDate", "To Date must be later than From Date");
        fails(3, "JoinedDate", "ExpiryDate", "Joined Date must be earlier than Expiry Date");
        fails(3, "ExpiryDate", "JoinedDate", "Expiry Date must be later than Joined Date");
        // The messages use captions, not column names. The same Date column is called the
        // Performed Date here and the Start Date under kind 7.
        fails(3, "Date", "FollowDate", "Performed Date must be earlier than Follow Up Date");
        fails(3, "FollowDate", "Date", "Follow Up Date must be later than Performed Date");
        fails(4, "IssueDate", "ReplaceDate", "Issue Date must be earlier than Replace Date");
        fails(4, "ReplaceDate", "IssueDate", "Replace Date must be later than Issue Date");
        fails(5, "EffectiveDate", "ExpiryDate", "Effective Date must be earlier than Expiry Date");
        fails(5, "ExpiryDate", "EffectiveDate", "Expiry Date must be later than Effective Date");
        fails(6, "ReportDate", "CloseDate", "Report Date must be earlier than Close Date");
        fails(6, "CloseDate", "ReportDate", "Close Date must be later than Report Date");
        fails(6, "StartDate", "FinishDate", "Start Date must be earlier than Finish Date");
        fails(6, "FinishDate", "StartDate", "Finish Date must be later than Start Date");
        fails(7, "Date", "FinishDate", "Start Date must be earlier than Finish Date");
        fails(7, "FinishDate", "Date", "Finish Date must be later than Start Date");
        fails(7, "OccurDate", "CloseDate", "Occur Date must be earlier than Close Date");
        fails(7, "CloseDate", "OccurDate", "Close Date must be later than Occur Date");
        fails(8, "StartDate", "FinishDate", "Start Date must be earlier than Finish Date");
        fails(8, "FinishDate", "StartDate", "Finish Date must be later than Start Date");
        // Equipment has three dates that must run purchase, replace, retire. Each pair is checked
        // on its own, with the third date left null, and the two cases after this list fill in all
        // three.
        fails(8, "PurchaseDate", "RetireDate", "Purchased Date must be earlier than Retired Date");
        fails(8, "RetireDate", "PurchaseDate", "Retired Date must be later than Purchased Date");
        fails(8, "ReplaceDate", "RetireDate", "Replace Date must be earlier than Retired Date");
        fails(8, "RetireDate", "ReplaceDate", "Retired Date must be later than Replace Date");
        fails(8, "PurchaseDate", "ReplaceDate", "Purchased Date must be earlier than Replace Date");
        fails(8, "ReplaceDate", "PurchaseDate", "Replace Date must be later than Purchased Date");
        fails(9, "StartDate", "FinishDate", "Start Date must be earlier than Finish Date");
        fails(9, "FinishDate", "StartDate", "Finish Date must be later than Start Date");
        fails(9, "ReportDate", "RequireDate", "Report Date must be earlier than Required Date");
        fails(9, "RequireDate", "ReportDate", "Required Date must be later than Report Date");
        fails(9, "ReportDate", "ResolveDate", "Report Date must be earlier than Resolved Date");
        fails(9, "ResolveDate", "ReportDate", "Resolved Date must be later than Report Date");
        fails(9, "OccurDate", "CloseDate", "Occur Date must be earlier than Close Date");
        fails(9, "CloseDate", "OccurDate", "Close Date must be later than Occur Date");
        // These three kinds share the created and ceased pair; kind 12 adds the start and finish
        // of a holding.
        for (int kind : {10, 11, 12}) {
            fails(kind, "Created", "Ceased", "Created Date must be earlier than Ceased Date");
            fails(kind, "Ceased", "Created", "Ceased Date must be later than Created Date");
        }
        fails(12, "Start", "Finish", "Start Date must be earlier than Finish Date");
        fails(12, "Finish", "Start", "Finish Date must be later than Start Date");

        // Equipment: a replace date after the retire date, and a purchase date after both.
        QTest::newRow("replace after retire") << 8 << "TEquipment" << "ReplaceDate"
                                              << QVariantMap{{"PurchaseDate", early}, {"ReplaceDate", late},
                                                             {"RetireDate", QDate(2024, 3, 5)}}
                                              << "Replace Date must be earlier than Retired Date";
        // Purchase on 10 March breaks both rules, against retirement on 5 March and replacement on
        // 1 March. Only one message is returned, and the comparison with the retire date has to
        // come first.
        QTest::newRow("purchase after retire and replace")
            << 8 << "TEquipment" << "PurchaseDate"
            << QVariantMap{{"PurchaseDate", late}, {"ReplaceDate", early}, {"RetireDate", QDate(2024, 3, 5)}}
            << "Purchased Date must be earlier than Retired Date";
        // Holdings against position 22 (1 June 2012 to 30 June 2029).
        QTest::newRow("start before the position") << 12 << "TPositionStaff" << "Start"
                                                   << QVariantMap{{"Start", QDate(2012, 1, 1)}}
                                                   << "Start Date must be between Position Created and Ceased Dates";
        // 1 January 2030 lies after the position's last day, 30 June 2029. The wording follows the
        // changed field, so this case says Finish where the one before says Start.
        QTest::newRow("finish after the position") << 12 << "TPositionStaff" << "Finish"
                                                   << QVariantMap{{"Finish", QDate(2030, 1, 1)}}
                                                   << "Finish Date must be between Position Created and Ceased Dates";
        // A start of 1 January 2012 is after its finish in 2011 and also before the position was
        // created. The order message wins, so the order check must run before the range check.
        QTest::newRow("order before range") << 12 << "TPositionStaff" << "Start"
                                            << QVariantMap{{"Start", QDate(2012, 1, 1)}, {"Finish", QDate(2011, 1, 1)}}
                                            << "Start Date must be earlier than Finish Date";
        // The range includes its ends: starting on 1 June 2012, the day the position was created,
        // is accepted.
        QTest::newRow("start on the position's first day") << 12 << "TPositionStaff" << "Start"
                                                           << QVariantMap{{"Start", QDate(2012, 6, 1)}} << "";
        // Absent and equal dates pass; prescriptions have their own rules; unknown kinds none.
        QTest::newRow("other date null") << 2 << "TStaff" << "HireDate" << QVariantMap{{"HireDate", late}} << "";
        // Clearing a date is accepted even when the date it is paired with is set.
        QTest::newRow("changed date null") << 2 << "TStaff" << "TerminateDate"
                                           << QVariantMap{{"HireDate", late}} << "";
        // Although the message says "later than", only a strictly earlier date is refused; the
        // same day passes.
        QTest::newRow("equal dates") << 9 << "TCommitteeIssue" << "RequireDate"
                                     << QVariantMap{{"ReportDate", early}, {"RequireDate", early}} << "";
        // The same two dates would fail for another kind 2 dataset. For a prescription the start
        // and FinishDate are not compared.
        QTest::newRow("prescription finish") << 2 << "TPrescription" << "StartDate"
                                             << QVariantMap{{"StartDate", late}, {"FinishDate", early}} << "";
        // Kinds 1 and 13 lie on either side of the range that has rules. Dates in the wrong order
        // pass there without an error.
        QTest::newRow("kind 1") << 1 << "TTable" << "StartDate"
                                << QVariantMap{{"StartDate", late}, {"FinishDate", early}} << "";
        QTest::newRow("kind 13") << 13 << "TTable" << "Created"
                                 << QVariantMap{{"Created", late}, {"Ceased", early}} << "";
    }

    void dateOrder()
    {
        QFETCH(int, kind);
        QFETCH(QString, dataSetName);
        QFETCH(QString, changed);
        QFETCH(QVariantMap, dates);
        QList<QPair<QString, FieldType>> fields;
        for (const QString &name : dateFields)
            fields.append({name, FieldType::Date});
        // The dataset name travels with the row, as some rules depend on it, such as those for
        // TPrescription.
        auto row = rowOf(fields, dataSetName);
        for (auto it = dates.cbegin(); it != dates.cend(); ++it)
            row->fieldByName(it.key())->setValue(it.value());
        // The position is supplied in every case, also to kinds that have no use for it. The March
        // 2024 dates of the failing pairs lie between June 2012 and June 2029, so the range rule
        // cannot interfere with them.
        auto position = rowOf({{"Created", FieldType::Date}, {"Ceased", FieldType::Date}});
        position->fieldByName("Created")->setAsDate(QDate(2012, 6, 1));
        position->fieldByName("Ceased")->setAsDate(QDate(2029, 6, 30));
        // Starting from a leftover text shows that an accepted date also clears the message and
        // does not just leave it as it was.
        QString message = "stale";
        // The text is both returned and written to the last argument, and the two must agree, so
        // both are compared with the same column.
        QTEST(ValidateDateOrder(kind, *row->fieldByName(changed), position.get(), message), "message");
        QTEST(message, "message");
    }

    void dateOrderWaitsForANewPosition()
    {
        // The row breaks two rules at once: the start is after the finish and before the
        // position's creation date. Neither may be reported while newPositionRunning is set.
        auto row = rowOf({{"Start", FieldType::Date}, {"Finish", FieldType::Date}});
        row->fieldByName("Start")->setAsDate(QDate(2012, 1, 1));
        row->fieldByName("Finish")->setAsDate(QDate(2011, 1, 1));
        QString message;
        auto position = rowOf({{"Created", FieldType::Date}, {"Ceased", FieldType::Date}});
        position->fieldByName("Created")->setAsDate(QDate(2012, 6, 1));
        AppState::instance().newPositionRunning = true;
        QCOMPARE(ValidateDateOrder(12, *row->fieldByName("Start"), position.get(), message), QString());
        AppState::instance().newPositionRunning = false;
        // Without a position table the range rules do not apply.
        row->fieldByName("Finish")->clear();
        QCOMPARE(ValidateDateOrder(12, *row->fieldByName("Start"), nullptr, message), QString());
    }

    // The hours are the duration times the unit's factor. preferredEntry is the one-based position
    // of the unit to use when none is given, with 0 for no preference. The changed column may be
    // the duration or its unit.
    void durations_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<int>("preferredEntry");
        QTest::addColumn<bool>("webLibrary");
        QTest::addColumn<QVariant>("expectedDuration");
        QTest::addColumn<QVariant>("expectedUnit");
        QTest::addColumn<QVariant>("expectedHours");
        const QVariant days(HrFixture::UnitDays), weeks(HrFixture::UnitWeeks);
        QTest::newRow("half a day") << "Duration" << QVariant(0.5) << days << 0 << false << QVariant(0.5) << days
                                    << QVariant(4.0);
        // A unit of 0 counts as not given. Entry 3 of the loaded list is Weeks, so the rule writes
        // that unit and gets 2 times 40, or 80 hours.
        QTest::newRow("no unit takes the preferred one")
            << "LostTime" << QVariant(2.0) << QVariant(0) << 3 << false << QVariant(2.0) << weeks << QVariant(80.0);
        // Without a unit or a preference there is no factor: the unit stays null, and the hours
        // become 0 rather than null.
        QTest::newRow("no preferred unit") << "Duration" << QVariant(2.0) << QVariant() << 0 << false << QVariant(2.0)
                                           << QVariant() << QVariant(0.0);
        // The list has three entries, so entry 4 finds nothing. The unit keeps its 0 and the hours
        // are 0, with no error for the bad option.
        QTest::newRow("preferred entry past the table")
            << "Duration" << QVariant(2.0) << QVariant(0) << 4 << false << QVariant(2.0) << QVariant(0) << QVariant(0.0);
        // Changing the unit turns a missing duration into 0, so the duration column itself is
        // written here and not only the hours.
        QTest::newRow("unit change over a null duration")
            << "DurationType" << QVariant() << days << 1 << false << QVariant(0.0) << days << QVariant(0.0);
        // A code that is set but not in the list is kept, even with a preferred entry available,
        // and gives 0 hours. Only a missing unit is replaced.
        QTest::newRow("unknown unit") << "DurationType" << QVariant(3.0) << QVariant(99999) << 1 << false
                                      << QVariant(3.0) << QVariant(99999) << QVariant(0.0);
        // A third of a day is 8/3 hours, about 2.667. The full value is expected, not one rounded
        // to two decimals.
        QTest::newRow("unrounded") << "SuitableDutiesDuration" << QVariant(1.0 / 3) << days << 0 << false
                                   << QVariant(1.0 / 3) << days << QVariant(8.0 / 3);
        // In the web library this one duration gets no hours at all, so the column stays null
        // instead of becoming 8.
        QTest::newRow("no suitable duties in the web library")
            << "SuitableDutiesDuration" << QVariant(1.0) << days << 0 << true << QVariant(1.0) << days << QVariant();
    }

    void durations()
    {
        QFETCH(QString, changed);
        QFETCH(QVariant, duration);
        QFETCH(QVariant, unit);
        QFETCH(int, preferredEntry);
        QFETCH(bool, webLibrary);
        // Factors and preferred unit both come from the loaded list, so it must be in place before
        // the rule runs.
        loadUnits();
        OptionValues::setInteger(OptionValues::store(), "bioLeavePrefUnit", preferredEntry);
        ShareState::instance().WebLibrary = webLibrary;
        // The three columns share a stem: "DurationType" loses its last four letters to give
        // "Duration", from which the unit and hours columns are named. A change to the duration
        // itself is already the stem.
        const QString stem = changed.endsWith("Type") ? changed.chopped(4) : changed;
        auto row = rowOf({{stem, FieldType::Float}, {stem + "Type", FieldType::Integer}, {stem + "Hours", FieldType::Float}});
        row->fieldByName(stem)->setValue(duration);
        row->fieldByName(stem + "Type")->setValue(unit);
        DurationChange(*row->fieldByName(changed));
        QTEST(row->fieldByName(stem)->value(), "expectedDuration");
        QTEST(row->fieldByName(stem + "Type")->value(), "expectedUnit");
        QTEST(row->fieldByName(stem + "Hours")->value(), "expectedHours");
        // Hours have a factor of 1, so converting them gives back the same number.
        QCOMPARE(DurationToHours(HrFixture::UnitHours, 7.5), 7.5);
    }

    void durationsDoNotRunTwice()
    {
        loadUnits();
        // Entry 1 is Days. The row below has no unit, which forces the rule to write one and so to
        // trigger the second handler.
        OptionValues::setInteger(OptionValues::store(), "bioLeavePrefUnit", 1);
        auto row = rowOf({{"Duration", FieldType::Float}, {"DurationType", FieldType::Integer},
                          {"DurationHours", FieldType::Float}});
        int runs = 0;
        // Both fields call the rule, as they would on a form. Without a guard, the unit written by
        // the rule would start the rule again from inside itself.
        for (const char *name : {"Duration", "DurationType"})
            row->fieldByName(name)->onChange = [&runs](Engine::Field &field) {
                ++runs;
                DurationChange(field);
            };
        // Writing the value runs the handler once. The rule then writes Days into DurationType,
        // which runs it a second time, but that call returns at once because fieldChangeRunning is
        // set. The hours come out as 1.5 times 8, or 12.
        row->fieldByName("Duration")->setAsFloat(1.5);
        QCOMPARE(runs, 2); // the unit the rule wrote ran its handler, which did nothing
        QCOMPARE(row->fieldByName("DurationHours")->asFloat(), 12.0);
        QVERIFY(!AppState::instance().fieldChangeRunning);

        // This row lacks the unit and hours columns, so the rule fails part way. The flag must be
        // lowered on that path too; if it stayed up, later duration changes would be silently
        // ignored.
        auto broken = rowOf({{"Duration", FieldType::Float}});
        QVERIFY(!errorOf([&] { DurationChange(*broken->fieldByName("Duration")); }).isEmpty());
        QVERIFY(!AppState::instance().fieldChangeRunning);
    }

    // Cost, amount and percent are kept in step, and the changed column decides which of the
    // others gives way. The expected columns cover all three, so an unwanted write to the third is
    // noticed as well.
    void contributions_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<FieldType>("percentType");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<QVariant>("amount");
        QTest::addColumn<QVariant>("percent");
        QTest::addColumn<QVariant>("expectedCost");
        QTest::addColumn<QVariant>("expectedAmount");
        QTest::addColumn<QVariant>("expectedPercent");
        const FieldType real = FieldType::Float;
        // 120 per cent is first cut to 100, and the amount is then worked out from the corrected
        // figure: 200 rather than 240.
        QTest::newRow("percent above 100") << "Contrib%" << real << QVariant(200.0) << QVariant() << QVariant(120.0)
                                           << QVariant(200.0) << QVariant(200.0) << QVariant(100.0);
        // 12.5 per cent of 80 is 10, written to an amount that was null.
        QTest::newRow("percent of a cost") << "Contrib%" << real << QVariant(80.0) << QVariant() << QVariant(12.5)
                                           << QVariant(80.0) << QVariant(10.0) << QVariant(12.5);
        // With a cost of 0 there is nothing to take a share of, so the existing amount and percent
        // are left as they were.
        QTest::newRow("percent without a cost") << "Contrib%" << real << QVariant(0.0) << QVariant(5.0)
                                                << QVariant(50.0) << QVariant(0.0) << QVariant(5.0) << QVariant(50.0);
        // An amount entered against no cost becomes the cost, which makes the contribution 100 per
        // cent and avoids dividing by zero.
        QTest::newRow("amount raises a zero cost") << "Contrib$" << real << QVariant(0.0) << QVariant(50.0)
                                                   << QVariant() << QVariant(50.0) << QVariant(50.0) << QVariant(100.0);
        // 1 of 3 is 33.3333, so a percent column with decimals is rounded to four places.
        QTest::newRow("a third") << "Contrib$" << real << QVariant(3.0) << QVariant(1.0) << QVariant()
                                 << QVariant(3.0) << QVariant(1.0) << QVariant(33.3333);
        // In an integer column the same third must arrive as the whole number 33. Integer fields
        // hand out 64-bit values, hence the qlonglong.
        QTest::newRow("a third in whole per cent") << "Contrib$" << FieldType::Integer << QVariant(3.0)
                                                   << QVariant(1.0) << QVariant() << QVariant(3.0) << QVariant(1.0)
                                                   << QVariant(qlonglong(33));
        // The amount may not exceed the cost: lowering the cost to 40 pulls the amount down from
        // 50 to 40, and the percent becomes 100.
        QTest::newRow("cost lowers the amount") << "Cost" << real << QVariant(40.0) << QVariant(50.0) << QVariant()
                                                << QVariant(40.0) << QVariant(40.0) << QVariant(100.0);
        // When the cost itself is set to 0 the old 30 per cent is cleared to null, since no
        // percentage of nothing can be worked out. Compare the percent change above, which keeps
        // its value.
        QTest::newRow("no cost clears the percent") << "Cost" << real << QVariant(0.0) << QVariant(0.0)
                                                    << QVariant(30.0) << QVariant(0.0) << QVariant(0.0) << QVariant();
    }

    void contributions()
    {
        QFETCH(QString, changed);
        QFETCH(FieldType, percentType);
        QFETCH(QVariant, cost);
        QFETCH(QVariant, amount);
        QFETCH(QVariant, percent);
        auto row = rowOf({{"Cost", FieldType::Currency}, {"Contrib$", FieldType::Currency}, {"Contrib%", percentType}});
        // The starting values go in before the handlers are attached. The other way round, writing
        // the cost would already run the rule and the later values would start from its results.
        row->fieldByName("Cost")->setValue(cost);
        row->fieldByName("Contrib$")->setValue(amount);
        row->fieldByName("Contrib%")->setValue(percent);
        // What the rule writes runs the fields' handlers, which must stay quiet.
        for (const char *name : {"Cost", "Contrib$", "Contrib%"})
            row->fieldByName(name)->onChange = [](Engine::Field &field) { CostContribChange(field); };
        // The rule writes to columns whose handlers call it again. calculationRunning stops those
        // inner calls and must be down again at the end.
        CostContribChange(*row->fieldByName(changed));
        QTEST(row->fieldByName("Cost")->value(), "expectedCost");
        QTEST(row->fieldByName("Contrib$")->value(), "expectedAmount");
        QTEST(row->fieldByName("Contrib%")->value(), "expectedPercent");
        QVERIFY(!AppState::instance().calculationRunning);
    }

    // Staff codes are found through the holders of each position. A holder whose contact has no
    // staff row is listed as 0, so an entry of 0 is an expected result and not a gap in the data.
    void accessLevels_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<bool>("below");
        QTest::addColumn<bool>("webLibrary");
        QTest::addColumn<QList<qint64>>("staff");
        QTest::addColumn<QList<qint64>>("positions");
        // The order is part of the expectation, following the three positions below the director.
        // Someone who holds two of them appears once.
        const QList<qint64> belowDirector{HrFixture::StaffBrown, HrFixture::StaffNguyen, 0};
        const QList<qint64> underDirector{HrFixture::ProductionManager, HrFixture::LineSupervisor,
                                          HrFixture::QualityOfficer};
        QTest::newRow("the position itself") << HrFixture::ManagingDirector << false << false
                                             << QList<qint64>{HrFixture::StaffSmith}
                                             << QList<qint64>{HrFixture::ManagingDirector};
        QTest::newRow("every position below") << HrFixture::ManagingDirector << true << false << belowDirector
                                              << underDirector;
        // The below argument is false here, yet the result is the same as with true: the web
        // library flag overrides it.
        QTest::newRow("always below in the web library") << HrFixture::ManagingDirector << false << true
                                                         << belowDirector << underDirector;
        QTest::newRow("a holder without a staff row") << HrFixture::QualityOfficer << false << false
                                                      << QList<qint64>{0}
                                                      << QList<qint64>{HrFixture::QualityOfficer};
        // "Below" leaves out the starting position itself, so one without subordinates gives two
        // empty lists.
        QTest::newRow("nothing below") << HrFixture::LineSupervisor << true << false << QList<qint64>{}
                                       << QList<qint64>{};
        // A code that does not exist is not added to the position list either.
        QTest::newRow("unknown position") << qint64(99) << false << false << QList<qint64>{} << QList<qint64>{};
    }

    void accessLevels()
    {
        QFETCH(qint64, position);
        QFETCH(bool, below);
        QFETCH(bool, webLibrary);
        auto staffList = listOf("StaffCode");
        auto positionList = listOf("PositionCode");
        TtvnDBISAMTable &holdings = table("PositionStaff");
        TtvnDBISAMTable &positions = table("Position");
        ShareState::instance().WebLibrary = webLibrary;
        // The caller's own filter is set on purpose. The builder works with the cursor it is given
        // and has to put back both the text and the switch when it is done.
        holdings.setFilter("Ratio > 0");
        holdings.setFiltered(true);
        BuildAccessLevels(position, *staffList, positionList.get(), below, holdings, positions, table("Staff"));
        // A second run adds no staff code twice.
        BuildAccessLevels(position, *staffList, nullptr, below, holdings, positions, table("Staff"));
        QTEST(codesIn(*staffList), "staff");
        QTEST(codesIn(*positionList), "positions");
        QCOMPARE(holdings.filter(), QStringLiteral("Ratio > 0"));
        QVERIFY(holdings.isFiltered());
        // The positions cursor had no filter to begin with, so neither an active filter nor
        // leftover text may remain.
        QVERIFY(!positions.isFiltered());
        QCOMPARE(positions.filter(), QString());
    }

    // Past a hundred holders the staff codes come from one read of the staff table: the same
    // lists, in the same order.
    void manyHolders()
    {
        QList<qint64> expected{0}; // Jones, the first holder of 23, has no staff row
        // The bulk rows are written in one transaction and committed before the lists are built
        // from them.
        hr().database("DBCustom")->startTransaction();
        // Every seventh holding is inactive and every fifth holder has no staff row. Of the 120,
        // 18 are inactive, which leaves 102 active holders and keeps the count above a hundred.
        for (int i = 0; i < 120; ++i) {
            // The contact code is what ties a holding to its staff row, so both rows are given the
            // same one.
            const qint64 contact = 20000 + i;
            hr().addRow("PositionStaff", {{"Code", 30000 + i}, {"PositionCode", HrFixture::QualityOfficer},
                                          {"ContactCode", contact}, {"Active", i % 7 != 0}});
            if (i % 5 != 0)
                hr().addRow("Staff", {{"Code", 40000 + i}, {"ContactCode", contact}});
            // Inactive holders are left out altogether. Active ones without a staff row would add
            // 0, but that is already first in the list. This leaves 82 new codes, starting with
            // 40001, and 83 entries in all.
            if (i % 7 != 0 && i % 5 != 0)
                expected << 40000 + i;
        }
        hr().database("DBCustom")->commit();
        auto staffList = listOf("StaffCode");
        // With below set to false, only the holders of this one position are read.
        BuildAccessLevels(HrFixture::QualityOfficer, *staffList, nullptr, false, table("PositionStaff"),
                          table("Position"), table("Staff"));
        QCOMPARE(codesIn(*staffList), expected);
    }

    // Many positions at once: the lists BuildAccessLevels builds position by position, in the
    // same order, with the holdings' filter kept.
    void accessLevelsOfMany_data()
    {
        QTest::addColumn<bool>("below");
        QTest::newRow("each position itself") << false;
        QTest::newRow("every position below each") << true;
    }

    void accessLevelsOfMany()
    {
        QFETCH(bool, below);
        // The list is deliberately awkward: an unknown position, a repeated one, and superiors and
        // subordinates mixed out of order. The result must follow the order given, not the order
        // of the codes.
        const QList<qint64> codes{HrFixture::QualityOfficer, 99, HrFixture::ManagingDirector,
                                  HrFixture::LineSupervisor, HrFixture::ProductionManager, HrFixture::ManagingDirector};
        TtvnDBISAMTable &holdings = table("PositionStaff");
        holdings.setFilter("Ratio > 0");
        holdings.setFiltered(true);
        auto oneByOne = listOf("StaffCode");
        auto positionsOneByOne = listOf("PositionCode");
        // The reference result. All calls add to the same two lists, so codes found under an
        // earlier position are not repeated by a later one.
        for (qint64 code : codes)
            BuildAccessLevels(code, *oneByOne, positionsOneByOne.get(), below, holdings, table("Position"),
                              table("Staff"));
        auto together = listOf("StaffCode");
        auto positionsTogether = listOf("PositionCode");
        BuildAccessLevelsOf(codes, *together, positionsTogether.get(), below, holdings, table("Position"),
                            table("Staff"));
        // Two empty lists would also be equal, so this makes sure there is something to compare.
        QVERIFY(!codesIn(*together).isEmpty());
        QCOMPARE(codesIn(*together), codesIn(*oneByOne));
        QCOMPARE(codesIn(*positionsTogether), codesIn(*positionsOneByOne));
        QCOMPARE(holdings.filter(), QStringLiteral("Ratio > 0"));
        QVERIFY(!table("Position").isFiltered());
    }

    void currentPositions()
    {
        auto staffList = listOf("StaffCode");
        auto positionList = listOf("PositionCode");
        // Starts from a staff code instead of a position: the positions that person holds are
        // looked up, and what lies below them is listed. The person's own code comes first in the
        // staff list, but the position list leaves out the position held.
        BuildCurrentPositions(HrFixture::StaffSmith, *staffList, positionList.get(), table("PositionStaff"),
                              table("Position"), table("Staff"));
        QCOMPARE(codesIn(*staffList),
                 (QList<qint64>{HrFixture::StaffSmith, HrFixture::StaffBrown, HrFixture::StaffNguyen, 0}));
        QCOMPARE(codesIn(*positionList), (QList<qint64>{HrFixture::ProductionManager, HrFixture::LineSupervisor,
                                                        HrFixture::QualityOfficer}));

        // Brown holds 21 and 22: what lies below each, herself listed once.
        auto brownStaff = listOf("StaffCode");
        BuildCurrentPositions(HrFixture::StaffBrown, *brownStaff, nullptr, table("PositionStaff"), table("Position"),
                              table("Staff"));
        QCOMPARE(codesIn(*brownStaff), (QList<qint64>{HrFixture::StaffBrown, HrFixture::StaffNguyen, 0}));

        auto nobody = listOf("StaffCode");
        // No holding belongs to staff code 4242, so the list stays empty; even the code itself is
        // not added.
        BuildCurrentPositions(4242, *nobody, nullptr, table("PositionStaff"), table("Position"), table("Staff"));
        QVERIFY(nobody->isEmpty());
    }

    // The key type and the tree table go together: 1 for locations, 2 for areas.
    void userKeys_data()
    {
        QTest::addColumn<int>("keyType");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QList<qint64>>("codes");
        QTest::newRow("locations") << 1 << "Location" << HrFixture::UserCode
                                   << QList<qint64>{HrFixture::Factory, HrFixture::AssemblyLine};
        QTest::newRow("areas") << 2 << "Area" << HrFixture::UserCode
                               << QList<qint64>{HrFixture::Workshop, HrFixture::PaintShop};
        // The apostrophe matters: placed unescaped in a quoted filter text it would end the string
        // early. The case expects an empty list and no error.
        QTest::newRow("another user") << 1 << "Location" << "O'BRIEN" << QList<qint64>{};
    }

    void userKeys()
    {
        QFETCH(int, keyType);
        QFETCH(QString, tree);
        QFETCH(QString, user);
        // The area case uses this column name as well, because LoadUserKeys is told which column
        // to fill and does not derive it from the key type.
        auto keys = listOf("LocationCode");
        auto userAccess = hr().newCursor("UserAccess");
        // Handed over closed, so LoadUserKeys has to open the cursor itself before reading.
        userAccess->close();
        LoadUserKeys(user, "LocationCode", keyType, hr().table(tree), *keys, *userAccess);
        QTEST(codesIn(*keys), "codes");
        // Both cursors belong to the caller and must come back without a filter from the search.
        QVERIFY(!userAccess->isFiltered());
        QVERIFY(!hr().table(tree).isFiltered());
    }
};

// Runs under QCoreApplication, so no display is needed. The moc output is included afterwards
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCustomShare)
#include "tst_customshare.moc"
