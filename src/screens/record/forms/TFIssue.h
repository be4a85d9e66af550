#pragma once

#include "screens/record/KindForm.h"

// Issue form: general items and clothing issued to the employee.
class TFIssue : public TKindForm
{
    Q_OBJECT
public:
    explicit TFIssue(QWidget *parent = nullptr);
};
