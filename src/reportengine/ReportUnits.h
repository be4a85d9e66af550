#pragma once

namespace ReportEngine {

// The engine works in millimetres and points; layouts written for screen pixels (96 per inch)
// or thousandths of a millimetre convert here.
namespace ReportUnits {

constexpr double mmPerInch = 25.4;
constexpr double screenDpi = 96.0;

constexpr double fromScreenPixels(double pixels)
{
    return pixels * mmPerInch / screenDpi;
}

constexpr double toScreenPixels(double mm)
{
    return mm * screenDpi / mmPerInch;
}

constexpr double fromMicrometres(double micrometres)
{
    return micrometres / 1000.0;
}

constexpr double fromPoints(double points)
{
    return points * mmPerInch / 72.0;
}

} // namespace ReportUnits

} // namespace ReportEngine
