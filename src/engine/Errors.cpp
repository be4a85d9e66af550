/*
 * Cuts long input down for messages and keeps an error's text in both QString and UTF-8 form.
 */
#include "Errors.h"

#include "Excerpt.h"

namespace Engine {

QString excerpt(QStringView text, qsizetype position)
{
    constexpr qsizetype quoted = 300;
    if (text.size() <= quoted)
        return text.toString();
    // For 1000 characters, position 500 gives 350 to 650, position 990 is held at 700 to 1000, and
    // -1 starts at 0.
    qsizetype start = qBound<qsizetype>(0, position - quoted / 2, text.size() - quoted);
    qsizetype end = start + quoted;
    // A cut never halves a character beyond U+FFFF.
    if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
        ++start;
    if (end < text.size() && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate())
        --end;
    QString result;
    if (start > 0)
        result += QLatin1String("...");
    result += text.mid(start, end - start);
    if (end < text.size())
        result += QLatin1String("...");
    return result;
}

EngineError::EngineError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

// The pointer stays valid as long as the exception, since the constructor already made the bytes.
const char *EngineError::what() const noexcept
{
    return m_utf8.constData();
}

} // namespace Engine
