#pragma once

#include <QString>
#include <functional>

// The message of the engine error an action throws, or an empty text when it throws none.
QString errorOf(const std::function<void()> &action);
