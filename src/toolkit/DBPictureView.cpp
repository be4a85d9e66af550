/*
 * Decodes a field's bytes into an image, shows it scaled to the label, and writes new pictures
 * back as bytes. loadFromFile and clearPicture both end in setImage, which hands the result to the
 * link and leaves m_image alone; the view changes when the link refreshes.
 */
#include "DBPictureView.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>

namespace Toolkit {

DBPictureView::DBPictureView(QWidget *parent)
    : QLabel(parent)
    , DataAware(this)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(16, 16);
    setCursor(Qt::PointingHandCursor);
    connect(m_link, &FieldDataLink::refresh, this, &DBPictureView::showValue);
}

void DBPictureView::showValue()
{
    Engine::Field *field = m_link->field();
    m_image = QImage();
    if (field && m_link->value().isValid())
        m_image.loadFromData(field->asBytes());
    showImage();
}

void DBPictureView::showImage()
{
    if (m_image.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // Scales from the full-size m_image, so repeated resizing does not wear the picture down.
    setPixmap(QPixmap::fromImage(m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool DBPictureView::setImage(const QImage &image)
{
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 100);
    }
    // An image that gave no bytes is stored as null.
    return m_link->write(bytes.isEmpty() ? QVariant() : QVariant(bytes));
}

bool DBPictureView::loadFromFile(const QString &path)
{
    QImageReader reader(path);
    // Turns the picture as its orientation data says, which photos often carry.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    return setImage(image);
}

void DBPictureView::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showImage();
}

void DBPictureView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace Toolkit
