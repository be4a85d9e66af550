#pragma once

#include <QString>
#include <exception>

namespace ReportEngine {

// A report that cannot be laid out, loaded, saved or printed; the message says what and where
// (template, band, component, field, file).
class ReportError : public std::exception
{
public:
    explicit ReportError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace ReportEngine
