#pragma once

#include <QString>
#include <functional>

namespace Engine {
class DataSet;
}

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

// TFSplash.Progress: the elapsed seconds and, when the text is not blank, the current step.
void Progress(const QString &text);

// Custom.CustomProductSettings: the product name "Dunsvale" and code "HR".
void CustomProductSettings();

// The logged-in user's right at a 1-based position of UserRights; false beyond it.
bool UserRight(int position);

// The users-and-rights screen: its open mark and its handling of the user table's rows, which
// the security module passes on while the mark is set.
struct SecurityScreen
{
    bool SecurityWindowOpen = false;
    std::function<void(Engine::DataSet &)> BeforeScroll;
    std::function<void(Engine::DataSet &)> AfterScroll;
    std::function<void(Engine::DataSet &)> AfterPost;
};
SecurityScreen &securityScreen();

} // namespace AdministrationServices
