// Entries added from lookups and whole deletions on the fixture: the right to add, the add
// question, the new-contact dialog and its duplicate question; contacts and companies deleted
// with their sets or not at all, and a report's own field rows.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/associations/DependencyCheck.h"
#include "data/contacts/ContactDuplicates.h"
#include "data/contacts/Deletions.h"
#include "data/lookups/ContactDialog.h"
#include "data/lookups/LookupControl.h"
#include "data/lookups/NotInList.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/CommonDataShare.h"
#include "shared/OptionValues.h"

#include <QTest>

using namespace Engine;
using namespace CommonData;

namespace {

// A lookup without a widget: it hands out the list and, if there is one, the bound field, and
// records what it is told to show. It holds the list by reference and the bound data set by plain
// pointer, so both must outlive it. A null data set makes it an unbound lookup.
class ScriptedLookup : public LookupControl
{
public:
    ScriptedLookup(DataSet &list, QString field, DataSet *bound = nullptr, QString boundField = {})
        : m_list(list)
        , m_field(std::move(field))
        , m_bound(bound)
        , m_boundField(std::move(boundField))
    {
    }
    DataSet &lookupDataSet() const override { return m_list; }
    QString lookupField() const override { return m_field; }
    DataSet *dataSet() const override { return m_bound; }
    QString dataField() const override { return m_boundField; }
    // Only recorded: neither this nor setValue touches the bound field, so a value found there was
    // written by the code under test.
    void setText(const QString &text) override { texts << text; }
    void setValue(const QString &value) override { values << value; }

    QStringList texts;
    QStringList values;

private:
    DataSet &m_list;
    QString m_field;
    DataSet *m_bound;
    QString m_boundField;
};

// The factory makes a new dialog for each request and the test never gets hold of it. Script and
// record are therefore static, and init() sets result and extra back between tests.
class ScriptedContactDialog : public ContactDialog
{
public:
    static inline QStringList shown; // the three texts Execute was given
    // 1 accepts the dialog; the cancel case uses 2.
    static inline int result = 1;
    static inline ContactDialogValues extra;

    // extra is copied first and the three names are then written over it, so a test can use it
    // only for the remaining values. shown keeps the texts as they came, blanks included, while
    // the values are trimmed.
    int Execute(const QString &surname, const QString &firstName, const QString &title) override
    {
        shown = {surname, firstName, title};
        m_values = extra;
        m_values.surname = surname.trimmed();
        m_values.firstName = firstName.trimmed();
        m_values.title = title.trimmed();
        return result;
    }
    ContactDialogValues values() const override { return m_values; }

private:
    ContactDialogValues m_values;
};

// Notes the contacts whose pending mail was to be cancelled. It is installed by address, so a test
// must uninstall it before the object goes out of scope.
class RecordingEmail : public EmailServices
{
public:
    void CancelPendingForContact(qint64 code, Engine::Database *) override { cancelled << code; }
    QList<qint64> cancelled;
};

} // namespace

// Before each test init() builds a fresh fixture and grants every right, and a test then takes
// away or scripts just what it is about. The service builders join real data functions to the
// fixture's cursors. The counters and lists show which steps were reached, so a refusal can be
// told from an addition that was undone.
class TestLookupsDeletions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void withoutTheRightNothingIsAdded();
    void blankTextAddsNothing();
    void noKeepsTheTextOrRestoresIt();
    void yesAddsTheEntry_data();
    void yesAddsTheEntry();
    void contactFromTheDialog();
    void duplicateAnsweredNoCreatesNothing();

    void companyWithContactsIsRefusedFirst();
    void companyDeletedWithItsSets();
    void contactDeletedWithItsWholeSets();
    void contactDeletionJoinsTheCallersTransaction();
    void lockedPhoneRowLeavesEverything();
    void unknownCodesDeleteNothing();
    void dependencyFoundKeepsTheContact();
    void reportDeletesOnlyItsOwnFieldRows();

