/*
 * Ends a record window's edits in two stages: the common tables are posted first, then a callback
 * handles the custom tables of the record's kind. An error flag and text passed by reference carry
 * a failure from the first stage into the second, which then posts nothing. Both stages use the
 * same posting pass over an ordered list of names. The outer routine alone shows the message of a
 * failed post, so it appears once.
 */
#include "TransactionProcess.h"

#include "foundation/ErrorReport.h"
#include "platform/AppState.h"

#include <QHash>

namespace DataRules {

namespace {

const QString EndStep = QStringLiteral("End");

struct KindTables
{
    int kind;
    const char *tables; // ';' list, in posting order
};

// The order matters: PostPending stops at the first failure, so if TStaff fails for kind 2, none
// of the tables after it is posted.
const KindTables KindPostOrder[] = {
    {2, "TStaff;TStaffEmergency;TStaffEmergency2;TStaffEmergencyCon;TStaffEmergencyCon2;TStaffEmergencyCon3;"
        "TStaffPassport;TStaffChildren;TStaffVisa;TStaffCitizenship;FContactStaff;TMedical;TMedical2;TMedical3;"
        "TInoculation;TMedicalHistory;TStaffLeaveAccrual;TStaffLeave"},
    {3, "TStaffEducation;TStaffEmployment;TStaffPerformance;TStaffMembership;TStaffSkill"},
    {4, "TStaffIssue"},
    {5, "TStaff;TStaffRemuneration"},
    {6, "THazard;THazardAction"},
    {7, "TIncident;FIncidentBodyParts;TIncidentEmployee;TIncidentAction;TIncidentRTW;TIncidentCompensation"},
    {8, "TEquipment;TEquipmentHistory"},
    {9, "TCommittee;TCommitteePosition;TCommitteeMeeting;TCommitteeAudit;TCommitteeIssue"},
    {10, "TArea;TAreaContact;TAreaContact2;TAreaGuideline;TAreaTimesheet"},
    {11, "TLocation;TLocationPolicy;FPosition"},
    {12, "TPosition;TPositionStaff;TPositionSkill;TPositionSuccessor;TPositionEducation"},
};

QHash<int, QStringList> kindOrders()
{
    QHash<int, QStringList> orders;
    for (const KindTables &entry : KindPostOrder)
        orders.insert(entry.kind, QString::fromLatin1(entry.tables).split(QLatin1Char(';')));
    return orders;
}

} // namespace

const QStringList &commonPostOrder()
{
    static const QStringList order{QStringLiteral("TcomCompany"), QStringLiteral("TcomContact"),
                                   QStringLiteral("TcomAddress"), QStringLiteral("TcomPhone"),
                                   QStringLiteral("FcomContact")};
    return order;
}

const QStringList &kindPostOrder(int kind)
{
    static const QHash<int, QStringList> orders = kindOrders();
    // Static, so that the reference returned for an unlisted kind stays valid after the call.
    static const QStringList none;
    const auto found = orders.constFind(kind);
    return found == orders.constEnd() ? none : *found;
}

PostOutcome CustomTransactionProcess(const QString &step, int kind, const DataSetFinder &custom, bool &errorFlag,
                                     QString &errorText)
{
    PostOutcome outcome;
    // Returns the default outcome, which says posted; after a common failure the caller therefore
    // has to keep its own outcome.
    if (errorFlag || step != EndStep)
        return outcome;
    const bool ran = TovrinCommon::Guarded(QStringLiteral("CustomData.TransactionProcess"), [&] {
        outcome = PostPending(kindPostOrder(kind), custom,
                              QStringLiteral("Problem Ending Transaction Control for Custom Files"));
    });
    // Marking the outcome silent keeps TransactionProcess from showing a second message for a
    // failure that Guarded has reported.
    if (!ran) {
        outcome.posted = false;
        outcome.silent = true; // reported already
    }
    // After a silent failure the flag is set but the text stays empty.
    if (!outcome.posted) {
        errorFlag = true;
        errorText = outcome.text;
    }
    return outcome;
}

PostOutcome TransactionProcess(const QString &step, const DataSetFinder &common, const CustomTransactionStep &custom)
{
    PostOutcome outcome;
    const AppState &state = AppState::instance();
    if (state.starting || state.openRecordWindows < 1)
        return outcome;
    const bool ran = TovrinCommon::Guarded(QStringLiteral("CommonData.TransactionProcess"), [&] {
        bool errorFlag = false;
        QString errorText;
        if (step == EndStep) {
            outcome = PostPending(commonPostOrder(), common,
                                  QStringLiteral("Problem Ending Transaction Control for Common Files"));
            errorFlag = !outcome.posted;
            errorText = outcome.text;
        }
        // Called for every step and also after a common failure; the callback learns of that
        // failure through errorFlag.
        if (custom) {
            const PostOutcome customOutcome = custom(step, errorFlag, errorText);
            // The first failure wins: a custom outcome replaces the common one only when the
            // common posts went through.
            if (outcome.posted)
                outcome = customOutcome;
        }
        if (!outcome.posted && !outcome.silent)
            TovrinCommon::CallError(outcome.text);
    });
    // An exception may have left outcome at its default of posted, so it is overwritten here to
    // hold the record window back.
    if (!ran) {
        outcome.posted = false;
        outcome.silent = true;
    }
    return outcome;
}

} // namespace DataRules
