#pragma once

#include <QString>
#include <functional>

// The risk-matrix alert that the hazard and incident risk combos raise when closed up; the
// risk-matrix screens install it, until then nothing is shown.
namespace Custom {

enum class RiskMatrixOf { Hazard, Incident };
using RiskAlertRoutine = std::function<void(const QString &riskText, RiskMatrixOf matrix)>;

void RiskAlert(const QString &riskText, RiskMatrixOf matrix);
void installRiskAlert(RiskAlertRoutine routine);

} // namespace Custom
