#pragma once

#include <QString>

namespace Toolkit {

// How a list column shows and edits its field.
enum class ColumnKind { Mask, Lookup, Check, Date, Button, Memo, Graphic };

// The footer summary of a column, numbered as the footer menu's items.
enum class SummaryKind { None = 0, Sum = 1, Min = 2, Max = 3, Count = 4, Average = 5 };

// One column of a grid or tree list.
struct GridColumn
{
    QString fieldName;
    QString caption; // empty: the field's display label
    ColumnKind kind = ColumnKind::Mask;
    SummaryKind summary = SummaryKind::None;
    int width = 0;    // pixels; 0: the view's default
    int minWidth = 0; // characters
    bool visible = true;
    bool readOnly = false;       // never edited in place, whatever the grid allows
    bool disabledColour = false; // painted in the options' disabled colour
};

} // namespace Toolkit

#include <QStringList>

namespace Toolkit {

// A heading over a run of a grid's columns ("Display" over three check columns).
struct GridBand
{
    QString caption;
    QStringList fields; // the columns' fields, in any order
    bool visible = true; // a hidden band hides its columns too
};

} // namespace Toolkit
