#pragma once

#include "reports/viewer/TFReportSave.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>

// Acts on the next "Save Report?" dialog once it is shown modally.
inline void whenSaveDialog(const std::function<void(Reports::TFReportSave &)> &act)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto *dialog = qobject_cast<Reports::TFReportSave *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

inline QAbstractButton *saveDialogButton(Reports::TFReportSave &dialog, const char *name)
{
    return dialog.findChild<QAbstractButton *>(QLatin1String(name));
}

// Presses one of the dialog's buttons ("btnSaveNow", "btnDontSave", "btnCancel").
inline void answerSaveDialog(const char *button)
{
    whenSaveDialog([button](Reports::TFReportSave &dialog) { saveDialogButton(dialog, button)->click(); });
}
