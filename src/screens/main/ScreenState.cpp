/*
 * Provides the one shared screen state and its per-slot reset.
 */
#include "ScreenState.h"

ScreenState &ScreenState::instance()
{
    static ScreenState state;
    return state;
}

void ScreenState::resetSlots()
{
    ListViewMode.fill(GridView);
    LastRecordCode.fill(-1);
}
