/*
 * Converts between JPEG 2000 data and RawPicture through OpenJPEG, with memory in place of files.
 * read() picks the codec by signature, decodes through a stream over Bytes and lets pictureOf()
 * turn the separate component planes into interleaved 8-bit samples. write() goes the other way
 * and splits the samples into planes before encoding. Both keep the library's first error message
 * for the caller's error text. The library calls must run in the order shown, and a failing one
 * ends the work with a null picture or an empty array.
 */
#include "Jpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Jpeg2000 {

namespace {

const char Jp2Signature[] = "\x00\x00\x00\x0cjP  \r\n\x87\n";
const char CodestreamSignature[] = "\xff\x4f\xff\x51";

// A stream over bytes in memory: read from a picture's data, or written into a growing one.
struct Bytes
{
    // One of the two pointers is set: in for decoding, out for encoding. Neither array is owned,
    // so both must outlive the stream.
    QByteArray *out = nullptr;
    const QByteArray *in = nullptr;
    qint64 position = 0;

    qint64 size() const { return in ? in->size() : out->size(); }
};

OPJ_SIZE_T readBytes(void *buffer, OPJ_SIZE_T count, void *user)
{
    auto *bytes = static_cast<Bytes *>(user);
    const qint64 left = bytes->size() - bytes->position;
    // OpenJPEG takes the value -1, cast to its unsigned size type, as the end of the stream. A
    // shorter last read is returned as its real count.
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const qint64 taken = std::min<qint64>(left, qint64(count));
    std::memcpy(buffer, bytes->in->constData() + bytes->position, size_t(taken));
    bytes->position += taken;
    return OPJ_SIZE_T(taken);
}

OPJ_SIZE_T writeBytes(void *buffer, OPJ_SIZE_T count, void *user)
{
    auto *bytes = static_cast<Bytes *>(user);
    const qint64 end = bytes->position + qint64(count);
    // The array only grows. After a seek back, a write replaces bytes in place: with 100 bytes
    // held, 4 bytes written at position 40 change 40 to 43 and the size stays 100.
    if (end > bytes->out->size())
        bytes->out->resize(end);
    std::memcpy(bytes->out->data() + bytes->position, buffer, count);
    bytes->position = end;
    return count;
}

OPJ_OFF_T skipBytes(OPJ_OFF_T count, void *user)
{
    auto *bytes = static_cast<Bytes *>(user);
    const qint64 target = bytes->position + count;
    // The count may be negative, so both ends are tested. Only reading is bound by the size; when
    // writing, the position may pass the end and the next write enlarges the array. A refused skip
    // leaves the position as it was.
    if (target < 0 || (bytes->in && target > bytes->size()))
        return -1;
    bytes->position = target;
    return count;
}

OPJ_BOOL seekBytes(OPJ_OFF_T position, void *user)
{
    auto *bytes = static_cast<Bytes *>(user);
    if (position < 0 || (bytes->in && position > bytes->size()))
        return OPJ_FALSE;
    bytes->position = position;
    return OPJ_TRUE;
}

void keepMessage(const char *message, void *user)
{
    // Keeps the first message only, so later ones that follow from it do not replace the cause.
    // Trimming removes the line break at the end of the library's messages.
    auto *text = static_cast<QString *>(user);
    if (text->isEmpty())
        *text = QString::fromUtf8(message).trimmed();
}

struct CodecFree
{
    void operator()(opj_codec_t *codec) const { opj_destroy_codec(codec); }
};
struct StreamFree
{
    void operator()(opj_stream_t *stream) const { opj_stream_destroy(stream); }
};
struct ImageFree
{
    void operator()(opj_image_t *image) const { opj_image_destroy(image); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecFree>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamFree>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageFree>;

StreamPtr memoryStream(Bytes &bytes, bool input)
{
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        return stream;
    // The stream keeps a plain pointer to bytes and, with no free function given, does not own it.
    // Callers therefore declare their Bytes before the stream, so that it is destroyed after it.
    opj_stream_set_user_data(stream.get(), &bytes, nullptr);
    if (input) {
        opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(bytes.size()));
        opj_stream_set_read_function(stream.get(), readBytes);
    } else {
        opj_stream_set_write_function(stream.get(), writeBytes);
    }
    opj_stream_set_skip_function(stream.get(), skipBytes);
    opj_stream_set_seek_function(stream.get(), seekBytes);
    return stream;
}

// A component's sample as 8 bits, whatever its precision and sign.
int eightBits(const opj_image_comp_t &component, OPJ_INT32 value)
{
    // Signed samples are first moved up by half their range, so an 8-bit -128 becomes 0 and 127
    // becomes 255.
    if (component.sgnd)
        value += 1 << (component.prec - 1);
    // Deep samples lose their low bits: 12-bit 4095 shifted by 4 gives 255. Shallow ones are
    // stretched to the full range: 4-bit 8 gives 8 * 255 / 15 = 136, and a 1-bit 1 gives 255.
    if (component.prec > 8)
        value >>= component.prec - 8;
    else if (component.prec < 8 && component.prec > 0)
        value = value * 255 / ((1 << component.prec) - 1);
    return std::clamp(value, 0, 255);
}

// The sample of a component at a full-size pixel (subsampled components repeat theirs).
int sampleAt(const opj_image_comp_t &component, int x, int y)
{
    // With dx 2, pixels 0 and 1 both read column 0. The limit to the last column matters when a
    // subsampled plane is narrower than the picture needs: at w 50 and x 100, column 50 becomes
    // 49.
    const int cx = std::min<int>(x / int(std::max<OPJ_UINT32>(1, component.dx)), int(component.w) - 1);
    const int cy = std::min<int>(y / int(std::max<OPJ_UINT32>(1, component.dy)), int(component.h) - 1);
    return eightBits(component, component.data[size_t(cy) * component.w + size_t(cx)]);
}

void yccToRgb(int y, int cb, int cr, uchar *rgb)
{
    // The colour differences are stored around 128, so 128 means none. For y 100, cb 128 and cr
    // 228 the result is 240, 28, 100; fractions are cut off and values outside 0 to 255 are
    // clamped.
    cb -= 128;
    cr -= 128;
    rgb[0] = uchar(std::clamp(int(y + 1.402 * cr), 0, 255));
    rgb[1] = uchar(std::clamp(int(y - 0.344136 * cb - 0.714136 * cr), 0, 255));
    rgb[2] = uchar(std::clamp(int(y + 1.772 * cb), 0, 255));
}

RawPicture pictureOf(const opj_image_t &image)
{
    RawPicture picture;
    if (image.numcomps == 0 || !image.comps[0].data)
        return picture;
    const int components = int(image.numcomps);
    const bool colour = components >= 3;
    // Two components count as grey and the second is ignored; of five or more, the first four are
    // used.
    picture.samplesPerPixel = colour ? (components >= 4 ? 4 : 3) : 1;
    picture.width = int(image.comps[0].w) * int(std::max<OPJ_UINT32>(1, image.comps[0].dx));
    picture.height = int(image.comps[0].h) * int(std::max<OPJ_UINT32>(1, image.comps[0].dy));
    // Tests every component that the loop below will read, since sampleAt() uses the data pointer
    // and the last column and row without a test of its own.
    for (int c = 0; c < std::min(components, picture.samplesPerPixel); ++c)
        if (!image.comps[c].data || image.comps[c].w == 0 || image.comps[c].h == 0)
            return {};
    picture.pixels.resize(qsizetype(picture.width) * picture.height * picture.samplesPerPixel);
    auto *out = reinterpret_cast<uchar *>(picture.pixels.data());
    const bool ycc = colour && image.color_space == OPJ_CLRSPC_SYCC;
    for (int y = 0; y < picture.height; ++y) {
        // The output pointer advances in the loop header, so the grey branch moves on too when it
        // continues early.
        for (int x = 0; x < picture.width; ++x, out += picture.samplesPerPixel) {
            if (!colour) {
                out[0] = uchar(sampleAt(image.comps[0], x, y));
                continue;
            }
            const int a = sampleAt(image.comps[0], x, y), b = sampleAt(image.comps[1], x, y),
                      c = sampleAt(image.comps[2], x, y);
            if (ycc) {
                yccToRgb(a, b, c, out);
            } else {
                out[0] = uchar(a);
                out[1] = uchar(b);
                out[2] = uchar(c);
            }
            if (picture.samplesPerPixel == 4)
                out[3] = uchar(sampleAt(image.comps[3], x, y));
        }
    }
    return picture;
}

// Resolution levels a picture of that size can carry (each halves it).
int resolutionsFor(int width, int height)
{
    // The shorter side decides, and the count stops at 6. A side of 8 passes 8, 4 and 2 and gives
    // 4 levels; a side of 1 gives 1.
    int levels = 1;
    for (int side = std::min(width, height); side >= 2 && levels < 6; side /= 2)
        ++levels;
    return levels;
}

void fail(QString *error, const QString &reason, const QString &library)
{
    if (error)
        *error = library.isEmpty() ? reason : reason + QStringLiteral(": ") + library;
}

} // namespace

Codec codecOf(const QByteArray &data)
{
    // The length comes from sizeof less the terminator, because the signature starts with a zero
    // byte and would count as empty when measured as a C string.
    if (data.startsWith(QByteArray::fromRawData(Jp2Signature, sizeof Jp2Signature - 1)))
        return Codec::Jp2;
    if (data.startsWith(QByteArray::fromRawData(CodestreamSignature, sizeof CodestreamSignature - 1)))
        return Codec::J2k;
    return Codec::None;
}

Codec codecOfSuffix(const QString &suffix)
{
    // The suffix is expected without its dot; case does not matter.
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("jp2") || lower == QLatin1String("jpf") || lower == QLatin1String("jpx"))
        return Codec::Jp2;
    if (lower == QLatin1String("j2k") || lower == QLatin1String("j2c") || lower == QLatin1String("jpc"))
        return Codec::J2k;
    return Codec::None;
}

