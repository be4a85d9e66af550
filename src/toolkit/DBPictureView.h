#pragma once

#include "DataAware.h"

#include <QImage>
#include <QLabel>

namespace Toolkit {

// Picture of a picture or blob field, scaled into the view. Pictures written through the view
// are stored as JPEG (quality 100), as the program always stored them.
class DBPictureView : public QLabel, public DataAware
{
    Q_OBJECT
    Q_PROPERTY(QObject *dataSource READ dataSourceObject)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBPictureView(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    // Stores a picture in the field (null image: clears it). False when the field may not change.
    bool setImage(const QImage &image);
    bool loadFromFile(const QString &path);
    bool clearPicture() { return setImage(QImage()); }

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showValue();
    void showImage();
    QImage m_image;
};

} // namespace Toolkit
