/*
 * Builds a small, known HR and safety record for tests, on databases that outlive the single
 * fixture. The constructor picks the databases for its session name, resets the program-wide
 * state, fixes the clock and fills the rows in one transaction; the destructor drops the cursors
 * and resets that state again. Rows are written through addRow on the cursors that table() keeps,
 * while newCursor opens independent ones and creates a table when its name is not yet recorded.
 * The record of created tables is shared between fixtures and also tells the next fill what to
 * empty. Fixtures must therefore live one after another, not side by side.
 */
#include "HrFixture.h"

#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "platform/AppState.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDate>
#include <QSet>

#include <limits>
#include <tuple>

namespace {

using Values = HrFixture::Values;

QDate day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth);
}

// One step on the path from a tree's root to a row. A row is described by the whole list of steps,
// its own step last.
struct Branch
{
    qint64 code;
    const char *name;
};

// The copies a tree row keeps of its branch: Level, Level1..LevelN, LevelDescription1..N,
// Parents (the ancestors from the root, "/" between) and NameWithParents.
Values treeColumns(const QList<Branch> &branch)
{
    // The list must not be empty: its last step is the row itself and the steps before it are the
    // ancestors.
    const Branch &self = branch.last();
    QStringList parents;
    for (qsizetype i = 0; i + 1 < branch.size(); ++i)
        parents << QString::fromLatin1(branch.at(i).name);
    const QString name = QString::fromLatin1(self.name);
    // For Head Office (10), Factory (11), Assembly Line (12) this gives Code 12, ParentCode 11,
    // Level 3, Parents "Head Office/Factory" and NameWithParents "Assembly Line (Head
    // Office/Factory)". A root gets a null ParentCode, empty Parents and its bare name.
    Values values{{"Code", self.code},
                  {"ParentCode", branch.size() > 1 ? QVariant(branch.at(branch.size() - 2).code) : QVariant()},
                  {"Level", int(branch.size())},
                  {"Parents", parents.join(u'/')},
                  {"NameWithParents", parents.isEmpty() ? name : name + " (" + parents.join(u'/') + ")"}};
    // The columns count from 1 and include the row's own step, so a row at level 3 has its own
    // code in Level3. Columns for deeper levels are not written.
    for (qsizetype i = 0; i < branch.size(); ++i) {
        values.append({QStringLiteral("Level%1").arg(i + 1), branch.at(i).code});
        values.append({QStringLiteral("LevelDescription%1").arg(i + 1), QString::fromLatin1(branch.at(i).name)});
    }
    return values;
}

// The program's test databases, kept until the application object goes (a PostgreSQL database is
// dropped through Qt, which must still be there), and the tables fixtures have made in them.
struct SharedData
{
    std::unique_ptr<TestDatabase> data;
    // Holds the catalogue's spelling of each name. It describes the databases in data, so the two
    // must be cleared together.
    QSet<QString> tables;
};

// The function-local static is built at the first call, so it does not depend on the order in
// which other statics are initialised.
SharedData &shared()
{
    static SharedData instance;
    return instance;
}

// Reuses the databases while the session name stays the same and replaces them when it changes.
// The returned reference is valid until a call with another name or until the application object
// goes.
TestDatabase &sharedDatabase(const QString &sessionName)
{
    SharedData &state = shared();
    if (state.data && state.data->session().name() == sessionName)
        return *state.data;
    // A name left over here would make newCursor and createTables skip creating that table in the
    // new databases.
    state.tables.clear();
    // The old databases go before the new ones are made. Assigning the new object alone would
    // build it while the old one still existed.
    state.data.reset();
    state.data = std::make_unique<TestDatabase>(sessionName);
    for (const char *name : {"DBSecurity", "DBCommon", "DBCustom", "DBPayLink", "DBEmail"})
        state.data->addDatabase(QString::fromLatin1(name));
    // The flag outlives a change of session name, so the routine is registered once. It looks up
    // the shared state when it runs and so removes whichever databases are current then.
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        qAddPostRoutine([] {
            shared().tables.clear();
            shared().data.reset();
        });
        cleanupRegistered = true;
    }
    return *state.data;
}

} // namespace

