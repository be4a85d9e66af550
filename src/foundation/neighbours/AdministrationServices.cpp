/*
 * Holds the program-wide log-in values, option values and installed routines, and forwards calls
 * to those routines. Each shared object is a static inside its accessor, created at first use, and
 * callers get a reference to change it directly. Calls made before a routine is installed do
 * nothing or answer false.
 */
#include "AdministrationServices.h"

#include "LoginWindow.h"

#include "foundation/Rights.h"
#include "platform/UiServices.h"
#include "shared/ShareState.h"

#include <QElapsedTimer>
#include <QGuiApplication>

namespace AdministrationServices {

Values &values()
{
    static Values programValues;
    return programValues;
}

SecurityScreen &securityScreen()
{
    static SecurityScreen screen;
    return screen;
}

void Progress(const QString &text)
{
    // While a start-up shows its log-in window, the modules' progress goes there.
    if (LoginWindow *window = currentLoginWindow(); window && values().SplashProgress) {
        window->Progress(text);
        return;
    }
    StatusProgress(text);
}

void StatusProgress(const QString &text)
{
    // The clock starts with the first call, not with the program. Whole seconds are shown: 12900
    // ms with the step "Rights" gives "12 secs  Rights".
    static QElapsedTimer sinceLoading;
    static QString step;
    if (!sinceLoading.isValid())
        sinceLoading.start();
    // A blank text refreshes the elapsed time and keeps the step shown.
    if (!text.trimmed().isEmpty())
        step = text;
    QString shown = QString::number(sinceLoading.elapsed() / 1000) + QStringLiteral(" secs");
    if (!step.isEmpty())
        shown += QStringLiteral("  ") + step;
    UiServices::instance().setStatusText(shown);
}

void CustomProductSettings()
{
    ShareState &state = ShareState::instance();
    state.ProductName = QStringLiteral("Dunsvale");
    state.ProductCode = QStringLiteral("HR");
}

void SetProductTitle()
{
    values().ProductTitle = QStringLiteral("Safrin");
    // The display name belongs to QGuiApplication, so it is set only when the running application
    // is one; the title in values() is set either way.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setApplicationDisplayName(values().ProductTitle);
}

namespace {

std::function<void()> &levelFieldsRoutine()
{
    static std::function<void()> routine;
    return routine;
}

} // namespace

void SetLevelFields()
{
    // An empty std::function throws when called, hence the test.
    if (const auto &routine = levelFieldsRoutine())
        routine();
}

void setLevelFieldsRoutine(std::function<void()> routine)
{
    levelFieldsRoutine() = std::move(routine);
}

bool UserRight(int position)
{
    // Position 1 is index 0 in Rights.
    return Rights::user(position - 1);
}

} // namespace AdministrationServices

namespace AdministrationServices {

MainFormStart &mainFormStart()
{
    static MainFormStart installed;
    return installed;
}

void FMainFormCreateEnd(QTimer &payrollTimer)
{
    // The timer is passed on by reference and stays the caller's; without an installed routine it
    // is left untouched.
    if (mainFormStart().FMainFormCreateEnd)
        mainFormStart().FMainFormCreateEnd(payrollTimer);
}

bool KindAvailable(int kind)
{
    return mainFormStart().KindAvailable && mainFormStart().KindAvailable(kind);
}

} // namespace AdministrationServices

namespace AdministrationServices {

OptionsInForce &optionsInForce()
{
    static OptionsInForce state;
    return state;
}

// The four readers look up the key in upper case, so entries must be put into values under
// upper-case keys or they are not found. A missing key gives false, 0 or an empty text, which
// cannot be told from a stored value of that kind.
bool OptionsInForce::boolean(const QString &key) const
{
    return values.value(key.toUpper()).toBool();
}

qint64 OptionsInForce::integer(const QString &key) const
{
    return values.value(key.toUpper()).toLongLong();
}

double OptionsInForce::real(const QString &key) const
{
    return values.value(key.toUpper()).toDouble();
}

QString OptionsInForce::text(const QString &key) const
{
    return values.value(key.toUpper()).toString();
}

} // namespace AdministrationServices
