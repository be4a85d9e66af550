/*
 * Splits a hint at its first bar; any later bar stays in the status text.
 */
#include "ImportWidgets.h"

#include <QWidget>

namespace ImportWidgets {

void setHint(QWidget *widget, const QString &hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

} // namespace ImportWidgets
