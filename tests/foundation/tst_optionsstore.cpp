/*
 * Plays several programs that share one registration row, each with its own database session, and
 * checks how the options text in the row's memo is loaded, changed and merged back. init() builds
 * a fresh database with a primary and a non-primary row before each test. A Program then edits a
 * private MemIniFile, and its MemoIniStore moves that text from and to the row. Most results are
 * read back through stored(), which opens another session, so a change counts only once it has
 * reached the table. The tests of OptionsStore::load pass callbacks for the version check and for
 * reopening the cursor.
 */
#include "foundation/OptionsStore.h"

#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Used by the store under test and by the fixture's direct reads and writes, so that both address
// the same memo.
const QString memoField = QStringLiteral("IniSettings");

// One program's view of the registration table: its own session, cursor and options object.
struct Program
{
    // Declared first and so destroyed last: the cursor below works on a database opened through
    // this session.
    std::unique_ptr<Engine::Session> session;
    TtvnDBISAMTable registration;
    MemIniFile options;
    // Has to stay below options and registration, because members are initialised in the order of
    // their declaration and this one is built from both.
    MemoIniStore store{options, registration, memoField};

    Program(TestDatabase &data, const QString &name)
        : session(data.newSession(name))
    {
        // A file database needs the folder of the test data, while PostgreSQL gets an empty
        // folder.
        Engine::Database *db =
            session->addDatabase(QStringLiteral("DBSecurity"), data.isPostgres() ? QString() : data.folder());
        db->open();
        // One short retry makes a refused lock fail quickly; lockedRowKeepsTheChanges() waits for
        // exactly that failure.
        session->setLockRetryCount(1);
        session->setLockWaitTime(1);
        registration.setDatabase(db);
        registration.setTableName(QStringLiteral("Registration"));
        registration.open();
        QVERIFY(OptionsStore::locatePrimaryRow(registration, QStringLiteral("HR")));
    }

    // Serves as the reopenRegistration step of a load. The refresh may leave the cursor anywhere,
    // so the primary row is located again before the load goes on with it.
    void reopen()
    {
        registration.refresh();
        QVERIFY(OptionsStore::locatePrimaryRow(registration, QStringLiteral("HR")));
    }
};

