#pragma once

#include "screens/record/KindForm.h"

// Monetary form: the employee's remuneration.
class TFMonetary : public TKindForm
{
    Q_OBJECT
public:
    explicit TFMonetary(QWidget *parent = nullptr);
};
