#pragma once

namespace Admin {

// The options window as "FOption" (the main window's command 509) and the risk alert of the
// matrices.
void installOptionWindows();

} // namespace Admin
