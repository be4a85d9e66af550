/*
 * Keeps the records around an employee in step with the staff row: first review, first training,
 * first holding, web login and company name. The automatic review and training entries are created
 * with provisional dates, and their codes are kept in the module's marks. beforeStaffPost uses
 * those marks to move the entries to the hire date and leaves further marks, which afterStaffPost
 * takes and clears, so the two must run around the same post. RegistrationChange stands apart and
 * rewrites a company's staff rows in one unit, and the last two functions pick a work table by
 * record kind.
 */
#include "StaffPostRules.h"

#include "LinkSupport.h"
#include "PostingRules.h"
#include "RowSetPass.h"
#include "RuleContext.h"

#include "data/RecordWindowServices.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/OptionValues.h"
#include "shared/custom/RuleSupport.h"

namespace Posting::StaffPostRules {

namespace {

constexpr int BiographyKind = 2;
constexpr int HistoryKind = 3;

// The rows of the work cursor that pass the filter, each edited and posted with the values.
void writeEachRow(Engine::DataSet &work, const QString &filter, const QStringList &fields, const QVariantList &values)
{
    // The codes are collected before the first write, because a post may change which rows the
    // filter lets through or their order. The inner block also ends the filter before locate
    // searches for the rows.
    QList<QVariantList> codes;
    {
        TovrinCommon::ScopedFilter only(work, filter);
        codes = RuleSupport::readRows(work, {QStringLiteral("Code")});
    }
    for (const QVariantList &code : std::as_const(codes)) {
        if (!work.locate(QStringLiteral("Code"), code.at(0)))
            continue;
        work.edit();
        for (int i = 0; i < fields.size(); ++i)
            work.fieldByName(fields.at(i))->setValue(values.at(i));
        work.post();
    }
}

// Both the current record kind and the dataset's name must match, so a post of the staff work
// cursor does not count.
bool isStaffPost(const Engine::DataSet &staff)
{
    return AppState::instance().currentRecordKind == BiographyKind
           && staff.name().compare(QLatin1String("TStaff"), Qt::CaseInsensitive) == 0;
}

// Moves a date field of a work row to the target, posting only when it differs.
void moveDate(Engine::DataSet &work, qint64 code, const char *field, const QDate &target)
{
    Links::ensureOpen(work);
    // A code of 0 means no entry was created, and an entry that has since gone is passed over
    // without an error.
    if (code <= 0 || !work.locate(QStringLiteral("Code"), code))
        return;
    Engine::Field *date = work.fieldByName(QLatin1String(field));
    if (!date->isNull() && date->asDate() == target)
        return;
    work.edit();
    if (target.isValid())
        date->setAsDate(target);
    else
        date->clear();
    work.post();
}

QDate hireDateOf(const Engine::DataSet &staff)
{
    const Engine::Field *hire = staff.fieldByName(QStringLiteral("HireDate"));
    return hire->isNull() ? QDate() : hire->asDate();
}

// A new entry of the employee's history table, left in insert; false when none could be made.
bool appendHistoryEntry(Engine::DataSet &table, qint64 staffCode, int tab)
{
    Links::ensureOpen(table);
    MainWindowServices::NewSubRecord(HistoryKind, &table, false, staffCode, tab);
    // The state is the only sign of success used here: a table left in Browse or Inactive means
    // that no entry was started.
    return table.state() != Engine::DataSetState::Browse && table.state() != Engine::DataSetState::Inactive;
}

} // namespace

void beforeStaffPost(TCustomTables &module, Engine::DataSet &staff)
{
    TCustomTables::Marks &marks = module.marks();
    const Engine::Field *terminate = staff.fieldByName(QStringLiteral("TerminateDate"));
    // Noted ahead of the isStaffPost test, so a changed termination date is carried to the web
    // login for other staff datasets too.
    marks.terminateDateChanged = terminate->value() != terminate->oldValue();
    if (!isStaffPost(staff))
        return;
    const RuleContext context = PostingRules::context(module);
    const QDate hire = hireDateOf(staff);
    // Without a hire date the review date stays invalid, and moveDate then clears the field. A
    // hire date of 30 November plus 3 months gives the last day of February.
    const QDate review = hire.isValid() ? hire.addMonths(int(OptionValues::integer("bioInitReviewMonths"))) : QDate();
    if (marks.initialReviewCode > 0)
        moveDate(context.dataSet(QStringLiteral("FStaffPerformanceWork")), marks.initialReviewCode, "Date", review);
    if (marks.initialTrainingCode > 0)
        moveDate(context.dataSet(QStringLiteral("FStaffEducationWork")), marks.initialTrainingCode, "StartDate", hire);
    // Assigned in both cases, so a mark from an earlier post cannot survive into this one.
    marks.pendingPositionStart = marks.newPositionStaffCode > 0 ? marks.newPositionStaffCode : 0;
}

void afterStaffPost(TCustomTables &module, Engine::DataSet &staff)
{
    TCustomTables::Marks &marks = module.marks();
    if (isStaffPost(staff)) {
        // The mark is taken and zeroed before anything is written, so a later post does not move
        // the same holding again.
        const qint64 holding = std::exchange(marks.pendingPositionStart, 0);
        Engine::DataSet &holdings = PostingRules::context(module).dataSet(QStringLiteral("FPositionStaffWork"));
        Links::ensureOpen(holdings);
        const QDate hire = hireDateOf(staff);
        if (holding > 0 && holdings.locate(QStringLiteral("Code"), holding)) {
            Engine::Field *start = holdings.fieldByName(QStringLiteral("Start"));
            if (start->isNull() || start->asDate() != hire) {
                holdings.edit();
                if (hire.isValid())
                    start->setAsDate(hire);
                else
                    start->clear();
                // Called while the row is still in edit, so that anything it sets in the row is
                // saved by the post that follows.
                module.TPositionStaffStartFinishChange(*start);
                holdings.post();
            }
        }
    }
    // Outside the isStaffPost block, as the mark is set for every staff dataset. Taking it with
    // exchange makes the update run once per change.
    if (std::exchange(marks.terminateDateChanged, false))
        module.UpdateWebLoginDisableDate(Links::codeOf(staff, QStringLiteral("Code")));
}

void CreateAutoInitReview(TCustomTables &module, qint64 staffCode)
{
    if (!OptionValues::boolean("bioInitReview"))
        return;
    const RuleContext context = PostingRules::context(module);
    const qint64 type = OptionValues::integer("bioInitReviewType");
    // The type set in the options must still exist in the list, otherwise no review is created.
    if (!Links::hasRow(context.dataSet(QStringLiteral("QPerfType")), QStringLiteral("Code"), {type}))
        return;
    Engine::DataSet &reviews = module.dataSet(QStringLiteral("TStaffPerformance"));
    if (!appendHistoryEntry(reviews, staffCode, 3))
        return;
    // Read while the new row is still in insert. beforeStaffPost finds the entry by this code.
    module.marks().initialReviewCode = Links::codeOf(reviews, QStringLiteral("Code"));
    reviews.fieldByName(QStringLiteral("PerformCode"))->setAsInteger(type);
    // Counted from today for now; beforeStaffPost moves it once the hire date is known.
    reviews.fieldByName(QStringLiteral("Date"))
        ->setAsDate(Clock::today().addMonths(int(OptionValues::integer("bioInitReviewMonths"))));
    reviews.post();
}

void CreateAutoInitTrain(TCustomTables &module, qint64 staffCode)
{
    if (!OptionValues::boolean("bioInitTrain"))
        return;
    const RuleContext context = PostingRules::context(module);
    const qint64 course = OptionValues::integer("bioInitTrainType");
    if (!Links::hasRow(context.dataSet(QStringLiteral("QCourseSub")), QStringLiteral("Code"), {course}))
        return;
    Engine::DataSet &training = module.dataSet(QStringLiteral("TStaffEducation"));
    if (!appendHistoryEntry(training, staffCode, 1))
        return;
    // Kept for beforeStaffPost, which replaces today's StartDate with the hire date.
    module.marks().initialTrainingCode = Links::codeOf(training, QStringLiteral("Code"));
    training.fieldByName(QStringLiteral("CourseCode"))->setAsInteger(course);
    training.fieldByName(QStringLiteral("StartDate"))->setAsDate(Clock::today());
    training.post();
}

void RegistrationChange(const RuleContext &context, qint64 companyCode, const QString &companyName,
                        const QString &registrationCode)
{
    Engine::DataSet &staff = context.dataSet(QStringLiteral("FStaffWork"));
    RuleSupport::openOrRefresh(staff);
    const QStringList fields{QStringLiteral("CompanyNameBase"), QStringLiteral("CompanyRegCode")};
    const QVariantList values{companyName, registrationCode};
    const QString filter = QStringLiteral("CompanyCode = %1").arg(companyCode);
    // Declared before the unit, so that the rows stay locked until it is committed.
    RowSetPass pass(staff, QStringList{QStringLiteral("Code"), QStringLiteral("CompanyCode")} + fields, fields);
    runAsOneUnit(databaseOf(staff), {&staff}, [&] {
        // The fallback edits and posts each row through the work cursor, inside the same unit, so
        // it too is committed or undone as a whole.
        if (!pass.usable()) {
            writeEachRow(staff, filter, fields, values);
            return;
        }
        const int codeSlot = pass.slot(QStringLiteral("Code"));
        QList<RowSetPass::Change> changes;
        // Rows that already hold both values are left out, so they are neither locked nor written.
        // A row with the right name but another registration code still gets both values.
        for (const Engine::RowValues &row : pass.rowsWhere({{QStringLiteral("CompanyCode"), QStringLiteral("="), companyCode}}))
            if (!pass.holds(row, 0, values.at(0)) || !pass.holds(row, 1, values.at(1)))
                changes.append({row.bookmark, row.values.value(codeSlot).toLongLong(), values});
        pass.write(changes);
    });
}

QString indexTableOfKind(int kind)
{
    // Both ends of a range are included and the ranges do not overlap, so at most one entry fits.
    // Kind 10 gives FAreaWork, while kinds 1 and 13 fit none and give an empty name.
    static const struct
    {
        int first;
        int last;
        const char *table;
    } tables[] = {{2, 5, "FStaffWork"},      {6, 6, "FHazardWork"},     {7, 7, "FIncidentWork"},
                  {8, 8, "FEquipmentWork"},  {9, 9, "FCommitteeWork"},  {10, 10, "FAreaWork"},
                  {11, 11, "FLocationWork"}, {12, 12, "FPositionWork"}};
    for (const auto &entry : tables)
        if (kind >= entry.first && kind <= entry.last)
            return QLatin1String(entry.table);
    return QString();
}

Engine::DataSet *AssignIndexTable(const RuleContext &context, int indexKind)
{
    // Tab keys are one above index kinds: index kind 0 looks up key 1. The table is then fetched
    // with find, so a missing dataset gives nullptr where dataSet() would throw.
    const QString table = indexTableOfKind(RecordWindowServices::instance().tabIndexOfKey(indexKind + 1));
    return table.isEmpty() ? nullptr : context.find(table);
}

} // namespace Posting::StaffPostRules
