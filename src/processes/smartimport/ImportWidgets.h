#pragma once

#include <QString>

class QWidget;

namespace ImportWidgets {

// "Short|Long": the short text as the tool tip, the long one in the status bar; a hint without
// "|" is both.
void setHint(QWidget *widget, const QString &hint);

} // namespace ImportWidgets
