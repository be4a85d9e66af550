// Send from the record e-mail window with 200 recipients that already have open history entries:
// one lock set over the 200 entries and their 200 writes with the e-mail row in one transaction,
// beside the same lock set and 200 plain UPDATEs in one transaction. Each send finds a new content
// and queue time in the e-mail, so every send rewrites those two columns of all 200 entries.

#include "HrFixture.h"

#include "email/TEmailTables.h"
#include "email/record/TFEmail.h"
#include "email/record/TFEmailChoice.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/TransactionScope.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/OptionValues.h"
#include "toolkit/EmailSendDialog.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int Recipients = 200;
// These keys tie the rows together: the e-mail row carries Alert as its Group and LeaveKey as its
// EmailKey, and the window is later opened on the same pair.
constexpr qint64 Alert = 21, LeaveKey = 7001, FirstContact = 50000;

// Builds the state a send needs: one leave record, one alert, one queued e-mail for them, and 200
// contacts that each have an open history entry. The rows are written first and the module opens
// the databases last. A failure to open is left in error for the benchmark to test.
struct SendBench
{
    HrFixture fixture;
    // Held by pointer so that it can be made at the end of the constructor, once the rows exist.
    // Being declared after the fixture, it is also destroyed before it.
    std::unique_ptr<TEmailTables> module;
    QString error;
    qint64 emailCode = 0;

    SendBench()
    {
        Clock::setFixed(QDateTime(HrFixture::now().date(), QTime(11, 0)));
        AppState::instance().userCode = HrFixture::UserCode;
        fixture.createTables(QStringLiteral("DBEmail"));
        fixture.table(QStringLiteral("rbItem"));
        OptionValues::setInteger(fixture.options(), QStringLiteral("emailMode"), 1);
        fixture.addRow(QStringLiteral("Leave"), {{"Code", LeaveKey}, {"StaffCode", HrFixture::StaffNguyen}});
        fixture.addRow(QStringLiteral("EmailDefault"),
                       {{"Code", Alert}, {"EmailGroup", "HRStaffBiog_8"}, {"ParentCode", 162}, {"UseTable", "Leave.DAT"},
                        {"UseField", "Code"}, {"Level", 3}, {"EnableFlag", true}, {"Description", "Changed"},
                        {"Trigger", "V"}, {"recModify", true}});
        fixture.addRow(QStringLiteral("Email"), {{"EmailGroup", "HRStaffBiog_8"}, {"Group", Alert}, {"EmailKey", LeaveKey},
                                                  {"Description", "Changed"}, {"QueueFlag", true},
                                                  {"QueueDate", HrFixture::now().date()}, {"QueueTime", QTime(9, 0)}});
        // The e-mail row was added without a Code, so the one it received is read back here for
        // the history entries to refer to.
        auto emails = fixture.newCursor(QStringLiteral("Email"));
        emails->first();
        emailCode = emails->fieldByName(QStringLiteral("Code"))->asInteger();
        Engine::Database *common = fixture.database(QStringLiteral("DBCommon"));
        Engine::Database *email = fixture.database(QStringLiteral("DBEmail"));
        // Contacts and history entries lie in two databases, so each set of 200 inserts has a
        // transaction on its own database.
        Engine::TransactionScope contacts(common);
        for (int i = 0; i < Recipients; ++i)
            fixture.addRow(QStringLiteral("Contact"), {{"Code", FirstContact + i}, {"Surname", QStringLiteral("S%1").arg(i)},
                                                        {"EmailAddress", QStringLiteral("s%1@acme.example").arg(i)}});
        contacts.commit();
        Engine::TransactionScope entries(email);
        for (int i = 0; i < Recipients; ++i)
            fixture.addRow(QStringLiteral("EmailHistory"),
                           {{"EmailCode", emailCode}, {"ContactCode", FirstContact + i},
                            {"EmailAddress", QStringLiteral("s%1@acme.example").arg(i)}, {"SendType", "To"},
                            {"QueueDate", HrFixture::now().date()}, {"QueueTime", QTime(9, 0)}, {"SuccessFlag", false},
                            {"CancelFlag", false}, {"OverriddenFlag", false}, {"NbrTries", 0}, {"Content", "Body"}});
        entries.commit();
        module = std::make_unique<TEmailTables>();
        module->OpenEmailDatabase(fixture.locationSettings(), error);
    }
};

