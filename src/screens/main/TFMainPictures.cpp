// The picture fields of every screen: their defaults, the click that loads a new picture, and
// the picture popup's commands (load, save, clear, scan, undo, resolution, flip, rotate,
// manipulate) on the picture the popup was opened on.

#include "TFMain.h"

#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "platform/ImageAcquirer.h"
#include "screens/utilities/TFGraphicManipulate.h"
#include "toolkit/DBPictureView.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QInputDialog>
#include <QMenu>
#include <QTransform>

namespace {

// The formats a picture may come from or go to, by the suffixes of each; only those this
// installation's image plugins handle are offered.
struct PictureFormat
{
    const char *name;
    const char *suffixes; // ' '-separated
};
const PictureFormat ReadFormats[] = {
    {"TIFF", "tif tiff"}, {"JPEG", "jpg jpeg jpe"}, {"Windows Bitmap", "bmp"}, {"Icon", "ico"},
    {"Cursor", "cur"},    {"Portable Network Graphics", "png"}, {"Targa", "tga"},
    {"Portable Pixmap", "pxm ppm pgm pbm"}, {"JPEG 2000", "jp2 j2k"}, {"GIF", "gif"}, {"PCX", "pcx"},
};
const PictureFormat WriteFormats[] = {
    {"JPEG", "jpg"}, {"TIFF", "tif"}, {"PCX", "pcx"}, {"Portable Network Graphics", "png"},
    {"Windows Bitmap", "bmp"}, {"Targa", "tga"}, {"Portable Pixmap", "ppm"}, {"Portable Graymap", "pgm"},
    {"Portable Bitmap", "pbm"}, {"JPEG 2000", "jp2"}, {"JPEG 2000 Codestream", "j2k"},
};

QString formatOf(const QString &suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("pxm"))
        return QStringLiteral("ppm");
    if (lower == QLatin1String("jpe"))
        return QStringLiteral("jpg");
    return lower;
}

template<size_t N>
QString fileFilter(const PictureFormat (&formats)[N], const QList<QByteArray> &supported, bool withAll)
{
    QStringList filters, everything;
    for (const PictureFormat &format : formats) {
        QStringList patterns;
        for (const QString &suffix : QString::fromLatin1(format.suffixes).split(QLatin1Char(' ')))
            if (supported.contains(formatOf(suffix).toLatin1()))
                patterns << QStringLiteral("*.") + suffix;
        if (patterns.isEmpty())
            continue;
        everything << patterns;
        filters << QStringLiteral("%1 (%2)").arg(QLatin1String(format.name), patterns.join(QLatin1Char(' ')));
    }
    if (withAll && !everything.isEmpty())
        filters.prepend(QStringLiteral("All pictures (%1)").arg(everything.join(QLatin1Char(' '))));
    return filters.join(QStringLiteral(";;"));
}

QImage pictureOf(const ImageAcquirer::Picture &scanned)
{
    if (scanned.isNull())
        return {};
    const QImage::Format format = scanned.samplesPerPixel == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
    QImage image(reinterpret_cast<const uchar *>(scanned.pixels.constData()), scanned.width, scanned.height,
                 scanned.width * scanned.samplesPerPixel, format);
    return image.copy();
}

} // namespace

QString TFMain::pictureReadFilter()
{
    return fileFilter(ReadFormats, QImageReader::supportedImageFormats(), true);
}

QString TFMain::pictureWriteFilter()
{
    return fileFilter(WriteFormats, QImageWriter::supportedImageFormats(), false);
}

void TFMain::SetImageDefaults(Toolkit::DBPictureView &view)
{
    if (view.property("pictureDefaults").toBool())
        return;
    view.setProperty("pictureDefaults", true);
    view.setCursor(Qt::PointingHandCursor);
    view.setAutoFillBackground(true);
    view.setBackgroundRole(QPalette::Window);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view, &Toolkit::DBPictureView::clicked, this, [this, &view] { DBImageClick(view); });
    connect(&view, &QWidget::customContextMenuRequested, this, [this, &view](const QPoint &at) {
        popGraphicsPopup(view);
        menu(QStringLiteral("popGraphics"))->popup(view.mapToGlobal(at));
    });
}

void TFMain::DBImageClick(Toolkit::DBPictureView &view)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.DBImageClick"), [&] {
        m_pictureView = &view;
        ActivateChoice(3201);
    });
}

void TFMain::popGraphicsPopup(Toolkit::DBPictureView &view)
{
    m_pictureView = &view;
    item(QStringLiteral("mnuFileSize"))->setText(Toolkit::imageInfoText(view));
    item(QStringLiteral("Undo1"))->setEnabled(m_undoView == &view);
}

