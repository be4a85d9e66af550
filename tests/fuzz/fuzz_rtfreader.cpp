// The rich-text reader: any memo gives text, read as UTF-8 and as the ANSI bytes old memos hold.
#include "shared/RtfReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    RtfReader::plainText(QString::fromUtf8(bytes, qsizetype(size)));
    RtfReader::plainText(QLatin1String("{\\rtf1 ") + QString::fromLatin1(bytes, qsizetype(size)));
    return 0;
}
