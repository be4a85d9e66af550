#pragma once

#include "screens/record/KindForm.h"

// Hazard form: the hazard's details, its actions and the incidents linked to it.
class TFHazard : public TKindForm
{
    Q_OBJECT
public:
    explicit TFHazard(QWidget *parent = nullptr);

    void hzdLookupCombo15CloseUp();
};
