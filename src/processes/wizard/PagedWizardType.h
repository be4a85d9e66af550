#pragma once

#include "WizardType.h"

#include <QList>

class QPushButton;

// A wizard type whose pages and Process button are made together, the first time the shell asks
// for either.
class PagedWizardType : public WizardType
{
public:
    QWidget *page(int page) override;
    QWidget *processButton() override;

protected:
    // Makes m_pages and m_process; called again, it does nothing.
    virtual void buildPages() = 0;

    QList<QWidget *> m_pages;
    QPushButton *m_process = nullptr;
};
