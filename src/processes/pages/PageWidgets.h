#pragma once

#include "processes/wizard/WizardType.h"
#include "toolkit/DataGrid.h"

#include <QDate>
#include <QList>
#include <QString>

#include <exception>

class QDateEdit;
class QWidget;
namespace Engine {
class DataSet;
}

// The widgets the wizard types' pages share: grids over their work lists, date pickers that may
// be left empty, placing a borrowed widget on a page, and a failure's text.
namespace PageWidgets {

// An editable grid over the list, every row loaded, in the list's own order.
Toolkit::DataGrid *makeGrid(Engine::DataSet &list, const QList<Toolkit::GridColumn> &columns);
Toolkit::GridColumn column(const char *field, const QString &caption, int width = 0, bool readOnly = false,
                           Toolkit::ColumnKind kind = Toolkit::ColumnKind::Mask);

// count empty pages with a vertical layout, named by nameFormat ("%1" the 1-based number).
QList<QWidget *> makePages(int count, const QString &nameFormat);
// The text of a 1-based page from a type's table of texts; false past its end.
bool pageTextOf(const QList<WizardType::PageText> &texts, int page, WizardType::PageText &text);

// Moves the widget onto the page's layout and shows it.
void placeOn(QWidget *page, QWidget *widget);

// A date picker that shows nothing until a date is picked; pickedDate is invalid while empty.
QDateEdit *datePicker(const char *name);
QDate pickedDate(const QDateEdit *picker);
void clearDate(QDateEdit *picker);

QString failureText(const std::exception &failure);

} // namespace PageWidgets
