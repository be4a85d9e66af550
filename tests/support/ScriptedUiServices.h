#pragma once

#include "platform/UiServices.h"

#include <QList>
#include <QStringList>

// Records what the rules showed and answers from a script: queued answers first, then the
// default of each dialog kind. Installs itself for its lifetime.
class ScriptedUiServices : public UiServices
{
public:
    ScriptedUiServices();
    ~ScriptedUiServices() override;

    QList<DialogRequest> dialogs;
    QList<DialogAnswer> answers; // consumed in order
    QStringList statusTexts;
    QStringList focused;
    QStringList errorColoured;
    QList<QPair<QString, QString>> labelCaptions;
    QStringList retryQuestions;
    QList<bool> retryAnswers; // consumed in order; false when empty
    int beeps = 0;
    int busyDepth = 0;
    QList<QPair<int, int>> progress;
    QList<QPair<QString, bool>> progressPanels;
    QStringList disabledControls; // controls that cannot take the focus
    QStringList missingLabels; // labels the forms do not have

    DialogAnswer showDialog(const DialogRequest &request) override;
    // The texts of the dialogs shown, in order.
    QStringList dialogTexts() const;
    // The delete dialogs shown; a queued answer's entryText gives the question answers ("T;F;T"),
    // without one every question keeps its tick. The default is Yes.
    QList<DeleteDialogRequest> deleteDialogs;
    using UiServices::showDeleteDialog;
    DeleteDialogAnswer showDeleteDialog(const DeleteDialogRequest &request) override;
    void setStatusText(const QString &text) override { statusTexts << text; }
    void setProgress(int position, int maximum) override { progress << qMakePair(position, maximum); }
    void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    void setProgressPanel(const QString &text, bool enabled) override { progressPanels << qMakePair(text, enabled); }
    void beep() override { ++beeps; }
    void focusControl(const QString &name) override { focused << name; }
    bool controlCanFocus(const QString &name) override { return !disabledControls.contains(name); }
    void setControlErrorColour(const QString &name, bool error) override;
    bool setLabelCaption(const QString &label, const QString &caption) override
    {
        labelCaptions << qMakePair(label, caption);
        return !missingLabels.contains(label);
    }
    bool askRetry(const QString &text) override;
    // The open dialogs asked for (their start), answered in order; no file chosen when empty.
    QStringList fileQuestions;
    QStringList fileAnswers;
    QString askOpenFileName(const QString &, const QString &start) override
    {
        fileQuestions << start;
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

private:
    DefaultUiServices m_defaults;
};
