// Web logins: names by the option's scheme made unique, logins saved with hashed passwords, the
// disable date after a termination, the password policy of the web settings, random passwords of
// the policy and the automatic login of a program user's employee.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "shared/WebPasswords.h"
#include "data/weblogins/WebLogins.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/WebLoginServices.h"
#include "shared/LocationFile.h"
#include "shared/OptionValues.h"
#include "shared/PasswordHash.h"
#include "shared/Scramblers.h"

#include <QTest>

namespace {

// The employee that init adds for these tests, with contact code 3004, no payroll key and no
// login.
constexpr qint64 StaffJones = 1004;

} // namespace

// The tests call the web login functions through the cursors of m_custom and check the outcome
// through fresh cursors on the stored table, so a change that was never posted is not taken for a
// saved one. Failures show in two ways: some calls throw an EngineError, others only leave a text
// in LastError. Each test starts without logins.
class TestWebLogins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void nameFollowsTheFirstSchemeOn_data();
    void nameFollowsTheFirstSchemeOn();
    void takenNamesGetTheNextNumber();
    void aNameTakenMeanwhileGivesTheNextOne();
    void aBlankPayrollKeyNamesTheEmployee();
    void aNewLoginGetsTheDefaultsAndAHashedPassword();
    void theReminderAnswerAndEveryPasswordAreHashed();
    void anEmptyNameIsRefused();
    void anUpdateFindsThePreviousNameInAnyCase();
    void anUnknownPreviousNameIsReported();
    void theDisableDateFollowsTheTermination();
    void thePolicyComesFromTheSettings_data();
    void thePolicyComesFromTheSettings();
    void newPasswordsMeetThePolicy_data();
    void newPasswordsMeetThePolicy();
    void aProgramUsersEmployeeGetsALogin();
    void noLoginWhenOffUnlinkedOrThereAlready();

private:
    LocationSettings settings() const;
    // Every call returns a new Cursors whose data sets are still those of m_custom. A test can
    // therefore set users in its own copy without affecting later calls, but moving a cursor or
    // hooking an event acts on the shared data set.
    WebLogins::Cursors cursors() { return WebLogins::cursorsOf(*m_custom); }
    Engine::DataSet &staffOn(qint64 code);
    QVariant login(const QString &name, const char *field);
    int loginCount();

    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
};

void TestWebLogins::init()
{
    m_fixture = std::make_unique<HrFixture>();
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    m_fixture->addRow("Staff", {{"Code", StaffJones}, {"ContactCode", 3004}, {"Surname", "Jones"}, {"FirstName", "Mary"},
                                {"FullName", "Jones, Mary"}});
    // The counter behind the number scheme: it stands at 41, so the next name made from it is 42.
    m_fixture->addRow("TableCode", {{"Code", 19}, {"ParameterNumber1", 41}});
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(settings());
    QVERIFY(m_custom->create());
    // LastError outlives a test, and several tests check that it is empty or holds a certain text.
    TovrinCommon::LastError.clear();
}

void TestWebLogins::cleanup()
{
    m_common->dataSet("TcomCheckKey").close();
    // The modules are released before the fixture whose tables they have open.
    m_custom.reset();
    m_common.reset();
    m_fixture.reset();
}

LocationSettings TestWebLogins::settings() const
{
    return m_fixture->locationSettings();
}

// Moves the shared staff cursor to the employee and returns it. A reference from an earlier call
// is the same data set and moves along, so it must not be used for the former employee afterwards.
// A missing employee ends the whole program, since no check after it would mean anything.
Engine::DataSet &TestWebLogins::staffOn(qint64 code)
{
    Engine::DataSet &staff = cursors().staff;
    staff.open();
    staff.refresh();
    if (!staff.locate("Code", code))
        qFatal("no employee %lld", code);
    return staff;
}

