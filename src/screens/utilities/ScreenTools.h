#pragma once

// The openers of the screen tools the main window's commands open by form name: "FIndexing"
// (the index editor for a table number), "FCalendar" and "FAboutBox".
namespace ScreenTools {

void install();

} // namespace ScreenTools