// The fixture points at the shared databases without owning them. The state is reset before fill,
// so that the rows are written under the fixed clock and with an empty options store.
HrFixture::HrFixture(const QString &sessionName)
    : m_data(&sharedDatabase(sessionName))
{
    AppState::instance().reset();
    ShareState::instance().reset();
    OptionValues::store().clear();
    Clock::setFixed(now());
    // The session is shared with earlier fixtures, so a limit changed by a former test would
    // otherwise still hold here.
    session().setLockRetryCount(5);
    session().setLockWaitTime(100);
    fill();
}

// The rows stay in the databases until the next fixture empties them. The cursors are released
// here, while the shared databases they are attached to still exist.
HrFixture::~HrFixture()
{
    m_checkKey.reset();
    m_tables.clear();
    Clock::setFixed(QDateTime());
    OptionValues::store().clear();
    ShareState::instance().reset();
    AppState::instance().reset();
}

QDateTime HrFixture::now()
{
    // No time zone is given, so this is local time: the same wall-clock reading on each machine,
    // though not the same instant.
    return QDateTime(day(2024, 3, 5), QTime(10, 30));
}

// Turns an unknown name into an exception, so that callers can use the result without a null
// check.
Engine::Database *HrFixture::database(const QString &name)
{
    Engine::Database *db = m_data->session().database(name);
    if (!db)
        throw Engine::NotFound(QStringLiteral("HrFixture has no database %1").arg(name));
    return db;
}

// Finds the table's home database through the catalogue, so the caller gives only the table name.
// The caller owns the cursor, whose position and filter are separate from those of the cursor that
// table() keeps.
std::unique_ptr<TtvnDBISAMTable> HrFixture::newCursor(const QString &name)
{
    const Engine::TableDef *definition = Catalogue::findTable(name);
    if (!definition)
        throw Engine::NotFound(QStringLiteral("HrFixture: no table %1 in the catalogue").arg(name));
    Engine::Database *db = database(definition->database);
    // The set is shared by the program's fixtures, so a later one skips the creation. The name
    // goes in after ensureTable has returned, so a creation that throws is not recorded.
    if (!shared().tables.contains(definition->name)) {
        db->ensureTable(*definition);
        shared().tables.insert(definition->name);
    }
    auto cursor = std::make_unique<TtvnDBISAMTable>();
    cursor->setName(QLatin1Char('T') + definition->name);
    cursor->setDatabase(db);
    cursor->setTableName(definition->name);
    cursor->open();
    return cursor;
}

// The reference stays good until the fixture ends, even when further tables are opened. The cursor
// is shared by the callers: a position or filter set by one is met by the next, addRow included.
TtvnDBISAMTable &HrFixture::table(const QString &name)
{
    // Spellings that differ in case lead to one key, so "Contact" and "CONTACT" share a cursor.
    const QString key = Engine::tableBaseName(name).toLower();
    auto found = m_tables.find(key);
    if (found == m_tables.end())
        found = m_tables.emplace(key, newCursor(name)).first;
    return *found->second;
}

// Opens no cursors. The names go into the shared set, which is how the next fill knows to empty
// these tables too.
void HrFixture::createTables(const QString &databaseName)
{
    for (const Engine::TableDef *definition : Catalogue::tablesOf(databaseName)) {
        if (shared().tables.contains(definition->name))
            continue;
        database(definition->database)->ensureTable(*definition);
        shared().tables.insert(definition->name);
    }
}

std::unique_ptr<TtvnDBISAMTable> HrFixture::listCursor(int list)
{
    auto cursor = newCursor(QStringLiteral("TableCode"));
    // newCursor hands the cursor over open. It is closed while index and filter are set, and the
    // second open applies them. For list 352 the rows then come as Days, Hours, Weeks, although
    // they were entered as Weeks, Days, Hours.
    cursor->close();
    cursor->setTag(list);
    cursor->setIndexName(QStringLiteral("idx_TableCodeLongDesc"));
    cursor->setFilter(QStringLiteral("ParentCode = %1").arg(list));
    cursor->setFiltered(true);
    cursor->open();
    return cursor;
}

// The values are set in the order given, and an unknown table name throws before a row is begun.
// Fields that are not named keep what append gave them.
void HrFixture::addRow(const QString &tableName, const Values &values)
{
    TtvnDBISAMTable &target = table(tableName);
    target.append();
    try {
        for (const auto &[field, value] : values)
            target.fieldByName(field)->setValue(value);
        target.post();
    } catch (...) {
        // The cursor is kept for later calls, so a half-filled row must not stay pending on it.
        // The caller still gets the original exception.
        target.cancel();
        throw;
    }
}