private:
    CodeListEntryServices codeListServices();
    ContactEntryServices contactServices();
    DeletionCursors deletionCursors();
    qint64 count(const QString &table, const QString &field, qint64 value);

    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TtvnDBISAMTable> m_titles;
    // Counts the requests for a new key. 0 proves that a refusal came before a code was used up.
    int m_keyDraws = 0;
    QList<qint64> m_accruals;
    // Table, code and mode of each dependency check, in the order they were made.
    QList<std::tuple<QString, qint64, QString>> m_dependencyCalls;
    bool m_dependencyAnswer = false;
};

void TestLookupsDeletions::init()
{
    m_fixture = std::make_unique<HrFixture>();
    // One letter for each right, all set to Y.
    AdministrationServices::values().UserRights = QString(Rights::Length, QLatin1Char('Y'));
    MainWindowServices::values().NewContactType = QStringLiteral("HROther");
    OptionValues::setBoolean(OptionValues::store(), QStringLiteral("genNewContact"), true);
    // The list under parent code 30, to which the tests add titles.
    m_titles = m_fixture->listCursor(30);
    m_keyDraws = 0;
    m_accruals.clear();
    m_dependencyCalls.clear();
    m_dependencyAnswer = false;
    // The check is installed globally and captures this test object, so cleanup() has to take it
    // out again. It answers whatever m_dependencyAnswer holds at the time of the call, which lets
    // a test change the answer later.
    CustomData::installDependencyCheck([this](const QString &table, qint64 code, bool, const QString &mode) {
        m_dependencyCalls << std::make_tuple(table, code, mode);
        return m_dependencyAnswer;
    });
    ContactDialog::setFactory([] { return std::make_unique<ScriptedContactDialog>(); });
    ScriptedContactDialog::result = 1;
    ScriptedContactDialog::extra = {};
}

// The global hooks go first, so neither the scripted dialog nor the captured test object is used
// after the test. The titles cursor came from the fixture and is released before it.
void TestLookupsDeletions::cleanup()
{
    ContactDialog::setFactory({});
    CustomData::installDependencyCheck({});
    AdministrationServices::values().UserRights.clear();
    m_titles.reset();
    m_fixture.reset();
}

// Bundles the key source, the code table and the callback that receives the code of a new leave
// type. The draw is counted before the key is fetched, so a failed draw would count as well.
CodeListEntryServices TestLookupsDeletions::codeListServices()
{
    return {[this] {
                ++m_keyDraws;
                return CommonDataShare::GetUniqueKey(m_fixture->keyCursors().checkKey, m_fixture->table("TableCode"),
                                                     12, QStringLiteral("TableCode"), QStringLiteral("DBCommon"),
                                                     QStringLiteral("sesDBCommon"), CommonDataShare::NextKey, 1, false);
            },
            m_fixture->table("TableCode"), [this](qint64 code) { m_accruals << code; }};
}

// The duplicate search and the creation are the real functions, run against the fixture's tables.
// Only the dialog and the answers are scripted.
ContactEntryServices TestLookupsDeletions::contactServices()
{
    return {[](qint64 exclude, const QString &surname, const QString &firstName) {
                return checkContactDuplication(exclude, surname, firstName, QStringLiteral("DBCommon"),
                                               QStringLiteral("sesDBCommon"));
            },
            [this](const QString &type, const QString &name, qint64 company) {
                return CommonDataShare::ContactNewEntryShare(type, name, company, m_fixture->contactCursors(), false,
                                                             false);
            },
            m_fixture->table("Contact")};
}

// The members are filled by position, so the order matters. The Contact table is passed twice, in
// the first and the fifth place.
DeletionCursors TestLookupsDeletions::deletionCursors()
{
    return {m_fixture->table("Contact"), m_fixture->table("Company"),      m_fixture->table("Address"),
            m_fixture->table("Phone"),   m_fixture->table("Contact"),      m_fixture->table("Registration")};
}

// Uses a new cursor with its own filter, so the filters and positions of the shared cursors stay
// as they are. The value goes into the filter without quotes, which suits numeric fields only.
qint64 TestLookupsDeletions::count(const QString &table, const QString &field, qint64 value)
{
    auto fresh = m_fixture->newCursor(table);
    fresh->setFilter(QStringLiteral("%1 = %2").arg(field).arg(value));
    fresh->setFiltered(true);
    return fresh->recordCount();
}

