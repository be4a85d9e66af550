/*
 * Lends an existing list widget to a maximised modal window and returns it afterwards. showList
 * notes the list's parent, layout position, stretch and visibility, moves it, and a local guard
 * restores them when the function is left.
 */
#include "TFFullScreen.h"

#include <QBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

TFFullScreen::TFFullScreen(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FFullScreen"));
    setWindowTitle(QStringLiteral("Maximum View"));
    resize(625, 480);
    setWindowState(Qt::WindowMaximized);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void TFFullScreen::showList(QWidget &list, QWidget *parent)
{
    // Becomes null if the former parent is destroyed while the window is open.
    QPointer<QWidget> formerParent = list.parentWidget();
    auto *formerLayout = formerParent ? qobject_cast<QBoxLayout *>(formerParent->layout()) : nullptr;
    const int position = formerLayout ? formerLayout->indexOf(&list) : -1;
    const int stretch = position >= 0 ? formerLayout->stretch(position) : 0;
    const bool wasVisible = list.isVisible();
    // Made before the guard, so the list is given back before the window goes.
    TFFullScreen window(parent);
    struct GiveBack
    {
        QWidget &list;
        QPointer<QWidget> parent;
        QBoxLayout *layout;
        int position, stretch;
        bool visible;
        ~GiveBack()
        {
            list.setParent(parent);
            // Without a box layout that held the list, it gets only its parent back.
            if (parent && layout && position >= 0)
                layout->insertWidget(position, &list, stretch);
            // setParent hides a widget, so the earlier visibility is set again last.
            list.setVisible(visible);
        }
    } giveBack{list, formerParent, formerLayout, position, stretch, wasVisible};
    window.layout()->addWidget(&list);
    list.show();
    window.exec();
}
