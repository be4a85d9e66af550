#pragma once

class QWidget;

namespace Custom {

// Gives a data grid the main window's list handlers (the list popup on mouse-up, the footer menu,
// a count under a grouped column), as the process and wizard grids have them; true when the
// control is a data grid. Without a main window (the tests, the web library) nothing is attached.
bool HookGridDrawEvents(QWidget *control);

} // namespace Custom
