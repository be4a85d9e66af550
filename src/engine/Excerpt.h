#pragma once

#include <QString>
#include <QStringView>

namespace Engine {

// What a message quotes of an input: the whole text when short, else a few hundred characters
// around position (0-based; the start when negative), marked "..." where it is cut.
QString excerpt(QStringView text, qsizetype position = -1);

} // namespace Engine
