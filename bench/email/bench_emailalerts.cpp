// The cost of the e-mail alerts:
// - 20,000 leave posts with the hooks on and ten definitions watching other tables, beside the
//   same posts with the hooks off (an unwatched table should cost one look-up);
// - 1,000 alerts queued (the one-page leave request merged, To the employee and CC the managers),
//   one by one and as the posts of one unit raise them, beside 1,000 runs of the report engine
//   printing the same template to rich text.

#include "HrFixture.h"

#include "email/DeliveredTemplates.h"
#include "email/TEmailTables.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/TransactionScope.h"
#include "platform/AppState.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportPrinter.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"
#include "shared/EmailDataShare.h"
#include "shared/TtvnDBISAMTable.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int LeavePosts = 20000;
constexpr int Alerts = 1000;
constexpr qint64 FirstLeave = 100000;
constexpr qint64 LeaveFolder = 162;

void hook(TtvnDBISAMTable &table)
{
    table.EmailBeforePost = [](TtvnDBISAMTable &t) { EmailDataShare::DummyEmailDB().EmailTriggerBeforePost(t); };
    table.EmailAfterPost = [](TtvnDBISAMTable &t) { EmailDataShare::DummyEmailDB().EmailTriggerAfterPost(t); };
    table.EmailBeforeDelete = [](TtvnDBISAMTable &t) { EmailDataShare::DummyEmailDB().EmailTriggerBeforeDelete(t); };
}

void leavePosts(benchmark::State &state, bool hooksOn)
{
    HrFixture fixture;
    const char *watched[] = {"Hazard.DAT", "Incident.DAT", "Staff.DAT", "Education.DAT", "Performance.DAT",
                             "Prescription.DAT", "IncidentRTW.DAT", "Position.DAT", "Area.DAT", "Equipment.DAT"};
    qint64 code = 1;
    for (const char *table : watched)
        fixture.addRow(QStringLiteral("EmailDefault"),
                       {{"Code", code++}, {"UseTable", table}, {"UseField", "Code"}, {"Trigger", "V"}, {"EnableFlag", true},
                        {"recNew", true}, {"recModify", true}, {"ChangeFields", "*** ALL FIELDS"}});
    EmailDataShare::DummyEmailDB().EmailTriggersLoad(fixture.table(QStringLiteral("EmailDefault")));
    auto leave = fixture.newCursor(QStringLiteral("Leave"));
    if (hooksOn)
        hook(*leave);
    qint64 next = FirstLeave;
    for (auto _ : state) {
        Engine::TransactionScope unit(fixture.database(QStringLiteral("DBCustom")), {leave.get()});
        for (int i = 0; i < LeavePosts; ++i) {
            leave->append();
            leave->fieldByName(QStringLiteral("Code"))->setAsInteger(next++);
            leave->fieldByName(QStringLiteral("StaffCode"))->setAsInteger(HrFixture::StaffNguyen);
            leave->fieldByName(QStringLiteral("Reason"))->setAsString(QStringLiteral("Leave %1").arg(i));
            leave->post();
        }
        unit.commit();
    }
    state.counters["posts"] = LeavePosts;
}

