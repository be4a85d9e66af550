/*
 * Creates the shared AppState on first use and returns it.
 */
#include "AppState.h"

AppState &AppState::instance()
{
    static AppState state;
    return state;
}
