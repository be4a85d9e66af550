#pragma once

#include "screens/record/KindForm.h"

// Positions form: the position with its incumbents, education, skills and successors.
class TFPositionForm : public TKindForm
{
    Q_OBJECT
public:
    explicit TFPositionForm(QWidget *parent = nullptr);

    void FormCreate() override;
    void ShowAreaFields();
};