void BM_LeavePostsHooksOn(benchmark::State &state)
{
    leavePosts(state, true);
}
BENCHMARK(BM_LeavePostsHooksOn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LeavePostsHooksOff(benchmark::State &state)
{
    leavePosts(state, false);
}
BENCHMARK(BM_LeavePostsHooksOff)->Unit(benchmark::kMillisecond)->Iterations(3);

// The leave rows the alerts merge, written at once.
void addLeaveRows(HrFixture &fixture)
{
    Engine::TransactionScope unit(fixture.database(QStringLiteral("DBCustom")));
    for (int i = 0; i < Alerts; ++i)
        fixture.addRow(QStringLiteral("Leave"), {{"Code", FirstLeave + i},
                                                 {"StaffCode", HrFixture::StaffNguyen},
                                                 {"Reason", QStringLiteral("Leave %1").arg(i)}});
    unit.commit();
}

// The e-mail tables, the delivered templates and a leave request alert To and CC the managers,
// the leave rows it merges written when asked for; message says why the module did not open.
struct AlertBench
{
    HrFixture fixture;
    std::unique_ptr<TEmailTables> module;
    QString message;

    explicit AlertBench(bool withLeaveRows)
    {
        fixture.createTables(QStringLiteral("DBEmail"));
        fixture.table(QStringLiteral("rbItem"));
        DeliveredTemplates::Load(fixture.database(QStringLiteral("DBCommon")));
        if (withLeaveRows)
            addLeaveRows(fixture);
        fixture.addRow(QStringLiteral("EmailDefault"),
                       {{"Code", 1}, {"ParentCode", LeaveFolder}, {"UseTable", "Leave.DAT"}, {"UseField", "Code"},
                        {"Description", "Request"}, {"EnableFlag", true}, {"DefaultMerge", "Leave Request"},
                        {"ToFld", "1^StaffCode^S^-2"}, {"CCFld", "1^StaffCode^S^-2"}, {"Trigger", "V"}, {"recNew", true}});
        module = std::make_unique<TEmailTables>();
        if (module->OpenEmailDatabase(fixture.locationSettings(), message) && message.isEmpty())
            message = QStringLiteral("The e-mail database did not open");
    }
};

void BM_QueueAlerts(benchmark::State &state)
{
    AlertBench bench(true);
    if (!bench.message.isEmpty()) {
        state.SkipWithError(qPrintable(bench.message));
        return;
    }
    TEmailTables &module = *bench.module;
    for (auto _ : state) {
        for (int i = 0; i < Alerts; ++i) {
            RecordValues record;
            record.set(QStringLiteral("StaffCode"), HrFixture::StaffNguyen);
            if (!module.QueueRecordValues(1, FirstLeave + i, record, true)) {
                state.SkipWithError("An alert was not queued");
                return;
            }
        }
    }
    state.counters["alerts"] = Alerts;
}
BENCHMARK(BM_QueueAlerts)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 1,000 alerts raised by the posts of one unit, as a process adding leave would raise
// them: the hooks take each new row, and the e-mails are written once the unit commits, their
// writes synced to the disk once. The 1,000 leave posts themselves are part of the time.
void BM_QueueAlertsOfOneUnit(benchmark::State &state)
{
    AlertBench bench(false);
    if (!bench.message.isEmpty()) {
        state.SkipWithError(qPrintable(bench.message));
        return;
    }
    HrFixture &fixture = bench.fixture;
    TEmailTables &module = *bench.module;
    module.LoadTriggerDefinitions();
    auto leave = fixture.newCursor(QStringLiteral("Leave"));
    leave->EmailBeforePost = [&module](TtvnDBISAMTable &t) { module.ProcessEmailBeforePost(t); };
    leave->EmailAfterPost = [&module](TtvnDBISAMTable &t) { module.ProcessEmailAfterPost(t); };
    leave->EmailBeforeDelete = [&module](TtvnDBISAMTable &t) { module.ProcessEmailBeforeDelete(t); };
    for (auto _ : state) {
        Engine::TransactionScope unit(fixture.database(QStringLiteral("DBCustom")), {leave.get()});
        for (int i = 0; i < Alerts; ++i) {
            leave->append();
            leave->fieldByName(QStringLiteral("Code"))->setAsInteger(FirstLeave + i);
            leave->fieldByName(QStringLiteral("StaffCode"))->setAsInteger(HrFixture::StaffNguyen);
            leave->fieldByName(QStringLiteral("Reason"))->setAsString(QStringLiteral("Leave %1").arg(i));
            leave->post();
        }
        unit.commit();
    }
    if (fixture.newCursor(QStringLiteral("Email"))->recordCount() != Alerts)
        state.SkipWithError("Not every alert made its e-mail");
    state.counters["alerts"] = Alerts;
}
BENCHMARK(BM_QueueAlertsOfOneUnit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawPrintToRichText(benchmark::State &state)
{
    HrFixture fixture;
    fixture.table(QStringLiteral("rbItem"));
    addLeaveRows(fixture);
    ReportEngine::Report report;
    ReportEngine::TemplateFormat::load(report, DeliveredTemplates::text(DeliveredTemplates::items().constFirst()));
    ReportEngine::DataViewRunner views;
    views.open(report, fixture.database(QStringLiteral("DBCustom")));
    ReportEngine::SearchCriterion restriction;
    restriction.pipeline = QStringLiteral("Email");
    restriction.field = QStringLiteral("Code");
    for (auto _ : state) {
        for (int i = 0; i < Alerts; ++i) {
            restriction.value = QString::number(FirstLeave + i);
            report.criteria = {restriction};
            benchmark::DoNotOptimize(ReportEngine::ReportPrinter::printToRichText(report));
        }
    }
    state.counters["prints"] = Alerts;
}
BENCHMARK(BM_RawPrintToRichText)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
