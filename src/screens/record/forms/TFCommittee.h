#pragma once

#include "screens/record/KindForm.h"

// Committee form: positions, meetings, audits and issues.
class TFCommittee : public TKindForm
{
    Q_OBJECT
public:
    explicit TFCommittee(QWidget *parent = nullptr);
};
