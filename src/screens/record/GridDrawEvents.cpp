/*
 * Casts the control to a data grid for the main window to hook; null or another widget type gives
 * false.
 */
#include "GridDrawEvents.h"

#include "screens/main/TFMain.h"
#include "toolkit/DataGrid.h"

namespace Custom {

bool HookGridDrawEvents(QWidget *control)
{
    auto *grid = qobject_cast<Toolkit::DataGrid *>(control);
    if (!grid)
        return false;
    if (TFMain *main = TFMain::instance())
        main->HookListEvents(grid);
    return true;
}

} // namespace Custom
