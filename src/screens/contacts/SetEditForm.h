#pragma once

// What the address and phone windows share: their dialog frame, labelled controls placed at the
// positions they have always had, hints and help contexts.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

namespace Toolkit {
class DBLookupCombo;
}

namespace SetEditForm {

// One control: its component name, label, place, hint (the part after '|' is the long hint the
// status line shows) and help context number.
struct Placement
{
    const char *name;
    const char *label;
    int left, top, width, height;
    const char *hint;
    int helpContext;
};

// Dialog border, always on top, system menu and help buttons, hints shown.
void setUpDialog(QDialog &dialog, const QString &caption, int width, int height, int helpContext,
                 const QString &hint);
// Names, places, labels and hints the control; the label stands above it.
void place(QWidget &control, const Placement &placement);
// "&OK" (modal result 1) and "&Cancel" (2) at their places.
void addButtons(QDialog &dialog, int okLeft, int cancelLeft, int top);
// The lookup's display fields from drop-down column entries ("Name\t20\tName").
void setDropDownColumns(Toolkit::DBLookupCombo &lookup, const QStringList &columns, int rows);

} // namespace SetEditForm