QVariant HrFixture::stored(const QString &tableName, qint64 code, const QString &field)
{
    // A new cursor reads what is stored rather than an unposted edit on the fixture's cursor, and
    // leaves that cursor's position alone.
    auto fresh = newCursor(tableName);
    const QVariantList found = fresh->lookup(QStringLiteral("Code"), {code}, field);
    // A null result can mean a missing row or a field that is null; the caller cannot tell them
    // apart.
    return found.isEmpty() ? QVariant() : found.first();
}

bool HrFixture::addEmailAddresses(const QList<qint64> &contacts)
{
    auto cursor = newCursor(QStringLiteral("Contact"));
    for (qint64 code : contacts) {
        // Contacts earlier in the list keep their new address when a later one is missing, since
        // each row is posted on its own.
        if (!cursor->locate(QStringLiteral("Code"), code))
            return false;
        cursor->edit();
        cursor->fieldByName(QStringLiteral("EmailAddress"))
            ->setAsString(cursor->fieldByName(QStringLiteral("Surname"))->asString().toLower()
                          + QStringLiteral("@acme.example"));
        cursor->post();
    }
    return true;
}

QList<QVariantList> HrFixture::selectRows(const QString &databaseName, const QString &sql)
{
    Engine::Query query;
    query.setDatabase(database(databaseName));
    query.setSql(sql);
    query.open();
    QList<QVariantList> rows;
    // Rows are numbered from 1, and the largest int as upper bound asks for the whole result. The
    // values are copied out, so the returned list does not depend on the query.
    for (const Engine::RowValues &row : query.rowsAt(1, std::numeric_limits<int>::max()))
        rows << row.values;
    return rows;
}

// Builds on the rows of fillCompanies and fillStructure, so it belongs after construction. Call it
// once per fixture, as a second call would append the same codes again.
void HrFixture::addLocationSets()
{
    struct LocationSets
    {
        qint64 location;
        // 0 stands for no address set and is written as null. The phone sets listed below are all
        // non-zero and are written as they are.
        qint64 addressSet;
        qint64 phoneSet;
    };
    for (const LocationSets &sets : {LocationSets{HeadOffice, 7100, 8100}, LocationSets{Factory, 7011, 8011},
                                     LocationSets{AssemblyLine, 0, 8012}}) {
        TtvnDBISAMTable &locations = table(QStringLiteral("Location"));
        if (!locations.locate(QStringLiteral("Code"), sets.location))
            throw Engine::NotFound(QStringLiteral("HrFixture: no location %1").arg(sets.location));
        locations.edit();
        locations.fieldByName(QStringLiteral("AddressCode"))->setValue(sets.addressSet ? QVariant(sets.addressSet) : QVariant());
        locations.fieldByName(QStringLiteral("PhoneCode"))->setValue(sets.phoneSet);
        locations.post();
    }
    // A set consists of the rows that share a Code and differ in Type. This adds type 111 to set
    // 7100, which already has the type 110 row from fillCompanies.
    addRow("Address", {{"Code", 7100}, {"Type", 111}, {"Street1", "PO Box 100"}, {"Suburb", "Dandenong"}});
    addRow("Phone", {{"Code", 8100}, {"Type", 116}, {"AreaCode", "3"}, {"Number", "9555 0101"}});
    addRow("Address", {{"Code", 7011}, {"Type", 110}, {"Street1", "1 Factory Lane"}, {"Suburb", "Dandenong"}});
    // A row with ParentFlag set carries no address of its own. Set 7011 thus has its own street
    // row but takes type 111 from above.
    addRow("Address", {{"Code", 7011}, {"Type", 111}, {"ParentFlag", true}});
    // Gives four rows, types 115 and 116 in both sets. None has a number, so neither set holds a
    // phone of its own.
    for (qint64 set : {8011, 8012})
        for (int type : {115, 116})
            addRow("Phone", {{"Code", set}, {"Type", type}, {"ParentFlag", true}});

    for (const auto &[contact, type, name] : {std::tuple{ContactWilson, "HROther", "Wilson"},
                                              std::tuple{ContactPatel, "HRStaff", "Patel"}}) {
        // The same rule as in fillPeople: contact 3005 gets sets 7005 and 8005, contact 3006 gets
        // 7006 and 8006.
        const qint64 addressSet = 7000 + contact % 1000, phoneSet = 8000 + contact % 1000;
        addRow("Contact", {{"Code", contact}, {"FullName", QString::fromLatin1(name)}, {"Surname", name},
                           {"Type", type}, {"CompanyCode", Acme}, {"AddressCode", addressSet},
                           {"PhoneCode", phoneSet}});
        addRow("Address", {{"Code", addressSet}, {"Type", 100}, {"Street1", "Old Street"}});
        addRow("Phone", {{"Code", phoneSet}, {"Type", 105}, {"AreaCode", "3"}, {"Number", "9555 0000"}});
    }
    // The holding ended before the fixed date and is inactive, so the incumbent texts on the
    // position row need no change.
    addRow("PositionStaff", {{"Code", HoldingPatel}, {"PositionCode", LineSupervisor}, {"ContactCode", ContactPatel},
                             {"Start", day(2018, 1, 1)}, {"Finish", day(2019, 6, 30)}, {"Active", false}});
}

