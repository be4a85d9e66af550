#pragma once

#include "RawPicture.h"

#include <QByteArray>
#include <QString>

// JPEG 2000 pictures through OpenJPEG, which the installed image plugins do not read: the JP2
// file format and the bare codestream (J2K). Written losslessly.
namespace Jpeg2000 {

enum class Codec { None, Jp2, J2k };

// The codec of the data by its signature; None when it is not JPEG 2000.
Codec codecOf(const QByteArray &data);
// The codec a file suffix names ("jp2", "jpf", "jpx"; "j2k", "j2c", "jpc"), None for others.
Codec codecOfSuffix(const QString &suffix);

// The picture in the data, 8 bits a sample (one, three or four samples); a null picture with
// the reason in error when it cannot be read.
RawPicture read(const QByteArray &data, QString *error = nullptr);
// The picture coded so; empty with the reason in error when it cannot be.
QByteArray write(const RawPicture &picture, Codec codec, QString *error = nullptr);

} // namespace Jpeg2000
