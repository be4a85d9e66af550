/*
 * Builds the hazard form and passes the risk text to RiskAlert, with the hazard matrix, whenever
 * the risk list closes.
 */
#include "TFHazard.h"

#include "screens/record/RiskAlert.h"
#include "toolkit/DBLookupCombo.h"

TFHazard::TFHazard(QWidget *parent)
    : TKindForm(RecordForms::hazardForm(), parent)
{
    // A form without this combo is left unconnected.
    if (auto *risk = controlAs<Toolkit::DBLookupCombo>(QStringLiteral("hzdLookupCombo15")))
        connect(risk, &Toolkit::DBLookupCombo::closeUp, this, [this] { hzdLookupCombo15CloseUp(); });
}

void TFHazard::hzdLookupCombo15CloseUp()
{
    if (auto *risk = controlAs<Toolkit::DBLookupCombo>(QStringLiteral("hzdLookupCombo15")))
        Custom::RiskAlert(risk->currentText(), Custom::RiskMatrixOf::Hazard);
}