MemIniFile &HrFixture::options()
{
    return OptionValues::store();
}

CommonDataShare::KeyCursors HrFixture::keyCursors()
{
    // The check cursor is made on first use and handed out with no database or table set. Later
    // calls pass the same one, and the fixture keeps owning it.
    if (!m_checkKey)
        m_checkKey = std::make_unique<TtvnDBISAMTable>();
    return {*m_checkKey, table(QStringLiteral("TableCode"))};
}

// These are the fixture's own cursors, so a rule that moves or filters one changes what table()
// and addRow work with afterwards.
CommonDataShare::ContactCursors HrFixture::contactCursors(Engine::DataSet *visibleContacts)
{
    return {table(QStringLiteral("Contact")), table(QStringLiteral("Company")), keyCursors(),
            table(QStringLiteral("Address")), table(QStringLiteral("Phone")), visibleContacts, options()};
}

// Empties every table recorded in the shared set, not just those filled below, so rows that a test
// put elsewhere go as well. After a failure the transaction is rolled back and the exception
// leaves the constructor.
void HrFixture::fill()
{
    // One transaction for the whole record: the three databases share one connection.
    Engine::Database *db = database(QStringLiteral("DBCustom"));
    db->startTransaction();
    try {
        // What an earlier fixture of the program left is cleared first.
        for (const QString &tableName : QStringList(shared().tables.begin(), shared().tables.end()))
            table(tableName).emptyTable();
        // The steps read nothing back from one another. Their rows fit together through the code
        // constants, so a changed code must come from the constant.
        fillCompanies();
        fillStructure();
        fillPeople();
        fillCodeLists();
        fillSafety();
        db->commit();
    } catch (...) {
        db->rollback();
        throw;
    }
}

// SetAddress1 and SetPhone1 hold the Type of the row to use from the company's set: 110 picks the
// street row of set 7100, and 111 the postal row of set 7200.
void HrFixture::fillCompanies()
{
    // The company name and ACN are repeated in the Company row below, so change both together.
    addRow("Registration", {{"Code", RegistrationCode},
                            {"CompanyCode", Acme},
                            {"Product", "HR"},
                            {"Primary", true},
                            {"CompanyName", "Acme Manufacturing"},
                            {"CompanyACN", "004 085 616"},
                            {"SetAddress1", 110},
                            {"SetPhone1", 115}});
    addRow("Company", {{"Code", Acme},
                       {"Name", "Acme Manufacturing"},
                       {"ACN", "004 085 616"},
                       {"AddressCode", 7100},
                       {"PhoneCode", 8100},
                       {"SetAddress1", 110},
                       {"SetPhone1", 115}});
    addRow("Address", {{"Code", 7100}, {"Type", 110}, {"Street1", "12 Foundry Road"}, {"Suburb", "Dandenong"},
                       {"State", "VIC"}, {"PostCode", "3175"}, {"Country", "Australia"}, {"Notes", "Gate 2"}});
    addRow("Phone", {{"Code", 8100}, {"Type", 115}, {"CountryCode", "61"}, {"AreaCode", "3"},
                     {"Number", "9555 0100"}});
    // Bolt has a postal address and a phone but no street address.
    addRow("Company", {{"Code", Bolt},
                       {"Name", "Bolt Contractors"},
                       {"AddressCode", 7200},
                       {"PhoneCode", 8200},
                       {"SetAddress1", 111},
                       {"SetPhone1", 115}});
    addRow("Address", {{"Code", 7200}, {"Type", 111}, {"Street1", "PO Box 9"}, {"Suburb", "Geelong"}});
    addRow("Phone", {{"Code", 8200}, {"Type", 115}, {"AreaCode", "3"}, {"Number", "9555 0200"}});
}

