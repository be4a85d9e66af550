#pragma once

#include <QString>

namespace Custom {

// Custom.AllowScreen: whether a record kind may be opened; false with the message to show. The
// company structure and positions need the Structure/Position option.
bool AllowScreen(QString &message, int kind);

} // namespace Custom
