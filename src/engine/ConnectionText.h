#pragma once

#include "engine/Session.h"

#include <QString>

namespace Engine {

// Server settings from a libpq-style "host=... port=... user=... password=... dbname=..." text, as
// the throwaway test server prints it; unknown keys are ignored.
ServerSettings serverSettingsFromText(const QString &text);

} // namespace Engine
