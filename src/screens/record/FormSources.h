#pragma once

#include <QString>
#include <functional>

namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataSource;
}

// Where the kind forms find their data sources and lookup cursors: the custom data module's
// data sources by name, and any live data module's dataset by component name.
namespace RecordForms {

Toolkit::DataSource *formSource(const QString &name);
Engine::DataSet *formDataSet(const QString &name);

} // namespace RecordForms
