// The rules that write rows of the common and the custom modules, each through its own
// module's session: one unit of work, whole or not at all.

#include "tst_staffpay_modules.h"

#include "TestBackend.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/SqlSupport.h"
#include "engine/TransactionScope.h"
#include "shared/OptionValues.h"

#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <optional>

namespace {

const QString NewNumber = QStringLiteral("9555 0999");
constexpr qint64 BrownPhones = 8002; // Brown's phone set; 105 is its business row
constexpr qint64 AcmeAddresses = 7100; // the company's address set; 110 is its street address
constexpr int Business = 105, Switchboard = 115;

// Every later UPDATE of the table fails in the data file or the server itself, whichever way
// the rows are written; taken away again when the guard goes.
class FailingUpdates
{
public:
    FailingUpdates(Engine::Database *database, const QString &table)
        : m_database(database)
    {
        const QString target = Engine::quoteName(database->schemaName(), database->storedTableName(table));
        const QStringList statements =
            isPostgres() ? QStringList{QStringLiteral("CREATE FUNCTION %1 () RETURNS trigger LANGUAGE plpgsql AS "
                                                      "$$ BEGIN RAISE EXCEPTION 'injected'; END $$")
                                           .arg(function()),
                                       QStringLiteral("CREATE TRIGGER failing_updates BEFORE UPDATE ON %1 FOR EACH ROW "
                                                      "EXECUTE FUNCTION %2 ()")
                                           .arg(target, function())}
                         : QStringList{QStringLiteral("CREATE TEMP TRIGGER failing_updates BEFORE UPDATE ON %1 "
                                                      "BEGIN SELECT RAISE(ABORT, 'injected'); END")
                                           .arg(target)};
        for (const QString &statement : statements)
            run(statement);
        m_table = target;
    }
    ~FailingUpdates()
    {
        if (isPostgres()) {
            run(QStringLiteral("DROP TRIGGER failing_updates ON %1").arg(m_table));
            run(QStringLiteral("DROP FUNCTION %1 ()").arg(function()));
        } else {
            run(QStringLiteral("DROP TRIGGER temp.failing_updates"));
        }
    }

private:
    bool isPostgres() const { return m_database->backend() == Engine::Backend::PostgreSQL; }
    QString function() const { return Engine::quoteName(m_database->schemaName(), QStringLiteral("failing_updates")); }
    void run(const QString &statement)
    {
        QSqlQuery query(m_database->connection());
        if (!query.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    }

    Engine::Database *m_database;
    QString m_table;
};

} // namespace

class TestCrossModule : public QObject
{
    Q_OBJECT

    std::unique_ptr<StaffPayModules> m;

    QString brownsBusinessPhone() const
    {
        auto phones = m->fixture->newCursor(QStringLiteral("Phone"));
        const QVariantList found = phones->lookup(QStringLiteral("Code;Type"), {BrownPhones, Business}, QStringLiteral("Number"));
        return found.isEmpty() ? QString() : found.first().toString();
    }
    QString brownsFlatPhone() const
    {
        return m->stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("PhoneBusiness")).toString();
    }
    // Changes a row of a set through the common module's cursor, as the phone window does,
    // and leaves the cursor on it.
    void changePhone(qint64 set, int type, const QString &number)
    {
        Engine::DataSet &phones = m->common->dataSet(QStringLiteral("TcomPhone"));
        if (!phones.isActive())
            phones.open();
        QVERIFY(phones.locate(QStringLiteral("Code;Type"), {set, type}));
        phones.edit();
        phones.fieldByName(QStringLiteral("Number"))->setAsString(number);
        phones.post();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init()
    {
        m = std::make_unique<StaffPayModules>();
        m->fixture->addLocationSets();
    }
    void cleanup() { m.reset(); }

    void passes_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("fails");
        for (const char *pass : {"company phone", "location phone", "default company set", "default company cleared"}) {
            QTest::addRow("%s", pass) << QString::fromLatin1(pass) << false;
            QTest::addRow("%s, failing", pass) << QString::fromLatin1(pass) << true;
        }
    }

