#pragma once

#include <QString>
#include <exception>

namespace Engine {

// Every failure of the engine is one of these; the message always says what and where
// (table, field, index or statement).
class EngineError : public std::exception
{
public:
    explicit EngineError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

class LockConflict : public EngineError
{
public:
    using EngineError::EngineError;
};

class DuplicateKey : public EngineError
{
public:
    using EngineError::EngineError;
};

// Another program kept the data file's write lock past the busy timeout (SQLite): the statement,
// and with it the unit of work it belonged to, wrote nothing.
class Busy : public EngineError
{
public:
    using EngineError::EngineError;
};

// Unknown table, field, index, database or record.
class NotFound : public EngineError
{
public:
    using EngineError::EngineError;
};

// A statement the translator does not know or the back end refused; the message quotes it.
class SqlError : public EngineError
{
public:
    using EngineError::EngineError;
};

class ConversionError : public EngineError
{
public:
    using EngineError::EngineError;
};

// A malformed filter expression; the message quotes it and names the position.
class FilterError : public EngineError
{
public:
    using EngineError::EngineError;
};

// A value a field refuses: a required field left empty on post, a read-only field written to,
// a number outside the field's range.
class ValidationError : public EngineError
{
public:
    using EngineError::EngineError;
};

// A wrong call for the dataset's state (post while browsing, edit while closed, ...).
class StateError : public EngineError
{
public:
    using EngineError::EngineError;
};

// The silent abort: ends an operation without an error message. Callers that report errors
// let this one pass unreported.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace Engine
