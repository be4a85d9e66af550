#pragma once

#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "shared/CommonDataShare.h"
#include "shared/LocationFile.h"
#include "shared/TtvnDBISAMTable.h"

#include <QDateTime>
#include <QPair>
#include <QVariant>
#include <map>
#include <memory>

class MemIniFile;

// A small HR and safety record on the back end of the run, for the rule tests:
//
//   - the registered company Acme Manufacturing (1, registration "AC01") with a street address
//     and a switchboard phone, and the unregistered Bolt Contractors (2) without a street address;
//   - a three-level location tree Head Office (10) / Factory (11) / Assembly Line (12), the same
//     shape for positions Managing Director (20) / Production Manager (21) / Line Supervisor (22)
//     and Quality Officer (23), and for areas Plant (30) / Workshop (31) / Paint Shop (32);
//   - three employees with their contacts, home and business address and phone sets, holdings
//     (PositionStaff), incumbent lists and employment rows: Smith (1001, contact 3001) holds 20;
//     Brown (1002, 3002) holds 21 and 22 and held 23 until 2017; Nguyen (1003, 3003) holds 22;
//     the outside contact Jones (3004) holds 23 without a staff row;
//   - the duration units (list 352) and accrual types (list 365), the case-number counters 821
//     and 822, a hazard (6001) and an incident (6101) with two people (Brown, Jones);
//   - the program user "JSMITH" linked to Smith, with chosen location 11 and area 31;
//   - key counters above the fixture's codes: 12 code-list entries, 13 contacts, 14 address sets,
//     15 phone sets, 16 companies, 301 staff, 303 employment, 310 locations, 311 positions, 313
//     holdings, and 821/822 (hazards and incidents, with their last case numbers).
//
// Scripted UI services are installed, the clock is fixed at Now, and AppState, ShareState and the
// options store start empty; all of it is put back when the fixture goes. Tests that need more
// rows add them with addRow; later rules extend the fixture rather than writing their own.
//
// The databases are made once per test program (per session name) and emptied and filled again
// for each fixture, so that a fixture costs a transaction rather than a new database; the
// session's lock retries are set back to their defaults. The session is the common data
// module's, "sesDBCommon", which the key draws of the shared routines name.
class HrFixture
{
public:
    // The rows' codes, for tests to name them.
    static constexpr qint64 Acme = 1, Bolt = 2;
    static constexpr qint64 HeadOffice = 10, Factory = 11, AssemblyLine = 12;
    static constexpr qint64 ManagingDirector = 20, ProductionManager = 21, LineSupervisor = 22,
                            QualityOfficer = 23;
    static constexpr qint64 Plant = 30, Workshop = 31, PaintShop = 32;
    static constexpr qint64 StaffSmith = 1001, StaffBrown = 1002, StaffNguyen = 1003;
    static constexpr qint64 ContactSmith = 3001, ContactBrown = 3002, ContactNguyen = 3003,
                            ContactJones = 3004;
    // Holdings: Smith at 20; Brown at 21, 22 and (inactive) 23; Nguyen at 22; Jones at 23.
    static constexpr qint64 HoldingSmith = 4001, HoldingBrown21 = 4002, HoldingBrown22 = 4003,
                            HoldingBrown23 = 4004, HoldingNguyen = 4005, HoldingJones = 4006;
    static constexpr qint64 UnitWeeks = 10001, UnitDays = 10002, UnitHours = 10003;
    static constexpr qint64 AnnualLeave = 10011, SickLeave = 10012, LongServiceLeave = 10013;
    static constexpr qint64 Hazard = 6001, Incident = 6101;
    static constexpr qint64 VictimBrown = 6201, VictimJones = 6202;
    static inline const QString RegistrationCode = QStringLiteral("AC01");
    static inline const QString UserCode = QStringLiteral("JSMITH");

    using Values = QList<QPair<QString, QVariant>>;

    explicit HrFixture(const QString &sessionName = QStringLiteral("sesDBCommon"));
    ~HrFixture();
    HrFixture(const HrFixture &) = delete;
    HrFixture &operator=(const HrFixture &) = delete;

    // The fixed "now": Tuesday 5 March 2024, 10:30.
    static QDateTime now();

    TestDatabase &data() { return *m_data; }
    // Where the modules find this database: its server, else its folder for the common and product files.
    LocationSettings locationSettings() const;
    // Only the server of `data`: host, port, database, user and password.
    static LocationSettings serverLocation(const TestDatabase &data);
    Engine::Session &session() { return m_data->session(); }
    // DBSecurity, DBCommon, DBCustom, DBPayLink or DBEmail, in one folder as a first start makes them.
    Engine::Database *database(const QString &name);