// Goes through all four ways to add an entry with the right withdrawn. Each must clear accept
// without a question and without drawing a key.
void TestLookupsDeletions::withoutTheRightNothingIsAdded()
{
    QString rights(Rights::Length, QLatin1Char('Y'));
    rights[Rights::AddToDropdownLists] = QLatin1Char('N');
    AdministrationServices::values().UserRights = rights;
    ScriptedLookup lookup(*m_titles, "DescriptionLong");
    // accept starts as true, so the false seen afterwards must have been written by the call.
    bool accept = true;
    NotInList(lookup, "Dr", accept, codeListServices());
    QVERIFY(!accept);
    accept = true;
    NotInListChoice(lookup, "Dr", accept, codeListServices());
    QVERIFY(!accept);
    accept = true;
    CompanyNotInList(lookup, "Crane Hire", accept, [](const QString &) -> qint64 { return 99; });
    QVERIFY(!accept);
    accept = true;
    ContactNotInList(0, lookup, "Brown, Anne, Ms", accept, contactServices());
    QVERIFY(!accept);
    // Any letter but Y refuses.
    rights[Rights::AddToDropdownLists] = QLatin1Char('X');
    AdministrationServices::values().UserRights = rights;
    NotInList(lookup, "Dr", accept, codeListServices());
    QVERIFY(!accept);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
    QCOMPARE(m_keyDraws, 0);
}

void TestLookupsDeletions::blankTextAddsNothing()
{
    ScriptedLookup lookup(*m_titles, "DescriptionLong");
    bool accept = true;
    // Blanks alone count as no text. The next call goes straight to NotInListProcess, so the rule
    // must hold there too and not just in its caller.
    NotInList(lookup, "  ", accept, codeListServices());
    QVERIFY(!accept);
    NotInListProcess(lookup, "", accept, 6, codeListServices());
    QVERIFY(!accept);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
    QCOMPARE(m_keyDraws, 0);
}

// The same answer has two outcomes. NotInList accepts and leaves the typed text alone, while
// NotInListChoice refuses and puts back the text of the list's current row.
void TestLookupsDeletions::noKeepsTheTextOrRestoresIt()
{
    const int before = m_titles->recordCount();
    // Puts the list on a known row, whose text the second call is expected to restore.
    m_titles->first();
    const QString current = m_titles->fieldByName("DescriptionLong")->asString();
    ScriptedLookup lookup(*m_titles, "DescriptionLong");
    bool accept = false;
    // Answers are queued before the call that asks, one for each question.
    m_fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
    NotInList(lookup, "Dr", accept, codeListServices());
    QVERIFY(accept);
    QVERIFY(lookup.texts.isEmpty());
    m_fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
    NotInListChoice(lookup, "Dr", accept, codeListServices());
    QVERIFY(!accept);
    QCOMPARE(lookup.texts, QStringList{current});
    QCOMPARE(m_titles->recordCount(), before);
    QCOMPARE(m_keyDraws, 0);
    QCOMPARE(m_fixture->ui.dialogs.first().caption, QStringLiteral("Dr is not in table"));
}

void TestLookupsDeletions::yesAddsTheEntry_data()
{
    QTest::addColumn<QString>("lookupField");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<QString>("component");
    QTest::newRow("text into the bound field") << "DescriptionLong" << true << "TStaff";
    QTest::newRow("text into an unbound lookup") << "DescriptionLong" << false << "";
    QTest::newRow("code into the bound field") << "Code" << true << "TStaff";
    QTest::newRow("code into an unbound lookup") << "Code" << false << "";
    // Only this component name makes the new code a leave type that is also reported to the
    // accrual callback.
    QTest::newRow("a new leave type") << "Code" << true << "TStaffLeave";
}