void HrFixture::fillStructure()
{
    const Branch head{HeadOffice, "Head Office"}, factory{Factory, "Factory"}, line{AssemblyLine, "Assembly Line"};
    // Each branch is written out from the root, because treeColumns derives parent, level and path
    // from it. Code is among the columns it returns, which is why it is not in the values here.
    for (const QList<Branch> &branch : QList<QList<Branch>>{{head}, {head, factory}, {head, factory, line}})
        addRow("Location", Values{{"Name", QString::fromLatin1(branch.last().name)},
                                  {"Created", day(2010, 1, 1)},
                                  {"Active", true},
                                  {"CompanyCode", Acme}}
                               + treeColumns(branch));

    const Branch md{ManagingDirector, "Managing Director"}, pm{ProductionManager, "Production Manager"},
        ls{LineSupervisor, "Line Supervisor"}, qo{QualityOfficer, "Quality Officer"};
    struct PositionRow
    {
        QList<Branch> branch;
        qint64 location;
        QDate created;
        QDate ceased;
        // PositionStaff codes, not contact codes, with ";" after each one including the last. They
        // are kept by hand and must match the holdings below that have not finished, as must the
        // names beside them.
        const char *codes;
        const char *names;
    };
    // Line Supervisor has two incumbents, 4003 and 4005. Its Ceased date of 2029 lies after the
    // fixed date, so the position still counts as active. Quality Officer lists only 4006, because
    // holding 4004 ended in 2017.
    const PositionRow positions[] = {
        {{md}, HeadOffice, day(2010, 1, 1), {}, "4001;", "Smith, John Mr;"},
        {{md, pm}, Factory, day(2010, 1, 1), {}, "4002;", "Brown, Ann Ms;"},
        {{md, pm, ls}, AssemblyLine, day(2012, 6, 1), day(2029, 6, 30), "4003;4005;",
         "Brown, Ann Ms;Nguyen, Peter Mr;"},
        {{md, pm, qo}, AssemblyLine, day(2012, 6, 1), {}, "4006;", "Jones, Mary;"},
    };
    for (const PositionRow &position : positions)
        addRow("Position", Values{{"Description", QString::fromLatin1(position.branch.last().name)},
                                  {"LocationCode", position.location},
                                  {"Created", position.created},
                                  {"Ceased", position.ceased},
                                  {"IncumbentCodesCurrent", position.codes},
                                  {"IncumbentNamesCurrent", position.names},
                                  {"Active", true}}
                               + treeColumns(position.branch));

    // The areas form a tree of their own, but all three rows belong to the one location Factory.
    const Branch plant{Plant, "Plant"}, workshop{Workshop, "Workshop"}, paint{PaintShop, "Paint Shop"};
    for (const QList<Branch> &branch : QList<QList<Branch>>{{plant}, {plant, workshop}, {plant, workshop, paint}})
        addRow("Area", Values{{"Name", QString::fromLatin1(branch.last().name)},
                              {"LocationCode", Factory},
                              {"Created", day(2010, 1, 1)},
                              {"Active", true}}
                           + treeColumns(branch));

    struct Holding
    {
        qint64 code;
        qint64 position;
        qint64 contact;
        QDate start;
        // An empty date means that the holding is still open. The active flag is not derived from
        // it, so both must be set to agree.
        QDate finish;
        bool active;
    };
    const Holding holdings[] = {
        {HoldingSmith, ManagingDirector, ContactSmith, day(2015, 1, 5), {}, true},
        {HoldingBrown21, ProductionManager, ContactBrown, day(2018, 3, 1), {}, true},
        {HoldingBrown22, LineSupervisor, ContactBrown, day(2020, 7, 1), {}, true},
        {HoldingBrown23, QualityOfficer, ContactBrown, day(2016, 1, 1), day(2017, 12, 31), false},
        {HoldingNguyen, LineSupervisor, ContactNguyen, day(2021, 2, 1), {}, true},
        {HoldingJones, QualityOfficer, ContactJones, day(2022, 1, 1), {}, true},
    };
    for (const Holding &holding : holdings)
        addRow("PositionStaff", {{"Code", holding.code},
                                 {"PositionCode", holding.position},
                                 {"ContactCode", holding.contact},
                                 {"Ratio", 1.0},
                                 {"Start", holding.start},
                                 {"Finish", holding.finish},
                                 {"Active", holding.active}});
}

