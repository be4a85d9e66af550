/*
 * Stands in for the user interface during a test: it records each request, then answers from the
 * queues the test filled beforehand.
 */
#include "ScriptedUiServices.h"

ScriptedUiServices::ScriptedUiServices()
{
    UiServices::install(this);
}

ScriptedUiServices::~ScriptedUiServices()
{
    UiServices::install(nullptr);
}

DialogAnswer ScriptedUiServices::showDialog(const DialogRequest &request)
{
    dialogs << request;
    return answers.isEmpty() ? m_defaults.showDialog(request) : answers.takeFirst();
}

DeleteDialogAnswer ScriptedUiServices::showDeleteDialog(const DeleteDialogRequest &request)
{
    // Recorded twice, in full here and as a plain dialog below, so that dialogTexts keeps the
    // order of both kinds.
    deleteDialogs << request;
    DialogRequest shown;
    shown.kind = DialogKind::DeleteConfirm;
    QString synopsis = request.synopsis;
    // Avoids a blank last line: message M with synopsis "A\rB\r" becomes M, A and B on three
    // lines.
    if (synopsis.endsWith(QLatin1Char('\r')))
        synopsis.chop(1);
    shown.text = request.message + QLatin1Char('\n') + synopsis.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    shown.lines = {request.message, request.warning, request.synopsis};
    dialogs << shown;
    DeleteDialogAnswer answer;
    const DialogAnswer scripted = answers.isEmpty() ? DialogAnswer{DialogResult::Yes, QString()} : answers.takeFirst();
    answer.result = scripted.result;
    const QStringList ticks = scripted.entryText.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Questions beyond the scripted ticks get T: "F" for three questions gives F, T, T.
    for (qsizetype i = 0; i < request.questions.size(); ++i)
        answer.answers << ticks.value(i, QStringLiteral("T"));
    return answer;
}

void ScriptedUiServices::setControlErrorColour(const QString &name, bool error)
{
    if (error)
        errorColoured << name;
    else
        errorColoured.removeAll(name);
}

bool ScriptedUiServices::askRetry(const QString &text)
{
    retryQuestions << text;
    return retryAnswers.isEmpty() ? false : retryAnswers.takeFirst();
}

QStringList ScriptedUiServices::dialogTexts() const
{
    QStringList texts;
    for (const DialogRequest &request : dialogs)
        texts << request.text;
    return texts;
}
