#pragma once

#include "platform/UiServices.h"

#include <QString>

// The message boxes of the e-mail screens: lines split at carriage returns.
namespace EmailBoxes {

void showBox(DialogKind kind, const QString &caption, const QString &text, const QString &second = QString());
inline void showError(const QString &caption, const QString &text)
{
    showBox(DialogKind::Error, caption, text);
}
// A Yes/No question; true for Yes.
bool confirm(const QString &caption, const QString &text);

} // namespace EmailBoxes
