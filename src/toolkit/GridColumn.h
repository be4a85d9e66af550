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

// A header row over a group of adjacent columns ("Base Chg" over its "%" and "$").
struct GridBand
{
    QString caption;
    int firstColumn = 0; // logical column
    int columnCount = 1;
};

} // namespace Toolkit
