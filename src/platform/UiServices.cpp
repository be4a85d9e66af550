/*
 * Holds the one access point through which rules reach the screens, and the stand-alone default
 * that answers without showing anything. Calls go to the installed object, or to the default while
 * none is installed.
 */
#include "UiServices.h"

namespace {
DefaultUiServices g_default;
UiServices *g_installed = nullptr;
} // namespace

UiServices &UiServices::instance()
{
    return g_installed ? *g_installed : g_default;
}

void UiServices::install(UiServices *services)
{
    // Only the pointer is kept, so the object must live until another one, or nullptr, is
    // installed.
    g_installed = services;
}

DialogAnswer DefaultUiServices::showDialog(const DialogRequest &request)
{
    static const struct { DialogKind kind; DialogResult result; } defaults[] = {
        {DialogKind::YesNo, DialogResult::Yes},       {DialogKind::OkCancel, DialogResult::Ok},
        {DialogKind::YesNoCancel, DialogResult::Yes}, {DialogKind::YesNoBack, DialogResult::Yes},
        {DialogKind::Ok, DialogResult::Ok},           {DialogKind::Error, DialogResult::Ok},
        {DialogKind::DeleteConfirm, DialogResult::Yes}, {DialogKind::OkPicture, DialogResult::Ok},
        {DialogKind::ContinueCancel, DialogResult::Continue},
        {DialogKind::DeleteConfirmDetail, DialogResult::Ok},
    };
    DialogAnswer answer;
    // A kind without an entry in the table would keep the result None.
    for (const auto &entry : defaults)
        if (entry.kind == request.kind)
            answer.result = entry.result;
    answer.entryText = request.entryText;
    return answer;
}

DialogResult UiServices::showDeleteDialog(const QString &text, const QStringList &associatedEntries)
{
    DeleteDialogRequest request;
    request.message = text;
    request.synopsis = associatedEntries.join(QLatin1Char('\r'));
    // Calls the virtual overload, so the installed implementation shows the short form too.
    return showDeleteDialog(request).result;
}

DeleteDialogAnswer DefaultUiServices::showDeleteDialog(const DeleteDialogRequest &request)
{
    DeleteDialogAnswer answer;
    answer.result = DialogResult::No;
    // One "F" for each question keeps the answers in step with the request: two questions give No
    // with "F", "F".
    for (qsizetype i = 0; i < request.questions.size(); ++i)
        answer.answers << QStringLiteral("F");
    return answer;
}
