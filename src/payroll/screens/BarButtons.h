#pragma once

#include <QString>

class QToolBar;
class QToolButton;

// The payroll screens' tool bar buttons: made from "caption|hint" texts (the hint also goes to
// the status line), and shown or hidden through their bar's action, as a bar requires.
namespace BarButtons {

QToolButton *add(QToolBar *bar, const char *name, const QString &hint);
void setVisible(QToolButton *button, bool visible);

} // namespace BarButtons
