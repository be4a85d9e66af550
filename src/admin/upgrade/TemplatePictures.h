#pragma once

#include <QByteArray>
#include <optional>

namespace Upgrade {

// The template with every BMP picture re-encoded as JPEG; nullopt when the text is not one of
// our templates. A picture that cannot be read stays as it is.
std::optional<QByteArray> bitmapsAsJpeg(const QByteArray &templateText);

// Every layout of the report library (rbItem of ItemType 1) through bitmapsAsJpeg; a layout
// in another format is left and named in the version's log.
void ReportTemplateBitmapToJpeg();

} // namespace Upgrade