// Reads one field of a stored login through a new cursor, independent of where the module's own
// cursor stands. The result is null both when no login has the name and when the field is empty,
// so a test for an empty field first needs proof that the row exists.
QVariant TestWebLogins::login(const QString &name, const char *field)
{
    auto fresh = m_fixture->newCursor("WebLogin");
    const QVariantList found = fresh->lookup("UserName", {name}, QLatin1String(field));
    return found.isEmpty() ? QVariant() : found.first();
}

int TestWebLogins::loginCount()
{
    return m_fixture->newCursor("WebLogin")->recordCount();
}

// Each row lists only the options that differ from the defaults. The surname scheme is on by
// default and comes first, so the rows for another scheme have to switch it off with webSFS=0.
void TestWebLogins::nameFollowsTheFirstSchemeOn_data()
{
    QTest::addColumn<QStringList>("options"); // key=value
    QTest::addColumn<QString>("payrollKey");
    QTest::addColumn<QString>("name");
    // Jones, Mary: three letters of the surname and two of the first name give JON + MA.
    QTest::newRow("defaults: surname 3, first name 2") << QStringList() << "" << "JONMA";
    // A length beyond the name takes the whole name: 10 letters asked of JONES give its 5.
    QTest::newRow("surname only") << QStringList{"webSFF=0", "webSFSLts=10"} << "" << "JONES";
    // The order is turned round here: four letters of MARY, then one of JONES.
    QTest::newRow("first name first") << QStringList{"webSFS=0", "webFSF=1", "webFSFLts=4", "webFSS=1", "webFSSLts=1"}
                                      << "" << "MARYJ";
    QTest::newRow("number") << QStringList{"webSFS=0", "webUniqueNbr=1"} << "" << "42";
    // The key is trimmed and put in upper case.
    QTest::newRow("payroll key") << QStringList{"webSFS=0", "webPayrollKey=1"} << "  pk9 " << "PK9";
    // With no scheme on, the name is empty and no error is raised.
    QTest::newRow("no scheme") << QStringList{"webSFS=0"} << "" << "";
}

void TestWebLogins::nameFollowsTheFirstSchemeOn()
{
    QFETCH(QStringList, options);
    QFETCH(QString, payrollKey);
    QFETCH(QString, name);
    for (const QString &option : options) {
        const QStringList pair = option.split(u'=');
        OptionValues::setText(m_fixture->options(), pair.at(0), pair.at(1));
    }
    Engine::DataSet &staff = staffOn(StaffJones);
    // An empty column leaves the employee without a payroll key, as init added it.
    if (!payrollKey.isEmpty()) {
        staff.edit();
        staff.fieldByName("PayrollKey")->setAsString(payrollKey);
        staff.post();
    }
    QCOMPARE(WebLogins::MakeWebLoginName(cursors(), staff), name);
    // Only the number scheme yields 42. It must also store the number it used, or the next
    // employee would be given the same one.
    if (name == "42")
        QCOMPARE(m_fixture->stored("TableCode", 19, "ParameterNumber1").toLongLong(), 42);
}

void TestWebLogins::takenNamesGetTheNextNumber()
{
    Engine::DataSet &staff = staffOn(StaffJones);
    // Saved in lower case to show that a name counts as taken in any case. It goes to Smith
    // because an employee can have only one login and Jones must stay without.
    WebLogins::SaveWebLogin(cursors(), "jonma", QString(), true, HrFixture::StaffSmith, "x");
    QCOMPARE(WebLogins::MakeWebLoginName(cursors(), staff), QStringLiteral("JONMA1"));
    WebLogins::SaveWebLogin(cursors(), "JONMA1", QString(), true, HrFixture::StaffBrown, "x");
    QCOMPARE(WebLogins::MakeWebLoginName(cursors(), staff), QStringLiteral("JONMA2"));
    QVERIFY(WebLogins::WebLoginExists(cursors(), "JonMa"));
    // Making a name reserves nothing: JONMA2 was proposed just above but does not exist until it
    // is saved.
    QVERIFY(!WebLogins::WebLoginExists(cursors(), "JONMA2"));
}

