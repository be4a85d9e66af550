#pragma once

#include <QImage>
#include <QWidget>

// A picture shown scaled to fit, on which the mouse draws a selection rectangle (in the
// picture's own pixels).
class PictureCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    QRect selection() const { return m_selection; }
    void setSelection(const QRect &selection);

    QSize sizeHint() const override { return {420, 320}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect shownRect() const;
    QPoint pictureAt(const QPoint &point) const;

    QImage m_picture;
    QRect m_selection;
    QPoint m_anchor;
    bool m_dragging = false;
};
