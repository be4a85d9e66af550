#pragma once

#include <QString>

class QImage;
class QWidget;

namespace TestSupport {

// Grabs a shown window as it is painted now. When PS_SCREENSHOT_DIR names a folder, the picture
// is written there as "<name>.png", for a person to look at (under Xvfb with
// QT_QPA_PLATFORM=xcb for the desktop's fonts; the offscreen platform paints the same layout).
// False when nothing could be painted, or the file could not be written.
bool grabToPng(QWidget &window, const QString &name);
// Shows the window, waits until it is on the screen and has painted, then grabs it as above.
bool showAndGrab(QWidget &window, const QString &name);
// Distinct colours of a picture, sampled every few pixels: a painted window or chart has many,
// a blank one only its background.
int distinctColours(const QImage &image, int step = 4);

} // namespace TestSupport
