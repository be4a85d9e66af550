#pragma once

// The administration subsystem's windows, set-up and option values in place of the
// foundation's stand-ins, and the openers of the windows the main window starts.
void installSubsystemWindows();
