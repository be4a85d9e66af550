#pragma once

#include <QString>

class QWidget;

namespace TestSupport {

// Grabs a shown window, as it is painted now, to "<name>.png" in the folder that PS_SCREENSHOT_DIR
// names, else in "screenshots" under the test's working folder. Returns the file written, or an
// empty text when nothing could be painted or written. Run under Xvfb (QT_QPA_PLATFORM=xcb) for
// pictures with the desktop's fonts; the offscreen platform paints the same layout.
QString grabToPng(QWidget &window, const QString &name);

} // namespace TestSupport
