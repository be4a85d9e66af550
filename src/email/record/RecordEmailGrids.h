#pragma once

namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataGrid;
}

namespace RecordEmail {

// The program's standard list settings with every record loaded: the main window's (its menus,
// footer and tab filter) when it is up, else the toolkit's with the field dictionary. The
// window's own choices (whole rows, one at a time, its columns) are set after this.
void assignGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet);

} // namespace RecordEmail