// WriteOnly alone truncates, so an existing file is replaced. The QFile destructor flushes and
// closes the file on return.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A file that cannot be opened reads as empty, which makes a later contains() check fail.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOptionsStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;

    // Both rows get the product HR, so the Primary flag has to decide which one the lookup takes.
    void addRegistration(const QString &code, bool primary, const QString &options)
    {
        TtvnDBISAMTable table;
        table.setDatabase(m_data->session().database(QStringLiteral("DBSecurity")));
        table.setTableName(QStringLiteral("Registration"));
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setAsString(code);
        table.fieldByName(QStringLiteral("Product"))->setAsString(QStringLiteral("HR"));
        table.fieldByName(QStringLiteral("Primary"))->setAsBoolean(primary);
        table.fieldByName(memoField)->setAsString(options);
        table.post();
    }

    // A new session on every call shows what was really posted, not what a Program of the test
    // still holds in memory. The result is a copy that outlives the reader.
    MemIniFile stored()
    {
        Program reader(*m_data, QStringLiteral("sesReader"));
        MemIniFile ini;
        ini.setText(reader.registration.fieldByName(memoField)->asString());
        return ini;
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    // The non-primary row goes in first and has the higher code. A lookup that took the first row
    // inserted, or the highest code, would therefore load "other row" and fail
    // loadsThePrimaryRow().
    void init()
    {
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBSecurity"));
        Engine::Database *db = m_data->addDatabase(QStringLiteral("DBSecurity"));
        db->ensureTable(*Catalogue::findTable(QStringLiteral("Registration")));
        addRegistration(QStringLiteral("002"), false, QStringLiteral("[Options]\r\nVersion=other row"));
        addRegistration(QStringLiteral("001"), true,
                        QStringLiteral("[Options]\r\nVersion=5.6.0.1\r\n\r\n[OptionsCustom]\r\nemailMode=2\r\n"
                                       "lveUseApprove=1\r\n\r\n[Report]\r\nDateText=Date:\r\n"));
    }

    void cleanup() { m_data.reset(); }

    void loadsThePrimaryRow()
    {
        Program program(*m_data, QStringLiteral("sesA"));
        program.store.load();
        QCOMPARE(program.options.readString("Options", "Version"), QStringLiteral("5.6.0.1"));
        // The memo spells these names OptionsCustom and emailMode: sections and keys are found
        // whatever their case.
        QCOMPARE(program.options.readInteger("optionscustom", "EMAILMODE", 0), qint64(2));
        // Loading must not count as a change, because an unmodified store is expected to leave the
        // row alone when it is written back.
        QVERIFY(!program.options.isModified());
    }

    // The log-in writes today into the store; the day the program found at loading stays for the
    // daily pass, and a damaged one reads as no day.
    void lastAccessedAtLoadOutlivesTheLogin()
    {
        Program program(*m_data, QStringLiteral("sesA"));
        program.store.load();
        // Written back before the load, because load() takes the day from the row.
        program.options.writeString("Options", "LastAccessed", "2024-03-04");
        program.store.writeBack();
        OptionsStore::LoadSteps steps;
        steps.productCode = QStringLiteral("HR");
        steps.reopenRegistration = [&program] { program.reopen(); };
        OptionsStore::load(program.store, steps);
        // Stands for the log-in: the options now say 5 March, while the day remembered by load()
        // must still be 4 March.
        OptionsStore::setLastAccessed(program.options, QDate(2024, 3, 5));
        QCOMPARE(OptionsStore::LastAccessedAtLoad(), QDate(2024, 3, 4));

        // This text is no year-month-day date. The load has to get past it and remember an invalid
        // day, although LastAccessed() throws on malformed text, as lastAccessed() shows.
        program.options.writeString("Options", "LastAccessed", "4 March");
        program.store.writeBack();
        OptionsStore::load(program.store, steps);
        QVERIFY(!OptionsStore::LastAccessedAtLoad().isValid());
    }

    // Both programs load the same text before either writes. The second still holds emailMode=2
    // when it saves, but did not change that key, so the 1 saved by the first must survive. The
    // merge therefore goes key by key, and a deleted key counts as a change just like a written
    // one.
    void twoWritersChangingDifferentKeysBothSurvive()
    {
        Program first(*m_data, QStringLiteral("sesA"));
        Program second(*m_data, QStringLiteral("sesB"));
        first.store.load();
        second.store.load();
        first.options.writeInteger("OptionsCustom", "emailMode", 1);
        second.options.writeString("Report", "DateText", "When:");
        second.options.deleteKey("OptionsCustom", "lveUseApprove");
        first.store.writeBack();
        second.store.writeBack();

        const MemIniFile result = stored();
        QCOMPARE(result.readString("OptionsCustom", "emailMode"), QStringLiteral("1"));
        QCOMPARE(result.readString("Report", "DateText"), QStringLiteral("When:"));
        QVERIFY(!result.valueExists("OptionsCustom", "lveUseApprove"));
        QCOMPARE(result.readString("Options", "Version"), QStringLiteral("5.6.0.1"));
        // The later writer now also holds what the first one saved.
        QCOMPARE(second.options.readString("OptionsCustom", "emailMode"), QStringLiteral("1"));
        QVERIFY(!second.options.isModified());
    }

    // The text held by idle has no LastAccessed. If its write-back stored that whole text, the
    // date saved by busy would be lost.
    void unchangedStoreWritesNothingOver()
    {
        Program idle(*m_data, QStringLiteral("sesA"));
        Program busy(*m_data, QStringLiteral("sesB"));
        idle.store.load();
        busy.store.load();
        busy.options.writeString("Options", "LastAccessed", "2024-03-05");
        busy.store.writeBack();
        idle.store.writeBack(); // its exit no longer puts back the options it loaded
        QCOMPARE(stored().readString("Options", "LastAccessed"), QStringLiteral("2024-03-05"));
    }

    void lockedRowKeepsTheChanges()
    {
        Program holder(*m_data, QStringLiteral("sesHolder"));
        Program writer(*m_data, QStringLiteral("sesWriter"));
        writer.store.load();
        writer.options.writeString("Report", "PageText", "Pg");
        // edit() takes the row lock, so the write below fails after its retry. The writer must
        // keep its change marked as modified and leave edit mode; then the same call succeeds once
        // the lock is gone.
        holder.registration.edit();
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, writer.store.writeBack());
        QVERIFY(writer.options.isModified());
        QVERIFY(!writer.registration.isEditing());
        holder.registration.cancel();
        writer.store.writeBack();
        QCOMPARE(stored().readString("Report", "PageText"), QStringLiteral("Pg"));
    }

    // An HR.ini in the common folder is taken into the options and into the row, and its content
    // ends up in HR.ini_old. The copy already there must not stand in the way: it is replaced.
    void legacyOptionsAreImportedOnce()
    {
        QTemporaryDir common;
        writeFile(common.filePath("HR.ini"), "[Options]\r\nVersion=4.1.0.0\r\n[OptionsCustom]\r\nlegacyKey=yes\r\n");
        writeFile(common.filePath("HR.ini_old"), "an older copy");
        Program program(*m_data, QStringLiteral("sesA"));
        int checks = 0;
        OptionsStore::LoadSteps steps;
        steps.productCode = QStringLiteral("HR");
        steps.commonDir = common.path();
        // Counts its calls and changes nothing. It is expected to run on every load, whether or
        // not a file was imported: once after the first load, twice after the second.
        steps.versionCheck = [&checks](MemIniFile &) {
            ++checks;
            return false;
        };
        steps.reopenRegistration = [&program] { program.reopen(); };
        OptionsStore::load(program.store, steps);

        QCOMPARE(checks, 1);
        QCOMPARE(program.options.readString("OptionsCustom", "legacyKey"), QStringLiteral("yes"));
        QCOMPARE(stored().readString("OptionsCustom", "legacyKey"), QStringLiteral("yes"));
        QVERIFY(!QFile::exists(common.filePath("HR.ini")));
        QVERIFY(readFile(common.filePath("HR.ini_old")).contains("legacyKey=yes"));

        // With HR.ini gone, legacyKey can now come only from what the first load stored.
        OptionsStore::load(program.store, steps); // the next start imports nothing
        QCOMPARE(checks, 2);
        QCOMPARE(program.options.readString("OptionsCustom", "legacyKey"), QStringLiteral("yes"));
        QVERIFY(QFile::exists(common.filePath("HR.ini_old")));
    }

    // Two changes meet inside one load: the check sets Version in the program's own options, while
    // the nested Program saves addedByUpgrade straight to the row. The load must not write its
    // older text over the row, nor drop the unsaved Version when it reads the row again.
    void upgradeKeepsTheVersionItWrote()
    {
        Program program(*m_data, QStringLiteral("sesA"));
        OptionsStore::LoadSteps steps;
        steps.productCode = QStringLiteral("HR");
        steps.versionCheck = [this](MemIniFile &options) {
            options.writeString("Options", "Version", "4.2.0.0");
            // An upgrade step rewrites the memo through a cursor of its own.
            Program upgrade(*m_data, QStringLiteral("sesUpgrade"));
            upgrade.store.load();
            upgrade.options.writeString("OptionsCustom", "addedByUpgrade", "1");
            upgrade.store.writeBack();
            // Tells load() that the check has changed something, unlike the false returned in
            // legacyOptionsAreImportedOnce().
            return true;
        };
        steps.reopenRegistration = [&program] { program.reopen(); };
        OptionsStore::load(program.store, steps);

        const MemIniFile result = stored();
        QCOMPARE(result.readString("Options", "Version"), QStringLiteral("4.2.0.0"));
        QCOMPARE(result.readString("OptionsCustom", "addedByUpgrade"), QStringLiteral("1"));
        QCOMPARE(program.options.readString("Options", "Version"), QStringLiteral("4.2.0.0"));
    }

    // Rows with valid set expect a date back, and an invalid QDate for a missing key. The others
    // expect a ConversionError.
    void lastAccessed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("valid");
        QTest::newRow("leading zeros") << "2024-03-05" << QDate(2024, 3, 5) << true;
        QTest::newRow("missing") << "" << QDate() << true;
        QTest::newRow("no leading zeros") << "2024-3-5" << QDate() << false;
        // The shape is right, but February 2024 ends on the 29th, so the day itself has to be
        // tested too.
        QTest::newRow("not a day") << "2024-02-30" << QDate() << false;
        QTest::newRow("another order") << "05/03/2024" << QDate() << false;
    }
    void lastAccessed()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, date);
        QFETCH(bool, valid);
        MemIniFile options;
        if (!stored.isEmpty())
            options.writeString("Options", "LastAccessed", stored);
        try {
            QCOMPARE(OptionsStore::LastAccessed(options), date);
            // Reached only when nothing was thrown, so a malformed text that gets accepted fails
            // here.
            QVERIFY(valid);
        } catch (const Engine::ConversionError &error) {
            QVERIFY(!valid);
            QCOMPARE(error.message(), "'" + stored + "' is not a valid date");
        }
        // Setting the date works over a malformed value as well. It writes 9 January as 01-09,
        // with the leading zeros that reading demands.
        OptionsStore::setLastAccessed(options, QDate(2025, 1, 9));
        QCOMPARE(options.readString("options", "lastaccessed"), QStringLiteral("2025-01-09"));
    }

    void storeWithoutOptionsSectionGivesDefaults()
    {
        Program program(*m_data, QStringLiteral("sesA"));
        program.registration.edit();
        program.registration.fieldByName(memoField)->setAsString(QString());
        program.registration.post();
        program.store.load();
        QCOMPARE(program.options.readString("Options", "Version", "none"), QStringLiteral("none"));
        QVERIFY(program.options.readBool("OptionsCustom", "lveUseApprove", true));
    }
};

// No widgets are used, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestOptionsStore)
#include "tst_optionsstore.moc"
