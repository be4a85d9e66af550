#pragma once

#include "PendingPosts.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace DataRules {

// The common tables the "End" step posts, in order.
const QStringList &commonPostOrder();
// The custom tables of a record kind the "End" step posts, in order; empty for kinds 0, 1 and
// above 12.
const QStringList &kindPostOrder(int kind);

// The custom data module's step: posts nothing unless the step is "End" and the error flag is
// clear; otherwise the pending edits of the kind's tables, stopping at the first failure, which
// sets the flag and, unless it ended silently, the error text.
PostOutcome CustomTransactionProcess(const QString &step, int kind, const DataSetFinder &custom, bool &errorFlag,
                                     QString &errorText);

using CustomTransactionStep = std::function<PostOutcome(const QString &step, bool &errorFlag, QString &errorText)>;

// The common data module's TransactionProcess: nothing while starting or with no record window
// open; for "End" the common tables' pending edits, then always the custom step with the error
// flag. A failure other than the silent abort is reported once, naming the table; the outcome
// tells the record window whether it may move on. A failure outside the posts is reported as
// the routine's own and counts as not posted.
PostOutcome TransactionProcess(const QString &step, const DataSetFinder &common,
                               const CustomTransactionStep &custom);

} // namespace DataRules
