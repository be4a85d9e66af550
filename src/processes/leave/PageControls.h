#pragma once

#include <QDate>
#include <QString>

#include <exception>

class QDateEdit;
class QVBoxLayout;
class QWidget;

// Small pieces the leave wizards' pages share.
namespace PageControls {

// A date picker that shows nothing until a date is picked.
QDateEdit *datePicker(const char *name);
// The picked date; invalid while the picker shows nothing.
QDate pickedDate(const QDateEdit *picker);
// Moves a borrowed widget (a grid of a work form) onto a page.
void placeOn(QWidget *page, QWidget *widget);
// A page's column of controls.
QVBoxLayout *layoutOf(QWidget *page);
// What a failure says, to be shown once.
QString failureText(const std::exception &failure);

} // namespace PageControls
