#pragma once

#include "screens/record/KindForm.h"

// Company structure form: locations with their addresses, phones and positions, and policies.
class TFStructure : public TKindForm
{
    Q_OBJECT
public:
    explicit TFStructure(QWidget *parent = nullptr);

    void cbPolWebVisibleClick();
};
