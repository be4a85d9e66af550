/*
 * Turns a kind number and up to three texts into a request, shows it through UiServices and
 * translates the answer into a modal result number. The kinds table drives both ends:
 * dialogRequest looks a row up by number, modalResult by DialogKind. DisplayDialog joins the two
 * and turns a failure into a report and the Cancel result. Besides its result it leaves the typed
 * text in DialogValue and, for error boxes, the shown texts in LastError.
 */
#include "MessageDialog.h"

#include "ErrorReport.h"

#include "engine/Errors.h"

namespace TovrinCommon {

QVariant DialogValue;

namespace {

constexpr int ResultOk = 1;
constexpr int ResultCancel = 2;
constexpr int ResultYes = 6;
constexpr int ResultNo = 7;

// One row for each kind of box. An empty caption here means the box has no title of its own when
// the caller gives none.
struct KindInfo
{
    int number;
    DialogKind kind;
    const char *caption;
    int affirmative; // result of the box's first button; Cancel when it has none
    bool hasNo;
};

// Numbers and kinds must stay unique, since both lookups take the first match. There is no 4 or 9;
// dialogRequest throws for them. The error box has Cancel as its affirmative result, so it returns
// 2 even when answered with OK.
const KindInfo kinds[] = {
    {0, DialogKind::YesNo, "", ResultYes, true},
    {1, DialogKind::OkCancel, "", ResultOk, false},
    {2, DialogKind::YesNoCancel, "", ResultYes, true},
    {3, DialogKind::YesNoBack, "", ResultYes, true},
    {5, DialogKind::Ok, "", ResultOk, false},
    {6, DialogKind::Error, "Error!", ResultCancel, false},
    {7, DialogKind::DeleteConfirm, "Delete?", ResultOk, false},
    {8, DialogKind::DeleteConfirmDetail, "Delete?", ResultOk, false},
    {10, DialogKind::OkPicture, "", ResultOk, false},
    {11, DialogKind::ContinueCancel, "", ResultYes, false},
};

const KindInfo *kindInfo(int number)
{
    for (const KindInfo &info : kinds)
        if (info.number == number)
            return &info;
    return nullptr;
}

const KindInfo *kindInfo(DialogKind kind)
{
    for (const KindInfo &info : kinds)
        if (info.kind == kind)
            return &info;
    return nullptr;
}

QString deleteQuestion(const QString &entry, const QString &table)
{
    return QStringLiteral("Delete  ") + entry + QStringLiteral("  from  ") + table + QStringLiteral("  table?");
}

// The error box keeps what it shows as the last error, each text ended by ". ".
void rememberErrorTexts(const QStringList &texts)
{
    // The texts "A", "" and "B\rC" become "A. B. C. ": empty ones are skipped and a carriage
    // return inside a text also becomes a separator.
    QString joined;
    for (const QString &text : texts)
        if (!text.isEmpty())
            joined += text + QStringLiteral(". ");
    LastError = QString(joined).replace(QLatin1Char('\r'), QStringLiteral(". "));
}

// Set while a failure of the box is being reported, which itself shows a box.
bool s_reportingFailure = false;

} // namespace

// The same answer can give different numbers: Ok on kind 1 gives 1, Continue on kind 11 gives 6.
// No counts only where the box has that button; otherwise it gives 2, as do the answers not
// listed.
int modalResult(DialogKind kind, DialogResult answer)
{
    const KindInfo *info = kindInfo(kind);
    if (!info)
        return ResultCancel;
    switch (answer) {
    case DialogResult::Yes:
    case DialogResult::Ok:
    case DialogResult::Continue:
        return info->affirmative;
    case DialogResult::No:
        return info->hasNo ? ResultNo : ResultCancel;
    default:
        return ResultCancel;
    }
}

DialogRequest dialogRequest(int kind, const QString &caption, const QString &first, const QString &second,
                            const QString &third, bool input, const QVariant &value)
{
    const KindInfo *info = kindInfo(kind);
    if (!info)
        throw Engine::EngineError(QStringLiteral("The message box has no kind %1").arg(kind));

    DialogRequest request;
    request.kind = info->kind;
    request.caption = caption.isEmpty() ? QString::fromLatin1(info->caption) : caption;
    // The delete kinds take first as the entry and second as the table. Kind 7 puts the question
    // built from them in the second line; kind 8 puts it in the third, above the detail text.
    QStringList lines{first, second, third};
    if (info->kind == DialogKind::DeleteConfirm)
        lines = {QString(), deleteQuestion(first, second), third};
    else if (info->kind == DialogKind::DeleteConfirmDetail)
        lines = {QString(), QString(), deleteQuestion(first, second) + QStringLiteral("\r\r") + third};
    // The text field shows only when the second line leaves it room; the line goes either way.
    if (input) {
        // Must be decided before the line is cleared below, or the entry field would always show.
        request.withEntry = lines.at(1).isEmpty();
        if (request.withEntry)
            request.entryText = value.toString();
        lines[1].clear();
    }
    // lines keeps all three positions, empty ones included, while text joins only the filled ones.
    // Null and empty strings compare equal, so removeAll drops both.
    request.lines = lines;
    QStringList shown = lines;
    shown.removeAll(QString());
    request.text = shown.join(QLatin1Char('\n'));
    return request;
}

int DisplayDialog(int kind, const QString &caption, const QString &first, const QString &second,
                  const QString &third, bool input, QVariant &value)
{
    int result = ResultCancel;
    try {
        const DialogRequest request = dialogRequest(kind, caption, first, second, third, input, value);
        // Remembered before the box is shown, so LastError is set even if showing it fails.
        if (request.kind == DialogKind::Error)
            rememberErrorTexts(request.lines);
        const DialogAnswer answer = UiServices::instance().showDialog(request);
        result = modalResult(request.kind, answer.result);
        // The typed text is handed back whichever button was pressed, so callers have to check the
        // result before using it. Without input, value and DialogValue stay as they were.
        if (input) {
            DialogValue = answer.entryText;
            value = DialogValue;
        }
    } catch (...) {
        const QString failure = routineErrorText(QStringLiteral("TovrinCommon.DisplayDialog"),
                                                 exceptionMessage(std::current_exception()));
        // Reporting through CallError shows a box and so comes back here. If that box fails as
        // well, the failure is only logged, which ends the recursion.
        if (s_reportingFailure) {
            qWarning("%s", qPrintable(failure));
            return ResultCancel;
        }
        s_reportingFailure = true;
        CallError(QString(), failure);
        s_reportingFailure = false;
        result = ResultCancel;
    }
    return result;
}

} // namespace TovrinCommon
