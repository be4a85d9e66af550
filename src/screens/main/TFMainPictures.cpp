// The picture fields of every screen: their defaults, the click that loads a new picture, and
// the picture popup's commands (load, save, clear, scan, undo, resolution, flip, rotate,
// manipulate) on the picture the popup was opened on.

#include "TFMain.h"

#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "platform/ImageAcquirer.h"
#include "platform/Jpeg2000.h"
#include "screens/utilities/TFGraphicManipulate.h"
#include "toolkit/DBPictureView.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"

#include <QAction>
#include <QFile>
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
    // A suffix reaches a file dialog when the format formatOf gives for it is supported, so one
    // entry may be offered with just part of its suffixes.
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

// Turns a file suffix into the format name the image plugins are asked for. Case is dropped first,
// so "PXM" becomes "pxm" and then "ppm", and "JPE" becomes "jpg"; other suffixes pass through in
// lower case.
QString formatOf(const QString &suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("pxm"))
        return QStringLiteral("ppm");
    if (lower == QLatin1String("jpe"))
        return QStringLiteral("jpg");
    return lower;
}

// What the image plugins handle, and JPEG 2000 through its own codec.
QList<QByteArray> withJpeg2000(QList<QByteArray> formats)
{
    // The codec's formats are added when a plugin does not list them already, which keeps the list
    // free of duplicates.
    for (const char *format : {"jp2", "j2k"})
        if (!formats.contains(format))
            formats << format;
    return formats;
}

// Builds a filter string for QFileDialog, where ";;" separates the entries. With tif and tiff
// supported, the first entry of ReadFormats becomes "TIFF (*.tif *.tiff)". N is deduced from the
// array, so a row added to a table is picked up without a count to maintain.
template<size_t N>
QString fileFilter(const PictureFormat (&formats)[N], const QList<QByteArray> &supported, bool withAll)
{
    QStringList filters, everything;
    for (const PictureFormat &format : formats) {
        QStringList patterns;
        for (const QString &suffix : QString::fromLatin1(format.suffixes).split(QLatin1Char(' ')))
            if (supported.contains(formatOf(suffix).toLatin1()))
                patterns << QStringLiteral("*.") + suffix;
        // A format with no supported suffix is dropped whole, otherwise the dialog would show an
        // entry with empty brackets.
        if (patterns.isEmpty())
            continue;
        everything << patterns;
        filters << QStringLiteral("%1 (%2)").arg(QLatin1String(format.name), patterns.join(QLatin1Char(' ')));
    }
    // This entry needs the patterns of every format, so it is built after the loop and then put in
    // front of the others.
    if (withAll && !everything.isEmpty())
        filters.prepend(QStringLiteral("All pictures (%1)").arg(everything.join(QLatin1Char(' '))));
    return filters.join(QStringLiteral(";;"));
}

// Turns the codec's or scanner's tightly packed samples into a QImage; a null RawPicture gives a
// null image, which callers test for failure.
QImage pictureOf(const RawPicture &raw)
{
    if (raw.isNull())
        return {};
    const QImage::Format format = raw.samplesPerPixel == 4 ? QImage::Format_RGBA8888
                                  : raw.samplesPerPixel == 3 ? QImage::Format_RGB888
                                                             : QImage::Format_Grayscale8;
    // The line length is passed explicitly because QImage otherwise expects lines padded to 4
    // bytes: a line of 5 RGB pixels is 15 bytes here, not 16.
    QImage image(reinterpret_cast<const uchar *>(raw.pixels.constData()), raw.width, raw.height,
                 raw.width * raw.samplesPerPixel, format);
    // The image above merely points into raw.pixels, and callers pass temporaries. The deep copy
    // lets the result outlive that buffer.
    return image.copy();
}