void TestLookupsDeletions::yesAddsTheEntry()
{
    QFETCH(QString, lookupField);
    QFETCH(bool, bound);
    QFETCH(QString, component);
    // This Leave row only supplies a bound field and a component name. It is cancelled at the end
    // and never stored.
    auto row = m_fixture->newCursor("Leave");
    row->setName(component);
    row->append();
    // A lookup on Code fills the numeric LeaveCode, and one on the description fills the text
    // field Reason.
    const QString field = lookupField == "Code" ? "LeaveCode" : "Reason";
    ScriptedLookup lookup(*m_titles, lookupField, bound ? row.get() : nullptr, field);
    const int before = m_titles->recordCount();
    bool accept = false;
    NotInList(lookup, "Professor of Engineering", accept, codeListServices());
    QVERIFY(accept);
    QCOMPARE(m_titles->recordCount(), before + 1);
    QVERIFY(m_titles->locate("DescriptionLong", "Professor of Engineering"));
    const qint64 code = m_titles->fieldByName("Code")->asInteger();
    QVERIFY(code > 0);
    QCOMPARE(m_titles->fieldByName("ParentCode")->asInteger(), 30);
    QCOMPARE(m_titles->fieldByName("Protected")->asString(), QStringLiteral("DMN"));
    // The short description is the first ten characters of the long one: the nine letters of
    // Professor and the blank after it.
    QCOMPARE(m_titles->fieldByName("DescriptionShort")->asString(), QStringLiteral("Professor "));
    // What is handed back follows the lookup's own field: the new key for Code, otherwise the
    // typed text.
    const QVariant expected = lookupField == "Code" ? QVariant(code) : QVariant("Professor of Engineering");
    // With a bound field the value goes straight into the record and setValue is not called.
    // Without one the control is the only place to put it.
    if (bound) {
        QCOMPARE(row->fieldByName(field)->value().toString(), expected.toString());
        QVERIFY(lookup.values.isEmpty());
    } else {
        QCOMPARE(lookup.values, QStringList{expected.toString()});
    }
    QCOMPARE(m_accruals, component == "TStaffLeave" ? QList<qint64>{code} : QList<qint64>{});
    row->cancel();
}

void TestLookupsDeletions::contactFromTheDialog()
{
    auto staff = m_fixture->newCursor("Emergency");
    staff->setName("TStaffEmergency");
    staff->append();
    // Code and Type are filled in because the call posts this row, as the Browse state below
    // shows.
    staff->fieldByName("Code")->setValue(HrFixture::StaffNguyen);
    staff->fieldByName("Type")->setValue(1);
    ScriptedLookup lookup(m_fixture->table("Contact"), "Code", staff.get(), "ContactCode");
    ScriptedContactDialog::extra.preferredName = "Annie";
    // Acme is passed in as the company but the dialog returns Bolt. The stored contact must follow
    // the dialog.
    ScriptedContactDialog::extra.companyCode = HrFixture::Bolt;
    ScriptedContactDialog::extra.birthDate = "2001-02-03";
    bool accept = false;
    ContactNotInList(HrFixture::Acme, lookup, "Brownlow, Anne, Ms", accept, contactServices());
    QVERIFY(accept);
    // The typed text is split at its commas and the parts reach the dialog with their leading
    // blanks.
    QCOMPARE(ScriptedContactDialog::shown, (QStringList{"Brownlow", " Anne", " Ms"}));
    QCOMPARE(lookup.texts, QStringList{"Brownlow,Anne Ms"});
    const qint64 code = staff->fieldByName("ContactCode")->asInteger();
    QVERIFY(code > 0);
    // The row was appended above, so Browse means the call posted it together with the new
    // contact's code.
    QCOMPARE(staff->state(), DataSetState::Browse);
    QCOMPARE(m_fixture->stored("Contact", code, "Surname").toString(), QStringLiteral("Brownlow"));
    QCOMPARE(m_fixture->stored("Contact", code, "Title").toString(), QStringLiteral("Ms"));
    QCOMPARE(m_fixture->stored("Contact", code, "PreferredName").toString(), QStringLiteral("Annie"));
    QCOMPARE(m_fixture->stored("Contact", code, "CompanyCode").toLongLong(), HrFixture::Bolt);
    QCOMPARE(m_fixture->stored("Contact", code, "BirthDate").toDate(), QDate(2001, 2, 3));
    QCOMPARE(m_fixture->stored("Contact", code, "Type").toString(), QStringLiteral("HROther"));
}

