#include "WidgetShot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace TestSupport {

QString grabToPng(QWidget &window, const QString &name)
{
    QApplication::processEvents();
    const QPixmap picture = window.grab();
    if (picture.isNull())
        return {};
    const QString folder = qEnvironmentVariableIsSet("PS_SCREENSHOT_DIR")
                               ? qEnvironmentVariable("PS_SCREENSHOT_DIR")
                               : QDir::current().filePath(QStringLiteral("screenshots"));
    if (!QDir().mkpath(folder))
        return {};
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    return picture.save(file, "PNG") ? file : QString();
}

} // namespace TestSupport