// The reverse of pictureOf: converts to one of the three layouts that function knows and packs the
// lines without padding.
RawPicture rawOf(const QImage &picture)
{
    // Alpha is tested first, so a grey picture with an alpha channel becomes four samples and
    // keeps its transparency.
    const QImage::Format format = picture.hasAlphaChannel() ? QImage::Format_RGBA8888
                                  : picture.isGrayscale()    ? QImage::Format_Grayscale8
                                                             : QImage::Format_RGB888;
    const QImage image = picture.convertToFormat(format);
    RawPicture raw;
    raw.width = image.width();
    raw.height = image.height();
    raw.samplesPerPixel = format == QImage::Format_RGBA8888 ? 4 : format == QImage::Format_RGB888 ? 3 : 1;
    const qsizetype line = qsizetype(raw.width) * raw.samplesPerPixel;
    raw.pixels.reserve(line * raw.height);
    // QImage pads its scan lines to 4 bytes, so they are copied one at a time without the padding.
    // A 5 by 2 RGB picture gives 2 lines of 15 bytes, 30 in all.
    for (int y = 0; y < raw.height; ++y)
        raw.pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)), line);
    return raw;
}

// A picture file read by the image plugins, or by the JPEG 2000 codec when it is one.
QImage readPicture(const QString &path, QString &error)
{
    QFile file(path);
    // The suffix alone decides between the codec and the plugins; the file's content is not looked
    // at here.
    if (Jpeg2000::codecOfSuffix(QFileInfo(path).suffix()) != Jpeg2000::Codec::None) {
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            return {};
        }
        return pictureOf(Jpeg2000::read(file.readAll(), &error));
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photograph taken with the camera turned
    // comes in upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        error = reader.errorString();
    return picture;
}

// Writes in the format named by the path's suffix. On failure it returns false, with the reason
// taken from the writer, the codec or the file.
bool writePicture(const QImage &picture, const QString &path, QString &error)
{
    const QString suffix = QFileInfo(path).suffix();
    const Jpeg2000::Codec codec = Jpeg2000::codecOfSuffix(suffix);
    if (codec == Jpeg2000::Codec::None) {
        QImageWriter writer(path, formatOf(suffix).toLatin1());
        if (writer.write(picture))
            return true;
        error = writer.errorString();
        return false;
    }
    // The picture is coded before the file is opened, because opening with WriteOnly truncates: a
    // failed coding leaves an existing file as it was.
    const QByteArray coded = Jpeg2000::write(rawOf(picture), codec, &error);
    QFile file(path);
    if (coded.isEmpty())
        return false;
    // QFile buffers its writes, so a full disk may not show until the flush. Without it the
    // failure would come in the destructor, where it could no longer be reported.
    if (file.open(QIODevice::WriteOnly) && file.write(coded) == coded.size() && file.flush())
        return true;
    error = file.errorString();
    return false;
}

} // namespace

QString TFMain::pictureReadFilter()
{
    return fileFilter(ReadFormats, withJpeg2000(QImageReader::supportedImageFormats()), true);
}

QString TFMain::pictureWriteFilter()
{
    return fileFilter(WriteFormats, withJpeg2000(QImageWriter::supportedImageFormats()), false);
}

// Gives a picture field its look and connects its click and context menu. May be called repeatedly
// for the same field.
void TFMain::SetImageDefaults(Toolkit::DBPictureView &view)
{
    // The mark is kept as a dynamic property on the view itself. Without it a second call would
    // connect the signals again, and one click would run DBImageClick twice.
    if (view.property("pictureDefaults").toBool())
        return;
    view.setProperty("pictureDefaults", true);
    view.setCursor(Qt::PointingHandCursor);
    view.setAutoFillBackground(true);
    view.setBackgroundRole(QPalette::Window);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&view, &Toolkit::DBPictureView::clicked, this, [this, &view] { DBImageClick(view); });
    connect(&view, &QWidget::customContextMenuRequested, this, [this, &view](const QPoint &at) {
        // Must come before the menu opens: it makes this view the one the commands work on and
        // refreshes the size text and the undo entry.
        popGraphicsPopup(view);
        menu(QStringLiteral("popGraphics"))->popup(view.mapToGlobal(at));
    });
}

// Makes the clicked view current, then activates choice 3201, the number under which
// runPictureCommand opens a picture file.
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
    // There is a single undo slot for all views, so undo is enabled just for the view that was
    // changed last.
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

