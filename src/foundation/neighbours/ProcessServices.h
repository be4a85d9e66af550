#pragma once

#include <functional>

// What the record windows need of the processes and wizards until that subsystem installs its
// routines; an empty one does nothing.
namespace ProcessServices {

struct Routines
{
    // Custom.SetLeavePanels: the biography form's leave status panels by the leave options.
    std::function<void()> SetLeavePanels;
};
Routines &routines();

// The installed routine, or nothing.
void SetLeavePanels();

} // namespace ProcessServices
