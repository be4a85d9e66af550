// The windows that hang off a record, over 100,000 attachment rows of 20,000 owners and a
// checklist of 200 questions with their answers: one owner's attachments opened in the kept
// attachments window with its count, beside the raw COUNT by AttachCode; and the checklist's
// panels made from its questions, beside the raw join that the questions query runs.

#include "BenchModules.h"
#include "BenchRows.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/Database.h"
#include "screens/record/attachments/TFAttachment.h"
#include "screens/record/checklists/TFQuestions.h"

#include <QDate>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// One set of modules, filled and opened on first use, serves every benchmark here. The attachment
// benchmarks walk through the owners one per pass and expect five rows each time, going from the
// full window, to the cursor beneath it, to plain SQL. The checklist benchmarks do the same with
// one form, tab and record key: the window's panels, the questions query alone, then the join sent
// directly. Comparing neighbouring levels shows what each layer adds. The filled rows stay
// unchanged between passes, so the expected counts hold throughout.
constexpr int Owners = 20000, Attachments = 100000, Questions = 200;
constexpr int Form = 6, Tab = 1, Key = 7001;

// Used both to fill AttachCode and to look it up, so the two always agree: owner 7 is
// HRStaffBiog7. The key contains no quote, which the filter text built from it relies on.
QString ownerKey(int owner)
{
    return QStringLiteral("HRStaffBiog%1").arg(owner);
}

BenchSupport::BenchModules &modules()
{
    static BenchSupport::BenchModules made;
    // A static set by a lambda called on the spot, so the filling runs once however often
    // modules() is called. It comes after made, which it uses. The rows are committed before the
    // modules are opened, so they open over full tables.
    static const bool filled = [] {
        made.custom->startTransaction();
        BenchSupport::insertRows(*made.custom, "Attachment", {"Code", "AttachCode", "FileName", "Created"}, Attachments,
                                 [](int row) {
                                     // Attachments are dealt to the owners in turn. Owner 1 gets
                                     // rows 1, 20001, 40001, 60001 and 80001, which is the 100000
                                     // / 20000 = 5 that the benchmarks check.
                                     return QVariantList{row, ownerKey(row % Owners),
                                                         QStringLiteral("/data/files/document%1.pdf").arg(row),
                                                         QDate(2024, 1, 1)};
                                 });
        BenchSupport::insertRows(*made.custom, "QuestionSetup",
                                 {"Code", "FormCode", "TabCode", "Question", "ShowYesNo", "ShowCheckedBy", "ShowCheckedWhen",
                                  "ShowNotes", "Mandatory", "Sort"},
                                 Questions, [](int row) {
                                     // Every tenth question is mandatory, 20 of the 200, and Sort
                                     // follows the code, so the questions come back in the order
                                     // they were made.
                                     return QVariantList{row, Form, Tab, QStringLiteral("Question %1?").arg(row), true, true,
                                                         true, true, row % 10 == 0, row};
                                 });
        BenchSupport::insertRows(*made.custom, "Questions", {"Code", "Key", "QuestionCode", "Yes", "No", "Notes"}, Questions,
                                 [](int row) {
                                     // One answer for each question, all under the same record
                                     // key, with exactly one of Yes and No set: Yes for even rows,
                                     // No for odd. A second answer to a question under this key
                                     // would add a row to the join and break the expected count.
                                     return QVariantList{row, Key, row, row % 2 == 0, row % 2 != 0,
                                                         QStringLiteral("Note %1").arg(row)};
                                 });
        made.custom->commit();
        made.openModules();
        return true;
    }();
    Q_UNUSED(filled)
    return made;
}

void BM_AttachmentsOfOneOwner(benchmark::State &state)
{
    BenchSupport::BenchModules &made = modules();
    // Made once and kept, so a pass measures showing and closing the window for another owner, not
    // building it.
    TFAttachment window(*made.common);
    int owner = 0;
    for (auto _ : state) {
        // The owner must be set before the window is shown, as the rows it counts are that
        // owner's. The remainder brings the counter back to owner 0 after 20,000 passes.
        window.prepare(ownerKey(owner++ % Owners), QStringLiteral("Attachments"));
        window.FormShow();
        if (window.attachments().recordCount() != Attachments / Owners)
            state.SkipWithError("wrong number of attachments");
        // Closing is inside the timed loop too, so each pass starts with the window closed again.
        window.FormCloseQuery();
        window.FormClose();
    }
}
BENCHMARK(BM_AttachmentsOfOneOwner)->Unit(benchmark::kMillisecond);

// What opening one owner's attachments with their count asks of the data: the window's cursor
// filtered to the owner (which reads its rows at the first) and its rows counted.
void BM_OwnerAttachmentsCounted(benchmark::State &state)
{
    BenchSupport::BenchModules &made = modules();
    Engine::DataSet &attachments = made.common->dataSet(QStringLiteral("TcomAttachment"));
    int owner = 0;
    for (auto _ : state) {
        // A new owner in every pass means the filter text changes each time, so a result kept from
        // the previous pass cannot be used again.
        attachments.setFilter(QStringLiteral("AttachCode = '") + ownerKey(owner++ % Owners) + QLatin1Char('\''));
        attachments.setFiltered(true);
        if (attachments.recordCount() != Attachments / Owners)
            state.SkipWithError("wrong number of attachments");
    }
    // The cursor belongs to the shared modules. Left filtered, it would show its next user only
    // the last owner's five rows.
    attachments.setFiltered(false);
}
BENCHMARK(BM_OwnerAttachmentsCounted)->Unit(benchmark::kMillisecond);

