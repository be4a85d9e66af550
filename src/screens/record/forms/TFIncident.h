#pragma once

#include "screens/record/KindForm.h"

// Incident form: details, occurrence, the people involved, actions, return to work and
// compensation.
class TFIncident : public TKindForm
{
    Q_OBJECT
public:
    explicit TFIncident(QWidget *parent = nullptr);

    void incLookupComboRiskCloseUp();
};
