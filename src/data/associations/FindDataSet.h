#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

namespace Custom {

// The component of that name of the custom data module, else of the second one; none when
// neither has it.
Engine::DataSet *FindDataSet(const QString &componentName);

} // namespace Custom