// Another program takes the name between its test and the append: the unique index refuses the
// row and the next free name is tried.
void TestWebLogins::aNameTakenMeanwhileGivesTheNextOne()
{
    WebLogins::Cursors racing = cursors();
    Engine::DataSet &logins = racing.logins;
    // The handler already in place is kept, called first from the new one and put back at the end.
    // The new one refers to local variables, so it must not stay on the shared data set after this
    // function.
    const Engine::DataSet::Event before = logins.beforePost;
    QStringList tried;
    logins.beforePost = [&](Engine::DataSet &set) {
        if (before)
            before(set);
        tried << set.fieldByName("UserName")->asString();
        // Only the first attempt meets a rival. Its row is stored after the name was found free
        // and before this post, which is the moment the test needs; the second attempt goes
        // through undisturbed.
        if (tried.size() == 1)
            m_fixture->addRow("WebLogin", {{"StaffCode", HrFixture::StaffSmith}, {"UserName", tried.first()}});
    };
    WebLogins::CreateWebLoginForContact(racing, 3004);
    logins.beforePost = before;

    QCOMPARE(tried, (QStringList{"JONMA", "JONMA1"}));
    QCOMPARE(login("JONMA", "StaffCode").toLongLong(), HrFixture::StaffSmith);
    QCOMPARE(login("JONMA1", "StaffCode").toLongLong(), StaffJones);
    QVERIFY(!logins.isEditing());
    // One login is the rival's and one is Jones's; the refused attempt left no row.
    QCOMPARE(loginCount(), 2);
}

void TestWebLogins::aBlankPayrollKeyNamesTheEmployee()
{
    // The first scheme that is on decides the name, so the surname scheme must be off for the
    // payroll key to be used.
    OptionValues::setBoolean(m_fixture->options(), "webSFS", false);
    OptionValues::setBoolean(m_fixture->options(), "webPayrollKey", true);
    try {
        WebLogins::MakeWebLoginName(cursors(), staffOn(StaffJones));
        // Without this line the test would pass when nothing is thrown, as the check in the catch
        // block would never run.
        QFAIL("a name was made");
    } catch (const Engine::EngineError &error) {
        QCOMPARE(error.message(), QStringLiteral("Payroll Key is blank. Web login cannot be created for Jones, Mary"));
    }
    // The automatic login reports it and creates nothing.
    WebLoginServices::CreateWebLoginForUser(3004);
    QVERIFY(TovrinCommon::LastError.contains("Payroll Key is blank"));
    QCOMPARE(loginCount(), 0);
}

void TestWebLogins::aNewLoginGetsTheDefaultsAndAHashedPassword()
{
    OptionValues::setText(m_fixture->options(), "webDefaultSecQuestion", "First pet?");
    // The empty previous name and true stand for a new login; an update passes the old name and
    // false.
    WebLogins::SaveWebLogin(cursors(), "JONMA", QString(), true, StaffJones, "Secret7");

    QCOMPARE(login("JONMA", "StaffCode").toLongLong(), StaffJones);
    // The profile was not passed in, so 2 is the default given to a new login.
    QCOMPARE(login("JONMA", "ProfileCode").toLongLong(), 2);
    QCOMPARE(login("JONMA", "ReminderQuestion").toString(), QStringLiteral("First pet?"));
    // The row is known to exist from the checks above, so null here means an empty field.
    QVERIFY(login("JONMA", "ReminderAnswer").isNull()); // no built-in answer
    for (const char *flag : {"DisableOverride", "Locked", "AccessEmpProfileOverride", "AccessOHSProfileOverride"})
        QCOMPARE(login("JONMA", flag).toBool(), false);
    QCOMPARE(login("JONMA", "Attempt").toInt(), 0);
    const QString stored = login("JONMA", "Password").toString();
    // Saved as Secret7 and verified as secret7: case does not count in passwords.
    QVERIFY(PasswordHash::verify(stored, "secret7"));
    QVERIFY(stored != TovrinCommonShare::ScrambleText("Secret7"));
    QVERIFY(!stored.contains("Secret7", Qt::CaseInsensitive));
    // The cursor is shared, so a save must not leave it in the middle of an edit for the next
    // caller.
    QVERIFY(!cursors().logins.isEditing());
}

