/*
 * Checks a changed date field against the other dates of its row, or against the dates of a
 * position, and answers with a message when the order is wrong. The rules are data:
 * ValidateDateOrder walks one table from top to bottom, picks the rules for the record kind, the
 * sort of rows and the changed field, and lets holds() test each one. The order of the table
 * matters, because it decides which message is left when several rules fail. The field values are
 * only read; acting on the message is up to the caller.
 */
#include "CustomShare.h"

#include "shared/ShareDates.h"

#include "platform/AppState.h"

#include "engine/DataSet.h"

namespace CustomShare {

namespace {

// Divides the rules of a kind whose tables differ in their date fields. Only kind 2 uses the
// division: its prescriptions pair StartDate with EndDate and DiscontinuedDate, its other rows
// with FinishDate.
enum class Rows { Any, NotPrescriptions, Prescriptions };
// The test is seen from the changed field, so a pair of dates needs two rules, one Before and one
// After. With only one of them, a change to the other date would go unchecked.
enum class Test {
    Before,         // the changed date must not be later than the other
    After,          // the changed date must not be earlier than the other
    WithinPosition, // the changed date must lie within the current position's Created and Ceased
};
// Always lets a rule replace an earlier message; IfNoneYet makes it give way to one. When Finish
// of kind 12 is both before Start and outside the position, the message about Start stays, as the
// range rule is then skipped.
enum Condition { Always, IfNoneYet };

// One row of the rule table. A rule is chosen by kind, rows and changed together, and several
// rules may fit the same change.
struct DateRule
{
    // Compared with the recordKind the caller passes; a kind with no rule here accepts every
    // change.
    int kind;
    Rows rows;
    // Field name as Latin-1 text, matched without regard to case.
    const char *changed;
    // Required for Before and After, where it is turned into a string and passed on; the range
    // test does not read it.
    const char *other; // for WithinPosition: none
    Test test;
    Condition condition;
    // Stored as the result word for word when the rule fails.
    const char *message;
};

using enum Test;
// Short form for the table below, used by the kinds that treat their rows alike.
constexpr Rows Any = Rows::Any;

// In the order they run; a later failure replaces an earlier message, an IfNoneYet rule runs
// only while there is none.
const DateRule dateRules[] = {
    {2, Rows::NotPrescriptions, "HireDate", "TerminateDate", Before, Always, "Hire Date must be earlier than Termination Date"},
    {2, Rows::NotPrescriptions, "TerminateDate", "HireDate", After, Always, "Termination Date must be later than Hired Date"},
    {2, Rows::NotPrescriptions, "StartDate", "FinishDate", Before, Always, "Start Date must be earlier than Finish Date"},
    {2, Rows::NotPrescriptions, "FinishDate", "StartDate", After, Always, "Finish Date must be later than Start Date"},
    {2, Rows::NotPrescriptions, "SmokerFromDate", "SmokerToDate", Before, Always, "From Date must be earlier than To Date"},
    {2, Rows::NotPrescriptions, "SmokerToDate", "SmokerFromDate", After, Always, "To Date must be later than From Date"},
    {2, Rows::Prescriptions, "StartDate", "EndDate", Before, Always, "Start Date must be earlier than End Date"},
    {2, Rows::Prescriptions, "StartDate", "DiscontinuedDate", Before, Always, "Start Date must be earlier than Discontinued Date"},
    {2, Rows::Prescriptions, "EndDate", "StartDate", After, Always, "End Date must be later than Start Date"},
    {2, Rows::Prescriptions, "DiscontinuedDate", "StartDate", After, Always, "Discontinued Date must be later than Start Date"},

    {3, Any, "StartDate", "FinishDate", Before, Always, "Start Date must be earlier than Finish Date"},
    {3, Any, "FinishDate", "StartDate", After, Always, "Finish Date must be later than Start Date"},
    {3, Any, "FromDate", "ToDate", Before, Always, "From Date must be earlier than To Date"},
    {3, Any, "ToDate", "FromDate", After, Always, "To Date must be later than From Date"},
    {3, Any, "JoinedDate", "ExpiryDate", Before, Always, "Joined Date must be earlier than Expiry Date"},
    {3, Any, "ExpiryDate", "JoinedDate", After, Always, "Expiry Date must be later than Joined Date"},
    {3, Any, "Date", "FollowDate", Before, Always, "Performed Date must be earlier than Follow Up Date"},
    {3, Any, "FollowDate", "Date", After, Always, "Follow Up Date must be later than Performed Date"},

    {4, Any, "IssueDate", "ReplaceDate", Before, Always, "Issue Date must be earlier than Replace Date"},
    {4, Any, "ReplaceDate", "IssueDate", After, Always, "Replace Date must be later than Issue Date"},

    {5, Any, "EffectiveDate", "ExpiryDate", Before, Always, "Effective Date must be earlier than Expiry Date"},
    {5, Any, "ExpiryDate", "EffectiveDate", After, Always, "Expiry Date must be later than Effective Date"},

    {6, Any, "ReportDate", "CloseDate", Before, Always, "Report Date must be earlier than Close Date"},
    {6, Any, "CloseDate", "ReportDate", After, Always, "Close Date must be later than Report Date"},
    {6, Any, "StartDate", "FinishDate", Before, Always, "Start Date must be earlier than Finish Date"},
    {6, Any, "FinishDate", "StartDate", After, Always, "Finish Date must be later than Start Date"},

    {7, Any, "Date", "FinishDate", Before, Always, "Start Date must be earlier than Finish Date"},
    {7, Any, "FinishDate", "Date", After, Always, "Finish Date must be later than Start Date"},
    {7, Any, "OccurDate", "CloseDate", Before, Always, "Occur Date must be earlier than Close Date"},
    {7, Any, "CloseDate", "OccurDate", After, Always, "Close Date must be later than Occur Date"},

    {8, Any, "StartDate", "FinishDate", Before, Always, "Start Date must be earlier than Finish Date"},
    {8, Any, "FinishDate", "StartDate", After, Always, "Finish Date must be later than Start Date"},
    {8, Any, "PurchaseDate", "RetireDate", Before, Always, "Purchased Date must be earlier than Retired Date"},
    {8, Any, "RetireDate", "PurchaseDate", After, Always, "Retired Date must be later than Purchased Date"},
    {8, Any, "ReplaceDate", "RetireDate", Before, IfNoneYet, "Replace Date must be earlier than Retired Date"},
    {8, Any, "RetireDate", "ReplaceDate", After, IfNoneYet, "Retired Date must be later than Replace Date"},
    {8, Any, "PurchaseDate", "ReplaceDate", Before, IfNoneYet, "Purchased Date must be earlier than Replace Date"},
    {8, Any, "ReplaceDate", "PurchaseDate", After, IfNoneYet, "Replace Date must be later than Purchased Date"},

    {9, Any, "StartDate", "FinishDate", Before, Always, "Start Date must be earlier than Finish Date"},
    {9, Any, "FinishDate", "StartDate", After, Always, "Finish Date must be later than Start Date"},
    {9, Any, "ReportDate", "RequireDate", Before, Always, "Report Date must be earlier than Required Date"},
    {9, Any, "RequireDate", "ReportDate", After, Always, "Required Date must be later than Report Date"},
    {9, Any, "ReportDate", "ResolveDate", Before, IfNoneYet, "Report Date must be earlier than Resolved Date"},
    {9, Any, "ResolveDate", "ReportDate", After, IfNoneYet, "Resolved Date must be later than Report Date"},
    {9, Any, "OccurDate", "CloseDate", Before, Always, "Occur Date must be earlier than Close Date"},
    {9, Any, "CloseDate", "OccurDate", After, Always, "Close Date must be later than Occur Date"},

    {10, Any, "Created", "Ceased", Before, Always, "Created Date must be earlier than Ceased Date"},
    {10, Any, "Ceased", "Created", After, Always, "Ceased Date must be later than Created Date"},
    {11, Any, "Created", "Ceased", Before, Always, "Created Date must be earlier than Ceased Date"},
    {11, Any, "Ceased", "Created", After, Always, "Ceased Date must be later than Created Date"},

    {12, Any, "Created", "Ceased", Before, Always, "Created Date must be earlier than Ceased Date"},
    {12, Any, "Ceased", "Created", After, Always, "Ceased Date must be later than Created Date"},
    {12, Any, "Start", "Finish", Before, Always, "Start Date must be earlier than Finish Date"},
    {12, Any, "Start", nullptr, WithinPosition, IfNoneYet, "Start Date must be between Position Created and Ceased Dates"},
    {12, Any, "Finish", "Start", After, Always, "Finish Date must be later than Start Date"},
    {12, Any, "Finish", nullptr, WithinPosition, IfNoneYet, "Finish Date must be between Position Created and Ceased Dates"},
};

// Goes by the name of the dataset object and not by the table it reads, so renaming that dataset
// would move its rows to the other group of kind 2 rules.
bool isPrescription(const Engine::DataSet &dataSet)
{
    return dataSet.name().compare(QLatin1String("TPrescription"), Qt::CaseInsensitive) == 0;
}

bool rowsMatch(Rows rows, const Engine::DataSet &dataSet)
{
    switch (rows) {
    case Rows::Any:
        return true;
    case Rows::NotPrescriptions:
        return !isPrescription(dataSet);
    case Rows::Prescriptions:
        return isPrescription(dataSet);
    }
    // Reached only by a value outside the enumerators; such a rule would apply to no row.
    return false;
}

// Whether a rule holds for the changed field; a range rule without a position table holds.
bool holds(const DateRule &rule, const Engine::Field &changed, const Engine::DataSet *positions)
{
    // The last argument of CheckDateOrder gives the direction: 1 when the changed date has to come
    // first, 2 when it has to come second.
    switch (rule.test) {
    case Before:
        return TovrinCommonShare::CheckDateOrder(changed, QString::fromLatin1(rule.other), 1);
    case After:
        return TovrinCommonShare::CheckDateOrder(changed, QString::fromLatin1(rule.other), 2);
    case WithinPosition:
        // The null test must stay first, since the fields are fetched through the pointer. They
        // come from the current row of positions, so the caller has to place that cursor on the
        // right position beforehand.
        return !positions
               || TovrinCommonShare::DateWithinRange(changed, positions->fieldByName(QStringLiteral("Created")),
                                                     positions->fieldByName(QStringLiteral("Ceased")));
    }
    return true;
}

} // namespace

// Returns a copy of what it leaves in message. For a prescription whose StartDate is later than
// both EndDate and DiscontinuedDate, both rules fail and the text about the Discontinued Date,
// which stands later in the table, is the one returned.
QString ValidateDateOrder(int recordKind, Engine::Field &changed, Engine::DataSet *positions, QString &message)
{
    // Cleared before any return, so text from an earlier check cannot pass for a failure, and the
    // IfNoneYet rules start with no message.
    message.clear();
    // While newPositionRunning is set, the dates of a holding are accepted untested.
    if (recordKind == 12 && AppState::instance().newPositionRunning)
        return message;
    const Engine::DataSet &row = *changed.dataSet();
    // The loop does not stop at the first failure, because a later Always rule may still replace
    // the message.
    for (const DateRule &rule : dateRules) {
        if (rule.kind != recordKind || !rowsMatch(rule.rows, row)
            || changed.fieldName().compare(QLatin1String(rule.changed), Qt::CaseInsensitive) != 0)
            continue;
        // Tested before holds(), so a rule that has to give way is not evaluated at all.
        if (rule.condition == IfNoneYet && !message.isEmpty())
            continue;
        if (!holds(rule, changed, positions))
            message = QString::fromLatin1(rule.message);
    }
    return message;
}

} // namespace CustomShare
