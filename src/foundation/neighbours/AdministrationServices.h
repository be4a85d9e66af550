#pragma once

#include <QString>

// What the foundation needs of the log-in and start-up window and the administration screens:
// the start-up progress, the product settings and the logged-in user's rights. The
// administration subsystem fills these; until then the progress goes to the status bar.
namespace AdministrationServices {

struct Values
{
    bool SplashProgress = false; // start-up progress goes to the start-up window
    QString UserRights;          // 571 "Y"/"N" characters of the logged-in user
    int UserViewNbr = 0;
    bool UserViewNbrBelow = false;
};
Values &values();

// TFSplash.Progress: the elapsed seconds and the current step; a text that is not blank becomes
// the step, a blank one only refreshes the elapsed time.
void Progress(const QString &text);

// Custom.CustomProductSettings: the product name "Dunsvale" and code "HR".
void CustomProductSettings();

// The logged-in user's right at a 1-based position of UserRights; false beyond it.
bool UserRight(int position);

} // namespace AdministrationServices
