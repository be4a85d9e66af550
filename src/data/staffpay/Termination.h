#pragma once

// The termination of an employee: the terminate date's flag and audit line, and the process that
// finishes the employee's open assignments and employment entries on the date (with an exit
// interview when the options ask for one), notes each change in the termination journal, moves
// the journaled rows to a new date and undoes them again.

#include "StaffWorkCursors.h"

#include <QDate>
#include <QHash>

namespace StaffPay {

// The process's modes.
enum TerminateMode { TerminateRedate = 0, TerminateUndo = 1, TerminatePerform = 2 };

// After the terminate date of the field's staff row changed: TerminateFlag for a date before
// today, the audit line when the flag changed, the year, month and day columns.
void TStaffTerminateDateChange(Engine::Field &terminateDate);

// The process for the employee, as one transaction over the keys taken at its start; a failure
// rolls back, is reported once as "(PRG) CustomData.HRTerminateProcess1" and gives false. A
// performance whose date is not before today changes nothing. The exit interview is made after
// the commit, once per termination; its failure leaves the rest in place.
bool HRTerminateProcess(const WorkCursors &cursors, qint64 staffCode, int mode, const QString &reason,
                        const QDate &previousDate, const QDate &newDate);

// Runs the process when a staff row's post changed its terminate date: a cleared date undoes,
// a date of an employee not yet processed performs, another date moves the termination.
class TerminationTrigger
{
public:
    using Process = std::function<void(qint64 staffCode, int mode, const QString &reason, const QDate &previous,
                                       const QDate &date)>;

    void beforePost(Engine::DataSet &staff);
    void afterPost(Engine::DataSet &staff, const Process &process);

private:
    // What each staff cursor's post in progress started from; posts of other cursors may come
    // between a cursor's before-post and after-post.
    struct Pending
    {
        qint64 staffCode = 0;
        QDate before;
    };
    QHash<const Engine::DataSet *, Pending> m_pending;
};

} // namespace StaffPay
