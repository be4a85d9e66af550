#pragma once

#include "EducationBulk.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>

class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

// The pieces the education wizards' pages share.
namespace WizardParts {

// The type's pages, each with a column layout, named prefix + number.
QList<QWidget *> makePages(int count, const char *prefix);
// The last step: "Update Now", the Process button, the red warning and below it the result.
struct ProcessPage
{
    QPushButton *button;
    QLabel *warning;
    QLabel *result;
};
ProcessPage addProcessPage(QWidget *page, const char *buttonName);

// A date picker that shows nothing until a date is chosen; pickedDate is null then.
QDateEdit *datePicker(const char *name);
QDate pickedDate(const QDateEdit *picker);
// The text a failure is shown with.
QString failureText(const std::exception &failure);
// Lends a grid to a page: moved into its layout and shown.
void placeOn(QWidget *page, QWidget *widget);
// Where a code column of the table ("Education", "Skill") looks its names up in the program:
// the record windows' lookup lists, areas and locations with their parents.
EducationBulk::LookupSource programLookup(const QString &table, const QString &codeField);

} // namespace WizardParts
