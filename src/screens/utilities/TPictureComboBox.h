#pragma once

#include <QColor>
#include <QComboBox>
#include <QList>
#include <QPixmap>

// A drop-down list whose items carry a picture: each item is given as its caption, '|' and the
// index of its picture in the image list ("Hazards|6"); one without '|' shows its whole text
// with picture 0. Items are drawn on the background colour, the picture at the left, the
// caption beside it with an optional shadow.
class TPictureComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TPictureComboBox(QWidget *parent = nullptr);

    // Adds an item from its "caption|image" text.
    void addPictureItem(const QString &text);
    int imageIndex(int item) const;

    const QList<QPixmap> &imageList() const { return m_images; }
    // The item height follows pictures taller than the font.
    void setImageList(const QList<QPixmap> &images);
    bool shadow() const { return m_shadow; }
    void setShadow(bool on);
    QColor shadowColour() const { return m_shadowColour; }
    void setShadowColour(const QColor &colour);
    QColor backgroundColour() const { return m_backgroundColour; }
    void setBackgroundColour(const QColor &colour);
    int itemHeight() const { return m_itemHeight; }

    // Draws an item as the list shows it.
    void drawItem(QPainter &painter, const QRect &rect, int item, bool selected) const;

private:
    QList<QPixmap> m_images;
    bool m_shadow = false;
    QColor m_shadowColour = Qt::black;
    QColor m_backgroundColour = Qt::green;
    int m_itemHeight = 0;
};