RawPicture read(const QByteArray &data, QString *error)
{
    const Codec codec = codecOf(data);
    if (codec == Codec::None) {
        fail(error, QStringLiteral("not a JPEG 2000 picture"), QString());
        return {};
    }
    // Declared before the decoder, which holds a pointer to it through the error handler, so it is
    // destroyed later.
    QString message;
    CodecPtr decoder(opj_create_decompress(codec == Codec::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    opj_set_error_handler(decoder.get(), keepMessage, &message);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    Bytes bytes;
    bytes.in = &data;
    StreamPtr stream = memoryStream(bytes, true);
    opj_image_t *raw = nullptr;
    if (!stream || !opj_setup_decoder(decoder.get(), &parameters) || !opj_read_header(stream.get(), decoder.get(), &raw)) {
        // A header read that fails may already have created an image; this owner frees it. When an
        // earlier step failed, raw is still null and nothing is freed.
        ImagePtr dropped(raw);
        fail(error, QStringLiteral("the JPEG 2000 header cannot be read"), message);
        return {};
    }
    ImagePtr image(raw);
    if (!opj_decode(decoder.get(), stream.get(), image.get()) || !opj_end_decompress(decoder.get(), stream.get())) {
        fail(error, QStringLiteral("the JPEG 2000 picture cannot be decoded"), message);
        return {};
    }
    RawPicture picture = pictureOf(*image);
    if (picture.isNull())
        fail(error, QStringLiteral("the JPEG 2000 picture has no usable samples"), QString());
    return picture;
}

QByteArray write(const RawPicture &picture, Codec codec, QString *error)
{
    const int samples = picture.samplesPerPixel;
    // Surplus bytes are accepted and ignored, but too few are refused because the copy loop below
    // trusts this size: a 10 by 4 RGB picture needs 120.
    if (picture.isNull() || codec == Codec::None || (samples != 1 && samples != 3 && samples != 4)
        || picture.pixels.size() < qsizetype(picture.width) * picture.height * samples) {
        fail(error, QStringLiteral("nothing to write as JPEG 2000"), QString());
        return {};
    }
    std::vector<opj_image_cmptparm_t> components(static_cast<size_t>(samples));
    for (opj_image_cmptparm_t &component : components) {
        std::memset(&component, 0, sizeof component);
        component.dx = component.dy = 1;
        component.w = OPJ_UINT32(picture.width);
        component.h = OPJ_UINT32(picture.height);
        component.prec = 8;
        component.sgnd = 0;
    }
    ImagePtr image(opj_image_create(OPJ_UINT32(samples), components.data(), samples >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!image) {
        fail(error, QStringLiteral("no memory for the JPEG 2000 picture"), QString());
        return {};
    }
    image->x0 = image->y0 = 0;
    // The encoder takes the picture's area from these corners, which creating the image from its
    // components does not set.
    image->x1 = OPJ_UINT32(picture.width);
    image->y1 = OPJ_UINT32(picture.height);
    const auto *in = reinterpret_cast<const uchar *>(picture.pixels.constData());
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    // Splits the interleaved samples into planes: the green of pixel 2 in an RGB picture is in[2 *
    // 3 + 1] and goes to comps[1].data[2].
    for (size_t p = 0; p < pixels; ++p)
        for (int c = 0; c < samples; ++c)
            image->comps[c].data[p] = in[p * size_t(samples) + size_t(c)];

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    // The colour transform works on the first three components together, so it is off for grey; a
    // fourth component is coded by itself.
    parameters.tcp_mct = samples >= 3 ? 1 : 0;
    parameters.numresolution = resolutionsFor(picture.width, picture.height);
    QString message;
    CodecPtr encoder(opj_create_compress(codec == Codec::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    opj_set_error_handler(encoder.get(), keepMessage, &message);
    QByteArray out;
    Bytes bytes;
    bytes.out = &out;
    StreamPtr stream = memoryStream(bytes, false);
    if (!stream || !opj_setup_encoder(encoder.get(), &parameters, image.get())
        || !opj_start_compress(encoder.get(), image.get(), stream.get()) || !opj_encode(encoder.get(), stream.get())
        || !opj_end_compress(encoder.get(), stream.get())) {
        fail(error, QStringLiteral("the picture cannot be coded as JPEG 2000"), message);
        return {};
    }
    stream.reset(); // the stream writes into out: let it go before handing out over
    return out;
}

} // namespace Jpeg2000
