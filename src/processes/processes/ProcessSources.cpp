/*
 * Looks up the four databases by session and name when called; a session that is not found gives a
 * null pointer, which users must test for.
 */
#include "ProcessSources.h"

#include "engine/Session.h"

namespace {

Engine::Database *databaseOf(const char *session, const char *database)
{
    Engine::Session *found = Engine::Session::find(QLatin1String(session));
    return found ? found->database(QLatin1String(database)) : nullptr;
}

} // namespace

ProcessSources ProcessSources::program()
{
    return {databaseOf("sesDBSecurity", "DBSecurity"), databaseOf("sesDBPaylink", "DBPayLink"),
            databaseOf("sesDBCustom", "DBCustom"), databaseOf("sesDBCommon", "DBCommon")};
}
