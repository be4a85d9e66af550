#pragma once

#include <QString>

class QLabel;
class QWidget;

// The labels the process panels share: the bold blue heading and the bold red bottom line.
namespace PanelLabels {

QLabel *heading(QWidget *parent, const QString &objectName, const QString &text);
QLabel *redLine(QWidget *parent, const QString &objectName, const QString &text);

} // namespace PanelLabels