void TestWebLogins::theReminderAnswerAndEveryPasswordAreHashed()
{
    OptionValues::setText(m_fixture->options(), "webDefaultSecAnswer", "Rex");
    // A typed text in the form of a hash is a password like any other, not the stored hash.
    const QString lookalike = PasswordHash::make("other");
    WebLogins::SaveWebLogin(cursors(), "JONMA", QString(), true, StaffJones, lookalike);

    const QString answer = login("JONMA", "ReminderAnswer").toString();
    QVERIFY(PasswordHash::isHash(answer));
    QVERIFY(!answer.contains("Rex", Qt::CaseInsensitive));
    // Neither the login name nor the answer depends on case: jonma finds JONMA, and REX matches
    // the Rex of the option.
    QVERIFY(WebLogins::ReminderAnswerCorrect(cursors(), "jonma", "REX"));
    QVERIFY(!WebLogins::ReminderAnswerCorrect(cursors(), "JONMA", "Fido"));
    // An unknown login gives false and no exception.
    QVERIFY(!WebLogins::ReminderAnswerCorrect(cursors(), "NOBODY", "Rex"));
    const QString stored = login("JONMA", "Password").toString();
    QVERIFY(stored != lookalike);
    QVERIFY(PasswordHash::verify(stored, lookalike));
    // Had the typed hash been stored as it stands, the password it was made from would open the
    // login.
    QVERIFY(!PasswordHash::verify(stored, "other"));
}

void TestWebLogins::anEmptyNameIsRefused()
{
    try {
        // The name is checked before anything is written, so the table stays empty.
        WebLogins::SaveWebLogin(cursors(), QString(), QString(), true, StaffJones, "x");
        QFAIL("saved");
    } catch (const Engine::EngineError &error) {
        QCOMPARE(error.message(), QStringLiteral("Login cannot be blank"));
    }
    QCOMPARE(loginCount(), 0);
    // A second login of the same employee is refused by the table and leaves nothing pending.
    WebLogins::SaveWebLogin(cursors(), "JONMA", QString(), true, StaffJones, "x");
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError,
                             WebLogins::SaveWebLogin(cursors(), "OTHER", QString(), true, StaffJones, "x"));
    // After the refused post the new row must be cancelled, or the shared cursor would carry it
    // into the next save.
    QVERIFY(!cursors().logins.isEditing());
    QCOMPARE(loginCount(), 1);
}

void TestWebLogins::anUpdateFindsThePreviousNameInAnyCase()
{
    WebLogins::SaveWebLogin(cursors(), "JONMA", QString(), true, StaffJones, "first");
    const QString firstHash = login("JONMA", "Password").toString();
    // The previous name finds the row whatever its case, and the same row then takes the new name
    // and password.
    WebLogins::SaveWebLogin(cursors(), "MJONES", "jonma", false, StaffJones, "second");
    // No row has the old name any more, so the lookup returns null.
    QVERIFY(login("JONMA", "StaffCode").isNull());
    QVERIFY(PasswordHash::verify(login("MJONES", "Password").toString(), "SECOND"));
    // No new password keeps the stored one.
    WebLogins::SaveWebLogin(cursors(), "MJONES2", "MJones", false, StaffJones, QString());
    QVERIFY(PasswordHash::verify(login("MJONES2", "Password").toString(), "second"));
    // The hash kept through the second renaming is that of the second password, not the first.
    QVERIFY(firstHash != login("MJONES2", "Password").toString());
    // Two renamings still leave one row, so an update never added a login.
    QCOMPARE(loginCount(), 1);
}

void TestWebLogins::anUnknownPreviousNameIsReported()
{
    WebLogins::SaveWebLogin(cursors(), "NEWNAME", "GHOST", false, StaffJones, "x");
    // An update that finds no row does not throw and does not add one. The text names the new
    // login, not the previous name that was looked for.
    QVERIFY2(TovrinCommon::LastError.contains("Web login NEWNAME is not found"), qPrintable(TovrinCommon::LastError));
    QCOMPARE(loginCount(), 0);
    QVERIFY(!cursors().logins.isEditing());
}