    // Each pass writes the contact's phone row (common) and the employee's flat copy (custom);
    // a failure at the custom write takes the common one back too, with one message.
    void passes()
    {
        QFETCH(QString, pass);
        QFETCH(bool, fails);
        TCustomTables &custom = *m->custom;
        QString expected = NewNumber;
        std::function<void()> run;
        if (pass == QLatin1String("company phone")) {
            OptionValues::setInteger(m->fixture->options(), QStringLiteral("bioAddress"), 1);
            changePhone(8100, Switchboard, NewNumber);
            run = [&] { QVERIFY(custom.AssociatedPhoneAddress(QStringLiteral("Phone"), QStringLiteral("Company"), HrFixture::Acme) != fails); };
        } else if (pass == QLatin1String("location phone")) {
            OptionValues::setInteger(m->fixture->options(), QStringLiteral("bioAddress"), 2);
            changePhone(8100, Switchboard, NewNumber);
            run = [&] { QVERIFY(custom.AssociatedPhoneAddress(QStringLiteral("Phone"), QStringLiteral("Location"), HrFixture::HeadOffice) != fails); };
        } else if (pass == QLatin1String("default company set")) {
            OptionValues::setInteger(m->fixture->options(), QStringLiteral("bioAddress"), 1);
            changePhone(8100, Switchboard, NewNumber);
            run = [&] { custom.AssignEmpDefaultCompany(QStringLiteral("Phone"), HrFixture::StaffBrown, HrFixture::ProductionManager); };
        } else {
            expected.clear();
            m->opened(QStringLiteral("FStaffWork")); // as the employee's window leaves it
            run = [&] { custom.AssignEmpDefaultClear(HrFixture::StaffBrown); };
        }
        const QString phoneBefore = brownsBusinessPhone();
        const QString flatBefore = brownsFlatPhone();
        QVERIFY(phoneBefore != expected);
        // A post through the work cursor fails before it writes, a set write in the back end.
        std::optional<FailingUpdates> failing;
        if (fails) {
            m->dataSet(QStringLiteral("FStaffWork")).beforePost = [](Engine::DataSet &) {
                throw Engine::EngineError(QStringLiteral("injected"));
            };
            failing.emplace(m->custom->database(), QStringLiteral("Staff"));
        }
        TovrinCommon::LastError.clear();
        const qsizetype dialogs = m->fixture->ui.dialogs.size();

        run();
        failing.reset();

        QCOMPARE(m->fixture->ui.dialogs.size() - dialogs, qsizetype(fails ? 1 : 0));
        QCOMPARE(TovrinCommon::LastError.isEmpty(), !fails);
        QCOMPARE(brownsBusinessPhone(), fails ? phoneBefore : expected);
        if (fails)
            QCOMPARE(brownsFlatPhone(), flatBefore);
        else
            QCOMPARE(brownsFlatPhone().contains(NewNumber), !expected.isEmpty());
    }

