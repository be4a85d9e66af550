/*
 * Tests GetUniqueKey, which draws the next code for a table from a counter row in TableCode.
 * draw() passes in the fixture's two cursors: m_counters, open on TableCode, and m_check, which
 * the call points at the table to be checked for codes in use. storedCounter() and addDrawn() work
 * through cursors of their own, so they see and change stored data as another user would. Later
 * tests hold the counter row from a second session, draw inside a transaction and run two helper
 * processes side by side to show that no key is given out twice.
 */
#include "KeyTestData.h"

#include "shared/CommonDataShare.h"
#include "shared/KeyCounters.h"
#include "shared/ShareError.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/TransactionScope.h"

#include <QProcess>
#include <QSet>
#include <QTest>

using namespace CommonDataShare;

class TestKeyGenerator : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Borrowed from m_data and valid only between init and cleanup.
    Engine::Database *m_db = nullptr;
    std::unique_ptr<TtvnDBISAMTable> m_counters;
    std::unique_ptr<TtvnDBISAMTable> m_check;

    void addCounter(int code, qint64 value)
    {
        m_counters->append();
        m_counters->fieldByName(QStringLiteral("Code"))->setAsInteger(code);
        m_counters->fieldByName(QStringLiteral("ParameterNumber1"))->setAsInteger(value);
        m_counters->post();
    }

    // Adds codes as if they were already used by rows of the checked table. The cursor is
    // separate, so m_check is not moved and has to notice the new rows by itself.
    void addDrawn(const QList<qint64> &codes)
    {
        TtvnDBISAMTable drawn;
        drawn.setDatabase(m_db);
        drawn.setTableName(KeyTestData::checkedTable);
        drawn.open();
        for (qint64 code : codes) {
            drawn.append();
            drawn.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            drawn.post();
        }
    }

    qint64 storedCounter(int code)
    {
        TtvnDBISAMTable fresh;
        fresh.setDatabase(m_db);
        fresh.setTableName(QStringLiteral("TableCode"));
        fresh.open();
        // -100 is neither a counter value used here nor one of the error results 0, -1 and -2, so
        // a missing row cannot pass for an expected value.
        if (!fresh.locate(QStringLiteral("Code"), code))
            return -100;
        return fresh.fieldByName(QStringLiteral("ParameterNumber1"))->asInteger();
    }

    // step is the increment for NextKey but the new counter value for SetKey. With silent false,
    // failures that count as errors arrive as ShareError.
    qint64 draw(qint64 counter, const QString &table, int mode, qint64 step, bool silent)
    {
        return GetUniqueKey(*m_check, *m_counters, counter, table, KeyTestData::databaseName, KeyTestData::sessionName,
                            mode, step, silent);
    }

    // Gives an empty string if nothing was raised, so a comparison with an expected message then
    // fails.
    QString raisedMessage(qint64 counter, const QString &table, int mode)
    {
        try {
            draw(counter, table, mode, 1, false);
        } catch (const ShareError &error) {
            return error.message();
        }
        return QString();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m_data = std::make_unique<TestDatabase>(KeyTestData::sessionName);
        m_db = m_data->addDatabase(KeyTestData::databaseName);
        m_db->ensureTable(*Catalogue::findTable(QStringLiteral("TableCode")));
        m_db->ensureTable(KeyTestData::checkedTableDef());
        m_counters = std::make_unique<TtvnDBISAMTable>();
        m_counters->setDatabase(m_db);
        m_counters->setTableName(QStringLiteral("TableCode"));
        m_counters->open();
        m_check = std::make_unique<TtvnDBISAMTable>();
        // Counter 301 is used with the checked table and 19 mostly without one, starting at 100
        // and 5000.
        addCounter(301, 100);
        addCounter(19, 5000);
    }

    void cleanup()
    {
        m_check.reset();
        m_counters.reset();
        m_data.reset();
    }

    void skipsCodesInUse()
    {
        addDrawn({101, 102});
        // 101 and 102 are taken, so the draw moves on to 103. The counter stores the key given
        // out, not 101, and the next draw starts from there.
        QCOMPARE(draw(301, KeyTestData::checkedTable, NextKey, 1, false), qint64(103));
        QCOMPARE(storedCounter(301), qint64(103));
        QCOMPARE(m_check->tableName(), KeyTestData::checkedTable); // the check cursor stays on it

        // Codes posted meanwhile are seen by the cursor that stays on the table.
        addDrawn({104});
        QCOMPARE(draw(301, KeyTestData::checkedTable, NextKey, 1, false), qint64(105));
        QCOMPARE(storedCounter(301), qint64(105));
    }

    void nextKeyWithoutTableIsNotChecked()
    {
        addDrawn({5001});
        // 5001 is in use in the checked table, yet it is given out: with no table name there is
        // nothing to compare with. A step of 10 then leads from 5001 to 5011.
        QCOMPARE(draw(19, QString(), NextKey, 1, false), qint64(5001));
        QCOMPARE(draw(19, QString(), NextKey, 10, false), qint64(5011));
        QCOMPARE(storedCounter(19), qint64(5011));
    }

    void readAndSet()
    {
        // ReadKey leaves the counter alone. SetKey writes the value as given, even if it is lower
        // than the present one: 100 becomes 57.
        QCOMPARE(draw(301, KeyTestData::checkedTable, ReadKey, 0, false), qint64(100));
        QCOMPARE(draw(301, KeyTestData::checkedTable, SetKey, 57, false), qint64(57));
        QCOMPARE(storedCounter(301), qint64(57));
        QCOMPARE(draw(301, QString(), ReadKey, 0, false), qint64(57));
    }

    // A missing row or an unknown mode is reported as -1 and not raised, whatever silent says. The
    // counter that does exist must stay at 100.
    void missingCounterRowOrModeGivesMinusOne_data()
    {
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("silent");
        for (int mode : {1, 2, 3})
            for (bool silent : {false, true})
                QTest::addRow("no row, mode %d%s", mode, silent ? ", silent" : "") << qint64(999) << mode << silent;
        QTest::newRow("unknown mode") << qint64(301) << 4 << false;
        QTest::newRow("mode 0") << qint64(301) << 0 << true;
    }
    void missingCounterRowOrModeGivesMinusOne()
    {
        QFETCH(qint64, counter);
        QFETCH(int, mode);
        QFETCH(bool, silent);
        QCOMPARE(draw(counter, KeyTestData::checkedTable, mode, 1, silent), qint64(-1));
        QCOMPARE(storedCounter(301), qint64(100));
    }

    void counterCodeMinusOne()
    {
        // Counter code -1 has a result of its own: 0 when silent, apart from the -1 of a missing
        // row. Otherwise the error is raised with both the inner (C1) and the outer (C2) mark.
        QCOMPARE(draw(-1, KeyTestData::checkedTable, NextKey, 1, true), qint64(0));
        QCOMPARE(raisedMessage(-1, KeyTestData::checkedTable, NextKey),
                 QStringLiteral("(C2) (C1) Table with key of -1 does not exist.  Call Support for help"));
    }

    void checkTableThatDoesNotExist()
    {
        // A failing check gives -2 when silent. The counter must still be 100 after both attempts,
        // so no key is lost to a table that cannot be opened.
        QCOMPARE(draw(301, QStringLiteral("NoSuchTable"), NextKey, 1, true), qint64(-2));
        QVERIFY(raisedMessage(301, QStringLiteral("NoSuchTable"), NextKey).startsWith(QStringLiteral("(C2) ")));
        QCOMPARE(storedCounter(301), qint64(100));
    }

    void lockedCounter()
    {
        // Another program holds the counter row.
        auto other = m_data->newSession(QStringLiteral("sesOther"));
        Engine::Database *otherDb =
            other->addDatabase(KeyTestData::databaseName, m_data->isPostgres() ? QString() : m_data->folder());
        otherDb->open();
        // Declared after the session it works in, so it is destroyed before that session.
        TtvnDBISAMTable holder;
        holder.setDatabase(otherDb);
        holder.setTableName(QStringLiteral("TableCode"));
        holder.open();
        QVERIFY(holder.locate(QStringLiteral("Code"), 301));
        // The row stays locked from here until holder.cancel(), and the draws in between cannot
        // change it.
        holder.edit();

        // Retry count and wait time are cut down so that the draws give up quickly.
        m_data->session().setLockRetryCount(1);
        m_data->session().setLockWaitTime(1);
        QCOMPARE(draw(301, KeyTestData::checkedTable, NextKey, 1, true), qint64(-1));
        const QString message = raisedMessage(301, KeyTestData::checkedTable, NextKey);
        QVERIFY2(message.startsWith(QStringLiteral("(C2) (C51) Cannot obtain unique key for entry in Drawn\r\r")),
                 qPrintable(message));
        // A draw that did not get the lock must not leave the counter cursor in edit state, or the
        // later draw would start from a half-finished edit.
        QVERIFY(!m_counters->isEditing());

        holder.cancel();
        // Still 101: the two refused draws used up no key.
        QCOMPARE(draw(301, KeyTestData::checkedTable, NextKey, 1, false), qint64(101));
    }

    // A draw inside a unit of work: on the server it is committed at once, so that another
    // program drawing during the unit gets the next key; on SQLite the unit holds the data
    // file, other programs' draws wait for it, and a rollback takes the draw back with the unit.
    void drawInsideAUnit()
    {
        {
            // Nothing commits this scope, so leaving the block rolls the unit back.
            Engine::TransactionScope unit(m_db, {m_counters.get()});
            QCOMPARE(draw(301, KeyTestData::checkedTable, NextKey, 1, false), qint64(101));
            if (m_data->isPostgres()) {
                auto other = m_data->newSession(KeyTestData::sessionName);
                Engine::Database *otherDb = other->addDatabase(KeyTestData::databaseName);
                TtvnDBISAMTable counters, check;
                counters.setDatabase(otherDb);
                counters.setTableName(QStringLiteral("TableCode"));
                counters.open();
                QCOMPARE(GetUniqueKey(check, counters, 301, KeyTestData::checkedTable, KeyTestData::databaseName,
                                      KeyTestData::sessionName, NextKey, 1, false),
                         qint64(102));
            }
            // The draw must not have ended the caller's transaction, even where it commits its own
            // change.
            QVERIFY(m_db->inTransaction());
        }
        // On the server 101 and 102 both survive the rollback, so the next key is 103. On SQLite
        // the counter falls back to 100 and 101 is given out again, which does no harm because the
        // unit that drew it is gone too.
        QCOMPARE(storedCounter(301), qint64(m_data->isPostgres() ? 102 : 100));
        QCOMPARE(draw(301, KeyTestData::checkedTable, NextKey, 1, false), qint64(m_data->isPostgres() ? 103 : 101));
    }

    void counters()
    {
        // The lookup takes a file name with its .DAT ending as well as a plain table name.
        QCOMPARE(KeyCounters::counterOf(QStringLiteral("STAFF.DAT")), 301);
        QCOMPARE(KeyCounters::counterOf(QStringLiteral("PositionEducation")), 897);
        QCOMPARE(KeyCounters::counterOf(QStringLiteral("Unknown")), 0);
        QCOMPARE(KeyCounters::tableOf(13), QStringLiteral("Contact"));
        // Counter 19 has no table, which gives an empty name. In the other direction an unknown
        // name or number gives 0.
        QCOMPARE(KeyCounters::tableOf(19), QString());
        QCOMPARE(KeyCounters::mainTableCounter(7), 822);
        QCOMPARE(KeyCounters::mainTableCounter(3), 0);
        // Fixes the number of entries, so this value has to be changed along with the counter
        // list.
        QCOMPARE(int(KeyCounters::end() - KeyCounters::begin()), 45);
    }

    void twoProgramsNeverDrawTheSameKey()
    {
        constexpr int perProgram = 60;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (m_data->isPostgres()) {
            const Engine::ServerSettings &server = m_data->serverSettings();
            // Tells the helpers which server database to use. The last arg() call fills in three
            // texts in one pass, so a percent sign inside one of them is not taken for a
            // placeholder.
            environment.insert(QStringLiteral("PS_TEST_PG"),
                               QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                   .arg(server.host)
                                   .arg(server.port)
                                   .arg(server.user, server.password, server.database));
        }
        QList<QProcess *> programs;
        for (int i = 0; i < 2; ++i) {
            // Owned by this object, so a check that leaves the function early does not leak the
            // process.
            auto *program = new QProcess(this);
            program->setProcessEnvironment(environment);
            // Both programs are started before either is waited for, so that their draws can
            // overlap.
            program->start(QStringLiteral(KEYDRAW_HELPER), {QString::number(perProgram), m_data->folder()});
            programs << program;
        }
        QSet<qint64> keys;
        qint64 highest = 0;
        for (QProcess *program : programs) {
            QVERIFY(program->waitForFinished(120000));
            QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
            const QList<QByteArray> lines = program->readAllStandardOutput().split('\n');
            for (const QByteArray &line : lines) {
                // Splitting output that ends in a line break yields an empty last piece, which
                // would otherwise be read as key 0.
                if (line.isEmpty())
                    continue;
                const qint64 key = line.toLongLong();
                QVERIFY2(!keys.contains(key), qPrintable(QStringLiteral("key %1 drawn twice").arg(key)));
                keys.insert(key);
                highest = qMax(highest, key);
            }
            delete program;
        }
        // With 60 draws each, 120 different keys must have come back. The counter must end on the
        // highest of them, which shows that no draw was overwritten by an older value.
        QCOMPARE(keys.size(), 2 * perProgram);
        QCOMPARE(storedCounter(301), highest);
    }
};

QTEST_GUILESS_MAIN(TestKeyGenerator)
#include "tst_keygenerator.moc"