// The scripted dialog accepts, so the single question asked is the one about the duplicate.
// Answering No must leave the number of contacts unchanged.
void TestLookupsDeletions::duplicateAnsweredNoCreatesNothing()
{
    const int before = m_fixture->newCursor("Contact")->recordCount();
    ScriptedLookup lookup(m_fixture->table("Contact"), "Code");
    m_fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
    bool accept = true;
    ContactNotInList(0, lookup, "Brown, Ann, Ms", accept, contactServices());
    QVERIFY(!accept);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs.first().caption, QStringLiteral("Confirmation"));
    QVERIFY(m_fixture->ui.dialogs.first().text.contains("Brown, Ann Ms"));
    QVERIFY(m_fixture->ui.dialogs.first().text.contains("Are you sure you want to add contact?"));
    QCOMPARE(m_fixture->newCursor("Contact")->recordCount(), before);
    // A cancelled dialog creates nothing and asks nothing more.
    ScriptedContactDialog::result = 2;
    // A text without commas is handled too. The count of one is the dialog from the first half, so
    // nothing was asked after the cancel.
    ContactNotInList(0, lookup, "Zed", accept, contactServices());
    QVERIFY(!accept);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
}

// Bolt fails on its linked contacts and Acme on its registration. Both are turned away with a
// message before the dependency check is called at all.
void TestLookupsDeletions::companyWithContactsIsRefusedFirst()
{
    QVERIFY(!CompanyDelete(HrFixture::Bolt, deletionCursors()));
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs.first().lines.value(1), QStringLiteral("(C6) Cannot delete a Company with linked Contacts!"));
    QVERIFY(m_dependencyCalls.isEmpty());
    QVERIFY(!CompanyDelete(HrFixture::Acme, deletionCursors()));
    QCOMPARE(m_fixture->ui.dialogs.last().lines.value(1), QStringLiteral("(C5) Cannot delete a registered Company!"));
    QVERIFY(m_dependencyCalls.isEmpty());
    QCOMPARE(count("Company", "Code", HrFixture::Bolt), 1);
}

void TestLookupsDeletions::companyDeletedWithItsSets()
{
    // A company of its own with no contacts and no registration, so it gets past both refusals and
    // reaches the dependency check.
    m_fixture->addRow("Company", {{"Code", 5}, {"Name", "Crane Hire"}, {"AddressCode", 7900}, {"PhoneCode", 8900}});
    // Three addresses share the code 7900 and differ only in type. Deleting just the first match
    // would leave two behind.
    for (int type : {100, 110, 111})
        m_fixture->addRow("Address", {{"Code", 7900}, {"Type", type}, {"Street1", "1 Dock Road"}});
    m_fixture->addRow("Phone", {{"Code", 8900}, {"Type", 115}, {"Number", "9555 0199"}});
    // Found dependants keep it; the default check fails closed.
    m_dependencyAnswer = true;
    QVERIFY(!CompanyDelete(5, deletionCursors()));
    // Passing an empty function brings the default check back.
    CustomData::installDependencyCheck({});
    QVERIFY(!CompanyDelete(5, deletionCursors()));
    QCOMPARE(count("Company", "Code", 5), 1);
    // Neither refusal raised a dialog, so the user is asked to confirm only once no dependants are
    // found.
    QVERIFY(m_fixture->ui.dialogs.isEmpty());

    CustomData::installDependencyCheck([](const QString &, qint64, bool, const QString &) { return false; });
    // Cancel keeps the company and OK deletes it, so the confirmation really decides. Its text
    // names the company at stake.
    m_fixture->ui.answers << DialogAnswer{DialogResult::Cancel, {}};
    QVERIFY(!CompanyDelete(5, deletionCursors()));
    QVERIFY(m_fixture->ui.dialogs.first().text.contains("Crane Hire"));
    QCOMPARE(count("Company", "Code", 5), 1);
    m_fixture->ui.answers << DialogAnswer{DialogResult::Ok, {}};
    QVERIFY(CompanyDelete(5, deletionCursors()));
    QCOMPARE(count("Company", "Code", 5), 0);
    QCOMPARE(count("Address", "Code", 7900), 0);
    QCOMPARE(count("Phone", "Code", 8900), 0);
}

