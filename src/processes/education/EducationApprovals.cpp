/*
 * Builds the list of education entries to decide on, changes the decisions in memory and writes
 * them back. approvalStatement selects the entries, BuildApprovalList turns the query's rows into
 * sorted review rows, and ToggleApproval and SetAllApprovals change the flags there, stamping each
 * row they touch. The education table itself is untouched until commitApprovals copies the
 * differing values in one transaction, matching rows by Code.
 */
#include "EducationApprovals.h"

#include "data/leave/LeaveMarks.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/TransactionScope.h"
#include "shared/DataSetUtilities.h"

#include <algorithm>

namespace EducationApprovals {

namespace {

const QString Prefix = QStringLiteral("Approved");

bool flag(Engine::DataSet &items, const char *name)
{
    return items.fieldByName(QLatin1String(name))->asBoolean();
}

void stamp(Engine::DataSet &items)
{
    // Either flag counts as a decision, so a rejection is stamped just as an approval is.
    LeaveMarks::StampFields(items, Prefix, flag(items, "ApprovedYes") || flag(items, "ApprovedNo"));
}

void setFlag(Engine::DataSet &items, const char *name, bool on)
{
    items.fieldByName(QLatin1String(name))->setAsBoolean(on);
}

} // namespace

EducationBulk::Statement approvalStatement(const Period &period)
{
    EducationBulk::Statement statement;
    QStringList conditions;
    // An entry has to lie wholly within the period: for 1 to 31 March, one running from 28 March
    // to 2 April is left out. A condition on a date also drops entries where that date is null.
    if (period.start.isValid()) {
        conditions << QStringLiteral("ed.StartDate >= :Start");
        statement.params.insert(QStringLiteral("Start"), period.start);
    }
    if (period.end.isValid()) {
        conditions << QStringLiteral("ed.FinishDate <= :Finish");
        statement.params.insert(QStringLiteral("Finish"), period.end);
    }
    // Undecided: neither flag set; entries stored without the flags count as undecided.
    if (!period.includeDecided)
        conditions << QStringLiteral("(ed.ApprovedYes = false or ed.ApprovedYes is null) and "
                                     "(ed.ApprovedNo = false or ed.ApprovedNo is null)");
    statement.sql = QStringLiteral("select ed.* from Education ed join memory Emp e on ed.StaffCode = e.Code ");
    if (!conditions.isEmpty())
        statement.sql += QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
    return statement;
}

int BuildApprovalList(Engine::MemTable &items, Engine::Query &rows, const QHash<qint64, QString> &names,
                      const EducationBulk::LookupResolver &resolve)
{
    // The rows by employee, then course, as the grid lists them.
    struct Found
    {
        QString employee;
        QString course;
        Engine::Bookmark row;
    };
    QList<Found> found;
    // Stays null without a resolver or an open list, and the course code then serves as the sort
    // text.
    Engine::DataSet *courses = nullptr;
    EducationBulk::LookupSource courseList;
    if (resolve) {
        courseList = resolve(QStringLiteral("CourseCode"));
        courses = courseList.dataSet && courseList.dataSet->isActive() ? courseList.dataSet : nullptr;
    }
    Engine::Field *staff = rows.fieldByName(QStringLiteral("StaffCode"));
    Engine::Field *course = rows.fieldByName(QStringLiteral("CourseCode"));
    for (const Engine::RowValues &row : rows.columnValuesWithBookmarks({staff, course})) {
        const qint64 code = row.values.at(0).toLongLong();
        if (!names.contains(code))
            continue;
        QString description = row.values.at(1).toString();
        if (courses) {
            const QVariantList name = courses->lookup(courseList.keyField, {row.values.at(1)}, courseList.resultField);
            if (!name.isEmpty())
                description = name.first().toString();
        }
        found.append({names.value(code), description, row.bookmark});
    }
    // Rows equal in name and course, ignoring case, keep the order of the query.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        const int byName = QString::compare(a.employee, b.employee, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : QString::compare(a.course, b.course, Qt::CaseInsensitive) < 0;
    });
    int added = 0;
    {
        // The inner scope switches the controls on again before the list moves to its first row.
        const EducationBulk::ControlsHeld held(items);
        for (const Found &row : std::as_const(found)) {
            // found holds only the sort keys, so the full row is read again through its bookmark.
            rows.gotoBookmark(row.row);
            const qint64 code = staff->asInteger();
            // Deciding never asks whether the course is held: the rows are the held ones.
            added += EducationBulk::AddItemFromEntry(items, rows, {code, names.value(code)}, nullptr) ? 1 : 0;
        }
    }
    items.first();
    return added;
}

void ToggleApproval(Engine::DataSet &items, const QString &field, bool on)
{
    if (!items.isEditing())
        items.edit();
    const bool yes = field.compare(QLatin1String("ApprovedYes"), Qt::CaseInsensitive) == 0;
    setFlag(items, yes ? "ApprovedYes" : "ApprovedNo", on);
    // Only ticking clears the other flag: unticking Yes leaves No as it was.
    if (on)
        setFlag(items, yes ? "ApprovedNo" : "ApprovedYes", false);
    stamp(items);
    items.post();
}

void SetAllApprovals(Engine::DataSet &items, const QString &kind)
{
    if (!items.isActive() || items.isEmpty())
        return;
    if (items.isEditing())
        items.post();
    // Taken after the pending edit is posted, since the loop below moves through every row.
    const Engine::Bookmark kept = items.bookmark();
    const EducationBulk::ControlsHeld held(items);
    for (items.first(); !items.eof(); items.next()) {
        items.edit();
        // "A" gives Yes true and No false, "R" the reverse; "U", like any other text, gives false
        // for both.
        setFlag(items, "ApprovedYes", kind == QLatin1String("A"));
        setFlag(items, "ApprovedNo", kind == QLatin1String("R"));
        stamp(items);
        items.post();
    }
    if (items.bookmarkValid(kept))
        items.gotoBookmark(kept);
}

int commitApprovals(Engine::Database &database, Engine::DataSet &education, Engine::MemTable &items)
{
    if (items.isEditing())
        items.post();
    // In a list made by defineItemPick, Code is tagged as not written, so it is no part of these
    // pairs and serves only to find the entry.
    const EducationBulk::FieldPairs copied = EducationBulk::writtenFields(items, education);
    Engine::TransactionScope unit(&database, {&education});
    int changed = 0;
    for (items.first(); !items.eof(); items.next()) {
        // An entry deleted since the list was built is passed over and not counted.
        if (!education.locate(QStringLiteral("Code"), items.fieldValue(QStringLiteral("Code"))))
            continue;
        education.edit();
        bool differs = false;
        for (const auto &[from, to] : std::as_const(copied)) {
            // Leaving equal values alone keeps the count true: a null flag against false is no
            // change.
            if (Custom::FieldValueOrFalse(*to) == Custom::FieldValueOrFalse(*from))
                continue;
            to->setValue(from->value());
            differs = true;
        }
        education.post();
        changed += differs ? 1 : 0;
    }
    unit.commit();
    return changed;
}

} // namespace EducationApprovals
