/*
 * Keeps one alert routine in a function-local static and passes risk alerts on to it once it is
 * installed.
 */
#include "RiskAlert.h"

namespace Custom {

namespace {
RiskAlertRoutine &installed()
{
    static RiskAlertRoutine routine;
    return routine;
}
} // namespace

void RiskAlert(const QString &riskText, RiskMatrixOf matrix)
{
    if (installed())
        installed()(riskText, matrix);
}

void installRiskAlert(RiskAlertRoutine routine)
{
    installed() = std::move(routine);
}

} // namespace Custom