void TestWebLogins::theDisableDateFollowsTheTermination()
{
    WebLogins::SaveWebLogin(cursors(), "JONMA", QString(), true, StaffJones, "x");
    Engine::DataSet &staff = staffOn(StaffJones);
    staff.edit();
    staff.fieldByName("TerminateDate")->setAsDate(QDate(2024, 3, 1));
    staff.post();
    // The staff work cursor stands on another employee: the one located counts.
    staffOn(HrFixture::StaffSmith);

    // The date is worked out only when this is called, so every change of the termination date or
    // of the options below needs another call.
    WebLogins::UpdateWebLoginDisableDate(cursors(), StaffJones);
    QCOMPARE(login("JONMA", "DisableDate").toDate(), QDate(2024, 3, 1));
    OptionValues::setBoolean(m_fixture->options(), "webGracePeriod", true);
    // The grace days are added to the termination date: 1 March + 14 days = 15 March.
    OptionValues::setInteger(m_fixture->options(), "webGracePeriodDays", 14);
    WebLogins::UpdateWebLoginDisableDate(cursors(), StaffJones);
    QCOMPARE(login("JONMA", "DisableDate").toDate(), QDate(2024, 3, 15));

    // The cursor was left on Smith, so Jones must be located again before the edit.
    Engine::DataSet &undone = staffOn(StaffJones);
    undone.edit();
    // With the termination taken back, the disable date has to be emptied too, or the login would
    // still end on the old date.
    undone.fieldByName("TerminateDate")->setValue(QVariant());
    undone.post();
    WebLogins::UpdateWebLoginDisableDate(cursors(), StaffJones);
    QVERIFY(login("JONMA", "DisableDate").isNull());
    // An employee without a login changes nothing.
    WebLogins::UpdateWebLoginDisableDate(cursors(), HrFixture::StaffBrown);
    QCOMPARE(loginCount(), 1);
}

void TestWebLogins::thePolicyComesFromTheSettings_data()
{
    QTest::addColumn<QStringList>("settings"); // id=value
    QTest::addColumn<QString>("policy");
    // The policy text puts each number before its letter: c for the minimum length, n for digits,
    // o for special characters. A setting without a row counts as 0.
    QTest::newRow("none") << QStringList() << "0c0n0o";
    QTest::newRow("8, 1, 0") << QStringList{"Password-Minimum=8", "Password-numbers=1", "Password-Special=0"} << "8c1n0o";
    // The ids match in any case, and the missing digits setting gives the 0 in 10c0n2o.
    QTest::newRow("ids in other case, one missing") << QStringList{"PASSWORD-MINIMUM=10", "password-special=2"}
                                                    << "10c0n2o";
}

void TestWebLogins::thePolicyComesFromTheSettings()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, policy);
    for (const QString &setting : settings) {
        const QStringList pair = setting.split(u'=');
        m_fixture->addRow("WebSettings", {{"SettingID", pair.at(0)}, {"ValueNumber", pair.at(1).toInt()}});
    }
    QCOMPARE(WebLogins::GetWebPasswordPolicy(cursors()), policy);
    // Zero becomes an empty text here, unlike in the policy, where it is written as 0.
    QCOMPARE(WebLogins::IntToStrOrEmpty(0), QString());
    QCOMPARE(WebLogins::IntToStrOrEmpty(-12), QStringLiteral("-12"));
}

void TestWebLogins::newPasswordsMeetThePolicy_data()
{
    QTest::addColumn<QString>("policy");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("specials");
    QTest::newRow("8c1n0o") << "8c1n0o" << 8 << 1 << 0;
    // The length includes the digits and specials, so 12 characters with 2 digits and 3 specials
    // leave 7 letters.
    QTest::newRow("12c2n3o") << "12c2n3o" << 12 << 2 << 3;
    // The required characters outweigh the minimum: 2 + 4 = 6 is more than 3, so the password has
    // 6 characters and no room for letters.
    QTest::newRow("digits and specials beyond the minimum") << "3c2n4o" << 6 << 2 << 4;
}

