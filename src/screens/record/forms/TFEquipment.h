#pragma once

#include "screens/record/KindForm.h"

// Equipment form: plant and equipment with its history.
class TFEquipment : public TKindForm
{
    Q_OBJECT
public:
    explicit TFEquipment(QWidget *parent = nullptr);
};