Toolkit::DBPictureView *TFMain::pictureComponent() const
{
    return m_pictureView;
}

void TFMain::setPictureComponent(Toolkit::DBPictureView *view)
{
    m_pictureView = view;
}

bool TFMain::changePicture(const QImage &picture)
{
    Toolkit::DBPictureView *view = m_pictureView;
    if (!view)
        return false;
    Engine::DataSet *dataSet = view->dataSource() ? view->dataSource()->dataSet() : nullptr;
    if (dataSet && dataSet->isActive() && !dataSet->isEditing())
        dataSet->edit();
    const QImage before = view->image();
    if (!view->setImage(picture))
        return false;
    m_undoView = view;
    m_undoPicture = before;
    return true;
}

bool TFMain::loadPictureFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        TovrinCommon::CallError(QStringLiteral("The picture %1 cannot be read: %2").arg(QFileInfo(path).fileName(),
                                                                                       reader.errorString()));
        return false;
    }
    return changePicture(picture);
}

bool TFMain::savePictureFile(const QString &path)
{
    Toolkit::DBPictureView *view = m_pictureView;
    if (!view || view->image().isNull())
        return false;
    QImageWriter writer(path, formatOf(QFileInfo(path).suffix()).toLatin1());
    if (writer.write(view->image()))
        return true;
    TovrinCommon::CallError(QStringLiteral("The picture cannot be saved to %1: %2").arg(QFileInfo(path).fileName(),
                                                                                        writer.errorString()));
    return false;
}

QImage TFMain::acquirePicture(QWidget *parent)
{
    QString error;
    const QImage scanned = pictureOf(ImageAcquirer::acquire(
        [parent](const QStringList &devices) {
            bool ok = false;
            const QString chosen = QInputDialog::getItem(parent, QStringLiteral("Select Source"), QStringLiteral("Sources"),
                                                         devices, 0, false, &ok);
            return ok ? int(devices.indexOf(chosen)) : -1;
        },
        &error));
    if (scanned.isNull() && !error.isEmpty())
        TovrinCommon::CallError(QStringLiteral("Nothing was scanned: ") + error);
    return scanned;
}

bool TFMain::scanPicture()
{
    const QImage scanned = acquirePicture(this);
    return !scanned.isNull() && changePicture(scanned);
}

void TFMain::undoPicture()
{
    if (!m_undoView || m_undoView != m_pictureView)
        return;
    const QImage previous = m_undoPicture;
    Toolkit::DBPictureView *view = m_undoView;
    Engine::DataSet *dataSet = view->dataSource() ? view->dataSource()->dataSet() : nullptr;
    if (dataSet && dataSet->isActive() && !dataSet->isEditing())
        dataSet->edit();
    view->setImage(previous);
    m_undoView = nullptr; // one step back only
    m_undoPicture = QImage();
}

void TFMain::runPictureCommand(int command)
{
    Toolkit::DBPictureView *view = m_pictureView;
    if (!view)
        return;
    const QImage picture = view->image();
    static const struct
    {
        int command;
        int dpi;
        int samples;
    } resolutions[] = {{3211, 96, 1}, {3212, 300, 1}, {3213, 600, 3}};
    for (const auto &entry : resolutions)
        if (command == entry.command) {
            if (!picture.isNull())
                changePicture(Toolkit::resizedImage(picture, entry.dpi, entry.samples));
            return;
        }
    switch (command) {
    case 3201: {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Picture"), QString(), pictureReadFilter());
        if (!path.isEmpty())
            loadPictureFile(path);
        break;
    }
    case 3202: {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Picture"), QString(), pictureWriteFilter());
        if (!path.isEmpty())
            savePictureFile(path);
        break;
    }
    case 3203:
        changePicture(QImage());
        break;
    case 3204:
        scanPicture();
        break;
    case 3205:
        undoPicture();
        break;
    case 3220:
    case 3221:
        if (!picture.isNull())
            changePicture(picture.mirrored(command == 3220, command == 3221));
        break;
    case 3230:
    case 3231:
    case 3232:
        if (!picture.isNull()) {
            QImage turned = picture.transformed(QTransform().rotate(90 * (command - 3229)));
            const Toolkit::PictureParameters parameters = Toolkit::pictureParameters(picture);
            if (command != 3231)
                Toolkit::setPictureDpi(turned, parameters.dpiY, parameters.dpiX);
            changePicture(turned);
        }
        break;
    case 3240:
        ShowGraphicManipulate(*view);
        break;
    default:
        break;
    }
}

void TFMain::ShowGraphicManipulate(Toolkit::DBPictureView &view)
{
    TFGraphicManipulate window(this);
    window.Execute(view);
    window.exec();
}
