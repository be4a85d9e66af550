#include "GridView.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace Toolkit {

GridView::GridView(QWidget *parent)
    : QTableView(parent)
{
}

void GridView::catchUp()
{
    if (!m_pending)
        return;
    m_pending = false;
    QTableView::updateGeometries();
}

void GridView::setLaidOutWhileHidden(bool on)
{
    m_alwaysLaidOut = on;
    if (on)
        catchUp();
}

bool GridView::mayWait() const
{
    return !m_alwaysLaidOut && !isVisible() && verticalScrollBar()->value() == 0
        && horizontalScrollBar()->value() == 0;
}

void GridView::updateGeometries()
{
    if (mayWait()) {
        m_pending = true;
        return;
    }
    m_pending = false;
    QTableView::updateGeometries();
}

bool GridView::atOrigin(const QModelIndex &index) const
{
    return verticalHeader()->visualIndex(index.row()) == 0 && horizontalHeader()->visualIndex(index.column()) == 0;
}

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // With both bars at 0, the first cell is in view under any layout: nothing would move.
    if (m_pending && !(hint == EnsureVisible && mayWait() && atOrigin(index)))
        catchUp();
    QTableView::scrollTo(index, hint);
}

bool GridView::event(QEvent *event)
{
    // Before the base class scrolls to the current row on the show.
    if (event->type() == QEvent::Show)
        catchUp();
    return QTableView::event(event);
}

} // namespace Toolkit
