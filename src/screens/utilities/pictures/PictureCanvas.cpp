/*
 * Draws a picture scaled into the widget and turns left-button drags into a selection kept in
 * picture pixels. Painting and mouse mapping both rely on shownRect, so they agree at every widget
 * size. A press fixes the anchor, moves rebuild the selection from it, and the release settles
 * whether it was a drag or a click.
 */
#include "PictureCanvas.h"

#include <QMouseEvent>
#include <QPainter>

PictureCanvas::PictureCanvas(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(64, 64);
    setCursor(Qt::CrossCursor);
}

void PictureCanvas::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_selection = QRect();
    update();
}

void PictureCanvas::setSelection(const QRect &selection)
{
    // A drag up or left gives a reversed rectangle, and one over the margin runs outside the
    // picture; both are put right here.
    m_selection = selection.normalized().intersected(m_picture.rect());
    update();
}

QRect PictureCanvas::shownRect() const
{
    if (m_picture.isNull())
        return {};
    // A 200x100 picture in a 400x400 widget is shown as 400x200 at (0, 100).
    const QSize shown = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QPoint PictureCanvas::pictureAt(const QPoint &point) const
{
    const QRect shown = shownRect();
    if (shown.isEmpty())
        return {};
    // With that layout, the widget point (200, 200) maps to (100, 50).
    return {int((point.x() - shown.left()) * qreal(m_picture.width()) / shown.width()),
            int((point.y() - shown.top()) * qreal(m_picture.height()) / shown.height())};
}

void PictureCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect shown = shownRect();
    if (shown.isEmpty())
        return;
    painter.drawImage(shown, m_picture);
    if (m_selection.isEmpty())
        return;
    const qreal scale = qreal(shown.width()) / m_picture.width();
    const QRectF marked(shown.left() + m_selection.left() * scale, shown.top() + m_selection.top() * scale,
                        m_selection.width() * scale, m_selection.height() * scale);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(marked);
}

void PictureCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_anchor = pictureAt(event->position().toPoint());
    m_selection = QRect();
    update();
}

void PictureCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        setSelection(QRect(m_anchor, pictureAt(event->position().toPoint())));
}

void PictureCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    // Pressing and moving within one pixel selects 1x1, which counts as a click.
    if (m_selection.width() < 2 || m_selection.height() < 2) {
        m_selection = QRect();
        update();
        emit clicked();
    }
}