// The common path of load, scan, clear, resize, flip and rotate: it puts the picture into the
// current view and remembers the one it replaces. A null picture empties the field. Returns false
// when there is no current view or the view refuses the picture.
bool TFMain::changePicture(const QImage &picture)
{
    Toolkit::DBPictureView *view = m_pictureView;
    if (!view)
        return false;
    Engine::DataSet *dataSet = view->dataSource() ? view->dataSource()->dataSet() : nullptr;
    // An active data set must be in edit state before the field changes; one already editing is
    // left alone, so earlier changes to the record stay in the same edit.
    if (dataSet && dataSet->isActive() && !dataSet->isEditing())
        dataSet->edit();
    const QImage before = view->image();
    if (!view->setImage(picture))
        return false;
    // Recorded after setImage has succeeded, so a refused picture leaves the earlier undo step
    // intact.
    m_undoView = view;
    m_undoPicture = before;
    return true;
}

// An unreadable file is reported and leaves the field untouched. False may also come from
// changePicture, in which case nothing is reported here.
bool TFMain::loadPictureFile(const QString &path)
{
    QString error;
    const QImage picture = readPicture(path, error);
    if (picture.isNull()) {
        TovrinCommon::CallError(QStringLiteral("The picture %1 cannot be read: %2").arg(QFileInfo(path).fileName(), error));
        return false;
    }
    return changePicture(picture);
}

bool TFMain::savePictureFile(const QString &path)
{
    Toolkit::DBPictureView *view = m_pictureView;
    // Nothing to save is not treated as an error: it returns false without a message.
    if (!view || view->image().isNull())
        return false;
    QString error;
    if (writePicture(view->image(), path, error))
        return true;
    TovrinCommon::CallError(QStringLiteral("The picture cannot be saved to %1: %2").arg(QFileInfo(path).fileName(), error));
    return false;
}

// Scans a picture and returns it without storing it, so it needs no current view; scanPicture is
// the caller that stores it.
QImage TFMain::acquirePicture(QWidget *parent)
{
    QString error;
    const QImage scanned = pictureOf(ImageAcquirer::acquire(
        [parent](const QStringList &devices) {
            bool ok = false;
            const QString chosen = QInputDialog::getItem(parent, QStringLiteral("Select Source"), QStringLiteral("Sources"),
                                                         devices, 0, false, &ok);
            // The chooser answers with the position in the device list, or -1 when the dialog is
            // cancelled.
            return ok ? int(devices.indexOf(chosen)) : -1;
        },
        &error));
    // A null picture without an error text ends silently; a message appears when the scanner gave
    // a reason.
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
    // The stored picture belongs to one view; with another view current, undoing would change a
    // picture the user is not working on.
    if (!m_undoView || m_undoView != m_pictureView)
        return;
    const QImage previous = m_undoPicture;
    Toolkit::DBPictureView *view = m_undoView;
    Engine::DataSet *dataSet = view->dataSource() ? view->dataSource()->dataSet() : nullptr;
    if (dataSet && dataSet->isActive() && !dataSet->isEditing())
        dataSet->edit();
    // Set directly rather than through changePicture, which would record the undone picture as a
    // new undo step.
    view->setImage(previous);
    m_undoView = nullptr; // one step back only
    m_undoPicture = QImage();
}

// Runs a picture command by its number on the current view, and does nothing without one.
// Resizing, flipping and rotating skip an empty field; unknown numbers are ignored.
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
        // Handed to resizedImage with the dpi: command 3212 asks for 300 dpi and 1 sample, 3213
        // for 600 dpi and 3.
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
        // Clearing goes through changePicture too, so it can be undone.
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
            // The angle comes from the command number: 3230 gives 90 degrees, 3231 gives 180 and
            // 3232 gives 270.
            QImage turned = picture.transformed(QTransform().rotate(90 * (command - 3229)));
            const Toolkit::PictureParameters parameters = Toolkit::pictureParameters(picture);
            // A quarter turn exchanges the axes, so the densities are exchanged as well: 200 by
            // 100 dpi becomes 100 by 200, which keeps the printed proportions. A half turn leaves
            // the axes in place.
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
    // The view is handed over before exec, which blocks until the window closes; the window can
    // therefore live on the stack.
    window.Execute(view);
    window.exec();
}
