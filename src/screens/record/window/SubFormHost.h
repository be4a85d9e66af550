#pragma once

// The record window as the main window drives it: installs the host that makes, shows and closes
// TFSub inside the main window's work area, and the rules' record-window services.
namespace RecordWindow {

void install();

} // namespace RecordWindow
