#pragma once

#include "platform/ScopedValue.h"
#include "screens/main/TFMain.h"

#include <functional>
#include <initializer_list>

class MemIniFile;
class TFSub;

namespace Toolkit {
class DataGrid;
}

// The main window offering every record kind, its catalogue loaded, opening kinds as a user
// does through the kind selector.
struct MainWithEveryKind
{
    explicit MainWithEveryKind(const MemIniFile &options, const TFMain::Links &links = {});
    TFSub *open(int kind);
    // The list of the kind on the main window.
    Toolkit::DataGrid *grid(int kind);

    ScopedValue<std::function<bool(int)>> everyKind;
    TFMain main;
};

// Puts the grid's columns to these fields, in this order.
void showColumns(Toolkit::DataGrid &grid, std::initializer_list<const char *> fields);
