#pragma once

#include "screens/record/KindForm.h"

// Biography form: the employee's details, family, emergency contacts, medical record, prescriptions,
// medical history, leave and payroll.
class TFBiog : public TKindForm
{
    Q_OBJECT
public:
    explicit TFBiog(QWidget *parent = nullptr);
};
