#pragma once

#include "screens/record/KindForm.h"

// Knowledge form: the employee's education and training, employment history, performance
// reviews, memberships and skills.
class TFKnowledge : public TKindForm
{
    Q_OBJECT
public:
    explicit TFKnowledge(QWidget *parent = nullptr);

    void FormCreate() override;
    void AreaLocationArrange();
    void pcEducTrainChange();
    void cboKnowledgeAreaCloseUp();

private:
    int m_educTrainExtra = 0; // the page control's height beyond its details panel
};
