#include "BuildInfo.h"

#include "BuildVersion.h"

namespace TovrinCommon {

void GetBuildInfo(quint16 &major, quint16 &minor, quint16 &release, quint16 &build)
{
    major = PS_VERSION_MAJOR;
    minor = PS_VERSION_MINOR;
    release = PS_VERSION_RELEASE;
    build = PS_VERSION_BUILD;
}

QString BuildVersionText()
{
    quint16 major, minor, release, build;
    GetBuildInfo(major, minor, release, build);
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
}

} // namespace TovrinCommon