void TestWebLogins::newPasswordsMeetThePolicy()
{
    QFETCH(QString, policy);
    QFETCH(int, length);
    QFETCH(int, digits);
    QFETCH(int, specials);
    QSet<QString> seen;
    // The passwords are random, so many are drawn: a rule broken only now and then would slip past
    // a single one.
    for (int i = 0; i < 1000; ++i) {
        const QString password = Custom::NewPassword(policy);
        QCOMPARE(password.size(), length);
        // Digits and special characters are unchanged by toUpper, so this only rules out lower
        // case letters.
        QCOMPARE(password, password.toUpper());
        int digitCount = 0;
        int specialCount = 0;
        for (const QChar c : password) {
            digitCount += c.isDigit() ? 1 : 0;
            specialCount += c.isLetterOrNumber() ? 0 : 1;
        }
        QCOMPARE(digitCount, digits);
        QCOMPARE(specialCount, specials);
        seen.insert(password);
    }
    // Up to 9 repeats in 1000 are accepted. The shortest policy is left out because it has far
    // fewer possible passwords and repeats are to be expected.
    if (length >= 8)
        QVERIFY(seen.size() > 990);
}

void TestWebLogins::aProgramUsersEmployeeGetsALogin()
{
    m_fixture->addRow("WebSettings", {{"SettingID", "Password-Minimum"}, {"ValueNumber", 9}});
    WebLogins::Cursors withUsers = cursors();
    // The search by user code needs a users table, which this copy of the cursors is given here.
    withUsers.users = &m_fixture->table("User");
    WebLogins::CreateWebLoginForUser(withUsers, HrFixture::UserCode);

    // The default scheme applied to Smith: SMI from the surname and JO from the first name.
    QCOMPARE(login("SMIJO", "StaffCode").toLongLong(), HrFixture::StaffSmith);
    // The password is random and unknown to the test, so only its stored form can be checked.
    QVERIFY(PasswordHash::isHash(login("SMIJO", "Password").toString()));
    QCOMPARE(login("SMIJO", "ProfileCode").toLongLong(), 2);

    // Through the users screen's seam, by the new user's contact.
    WebLoginServices::CreateWebLoginForUser(3004);
    QCOMPARE(login("JONMA", "StaffCode").toLongLong(), StaffJones);
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestWebLogins::noLoginWhenOffUnlinkedOrThereAlready()
{
    WebLogins::Cursors withUsers = cursors();
    withUsers.users = &m_fixture->table("User");
    // Neither an unknown user nor a contact without an employee leads to a login, and neither
    // counts as an error: LastError is still empty at the end.
    WebLogins::CreateWebLoginForUser(withUsers, "NOSUCHUSER");
    WebLoginServices::CreateWebLoginForUser(HrFixture::ContactJones + 100);
    QCOMPARE(loginCount(), 0);

    WebLogins::CreateWebLoginForUser(withUsers, HrFixture::UserCode);
    // The second call finds the employee's login and leaves it alone, without adding one under the
    // next free name.
    WebLogins::CreateWebLoginForUser(withUsers, HrFixture::UserCode);
    QCOMPARE(loginCount(), 1);

    // The option is on unless set otherwise. Jones has no login yet, so only the option can be
    // what stops this one.
    OptionValues::setBoolean(m_fixture->options(), "webAutoCreateLogin", false);
    WebLoginServices::CreateWebLoginForUser(3004);
    QCOMPARE(loginCount(), 1);
    QCOMPARE(TovrinCommon::LastError, QString());
}

// No GUI application is needed here either, and the moc file below belongs to the class declared
// in this source file.
QTEST_GUILESS_MAIN(TestWebLogins)
#include "tst_weblogins.moc"
