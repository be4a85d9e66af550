#pragma once

#include "EducationBulk.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The pieces the education wizards' pages share beside the processes' own page widgets.
namespace WizardParts {

// The last step: "Update Now", the Process button, the red warning and below it the result.
struct ProcessPage
{
    QPushButton *button;
    QLabel *warning;
    QLabel *result;
};
ProcessPage addProcessPage(QWidget *page, const char *buttonName);

// Where a code column of the table ("Education", "Skill") looks its names up in the program:
// the record windows' lookup lists, areas and locations with their parents.
EducationBulk::LookupSource programLookup(const QString &table, const QString &codeField);

} // namespace WizardParts