void TestLookupsDeletions::contactDeletedWithItsWholeSets()
{
    const qint64 addressSet = 7001, phoneSet = 8001; // Smith's
    // Adds a further type to Smith's address set, so the deletion has to clear by code and not by
    // a fixed list of types.
    m_fixture->addRow("Address", {{"Code", addressSet}, {"Type", 105}, {"Street1", "PO Box 9"}});
    RecordingEmail email;
    EmailServices::install(&email);
    // With true and then false as its flags the deletion asks nothing and skips the dependency
    // check, as the empty lists below confirm.
    const bool deleted = ContactDelete(HrFixture::ContactSmith, "HR", true, false, deletionCursors());
    // Uninstalled before the first check, because a failing QVERIFY returns at once and would
    // leave the global pointer on a dead local object.
    EmailServices::install(nullptr);
    QVERIFY(deleted);
    QVERIFY(!AppState::instance().starting);
    QCOMPARE(count("Contact", "Code", HrFixture::ContactSmith), 0);
    QCOMPARE(count("Address", "Code", addressSet), 0);
    QCOMPARE(count("Phone", "Code", phoneSet), 0);
    QCOMPARE(count("Address", "Code", 7002), 2); // Brown's untouched
    QCOMPARE(email.cancelled, QList<qint64>{HrFixture::ContactSmith});
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
    QVERIFY(m_dependencyCalls.isEmpty());
}

// Inside a caller's transaction the deletion is part of the caller's unit: it neither fails on
// a second start nor commits on its own, so the caller's rollback brings the contact back.
void TestLookupsDeletions::contactDeletionJoinsTheCallersTransaction()
{
    // Taken from the Contact cursor itself, so the transaction opened here is on the same database
    // the deletion works with.
    Engine::Database &database = *m_fixture->table("Contact").database();
    database.startTransaction();
    const bool deleted = ContactDelete(HrFixture::ContactSmith, "HR", true, false, deletionCursors());
    // Has to be asked before the rollback: a deletion that committed on its own would already have
    // closed the transaction.
    QVERIFY(database.inTransaction());
    database.rollback();
    QVERIFY(deleted);
    QCOMPARE(count("Contact", "Code", HrFixture::ContactSmith), 1);
    // Both of Smith's phone rows are back as well, so his set was part of the same unit.
    QCOMPARE(count("Phone", "Code", 8001), 2);
}

// A row held in edit by a second cursor makes the deletion fail partway. Contact, addresses and
// phones must then all still be there.
void TestLookupsDeletions::lockedPhoneRowLeavesEverything()
{
    auto otherProgram = m_fixture->newCursor("Phone");
    QVERIFY(otherProgram->locate("Code;Type", {8002, 105}));
    otherProgram->edit();
    RecordingEmail email;
    EmailServices::install(&email);
    // OK is queued so that the deletion gets past its confirmation and runs into the locked row.
    m_fixture->ui.answers << DialogAnswer{DialogResult::Ok, {}};
    const bool deleted = ContactDelete(HrFixture::ContactBrown, "Common", false, true, deletionCursors());
    EmailServices::install(nullptr);
    // The lock is released before the checks, so one that fails does not leave the row held.
    otherProgram->cancel();
    QVERIFY(!deleted);
    // From Common the check runs twice, as Master and then as Other. From HR, as the test with
    // Jones shows, it runs once as Other.
    QCOMPARE(m_dependencyCalls.size(), 2);
    QCOMPARE(std::get<2>(m_dependencyCalls.at(0)), QStringLiteral("Master"));
    QCOMPARE(std::get<2>(m_dependencyCalls.at(1)), QStringLiteral("Other"));
    QCOMPARE(m_fixture->ui.dialogs.last().lines.value(1), QStringLiteral("(C4) Problem trying to delete Contact"));
    QCOMPARE(count("Contact", "Code", HrFixture::ContactBrown), 1);
    QCOMPARE(count("Address", "Code", 7002), 2);
    QCOMPARE(count("Phone", "Code", 8002), 2);
    // Pending mail must not be cancelled for a contact that stays, so the failed deletion may not
    // have reached that step.
    QVERIFY(email.cancelled.isEmpty());
    // The shared cursor must remain usable after the failure and still find the contact.
    QVERIFY(m_fixture->table("Contact").locate("Code", HrFixture::ContactBrown));
}

