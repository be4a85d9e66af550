/*
 * Builds the incident form and passes the risk text to RiskAlert, with the incident matrix,
 * whenever the risk list closes.
 */
#include "TFIncident.h"

#include "screens/record/RiskAlert.h"
#include "toolkit/DBLookupCombo.h"

TFIncident::TFIncident(QWidget *parent)
    : TKindForm(RecordForms::incidentForm(), parent)
{
    // A form without this combo is left unconnected.
    if (auto *risk = controlAs<Toolkit::DBLookupCombo>(QStringLiteral("incLookupComboRisk")))
        connect(risk, &Toolkit::DBLookupCombo::closeUp, this, [this] { incLookupComboRiskCloseUp(); });
}

void TFIncident::incLookupComboRiskCloseUp()
{
    if (auto *risk = controlAs<Toolkit::DBLookupCombo>(QStringLiteral("incLookupComboRisk")))
        Custom::RiskAlert(risk->currentText(), Custom::RiskMatrixOf::Incident);
}
