#pragma once

#include "screens/record/KindForm.h"

// Area form: the area with its two contacts, its guidelines and its timesheets.
class TFArea : public TKindForm
{
    Q_OBJECT
public:
    explicit TFArea(QWidget *parent = nullptr);

    // The "visible to all" box is open exactly while the guideline is visible on the web.
    void cbGuidWebVisibleClick();
};
