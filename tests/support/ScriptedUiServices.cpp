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

DialogResult ScriptedUiServices::showDeleteDialog(const QString &text, const QStringList &associatedEntries)
{
    DialogRequest request;
    request.kind = DialogKind::DeleteConfirm;
    request.text = text + QLatin1Char('\n') + associatedEntries.join(QLatin1Char('\n'));
    dialogs << request;
    return answers.isEmpty() ? DialogResult::Yes : answers.takeFirst().result;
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
