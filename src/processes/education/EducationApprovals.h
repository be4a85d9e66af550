#pragma once

#include "EducationBulk.h"

#include <QDate>

// Requested education approved or rejected in one list: the entries of the chosen employees in
// a period, the decisions toggled row by row or all at once with their stamps, and writing the
// changed values back in one transaction. No widgets: the approval wizard shows the list.
namespace EducationApprovals {

static inline const QString NoEntriesText = QStringLiteral("No entries to Process");

// Step 1's choices: either date may be empty; includeDecided lists approved and rejected
// entries too.
struct Period
{
    QDate start;
    QDate end;
    bool includeDecided = false;
};

// The entries of the employees in the memory table Emp within the period, dates bound.
EducationBulk::Statement approvalStatement(const Period &period);

// One review row per query row whose employee is named, by employee and then course.
int BuildApprovalList(Engine::MemTable &items, Engine::Query &rows, const QHash<qint64, QString> &names,
                      const EducationBulk::LookupResolver &resolve = {});

// "Yes" or "No" toggled in the current row: the pair kept exclusive, the stamp set while a
// decision stands and cleared with the reason when none does; the row is posted.
void ToggleApproval(Engine::DataSet &items, const QString &field, bool on);
// "A" approves, "R" rejects, "U" unticks every row, each stamped; the current row is kept.
void SetAllApprovals(Engine::DataSet &items, const QString &kind);

// Writes every row whose entry still exists, copying the values that differ (an empty flag
// is false on both sides); the number of entries in which something changed.
int commitApprovals(Engine::Database &database, Engine::DataSet &education, Engine::MemTable &items);

} // namespace EducationApprovals
