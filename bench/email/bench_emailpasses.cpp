// The cost of the two timer passes:
// - the send pass over 2,000 due entries to a local mail server, beside 2,000 plain libcurl sends
//   of the same messages (one connection each, as the pass makes);
// - the date pass of a recurring birthday alert over 20,000 employees, 55 of them born on this
//   day, beside the plain SELECT of the birth dates and 55 prints of the template, each of its
//   view narrowed to the employee.

#include "HrFixture.h"
#include "MailServer.h"

#include "email/DeliveredTemplates.h"
#include "email/TEmailTables.h"
#include "email/log/RunLog.h"
#include "email/send/MailMessage.h"
#include "engine/Database.h"
#include "engine/TransactionScope.h"
#include "foundation/SmtpConnection.h"
#include "foundation/neighbours/EmailServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportPrinter.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"
#include "shared/OptionValues.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <cstring>

namespace {

constexpr int Sends = 2000;
constexpr int Employees = 20000;
// Employees / Birthdays + 1 is the step between birthdays in addEmployees: 20000 / 55 gives 363,
// plus 1 is 364. The multiples of 364 below 20,000 run from 0 to 54 * 364 = 19,656, which is 55
// employees. Changing one of the two constants moves the step, so check that the count still comes
// out.
constexpr int Birthdays = 55;
constexpr qint64 FirstStaff = 100000;
constexpr qint64 LeaveFolder = 162;
// Both send benchmarks use this body, the pass through its history rows and the curl loop through
// MailMessage, so their figures compare like with like.
const QString Content = QStringLiteral("Leave of Nguyen\r\nStarts on 2 April.");

// A fixture with the e-mail tables and the delivered templates, the clock at 11:00.
struct EmailBench
{
    // The module is declared after the fixture and so is destroyed before it, while the databases
    // it opened still exist.
    HrFixture fixture;
    TEmailTables module;
    QString error;

