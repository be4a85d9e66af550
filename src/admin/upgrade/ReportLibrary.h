#pragma once

// The parts of the 3.5.0 shared step that move user settings, the sample contact and the
// report library's folders and items.
namespace Upgrade {

void userSettingsIntoDatabase();
void replaceSampleContact();
void moveUserFolders();
void makeRoomForFixedFolders();
void insertFixedFolders();
void insertDeliveredItems();

} // namespace Upgrade