    void flatCopies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("phone") << QStringLiteral("Phone");
        QTest::newRow("address") << QStringLiteral("Address");
    }

    // A company's new phone or address reaches every employee's flat copy; an employee whose
    // flat mobile has no row in the contact's set gets one, as a post of the staff row gives it.
    void flatCopies()
    {
        QFETCH(QString, kind);
        const bool phone = kind == QLatin1String("Phone");
        OptionValues::setInteger(m->fixture->options(), QStringLiteral("bioAddress"), 1);
        const QString mobile = QStringLiteral("0400 111 222");
        TtvnDBISAMTable &staff = m->fixture->table(QStringLiteral("Staff"));
        QVERIFY(staff.locate(QStringLiteral("Code"), HrFixture::StaffBrown));
        staff.edit();
        staff.fieldByName(QStringLiteral("PhoneMobile"))->setAsString(mobile);
        staff.post();
        const QString changed = phone ? NewNumber : QStringLiteral("1 New Road");
        if (phone) {
            changePhone(8100, Switchboard, NewNumber);
        } else {
            Engine::DataSet &addresses = m->common->dataSet(QStringLiteral("TcomAddress"));
            if (!addresses.isActive())
                addresses.open();
            QVERIFY(addresses.locate(QStringLiteral("Code;Type"), {AcmeAddresses, 110}));
            addresses.edit();
            addresses.fieldByName(QStringLiteral("Street1"))->setAsString(changed);
            addresses.post();
        }

        TovrinCommon::LastError.clear();
        QVERIFY(m->custom->AssociatedPhoneAddress(kind, QStringLiteral("Company"), HrFixture::Acme));

        QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
        for (qint64 employee : {HrFixture::StaffSmith, HrFixture::StaffBrown, HrFixture::StaffNguyen})
            QVERIFY2(m->stored(QStringLiteral("Staff"), employee, phone ? QStringLiteral("PhoneBusiness") : QStringLiteral("AddressBusiness"))
                         .toString()
                         .contains(changed),
                     qPrintable(QString::number(employee)));
        auto phones = m->fixture->newCursor(QStringLiteral("Phone"));
        const QVariantList added = phones->lookup(QStringLiteral("Code;Type"), {BrownPhones, 107}, QStringLiteral("PhoneMemo"));
        QCOMPARE(added.value(0).toString(), mobile);
        QVERIFY(phones->lookup(QStringLiteral("Code;Type"), {BrownPhones - 1, 107}, QStringLiteral("Code")).isEmpty());
    }

    // Another program holds a unit open on the data file: the pass waits its busy timeout,
    // then says so once and writes nothing.
    void anotherProgramWriting()
    {
        if (m->fixture->data().isPostgres())
            QSKIP("the server locks rows, not the data file");
        OptionValues::setInteger(m->fixture->options(), QStringLiteral("bioAddress"), 1);
        changePhone(8100, Switchboard, NewNumber);
        const QString phoneBefore = brownsBusinessPhone();
        Engine::Database *custom = m->custom->database();
        Engine::selectValue(custom->connection(), QStringLiteral("PRAGMA busy_timeout = 200"));
        auto other = m->fixture->data().newSession(QStringLiteral("sesDBCustom"));
        Engine::Database *theirs = other->addDatabase(QStringLiteral("DBCustom"), custom->directory());
        TovrinCommon::LastError.clear();
        {
            Engine::TransactionScope held(theirs);
            QVERIFY(!m->custom->AssociatedPhoneAddress(QStringLiteral("Phone"), QStringLiteral("Company"), HrFixture::Acme));
        }
        QVERIFY2(TovrinCommon::LastError.contains(QStringLiteral("another program is writing")),
                 qPrintable(TovrinCommon::LastError));
        QCOMPARE(brownsBusinessPhone(), phoneBefore);
        QVERIFY(!custom->inTransaction());
    }

    // Modules freed and made again in one process: a summary rebuild inside a unit writes the
    // contact's job position at once, through the new modules' cursors.
    void modulesMadeAgain()
    {
        m->custom.reset();
        m->common->dataSet(QStringLiteral("TcomCheckKey")).close();
        m->common.reset();
        m->common = std::make_unique<TCommonTables>(TCommonTables::Security{});
        QVERIFY(m->common->create());
        m->custom = std::make_unique<TCustomTables>(m->fixture->locationSettings());
        QVERIFY(m->custom->create());

        TtvnDBISAMTable &contact = m->fixture->table(QStringLiteral("Contact"));
        QVERIFY(contact.locate(QStringLiteral("Code"), HrFixture::ContactNguyen));
        contact.edit();
        contact.fieldByName(QStringLiteral("JobPosition"))->setAsString(QStringLiteral("stale"));
        contact.post();
        Engine::DataSet &entries = m->opened(QStringLiteral("FStaffEmploymentWork"));
        QVERIFY(entries.locate(QStringLiteral("StaffCode"), HrFixture::StaffNguyen));
        {
            Engine::TransactionScope unit(m->custom->database());
            m->custom->EmploymentChange(entries, QStringLiteral("Other"));
            Engine::DataSet &contacts = m->common->dataSet(QStringLiteral("FcomContactWork"));
            if (!contacts.isActive())
                contacts.open();
            contacts.refresh();
            QVERIFY(contacts.locate(QStringLiteral("Code"), HrFixture::ContactNguyen));
            QCOMPARE(contacts.fieldByName(QStringLiteral("JobPosition"))->asString(), QStringLiteral("Line Supervisor"));
            unit.commit();
        }
        QCOMPARE(m->stored(QStringLiteral("Contact"), HrFixture::ContactNguyen, QStringLiteral("JobPosition")).toString(),
                 QStringLiteral("Line Supervisor"));
    }
};

QTEST_GUILESS_MAIN(TestCrossModule)
#include "tst_crossmodule.moc"