void BM_RawCountByAttachCode(benchmark::State &state)
{
    BenchSupport::BenchModules &made = modules();
    QSqlQuery count(made.custom->connection());
    // Prepared once outside the loop, so a pass pays for binding and running but not for parsing
    // the statement.
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM \"Attachment\" WHERE \"AttachCode\" = ?"));
    int owner = 0;
    for (auto _ : state) {
        // Positional binding starts again at the first placeholder after each exec, so one call
        // per pass is enough.
        count.addBindValue(ownerKey(owner++ % Owners));
        count.exec();
        count.next();
        if (count.value(0).toInt() != Attachments / Owners)
            state.SkipWithError("wrong number of attachments");
    }
}
BENCHMARK(BM_RawCountByAttachCode)->Unit(benchmark::kMillisecond);

void BM_ChecklistOf200Questions(benchmark::State &state)
{
    BenchSupport::BenchModules &made = modules();
    TCustomTables1 *second = TCustomTables1::instance();
    for (auto _ : state) {
        // Unlike the attachments window, this one is built and destroyed in every pass, and both
        // are part of the time. One panel is expected for each of the 200 questions.
        TFQuestions window(*second, made.common->component(QStringLiteral("TcomContact")));
        window.LoadQuestions(Form, Tab, Key);
        if (window.panels().size() != Questions)
            state.SkipWithError("wrong number of panels");
    }
}
BENCHMARK(BM_ChecklistOf200Questions)->Unit(benchmark::kMillisecond);

// The checklist's questions with the record's answers loaded: the questions query the window
// reads, reopened for the record and every value read.
void BM_QuestionsLoaded(benchmark::State &state)
{
    // Called for its effect alone: the tables must be filled and the modules open before the
    // questions query is used.
    modules();
    TCustomTables1 *second = TCustomTables1::instance();
    Engine::DataSet &rows = second->dataSet(QStringLiteral("qryQuestions"));
    for (auto _ : state) {
        // Opens the query again for the same form, tab and key in every pass, so the time covers
        // running it as well as walking its rows.
        second->OpenQuestions(Form, Tab, Key);
        int read = 0;
        for (rows.first(); !rows.eof(); rows.next()) {
            for (int column = 0; column < rows.fieldCount(); ++column)
                benchmark::DoNotOptimize(rows.field(column)->value());
            ++read;
        }
        if (read != Questions)
            state.SkipWithError("wrong number of questions");
    }
}
BENCHMARK(BM_QuestionsLoaded)->Unit(benchmark::kMillisecond);

void BM_RawQuestionsJoin(benchmark::State &state)
{
    BenchSupport::BenchModules &made = modules();
    QSqlQuery rows(made.custom->connection());
    // The record key is tested in the join and not in WHERE, so a question this record has not
    // answered still comes back, with empty answer columns. The staff join is also an outer one:
    // CheckedBy is not filled here, so FullName is null and no question is lost.
    rows.prepare(QStringLiteral(
        "SELECT s.\"Code\", s.\"Question\", s.\"ShowYesNo\", s.\"ShowSingle\", s.\"ShowCheckedBy\", "
        "s.\"ShowCheckedWhen\", s.\"ShowNotes\", s.\"Mandatory\", s.\"Sort\", q.\"Code\", q.\"Key\", q.\"Yes\", "
        "q.\"No\", q.\"CheckedBy\", q.\"When\", q.\"Notes\", q.\"CreatedBy\", q.\"CreatedByEmployee\", "
        "q.\"CreatedWhen\", f.\"FullName\" FROM \"QuestionSetup\" s "
        "LEFT OUTER JOIN \"Questions\" q ON s.\"Code\" = q.\"QuestionCode\" AND (q.\"Key\" IS NULL OR q.\"Key\" = ?) "
        "LEFT OUTER JOIN \"Staff\" f ON f.\"ContactCode\" = q.\"CheckedBy\" "
        "WHERE s.\"FormCode\" = ? AND s.\"TabCode\" = ? ORDER BY s.\"Sort\""));
    for (auto _ : state) {
        // Values are bound in the order of the placeholders in the text: the key stands in the
        // join, ahead of form and tab in WHERE.
        rows.addBindValue(Key);
        rows.addBindValue(Form);
        rows.addBindValue(Tab);
        rows.exec();
        int read = 0;
        while (rows.next()) {
            // The select list has 20 columns: nine from the setup, ten from the answer and the
            // name of the checker. A column added there must be counted here as well.
            for (int column = 0; column < 20; ++column)
                benchmark::DoNotOptimize(rows.value(column));
            ++read;
        }
        if (read != Questions)
            state.SkipWithError("wrong number of questions");
    }
}
BENCHMARK(BM_RawQuestionsJoin)->Unit(benchmark::kMillisecond);

} // namespace
