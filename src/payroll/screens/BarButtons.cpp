/*
 * Splits one text into a button's caption and hint, and later shows or hides the button through
 * the action its bar made for it.
 */
#include "BarButtons.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace BarButtons {

QToolButton *add(QToolBar *bar, const char *name, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(hint.section(u'|', 0, 0));
    const QString help = hint.section(u'|', 1);
    if (!help.isEmpty()) {
        button->setToolTip(help);
        button->setStatusTip(help);
    }
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

void setVisible(QToolButton *button, bool visible)
{
    auto *bar = qobject_cast<QToolBar *>(button->parentWidget());
    if (!bar) {
        button->setVisible(visible);
        return;
    }
    // addWidget wraps the button in an action, and the bar's layout follows that action's
    // visibility, not the widget's.
    for (QAction *action : bar->actions()) {
        if (bar->widgetForAction(action) == button)
            action->setVisible(visible);
    }
}

} // namespace BarButtons
