/*
 * Keeps the installed windows in one shared pointer and falls back to a built-in default without
 * one.
 */
#include "SetEditWindows.h"

namespace CommonData {

namespace {

SetEditWindows *installed = nullptr;

} // namespace

SetEditWindows &SetEditWindows::instance()
{
    static SetEditWindows defaults;
    return installed ? *installed : defaults;
}

void SetEditWindows::install(SetEditWindows *windows)
{
    installed = windows;
}

} // namespace CommonData
