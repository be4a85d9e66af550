/*
 * Scans one picture through SANE: it starts the library, lists the devices, opens the chosen one
 * and reads frames until the device marks the last. Each frame is reduced to 8-bit samples and
 * written into one shared picture, which the first frame sizes. The session and the open device
 * are guard objects, so early returns and breaks release them too, the device before the library.
 */
#include "ImageAcquirer.h"

#include <sane/sane.h>

#include <QByteArray>

namespace {

// SANE is set up for each use and let go in every case.
struct SaneSession
{
    bool ready = false;
    SaneSession()
    {
        SANE_Int version = 0;
        ready = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneSession()
    {
        if (ready)
            sane_exit();
    }
};

struct OpenDevice
{
    SANE_Handle handle = nullptr;
    ~OpenDevice()
    {
        if (handle) {
            // Ends a scan still under way, as after a failed read, before the handle is closed.
            sane_cancel(handle);
            sane_close(handle);
        }
    }
};

// Needs a started SANE session. The strings are copied because SANE owns the list, which ends with
// a null entry.
QList<ImageAcquirer::Device> listDevices()
{
    QList<ImageAcquirer::Device> found;
    const SANE_Device **list = nullptr;
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return found;
    for (int i = 0; list[i]; ++i)
        found.append({QString::fromUtf8(list[i]->name),
                      QStringLiteral("%1 %2").arg(QString::fromUtf8(list[i]->vendor), QString::fromUtf8(list[i]->model))});
    return found;
}

QString statusText(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

// One frame's lines into the picture; three frames of one colour each fill red, green, blue.
bool readFrame(SANE_Handle handle, const SANE_Parameters &parameters, ImageAcquirer::Picture &image, QString &error)
{
    const int lines = parameters.lines > 0 ? parameters.lines : 0;
    QByteArray data;
    data.reserve(parameters.bytes_per_line * qMax(lines, 1));
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status =
            sane_read(handle, reinterpret_cast<SANE_Byte *>(chunk.data()), SANE_Int(chunk.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            error = statusText(status);
            return false;
        }
        data.append(chunk.constData(), length);
    }
    const int width = parameters.pixels_per_line;
    // Counted from the bytes received, because parameters.lines may be -1 when the height is not
    // known beforehand. An incomplete last line is dropped: at 100 bytes a line, 1050 bytes give
    // 10 lines.
    const int height = parameters.bytes_per_line > 0 ? int(data.size() / parameters.bytes_per_line) : 0;
    if (width <= 0 || height <= 0) {
        error = QStringLiteral("The device gave no picture");
        return false;
    }
    // Later frames of a three-pass scan find the picture already sized and fill in only their own
    // colour; the loops below clip a frame that is larger.
    if (image.isNull()) {
        image.width = width;
        image.height = height;
        image.samplesPerPixel = parameters.format == SANE_FRAME_GRAY ? 1 : 3;
        image.pixels = QByteArray(qsizetype(width) * height * image.samplesPerPixel, '\0');
    }
    for (int y = 0; y < height && y < image.height; ++y) {
        // Source rows may carry padding and so step by bytes_per_line, while the target rows are
        // packed: in a picture 10 pixels wide, RGB rows start 30 bytes apart.
        const auto *line = reinterpret_cast<const uchar *>(data.constData() + qsizetype(y) * parameters.bytes_per_line);
        auto *target = reinterpret_cast<uchar *>(image.pixels.data()) + qsizetype(y) * image.width * image.samplesPerPixel;
        for (int x = 0; x < width && x < image.width; ++x) {
            // The index counts samples, not bytes: at depth 1, sample 10 is bit 0x20 of byte 1.
            auto sample = [&](int index) -> uchar {
                if (parameters.depth == 1)
                    return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255; // lineart: 1 is black
                if (parameters.depth == 16)
                    return line[index * 2 + 1];
                return line[index];
            };
            switch (parameters.format) {
            case SANE_FRAME_GRAY: target[x] = sample(x); break;
            case SANE_FRAME_RGB:
                for (int c = 0; c < 3; ++c)
                    target[x * 3 + c] = sample(x * 3 + c);
                break;
            case SANE_FRAME_RED: target[x * 3] = sample(x); break;
            case SANE_FRAME_GREEN: target[x * 3 + 1] = sample(x); break;
            case SANE_FRAME_BLUE: target[x * 3 + 2] = sample(x); break;
            default: break;
            }
        }
    }
    return true;
}

} // namespace

QList<ImageAcquirer::Device> ImageAcquirer::devices()
{
    SaneSession sane;
    return sane.ready ? listDevices() : QList<Device>();
}

ImageAcquirer::Picture ImageAcquirer::acquire(const Chooser &choose, QString *error)
{
    QString problem;
    Picture image;
    {
        SaneSession sane;
        if (!sane.ready) {
            if (error)
                *error = QStringLiteral("The scanner interface could not be started");
            return {};
        }
        const QList<Device> found = listDevices();
        if (found.isEmpty()) {
            if (error)
                error->clear();
            return {};
        }
        int chosen = 0;
        if (found.size() > 1 && choose) {
            QStringList descriptions;
            for (const Device &device : found)
                descriptions << device.description;
            chosen = choose(descriptions);
        }
        // Any index outside the list counts as the user stopping, so no error text is left.
        if (chosen < 0 || chosen >= found.size()) {
            if (error)
                error->clear();
            return {};
        }
        OpenDevice device;
        SANE_Status status = sane_open(found.at(chosen).name.toUtf8().constData(), &device.handle);
        if (status != SANE_STATUS_GOOD) {
            // Cleared so that OpenDevice does not cancel and close a device that never opened.
            device.handle = nullptr;
            problem = statusText(status);
        }
        // Frames until the last one (a colour scan may come in three).
        for (bool last = false; device.handle && !last && problem.isEmpty();) {
            // Each frame needs its own sane_start, and the parameters are read after it because
            // only then are they exact for that frame.
            status = sane_start(device.handle);
            if (status != SANE_STATUS_GOOD) {
                problem = statusText(status);
                break;
            }
            SANE_Parameters parameters{};
            status = sane_get_parameters(device.handle, &parameters);
            if (status != SANE_STATUS_GOOD) {
                problem = statusText(status);
                break;
            }
            if (!readFrame(device.handle, parameters, image, problem))
                break;
            last = parameters.last_frame;
        }
    }
    // The device and the session are already released here. A failure in a later frame also
    // discards the colours read before it.
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return {};
    }
    if (error)
        error->clear();
    return image;
}