void TestLookupsDeletions::unknownCodesDeleteNothing()
{
    const int contacts = m_fixture->newCursor("Contact")->recordCount();
    const int companies = m_fixture->newCursor("Company")->recordCount();
    // Zero, a negative code and one that is simply absent are treated alike.
    for (qint64 code : {qint64(0), qint64(-4), qint64(99999)}) {
        m_fixture->ui.dialogs.clear();
        QVERIFY(!ContactDelete(code, "Common", false, true, deletionCursors()));
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QCOMPARE(m_fixture->ui.dialogs.first().lines.value(1), QStringLiteral("(C3) Cannot find Contact"));
        QVERIFY(!ContactDelete(code, "HR", true, false, deletionCursors()));
        // Still the one dialog from the call above: with its last flag false ContactDelete fails
        // silently. CompanyDelete has no such flag and adds the second.
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QVERIFY(!CompanyDelete(code, deletionCursors()));
        QCOMPARE(m_fixture->ui.dialogs.size(), 2);
        QVERIFY(m_fixture->ui.dialogs.last().text.contains("CommonData.CompanyDelete"));
    }
    QCOMPARE(m_fixture->newCursor("Contact")->recordCount(), contacts);
    QCOMPARE(m_fixture->newCursor("Company")->recordCount(), companies);
    QVERIFY(m_dependencyCalls.isEmpty());
}

// A dependant found stops the deletion after a single check. No confirmation is asked, as the
// answer could not matter.
void TestLookupsDeletions::dependencyFoundKeepsTheContact()
{
    m_dependencyAnswer = true;
    QVERIFY(!ContactDelete(HrFixture::ContactJones, "HR", false, true, deletionCursors()));
    QCOMPARE(m_dependencyCalls.size(), 1);
    QCOMPARE(std::get<2>(m_dependencyCalls.first()), QStringLiteral("Other"));
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
    QCOMPARE(count("Contact", "Code", HrFixture::ContactJones), 1);
}

void TestLookupsDeletions::reportDeletesOnlyItsOwnFieldRows()
{
    // Both reports get the same two field names, so only the number tells their rows apart.
    for (int number : {1, 2}) {
        m_fixture->addRow("Report", {{"Number", number}, {"Name", QStringLiteral("Report %1").arg(number)}});
        for (const char *field : {"Surname", "FirstName"})
            m_fixture->addRow("ReportFields", {{"Number", number}, {"FieldName", field}, {"Order", 1}});
    }
    auto reports = m_fixture->newCursor("Report");
    auto fields = m_fixture->newCursor("ReportFields");
    // The filter hides the rows of report 1, which is about to be deleted. The handler must reach
    // them all the same and then put the filter back.
    fields->setFilter("Number = 2"); // whatever the screen shows
    fields->setFiltered(true);
    // The lambda holds fields by reference, so that cursor must stay alive for as long as reports
    // can delete a row.
    reports->beforeDelete = [&fields](DataSet &report) { TcomReportBeforeDelete(report, *fields); };
    QVERIFY(reports->locate("Number", 1));
    reports->deleteRecord();
    QCOMPARE(count("Report", "Number", 1), 0);
    QCOMPARE(count("ReportFields", "Number", 1), 0);
    QCOMPARE(count("ReportFields", "Number", 2), 2);
    QCOMPARE(fields->filter(), QStringLiteral("Number = 2"));

    // A field row another program holds refuses the report's deletion.
    auto otherProgram = m_fixture->newCursor("ReportFields");
    QVERIFY(otherProgram->locate("Number;FieldName", {2, "Surname"}));
    otherProgram->edit();
    QVERIFY(reports->locate("Number", 2));
    // The exception from beforeDelete stops the report's own deletion. Only the Surname row is
    // locked, yet the FirstName row must survive too, so the field rows go together or not at all.
    QVERIFY_THROWS_EXCEPTION(Abort, reports->deleteRecord());
    otherProgram->cancel();
    QCOMPARE(count("Report", "Number", 2), 1);
    QCOMPARE(count("ReportFields", "Number", 2), 2);
    QVERIFY(m_fixture->ui.dialogs.last().text.contains("CommonData.TcomReportBeforeDelete"));
}

QTEST_GUILESS_MAIN(TestLookupsDeletions)
#include "tst_lookupsdeletions.moc"
