/*
 * Appends new rows to case and history tables and fills in their starting values. Both append
 * routines fill the row through appendFilled, which cancels it when a step throws, so no
 * half-filled row stays pending. ApprovalDefaults is used by AppendHistoryEntry for counter 302
 * and can also be called on its own for a row that exists already. None of the routines posts the
 * row.
 */
#include "CustomShare.h"

#include "CustomDataShare.h"
#include "RuleSupport.h"

#include "shared/OptionValues.h"

#include "platform/Clock.h"

#include "engine/DataSet.h"

namespace CustomShare {

namespace {

// Appends a row and fills it; a failure while filling gives the pending row up again.
template<typename Fill>
void appendFilled(Engine::DataSet &table, Fill fill)
{
    table.append();
    try {
        fill();
    } catch (...) {
        // The fill step may itself have ended the edit, so the state is checked before cancelling.
        if (table.isEditing())
            table.cancel();
        throw;
    }
}

void setField(Engine::DataSet &table, const char *name, const QVariant &value)
{
    table.fieldByName(QString::fromLatin1(name))->setValue(value);
}

} // namespace

// Handles kinds 6 and 7 and does nothing for any other. The fields are checked before the append,
// and the case number is drawn while the row is pending, so a failure there cancels the row.
void AppendCaseEntry(int recordKind, Engine::DataSet &mainTable, Engine::DataSet &codes, qint64 newCode)
{
    if (recordKind != 6 && recordKind != 7)
        return;
    RuleSupport::requireFields(mainTable, {QStringLiteral("Code"), QStringLiteral("Active"), QStringLiteral("CaseCode")});
    appendFilled(mainTable, [&] {
        setField(mainTable, "Code", newCode);
        setField(mainTable, "Active", true);
        setField(mainTable, "CaseCode", CustomDataShare::NextCaseNumber(recordKind, codes));
        if (recordKind == 7)
            setField(mainTable, "RegisterFlag", false);
    });
}

// The key counter selects which defaults apply; an unlisted counter sets just the code and, when
// above 0, the employee.
void AppendHistoryEntry(qint64 newCode, qint64 staffCode, int keyCounter, Engine::DataSet &table,
                        qint64 requesterContactCode)
{
    appendFilled(table, [&] {
        setField(table, "Code", newCode);
        if (staffCode > 0)
            setField(table, "StaffCode", staffCode);
        switch (keyCounter) {
        case 302:
            ApprovalDefaults(table, requesterContactCode);
            break;
        case 303:
            setField(table, "Active", true);
            break;
        case 304:
            for (const char *name : {"PerformedBy", "FollowBy", "ScoreNbr", "ScorePercent"})
                setField(table, name, 0);
            break;
        default:
            break;
        }
    });
}

void ApprovalDefaults(Engine::DataSet &education, qint64 requesterContactCode)
{
    // The option decides whether a request counts as approved at once; the approval columns are
    // required only in that case.
    const bool approved = OptionValues::boolean(QStringLiteral("educAutoApproved"));
    QStringList needed{QStringLiteral("AttendFlag"), QStringLiteral("RequestBy"), QStringLiteral("RequestDate"),
                       QStringLiteral("RequestTime")};
    if (approved)
        needed << QStringLiteral("ApprovedYes") << QStringLiteral("ApprovedBy") << QStringLiteral("ApprovedDate")
               << QStringLiteral("ApprovedTime");
    RuleSupport::requireFields(education, needed);
    RuleSupport::beginEdit(education);

    // The clock is read once, so date and time belong to the same moment even around midnight, and
    // request and approval get equal stamps.
    const QDateTime now = Clock::now();
    const QTime timeOfDay = now.time();
    setField(education, "AttendFlag", false);
    // Without a requester code above 0, RequestBy and ApprovedBy are left as they are.
    if (requesterContactCode > 0)
        setField(education, "RequestBy", requesterContactCode);
    setField(education, "RequestDate", now.date());
    setField(education, "RequestTime", timeOfDay);
    if (!approved)
        return;
    setField(education, "ApprovedYes", true);
    if (requesterContactCode > 0)
        setField(education, "ApprovedBy", requesterContactCode);
    setField(education, "ApprovedDate", now.date());
    setField(education, "ApprovedTime", timeOfDay);
}

} // namespace CustomShare
