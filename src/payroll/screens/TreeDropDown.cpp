/*
 * Wraps a tree in a framed panel placed under another widget. dropUnder positions and shows it; a
 * click or Enter then emits picked, and Escape hides it. After picked the panel stays open until
 * its owner hides it.
 */
#include "TreeDropDown.h"

#include "toolkit/DataTreeList.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

TreeDropDown::TreeDropDown(Toolkit::DataTreeList *tree, const QString &title, int height, QWidget *parent)
    : QFrame(parent)
    , m_tree(tree)
    , m_title(new QLabel(title, this))
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFixedHeight(height);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_title->setVisible(!title.isEmpty());
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    tree->setParent(this);
    layout->addWidget(tree, 1);
    connect(tree, &QAbstractItemView::clicked, this, &TreeDropDown::picked);
    tree->installEventFilter(this);
    hide();
}

void TreeDropDown::dropUnder(QWidget *anchor, int width)
{
    // setGeometry counts from the parent's corner, so the parent must be an ancestor of the
    // anchor: one at (10, 5) and 24 high puts the panel at (10, 29).
    const QPoint at = anchor->mapTo(parentWidget(), QPoint(0, anchor->height()));
    setGeometry(at.x(), at.y(), width, height());
    show();
    raise();
    m_tree->setFocus();
}

bool TreeDropDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit picked();
            // Returning true keeps the key from the tree itself.
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
