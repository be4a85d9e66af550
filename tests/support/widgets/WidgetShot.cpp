#include "WidgetShot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

namespace TestSupport {

bool grabToPng(QWidget &window, const QString &name)
{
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
    QTest::qWait(100);
    return grabToPng(window, name);
}

} // namespace TestSupport