// Writes a contact row for each person, and address, phone and staff rows for those with a staff
// code. Employment history and the program user follow, naming those people by code.
void HrFixture::fillPeople()
{
    struct Person
    {
        qint64 contact;
        qint64 staff; // 0: no staff row
        const char *surname;
        const char *firstName;
        const char *otherNames;
        const char *title;
        const char *initials;
        qint64 company;
        const char *jobPosition;
        const char *sex;
        QDate birthDate;
        // Position codes with ";" between them and none at the end, unlike the incumbent texts in
        // fillStructure.
        const char *currentPositions;
        const char *street; // home address
        const char *mobile;
    };
    const Person people[] = {
        {ContactSmith, StaffSmith, "Smith", "John", nullptr, "Mr", " J", Acme, "Managing Director", "Male",
         day(1970, 4, 12), "20", "4 Elm Street", "0400 100 001"},
        {ContactBrown, StaffBrown, "Brown", "Ann", nullptr, "Ms", " A", Acme, "Production Manager", "Female",
         day(1982, 9, 30), "21;22", "17 Bay Road", "0400 100 002"},
        {ContactNguyen, StaffNguyen, "Nguyen", "Peter", "Van", "Mr", " P V", Acme, "Line Supervisor", "Male",
         day(1990, 1, 15), "22", "3/8 High Street", "0400 100 003"},
        {ContactJones, 0, "Jones", "Mary", nullptr, nullptr, nullptr, Bolt, "Electrician", "Female", {}, nullptr,
         nullptr, nullptr},
    };
    for (const Person &person : people) {
        // Contact 3001 gets address set 7001 and phone set 8001. Keep the last three digits clear
        // of the other sets: a contact 3100 would land on 7100, the company's own set.
        const qint64 addressSet = 7000 + person.contact % 1000;
        const qint64 phoneSet = 8000 + person.contact % 1000;
        // Gives "Smith, John Mr", or "Jones, Mary" without a title; other names are left out. The
        // incumbent names in fillStructure and the victims in fillSafety repeat these texts by
        // hand and must match them.
        const QString fullName = QStringLiteral("%1, %2%3")
                                     .arg(QString::fromLatin1(person.surname), QString::fromLatin1(person.firstName),
                                          person.title ? u' ' + QString::fromLatin1(person.title) : QString());
        const bool employee = person.staff > 0;
        // SetAddress1 and SetAddress2 name the types 101 and 100 of the address rows below,
        // SetPhone1 and SetPhone2 the types 106 and 105 of the phone rows. A person without a
        // staff row gets them too, but with null set codes.
        addRow("Contact", {{"Code", person.contact},
                           {"FullName", fullName},
                           {"Surname", person.surname},
                           {"FirstName", person.firstName},
                           {"OtherNames", person.otherNames},
                           {"Title", person.title},
                           {"Type", employee ? "HRStaff" : "HROther"},
                           {"Sex", person.sex},
                           {"BirthDate", person.birthDate},
                           {"JobPosition", person.jobPosition},
                           {"CompanyCode", person.company},
                           {"AddressCode", employee ? QVariant(addressSet) : QVariant()},
                           {"PhoneCode", employee ? QVariant(phoneSet) : QVariant()},
                           {"SetAddress1", 101},
                           {"SetAddress2", 100},
                           {"SetPhone1", 106},
                           {"SetPhone2", 105}});
        if (!employee)
            continue;
        addRow("Address", {{"Code", addressSet}, {"Type", 101}, {"Street1", person.street}, {"Suburb", "Frankston"},
                           {"State", "VIC"}, {"PostCode", "3199"}});
        // The business address repeats the company's street, while the type 101 row before it
        // holds the person's home.
        addRow("Address", {{"Code", addressSet}, {"Type", 100}, {"Street1", "12 Foundry Road"},
                           {"Suburb", "Dandenong"}, {"State", "VIC"}, {"PostCode", "3175"}});
        addRow("Phone", {{"Code", phoneSet}, {"Type", 106}, {"AreaCode", "4"}, {"Number", person.mobile}});
        addRow("Phone", {{"Code", phoneSet}, {"Type", 105}, {"AreaCode", "3"}, {"Number", "9555 0100"}});
        // The names repeat those of the contact row. The pay figures agree with one another: 38
        // hours at 52.5 make 1995.0. PositionCount counts the parts of the position text, so
        // "21;22" gives 2; an empty text would still count as 1, so give an employee at least one
        // position.
        addRow("Staff", {{"Code", person.staff},
                         {"ContactCode", person.contact},
                         {"FullName", fullName},
                         {"Surname", person.surname},
                         {"FirstName", person.firstName},
                         {"OtherNames", person.otherNames},
                         {"Title", person.title},
                         {"Initials", person.initials},
                         {"Sex", person.sex},
                         {"BirthDate", person.birthDate},
                         {"HireDate", day(2015, 1, 5)},
                         {"EmploymentType", "Full Time"},
                         {"Class", "Permanent"},
                         {"PositionCurrentCodes", person.currentPositions},
                         {"PositionCount", QString::fromLatin1(person.currentPositions).split(u';').size()},
                         {"RemHoursWorked", 38.0},
                         {"RemHrsWorkedType", UnitHours},
                         {"RemHourlyRate", 52.5},
                         {"RemAvgEarn", 1995.0},
                         {"CompanyCode", Acme},
                         {"CompanyRegCode", RegistrationCode},
                         {"CompanyNameBase", "Acme Manufacturing"},
                         {"LocationCode", Factory},
                         {"SetAddress1", 101},
                         {"SetAddress2", 100},
                         {"SetPhone1", 106},
                         {"SetPhone2", 105},
                         {"SecurityLevel", 100}});
    }

    struct Employment
    {
        qint64 code;
        qint64 staff;
        qint64 holding;
        const char *position;
        QDate from;
        QDate to;
    };
    // Each row follows one holding from fillStructure and repeats its dates: 5002 goes with
    // holding 4004, from 1 January 2016 to 31 December 2017. The outside contact has no row, as
    // there is no staff code to name.
    const Employment employment[] = {
        {5001, StaffSmith, HoldingSmith, "Managing Director", day(2015, 1, 5), {}},
        {5002, StaffBrown, HoldingBrown23, "Quality Officer", day(2016, 1, 1), day(2017, 12, 31)},
        {5003, StaffBrown, HoldingBrown21, "Production Manager", day(2018, 3, 1), {}},
        {5004, StaffBrown, HoldingBrown22, "Line Supervisor", day(2020, 7, 1), {}},
        {5005, StaffNguyen, HoldingNguyen, "Line Supervisor", day(2021, 2, 1), {}},
    };
    // Active depends only on whether an end date is given, not on the clock, so an end date in the
    // future would also make the row inactive.
    for (const Employment &row : employment)
        addRow("Employment", {{"Code", row.code},
                              {"StaffCode", row.staff},
                              {"PositionStaffCode", row.holding},
                              {"PositionDescription", row.position},
                              {"FromDate", row.from},
                              {"ToDate", row.to},
                              {"Active", !row.to.isValid()},
                              {"CompanyCode", Acme}});

    addRow("User", {{"Code", UserCode}, {"Type", "U"}, {"LinkedFlag", true}, {"ContactCode", ContactSmith}});
    // KeyType tells which kind of code Key holds: here 1 goes with a location and 2 with an area.
    addRow("UserAccess", {{"UserCode", UserCode}, {"Key", Factory}, {"KeyType", 1}});
    addRow("UserAccess", {{"UserCode", UserCode}, {"Key", Workshop}, {"KeyType", 2}});
}

