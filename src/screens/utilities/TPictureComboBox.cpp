/*
 * Shows a combo box whose entries can have a picture beside their text, with an optional shadow
 * behind the text. Each item stores the number of its picture, and the delegate sends painting of
 * the drop-down rows back to drawItem. Items and pictures may be set in either order, because
 * setImageList also updates the items already present.
 */
#include "TPictureComboBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Kept away from Qt::UserRole itself, where QComboBox stores the data given to addItem.
constexpr int ImageRole = Qt::UserRole + 40;

class PictureItemDelegate : public QStyledItemDelegate
{
public:
    explicit PictureItemDelegate(TPictureComboBox &box)
        : QStyledItemDelegate(&box)
        , m_box(box)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row number is passed as the item number, so the view has to show the box's items in
        // their own order.
        m_box.drawItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A height of 0 means that the pictures need no extra room and the standard height stays.
        if (m_box.itemHeight() > 0)
            size.setHeight(m_box.itemHeight());
        return size;
    }

private:
    TPictureComboBox &m_box;
};

} // namespace

TPictureComboBox::TPictureComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setItemDelegate(new PictureItemDelegate(*this));
}

// Splits at the last bar: "Red|2" gives the caption "Red" and picture 2, and "A|B|3" gives "A|B"
// and picture 3. When no number follows the bar, as in "A|B", the whole text is the caption and
// the picture is 0.
void TPictureComboBox::addPictureItem(const QString &text)
{
    const int bar = text.lastIndexOf(QLatin1Char('|'));
    bool ok = false;
    const int image = bar >= 0 ? text.mid(bar + 1).toInt(&ok) : 0;
    const QString caption = bar >= 0 && ok ? text.left(bar) : text;
    addItem(caption);
    const int item = count() - 1;
    setItemData(item, ok || bar < 0 ? image : 0, ImageRole);
    if (image >= 0 && image < m_images.size())
        setItemIcon(item, QIcon(m_images.at(image)));
}

// An item added without a picture number reads as 0, the first picture.
int TPictureComboBox::imageIndex(int item) const
{
    return itemData(item, ImageRole).toInt();
}

void TPictureComboBox::setImageList(const QList<QPixmap> &images)
{
    m_images = images;
    int tallest = 0;
    for (const QPixmap &image : images)
        tallest = qMax(tallest, image.height());
    const int fontHeight = fontMetrics().height();
    // Leaves 2 pixels above and below the tallest picture. With a font height of 16, pictures of
    // 24 give 28, while pictures of 12 give 0 because 16 is not less than 16.
    m_itemHeight = fontHeight < tallest + 4 ? tallest + 4 : 0;
    if (!images.isEmpty())
        setIconSize(images.first().size());
    // Items added before the pictures arrived get their icons here.
    for (int item = 0; item < count(); ++item)
        if (imageIndex(item) < m_images.size())
            setItemIcon(item, QIcon(m_images.at(imageIndex(item))));
    update();
}

void TPictureComboBox::setShadow(bool on)
{
    m_shadow = on;
    update();
}

void TPictureComboBox::setShadowColour(const QColor &colour)
{
    m_shadowColour = colour;
    update();
}

void TPictureComboBox::setBackgroundColour(const QColor &colour)
{
    m_backgroundColour = colour;
    update();
}

void TPictureComboBox::drawItem(QPainter &painter, const QRect &rect, int item, bool selected) const
{
    painter.save();
    painter.fillRect(rect, selected ? palette().highlight().color() : m_backgroundColour);
    int left = rect.left();
    const int image = imageIndex(item);
    if (!m_images.isEmpty() && image >= 0 && image < m_images.size()) {
        const QPixmap &picture = m_images.at(image);
        // The offset of 2 matches the margin included in the item height.
        painter.drawPixmap(left, rect.top() + 2, picture);
        left += picture.width() + 4;
    }
    const QString caption = itemText(item);
    const int xHeight = painter.fontMetrics().boundingRect(QStringLiteral("X")).height();
    // drawText takes the baseline, so the text is centred by the height of a capital. For a row at
    // 0 of height 28, a capital of 10 and a descent of 4, this is 19 - 2 = 17.
    const int baseline = rect.top() + (rect.height() + xHeight) / 2 - painter.fontMetrics().descent() / 2;
    // The shadow goes first, one pixel up and to the left, so the caption is drawn over it.
    if (m_shadow) {
        painter.setPen(m_shadowColour);
        painter.drawText(left - 1, baseline - 1, caption);
    }
    painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
    painter.drawText(left, baseline, caption);
    painter.restore();
}
