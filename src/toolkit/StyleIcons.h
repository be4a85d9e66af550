#pragma once

#include <QIcon>
#include <QStyle>

namespace Toolkit {

// The style's standard icon, read once per style: the style reads its image files on every
// call, and every record window's navigators ask for the same few.
QIcon standardIcon(const QStyle &style, QStyle::StandardPixmap which);

} // namespace Toolkit