// TableCode serves three purposes here: entries of the lists 352 and 365, key counters, and
// case-number counters. The counters have no ParentCode, so the filter of listCursor leaves them
// out.
void HrFixture::fillCodeLists()
{
    // Entered out of DescriptionLong order, so that the list order shows.
    struct Entry
    {
        qint64 code;
        int list;
        const char *description;
        // The code of a unit entry in list 352, or 0 for none.
        qint64 unit;   // ParameterNumber1
        // The size of a unit in hours: 1 for Hours, 8 for Days, 40 for Weeks. It is 0 for the
        // accrual types.
        double factor; // ParameterNumber2
    };
    const Entry entries[] = {
        {UnitWeeks, 352, "Weeks", 0, 40},
        {UnitDays, 352, "Days", 0, 8},
        {UnitHours, 352, "Hours", 0, 1},
        {SickLeave, 365, "Sick Leave", UnitDays, 0},
        {AnnualLeave, 365, "Annual Leave", UnitDays, 0},
        {LongServiceLeave, 365, "Long Service Leave", UnitWeeks, 0},
    };
    // A 0 is stored as null, so the units have no ParameterNumber1 and the accrual types no
    // ParameterNumber2.
    for (const Entry &entry : entries)
        addRow("TableCode", {{"Code", entry.code},
                             {"ParentCode", entry.list},
                             {"DescriptionLong", entry.description},
                             {"DescriptionShort", entry.description},
                             {"ParameterNumber1", entry.unit ? QVariant(entry.unit) : QVariant()},
                             {"ParameterNumber2", entry.factor ? QVariant(entry.factor) : QVariant()}});
    // Key counters, each at the last code the fixture uses.
    const QList<QPair<int, qint64>> counters{{12, 10100}, {13, 3100}, {14, 7300}, {15, 8300}, {16, 10},
                                             {301, 1100},  {303, 5100}, {310, 12},  {311, 23},  {313, 4100}};
    // A counter must not lie below the highest code in use, or a drawn key could meet an existing
    // row. Contacts stand at 3100, above 3006; locations stand at 12, which is the code of
    // Assembly Line itself.
    for (const auto &[counter, last] : counters)
        addRow("TableCode", {{"Code", counter}, {"ParameterNumber1", last}});
    // Holds the last hazard's code and case number together. Both must match the row in
    // fillSafety, 6001 with HZ000123.
    addRow("TableCode", {{"Code", 821},
                         {"DescriptionLong", "Hazard case numbers"},
                         {"ParameterNumber1", Hazard},
                         {"ParameterString2", "HZ000123"}});
    // The same pair for incidents: 6101 with IN000041.
    addRow("TableCode", {{"Code", 822},
                         {"DescriptionLong", "Incident case numbers"},
                         {"ParameterNumber1", Incident},
                         {"ParameterString2", "IN000041"}});
}

