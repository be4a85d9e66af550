/*
 * Turns a window into a picture and measures how many colours a picture holds.
 */
#include "WidgetShot.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace TestSupport {

bool grabToPng(QWidget &window, const QString &name)
{
    // Pending events run first, so the grab does not show an outdated state.
    QApplication::processEvents();
    const QPixmap picture = window.grab();
    if (picture.isNull())
        return false;
    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return true;
    return QDir().mkpath(folder) && picture.save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG");
}

bool showAndGrab(QWidget &window, const QString &name)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // An exposed window may still have painting to do, hence the extra 100 ms.
    QTest::qWait(100);
    return grabToPng(window, name);
}

int distinctColours(const QImage &image, int step)
{
    // The step must be positive for the loops to advance. With step 4, a 40 by 30 image gives 10 x
    // 8 = 80 samples.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace TestSupport
