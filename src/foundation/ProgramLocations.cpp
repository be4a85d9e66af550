/*
 * Reads the product's location file into one program-wide settings object at start-up; a read
 * failure is reported and flagged in AppState.
 */
#include "ProgramLocations.h"

#include "ErrorReport.h"

#include "platform/AppState.h"
#include "shared/SealedSecret.h"
#include "shared/ShareState.h"

namespace ProgramLocations {

LocationSettings &settings()
{
    static LocationSettings programSettings;
    return programSettings;
}

bool load(const QStringList &folders)
{
    const ShareState &product = ShareState::instance();
    const QString path = LocationFile::locate(product.ProductCode, folders);
    try {
        settings() = LocationFile::read(path, product.ProductName);
        // Follows the assignment because the key file's path comes from the settings just read. If
        // reading throws, the previous settings and key file stay.
        SealedSecret::setDefaultKeyFile(settings().secretKeyFile);
        return true;
    } catch (...) {
        TovrinCommon::CallError(QString(), TovrinCommon::exceptionMessage(std::current_exception()));
        AppState::instance().databaseError = true;
        return false;
    }
}

} // namespace ProgramLocations
