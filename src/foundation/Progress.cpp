/*
 * Drives the progress panel, gauge and busy cursor through UiServices, one step for each call.
 * Callers start, report positions and finish, passing the same busyCursor at both ends so that the
 * cursor is reset. Unknown modes do nothing.
 */
#include "Progress.h"

#include "ErrorReport.h"

#include "engine/Errors.h"
#include "platform/UiServices.h"

#include <cmath>

namespace TovrinCommon {

namespace {

constexpr int GaugeMaximum = 100;

// A gaugeStart of 1 empties the gauge and 2 fills it; other values leave it as it stands.
void start(UiServices &ui, int gaugeStart, const QString &text, bool busyCursor)
{
    if (busyCursor)
        ui.setBusy(true);
    if (gaugeStart == 1)
        ui.setProgress(0, GaugeMaximum);
    else if (gaugeStart == 2)
        ui.setProgress(GaugeMaximum, GaugeMaximum);
    ui.setProgressPanel(text, true);
}

void position(UiServices &ui, int current, int total)
{
    // Floating-point division would not fail by itself, so a zero total is turned into an error
    // for Guarded to handle.
    if (total == 0)
        throw Engine::ConversionError(QStringLiteral("Division by zero"));
    // Rounded to the nearest percent: 2 of 3 gives 67.
    ui.setProgress(int(std::lround(double(current) / total * GaugeMaximum)), GaugeMaximum);
}

void finish(UiServices &ui, bool busyCursor)
{
    ui.setProgressPanel(QString(), false);
    if (busyCursor)
        ui.setBusy(false);
}

} // namespace

void ProgressBarDo(int mode, int gaugeStart, int current, int total, const QString &text, bool busyCursor)
{
    Guarded(QStringLiteral("TovrinCommon.ProgressBarDo"), [&] {
        UiServices &ui = UiServices::instance();
        switch (mode) {
        case ProgressStart:
            start(ui, gaugeStart, text, busyCursor);
            break;
        case ProgressPosition:
            position(ui, current, total);
            break;
        case ProgressFinish:
            finish(ui, busyCursor);
            break;
        default:
            break;
        }
    });
}

} // namespace TovrinCommon
