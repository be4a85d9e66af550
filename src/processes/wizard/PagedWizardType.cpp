/*
 * Builds lazily, then maps 1-based page numbers to list entries or nullptr.
 */
#include "PagedWizardType.h"

#include <QPushButton>

QWidget *PagedWizardType::page(int page)
{
    buildPages();
    return m_pages.value(page - 1);
}

QWidget *PagedWizardType::processButton()
{
    buildPages();
    return m_process;
}
