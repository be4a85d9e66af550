/*
 * Passes the request for a user's web login to the installed routine, and drops it while that
 * routine is empty.
 */
#include "WebLoginServices.h"

namespace WebLoginServices {

Services &services()
{
    static Services installed;
    return installed;
}

void CreateWebLoginForUser(qint64 contactCode)
{
    if (services().CreateWebLoginForUser)
        services().CreateWebLoginForUser(contactCode);
}

} // namespace WebLoginServices