void BM_SendFromWindow(benchmark::State &state)
{
    SendBench bench;
    if (!bench.error.isEmpty()) {
        state.SkipWithError("No e-mail database");
        return;
    }
    // Numbers the sends from 1, so that each gives the e-mail values it has not had before.
    int send = 0;
    for (auto _ : state) {
        // Editing the e-mail and opening the window are preparation and stay out of the measured
        // time.
        state.PauseTiming();
        ++send;
        {
            // The inner block releases this cursor before the window is opened on the same e-mail.
            auto email = bench.fixture.newCursor(QStringLiteral("Email"));
            email->first();
            email->edit();
            email->fieldByName(QStringLiteral("Content"))->setValue(QStringLiteral("Body %1").arg(send));
            // Send 1 queues at 9:01 and send 5 at 9:05. If content and time stayed the same, the
            // entries would already hold them and there would be nothing new to write.
            email->fieldByName(QStringLiteral("QueueTime"))->setValue(QTime(9, 0).addSecs(60 * send));
            email->post();
        }
        TFEmail window(*bench.module);
        // Stands in for the choice dialog, which would otherwise wait for a user: it moves to the
        // alert's row and accepts.
        window.runChoice = [](TFEmailChoice &choice) {
            choice.choices().locate(QStringLiteral("GroupCode"), Alert);
            return int(QDialog::Accepted);
        };
        // Answers the send dialog in the same way, as if Send had been pressed.
        window.runSynopsis = [](Toolkit::EmailSendDialog &) { return Toolkit::EmailSendDialog::ResultSend; };
        TtvnDBISAMTable &leave = bench.fixture.table(QStringLiteral("Leave"));
        // The window is handed this table as the current record, so it has to stand on the leave
        // before Execute.
        leave.locate(QStringLiteral("Code"), LeaveKey);
        // The result is kept and tested after the click, together with sendDone, so a window that
        // did not open is reported as a failed send.
        const bool shown = window.Execute(QStringLiteral("Email"), QStringLiteral("HRStaffBiog_8"), &leave, LeaveKey);
        state.ResumeTiming();
        window.btnSendClick();
        if (!shown || !window.sendDone())
            state.SkipWithError("The send did not go through");
    }
}
BENCHMARK(BM_SendFromWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawLockSetAndUpdates(benchmark::State &state)
{
    SendBench bench;
    Engine::Database *database = bench.fixture.database(QStringLiteral("DBEmail"));
    // Plain SQL and the record locks both need the name under which the table is stored, so it is
    // looked up once.
    const QString stored = database->storedTableName(QStringLiteral("EmailHistory"));
    QStringList keys;
    QList<qint64> codes;
    QSqlQuery select(database->connection());
    select.exec(QStringLiteral("SELECT \"Code\" FROM \"%1\"").arg(stored));
    // The codes are gathered twice, as numbers for the UPDATE and as text for the lock set,
    // outside the timed loop.
    while (select.next()) {
        codes << select.value(0).toLongLong();
        keys << select.value(0).toString();
    }
    // Its address is what identifies the owner of the locks, so locking and unlocking must pass
    // the same object; its value plays no part.
    const int holder = 0;
    for (auto _ : state) {
        // The order is lock, write, commit, unlock. Releasing the locks before the commit would
        // let another holder take entries whose new values are not yet stored.
        if (!database->tryLockRecords(stored, keys, &holder))
            state.SkipWithError("Locks refused");
        database->startTransaction();
        QSqlQuery update(database->connection());
        // Prepared once for each transaction and run 200 times with new values.
        update.prepare(QStringLiteral("UPDATE \"%1\" SET \"Content\" = ?, \"QueueTime\" = ? WHERE \"Code\" = ?").arg(stored));
        for (qint64 code : std::as_const(codes)) {
            // Values are bound by position, in the order Content, QueueTime, Code. Each exec
            // starts the count again at the first placeholder.
            update.addBindValue(QStringLiteral("Body"));
            update.addBindValue(QStringLiteral("11:00:00"));
            update.addBindValue(code);
            update.exec();
        }
        database->commit();
        database->unlockRecords(stored, keys, &holder);
    }
}
BENCHMARK(BM_RawLockSetAndUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
