/*
 * Shrinks report layouts by turning the BMP pictures inside their JSON into JPEG. The layout is
 * parsed, walked recursively through objects and arrays, and written again only when a picture
 * changed. The database step feeds each selected row through that conversion and leaves a note for
 * the log when a layout is not in the expected format.
 */
#include "TemplatePictures.h"

#include "StepSupport.h"

#include "reportengine/TemplateFormat.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Upgrade {

namespace {

constexpr int LayoutItem = 1;
constexpr int JpegQuality = 100;

// Re-encodes a base64 BMP; anything else comes back unchanged.
QString jpegOfBitmap(const QString &base64)
{
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    // A BMP file begins with the bytes BM. Pictures already stored as JPEG fail this test, so a
    // second pass changes nothing.
    if (!bytes.startsWith("BM"))
        return base64;
    const QImage image = QImage::fromData(bytes, "BMP");
    if (image.isNull())
        return base64;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", JpegQuality))
        return base64;
    return QString::fromLatin1(jpeg.toBase64());
}

QJsonValue converted(const QJsonValue &value);

QJsonObject converted(QJsonObject object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Only a string directly under the key "picture" is re-encoded. Any other value is walked
        // further, so pictures are found at any depth while other strings stay as they are.
        if (it.key() == QLatin1String("picture") && it.value().isString())
            it.value() = jpegOfBitmap(it.value().toString());
        else
            it.value() = converted(it.value());
    }
    return object;
}

QJsonValue converted(const QJsonValue &value)
{
    if (value.isObject())
        return converted(value.toObject());
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = converted(QJsonValue(*it));
        return array;
    }
    return value;
}

} // namespace

std::optional<QByteArray> bitmapsAsJpeg(const QByteArray &templateText)
{
    const QJsonDocument document = QJsonDocument::fromJson(templateText);
    if (!document.isObject()
        || document.object().value(QLatin1String("format")).toString() != ReportEngine::TemplateFormat::formatTag())
        return std::nullopt;
    const QJsonObject before = document.object();
    const QJsonObject after = converted(before);
    // The original bytes are returned, not a fresh serialisation, whose spacing could differ and
    // make an untouched layout look changed to the caller.
    if (after == before)
        return templateText;
    return QJsonDocument(after).toJson(QJsonDocument::Compact);
}

void ReportTemplateBitmapToJpeg()
{
    const QString layout = QStringLiteral("Template");
    rewriteRows(
        QStringLiteral("rbItem"), {QStringLiteral("Name"), layout}, QStringLiteral("\"ItemType\" = %1").arg(LayoutItem),
        [&](StoredRow &item) {
            if (item.value(layout).isNull())
                return;
            const std::optional<QByteArray> jpeg = bitmapsAsJpeg(item.value(layout).toByteArray());
            if (!jpeg) {
                noteForItem(QStringLiteral("The layout of report item %1 \"%2\" is in another format and was left")
                                .arg(item.value(QStringLiteral("ItemId")).toString(), item.value(QStringLiteral("Name")).toString()));
                return;
            }
            // Assigning only on a difference keeps unchanged layouts out of what rewriteRows
            // writes back.
            if (*jpeg != item.value(layout).toByteArray())
                item[layout] = *jpeg;
        });
}

} // namespace Upgrade
