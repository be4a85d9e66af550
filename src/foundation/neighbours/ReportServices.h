#pragma once

// What the main window needs of the report subsystem beyond its windows (which open through
// WindowOpeners): the report library's mark that its custom menu entries changed, set by the
// report explorer and cleared when the main window rebuilds the entries.
namespace ReportServices {

struct Values
{
    bool CustomMenuChanged = false;
};
Values &values();

} // namespace ReportServices