    // The fixture's own cursor on a catalogue table, on the table's home database: made, the
    // table created and the cursor opened on first use. Rules under test may be handed it.
    TtvnDBISAMTable &table(const QString &name);
    // A further cursor on the table, opened: a second component or another program's view.
    std::unique_ptr<TtvnDBISAMTable> newCursor(const QString &name);
    // Creates every catalogue table of the database (DBCommon ...) that the fixture has not made
    // yet, as a data module needs before it is created; they are emptied like the others.
    void createTables(const QString &databaseName);
    // A code-list cursor: TableCode filtered on the list, in DescriptionLong order, Tag = list.
    std::unique_ptr<TtvnDBISAMTable> listCursor(int list);

    // Appends one row to a table through the fixture's cursor and posts it.
    void addRow(const QString &tableName, const Values &values);
    // A value of one stored row, read afresh (null when the row is missing).
    QVariant stored(const QString &tableName, qint64 code, const QString &field);
    // Gives each contact the address "<surname>@acme.example", as the e-mail tests send to;
    // false when a contact is missing.
    bool addEmailAddresses(const QList<qint64> &contacts);
    // Every row a statement returns on one of the fixture's databases, each as its values.
    QList<QVariantList> selectRows(const QString &databaseName, const QString &sql);

    // Address and phone sets for the location tree, for the rules that pass a company's changes
    // down: Head Office shares Acme's sets (7100, 8100, with a postal address and a fax added);
    // Factory has its own street address but inherits the phone, postal address and fax
    // (sets 7011, 8011); Assembly Line inherits the phone and fax from Factory (set 8012). Two
    // more contacts of Acme with business rows: the outside contact Wilson (3005) and the staff
    // contact Patel (3006), whose only holding at Line Supervisor (4007) finished in 2019.
    static constexpr qint64 ContactWilson = 3005, ContactPatel = 3006, HoldingPatel = 4007;
    void addLocationSets();

    // The records the graphs count (HrFixtureGraphs.cpp): the three employees become current
    // Full Time Permanent staff of Head Office/Factory; the location tree gains O'Brien Yard (13,
    // level 2 under Head Office) and Northern (14) / Depot (15); eight employees hired in January
    // and March 2023 (2001-2008, see the file), Hughes (2008) terminated on 10 February 2024 from
    // Factory, Davis (2004) without a birth date; education, skill, issue, remuneration, position
    // and holding rows with the code-list entries they name.
    static constexpr qint64 OBrienYard = 13, Northern = 14, Depot = 15;
    static constexpr qint64 PartTimeClerk = 24, CasualCleaner = 25;
    static constexpr qint64 CourseForklift = 20001, CourseFirstAid = 20002, BaseSalary = 20011;
    // Leave (in addGraphRecords): the codes Holidays (category "Annual") and Sick Days
    // ("Personal"); accruals of Adams (10 days), Hughes (5) and Baker (3, no unit); leave taken,
    // not taken, approved and rejected in May and June 2023.
    static constexpr qint64 LeaveHolidays = 20021, LeaveSickDays = 20022;
    // Safety (in addGraphRecords): the areas at Head Office/Factory and the Yard Store (33) at
    // O'Brien Yard; hazards, incidents with hazard set, 0 and none, their actions and
    // compensation, equipment, committee audits and issues, and area timesheets.
    static constexpr qint64 YardStore = 33;
    void addGraphRecords();

    // The options store the rules read (OptionValues::store()).
    MemIniFile &options();

    // What a key draw needs (a check cursor and the counters), and what a new contact is written
    // into: the fixture's contact, company, address and phone cursors and the options store.
    CommonDataShare::KeyCursors keyCursors();
    CommonDataShare::ContactCursors contactCursors(Engine::DataSet *visibleContacts = nullptr);

    ScriptedUiServices ui;

private:
    void fill();
    void fillCompanies();
    void fillStructure();
    void fillPeople();
    void fillCodeLists();
    void fillSafety();
    void addLeaveRecords();
    void addSafetyRecords();

    TestDatabase *m_data; // shared by the fixtures of the program
    std::map<QString, std::unique_ptr<TtvnDBISAMTable>> m_tables; // by lower-case table name
    std::unique_ptr<TtvnDBISAMTable> m_checkKey;
};