// Both events lie shortly before the fixed date of 5 March 2024, and the incident names the hazard
// as its own.
void HrFixture::fillSafety()
{
    addRow("Hazard", {{"Code", Hazard},
                      {"Description", "Loose guard rail"},
                      {"CaseCode", "HZ000123"},
                      {"AreaCode", Workshop},
                      {"ReportDate", day(2024, 2, 20)},
                      {"ReportBy", ContactNguyen},
                      {"Active", true}});
    // The three Victim fields are parallel lists joined by "; ". The second part of each belongs
    // to one person: Jones, Mary, of Bolt Contractors, with the right knee.
    addRow("Incident", {{"Code", Incident},
                        {"Description", "Forklift collision"},
                        {"CaseCode", "IN000041"},
                        {"AreaCode", Workshop},
                        {"HazardCode", Hazard},
                        {"OccurDate", day(2024, 2, 28)},
                        {"Active", true},
                        {"RegisterFlag", false},
                        {"Victim", "Brown, Ann Ms; Jones, Mary"},
                        {"VictimCompany", "Acme Manufacturing; Bolt Contractors"},
                        {"VictimBodyPart", "Left hand; Right knee"}});
    // These rows give the victims by contact code, in the order of the incident's joined texts.
    // Change a person or body part in both places.
    addRow("IncidentEmployee",
           {{"Code", VictimBrown}, {"IncidentCode", Incident}, {"ContactCode", ContactBrown}, {"BodyParts", "Left hand"}});
    addRow("IncidentEmployee",
           {{"Code", VictimJones}, {"IncidentCode", Incident}, {"ContactCode", ContactJones}, {"BodyParts", "Right knee"}});
}

// Leaves the folder fields at their defaults. Being static, it needs only a TestDatabase and no
// fixture.
LocationSettings HrFixture::serverLocation(const TestDatabase &data)
{
    LocationSettings location;
    const Engine::ServerSettings &server = data.serverSettings();
    location.RemoteHost = server.host;
    location.serverPort = server.port;
    location.serverDatabase = server.database;
    location.serverUser = server.user;
    location.serverPassword = server.password;
    return location;
}

// Fills either the server fields or the folders, not both. Without a server, the three folder
// fields name the same folder.
LocationSettings HrFixture::locationSettings() const
{
    if (m_data->isPostgres())
        return serverLocation(*m_data);
    LocationSettings location;
    location.CommonDir = m_data->folder();
    location.CustomDir = m_data->folder();
    location.EmailDir = m_data->folder();
    return location;
}