    EmailBench()
    {
        // The hour matters: the entries are queued for 10:15 and the birthday alert triggers at
        // 9:30, so both are already due at 11:00.
        Clock::setFixed(QDateTime(HrFixture::now().date(), QTime(11, 0)));
        AppState::instance().userCode = HrFixture::UserCode;
        fixture.createTables(QStringLiteral("DBEmail"));
        fixture.table(QStringLiteral("rbItem"));
        fixture.table(QStringLiteral("Leave"));
        DeliveredTemplates::Load(fixture.database(QStringLiteral("DBCommon")));
        OptionValues::setInteger(fixture.options(), QStringLiteral("emailMode"), 1);
        // A constructor has no result to return, so a failure to open stays in error for the
        // benchmark to test before it starts its loop. The tables and options above have to be in
        // place by now.
        module.OpenEmailDatabase(fixture.locationSettings(), error);
    }
};

SmtpSendSettings settingsFor(const MailServer &server)
{
    SmtpSendSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    settings.senderName = QStringLiteral("HR Office");
    settings.senderAddress = QStringLiteral("hr@acme.example");
    return settings;
}

void BM_SendPass(benchmark::State &state)
{
    // Declared before the bench so that the server outlives the module that sends to it.
    MailServer server(QStringLiteral("accept"));
    EmailBench bench;
    if (!server.ready() || !bench.error.isEmpty()) {
        state.SkipWithError("No mail server or no e-mail database");
        return;
    }
    EmailServices::instance().sendSettings = settingsFor(server);
    // The parent e-mail of the whole queue: its Code 50 is the EmailCode of the history rows
    // below.
    bench.fixture.addRow(QStringLiteral("Email"), {{"Code", 50}, {"Group", 9}, {"EmailKey", 1}});
    {
        // One transaction takes all 2,000 inserts, which would otherwise be committed one by one.
        // The inner block ends it before the timed pass, so the pass starts with no transaction of
        // the setup open.
        Engine::TransactionScope unit(bench.fixture.database(QStringLiteral("DBEmail")));
        for (int i = 1; i <= Sends; ++i)
            bench.fixture.addRow(QStringLiteral("EmailHistory"),
                                 {{"Code", i}, {"EmailCode", 50}, {"ContactCode", 0},
                                  {"EmailAddress", QStringLiteral("staff%1@acme.example").arg(i)},
                                  {"EmailAlias", "Staff"}, {"SendType", "To"}, {"Description", "Leave request"},
                                  {"QueueDate", HrFixture::now().date()}, {"QueueTime", QTime(10, 15)},
                                  {"SuccessFlag", false}, {"CancelFlag", false}, {"OverriddenFlag", false},
                                  {"RemergeFlag", false}, {"NbrTries", 0}, {"Content", Content}});
        unit.commit();
    }
    for (auto _ : state) {
        QString problem;
        const TEmailTables::SendResult result = bench.module.SendPendingEmails(problem);
        // A pass that sent fewer messages would give a time that cannot be set beside the raw
        // sends, so it counts as an error. SkipWithError does not leave the loop by itself, hence
        // the return.
        if (result.sent != Sends) {
            state.SkipWithError(qPrintable(QStringLiteral("Sent %1: %2").arg(result.sent).arg(problem)));
            return;
        }
    }
    state.counters["sends"] = Sends;
}
// The entries are queued once, before the loop, and an iteration must send all 2,000 of them, so
// the pass runs a single time.
BENCHMARK(BM_SendPass)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reading position of one message while curl uploads it. The text is borrowed and must outlive
// the transfer.
struct Upload
{
    const QByteArray *text;
    qsizetype sent = 0;
};

// curl calls this repeatedly until it returns 0, which ends the message. With a buffer of 1,000
// bytes, a text of 1,500 goes out as 1,000, then 500, then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *data)
{
    auto *upload = static_cast<Upload *>(data);
    // The smaller of the buffer's room and the unsent rest, so neither the buffer nor the text is
    // overrun.
    const size_t length = qMin(size * count, size_t(upload->text->size() - upload->sent));
    std::memcpy(buffer, upload->text->constData() + upload->sent, length);
    upload->sent += qsizetype(length);
    return length;
}

void BM_RawCurlSends(benchmark::State &state)
{
    MailServer server(QStringLiteral("accept"));
    if (!server.ready()) {
        state.SkipWithError("No mail server");
        return;
    }
    MailMessage message;
    message.from = QStringLiteral("HR Office <hr@acme.example>");
    message.replyTo = QStringLiteral("hr@acme.example");
    message.subject = QStringLiteral("Leave request");
    message.body = Content;
    message.date = QDateTime::currentDateTime();
    // The messages are composed before the loop, so the timed part holds the transfers and not the
    // making of the texts. Entry i belongs to the recipient staff(i + 1).
    QList<QByteArray> texts;
    QString error;
    for (int i = 1; i <= Sends; ++i) {
        message.to = {QStringLiteral("staff%1@acme.example").arg(i)};
        message.compose(texts.emplace_back(), error);
    }
    SmtpConnection::startLibrary();
    const QByteArray url = "smtp://127.0.0.1:" + QByteArray::number(server.port());
    for (auto _ : state) {
        for (int i = 0; i < Sends; ++i) {
            // An easy handle keeps its connection for reuse, so a new handle for every message
            // forces a new connection, as the pass makes.
            CURL *handle = curl_easy_init();
            curl_easy_setopt(handle, CURLOPT_URL, url.constData());
            curl_easy_setopt(handle, CURLOPT_MAIL_FROM, "<hr@acme.example>");
            // The + 1 pairs the recipient with texts[i], which was composed for the same address.
            const QByteArray recipient = "<staff" + QByteArray::number(i + 1) + "@acme.example>";
            // curl keeps a pointer to this list and does not copy it, so it is freed after the
            // transfer has ended.
            curl_slist *list = curl_slist_append(nullptr, recipient.constData());
            curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, list);
            Upload upload{&texts[i]};
            curl_easy_setopt(handle, CURLOPT_READFUNCTION, readUpload);
            curl_easy_setopt(handle, CURLOPT_READDATA, &upload);
            curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
            // The result is held until the list and the handle are released, so the early return
            // below leaks neither.
            const CURLcode result = curl_easy_perform(handle);
            curl_slist_free_all(list);
            curl_easy_cleanup(handle);
            if (result != CURLE_OK) {
                state.SkipWithError(curl_easy_strerror(result));
                return;
            }
        }
    }
    state.counters["sends"] = Sends;
}
BENCHMARK(BM_RawCurlSends)->Unit(benchmark::kMillisecond)->Iterations(1);

// The leave template read one row per employee, saved as "Birthday".
void loadBirthdayTemplate(ReportEngine::Report &report)
{
    ReportEngine::TemplateFormat::load(report, DeliveredTemplates::text(DeliveredTemplates::items().constFirst()));
    // A reference, so the replacements change the view inside the report itself. A text that is
    // not found is left as it is, without an error.
    QString &sql = report.dataViews[0].sql;
    // The two replacements belong together. With Staff on the left of the join, an employee
    // without leave still yields a row, its leave columns null, and the key selected is the
    // employee's own.
    sql.replace(QStringLiteral("SELECT Leave.Code,"), QStringLiteral("SELECT Staff.Code,"));
    sql.replace(QStringLiteral("FROM Leave LEFT OUTER JOIN Staff ON Staff.Code = Leave.StaffCode"),
                QStringLiteral("FROM Staff LEFT OUTER JOIN Leave ON Leave.StaffCode = Staff.Code"));
}

