#include "Errors.h"

namespace Engine {

EngineError::EngineError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

const char *EngineError::what() const noexcept
{
    return m_utf8.constData();
}

} // namespace Engine
