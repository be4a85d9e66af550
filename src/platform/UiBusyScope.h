#pragma once

#include "UiServices.h"

// The busy cursor for as long as it lives.
class UiBusyScope
{
public:
    UiBusyScope() { UiServices::instance().setBusy(true); }
    ~UiBusyScope() { UiServices::instance().setBusy(false); }
    UiBusyScope(const UiBusyScope &) = delete;
    UiBusyScope &operator=(const UiBusyScope &) = delete;
};
