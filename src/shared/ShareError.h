#pragma once

#include "engine/Errors.h"

// The one error the shared units raise where the program's error report is not available; the
// caller of the shared routine reports its message.
class ShareError : public Engine::EngineError
{
public:
    using EngineError::EngineError;
};

namespace TovrinCommonShare {

[[noreturn]] void RaiseShareError(const QString &message);

} // namespace TovrinCommonShare
