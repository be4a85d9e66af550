/*
 * Answers dialogs without showing them: the text goes to the log output on one line and the reply
 * comes from a fixed table.
 */
#include "ServiceUiServices.h"

namespace {

// The answer that leaves everything as it was.
constexpr struct
{
    DialogKind kind;
    DialogResult result;
} CautiousAnswers[] = {
    {DialogKind::YesNo, DialogResult::No},           {DialogKind::OkCancel, DialogResult::Cancel},
    {DialogKind::YesNoCancel, DialogResult::Cancel}, {DialogKind::YesNoBack, DialogResult::Back},
    {DialogKind::Ok, DialogResult::Ok},              {DialogKind::Error, DialogResult::Ok},
    {DialogKind::DeleteConfirm, DialogResult::No},   {DialogKind::OkPicture, DialogResult::Ok},
    {DialogKind::ContinueCancel, DialogResult::Cancel}, {DialogKind::DeleteConfirmDetail, DialogResult::Cancel},
};

// Keeps a message on a single output line: "Save failed.\r\rDisk full\n" becomes "Save failed.
// Disk full".
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

} // namespace

DialogAnswer ServiceUiServices::showDialog(const DialogRequest &request)
{
    qWarning("%s: %s", qPrintable(request.caption.isEmpty() ? QStringLiteral("Message") : request.caption),
             qPrintable(oneLine(request.text)));
    DialogAnswer answer;
    // Holds for a kind that has no row in CautiousAnswers, so a newly added kind is cancelled
    // until it gets one.
    answer.result = DialogResult::Cancel;
    for (const auto &entry : CautiousAnswers)
        if (entry.kind == request.kind)
            answer.result = entry.result;
    // Returns the text the request came with, as if the user had left the entry unchanged.
    answer.entryText = request.entryText;
    return answer;
}

DeleteDialogAnswer ServiceUiServices::showDeleteDialog(const DeleteDialogRequest &request)
{
    qWarning("Delete not confirmed: %s", qPrintable(oneLine(request.message)));
    DeleteDialogAnswer answer;
    answer.result = DialogResult::No;
    return answer;
}