// 20,000 employees, every 364th born on this day thirty years ago, the others two months later.
void addEmployees(HrFixture &fixture)
{
    const QDate today = HrFixture::now().date();
    Engine::TransactionScope unit(fixture.database(QStringLiteral("DBCustom")));
    for (int i = 0; i < Employees; ++i) {
        // True for i = 0, 364, 728 and so on up to 19,656.
        const bool born = i % (Employees / Birthdays + 1) == 0;
        // Sixty days is longer than any month, so the other employees' birth dates fall in a
        // different month and cannot match today.
        fixture.addRow(QStringLiteral("Staff"), {{"Code", FirstStaff + i},
                                                 {"Surname", QStringLiteral("Staff %1").arg(i)},
                                                 {"BirthDate", today.addYears(-30).addDays(born ? 0 : 60)}});
    }
    unit.commit();
}

void BM_BirthdayPass(benchmark::State &state)
{
    EmailBench bench;
    if (!bench.error.isEmpty()) {
        state.SkipWithError(qPrintable(bench.error));
        return;
    }
    ReportEngine::Report report;
    loadBirthdayTemplate(report);
    // The name and folder given here are repeated in the alert row below as DefaultMerge and
    // ParentCode, so change them together.
    ReportEngine::TemplateStore(bench.fixture.database(QStringLiteral("DBCommon")))
        .save(report, QStringLiteral("Birthday"), LeaveFolder);
    addEmployees(bench.fixture);
    bench.fixture.addRow(QStringLiteral("EmailDefault"),
                         {{"Code", 3}, {"EmailGroup", "HRStaffBiog_1"}, {"ParentCode", LeaveFolder},
                          {"UseTable", "Staff.DAT"}, {"UseField", "Code"}, {"Description", "Birthday"},
                          {"EnableFlag", true}, {"AutoSendFlag", true}, {"DefaultMerge", "Birthday"},
                          {"ToFld", "I^Code^S^-3"}, {"Trigger", "D"}, {"TriggerBase", "BirthDate"},
                          {"TriggerType", "OD"}, {"TriggerNbr", 0}, {"TriggerTime", QTime(9, 30)}, {"RecurFlag", true}});
    for (auto _ : state)
        bench.module.tmEmailProcessTimer();
    QSqlQuery count(bench.fixture.database(QStringLiteral("DBEmail"))->connection());
    count.exec(QStringLiteral("SELECT COUNT(*) FROM \"Email\""));
    // -1 marks a count that could not be read, which 0 would confuse with a pass that made no
    // e-mails.
    state.counters["emails"] = count.next() ? count.value(0).toInt() : -1;
    const int run = RunLog::instance().ids().constLast();
    state.SetLabel(qPrintable(RunLog::instance().summary(run)));
}
BENCHMARK(BM_BirthdayPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawBirthdaySelect(benchmark::State &state)
{
    EmailBench bench;
    addEmployees(bench.fixture);
    ReportEngine::Report report;
    loadBirthdayTemplate(report);
    // The unnarrowed view is kept aside because the report's own copy is overwritten for each
    // employee due. Appending to that copy would pile up one WHERE after another.
    const QString wholeView = report.dataViews[0].sql;
    Engine::Database *staffDatabase = bench.fixture.database(QStringLiteral("DBCustom"));
    const QDate today = HrFixture::now().date();
    int due = 0;
    for (auto _ : state) {
        QSqlQuery query(staffDatabase->connection());
        // Rows are read once from first to last, so Qt need not cache them.
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT \"Code\", \"BirthDate\" FROM \"Staff\""));
        // Reset in each iteration, so the counter reports one pass and not a sum.
        due = 0;
        while (query.next()) {
            const QDate born = query.value(1).toDate();
            // The year is ignored. A null birth date gives an invalid QDate whose month is 0, so
            // it is passed over.
            if (born.month() != today.month() || born.day() != today.day())
                continue;
            ++due;
            // The template's view read for the one employee.
            report.dataViews[0].sql = wholeView + QStringLiteral(" WHERE Staff.Code = ") + query.value(0).toString();
            ReportEngine::DataViewRunner views;
            views.open(report, staffDatabase);
            // The printed text is used nowhere else, and DoNotOptimize keeps the compiler from
            // dropping the work.
            benchmark::DoNotOptimize(ReportEngine::ReportPrinter::printToRichText(report));
        }
    }
    state.counters["due"] = due;
}
BENCHMARK(BM_RawBirthdaySelect)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
