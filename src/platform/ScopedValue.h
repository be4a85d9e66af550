#pragma once

#include <utility>

// Sets a flag or value for the length of a scope and puts the previous value back on every
// path out of it, exceptions included, so that a rule that fails never leaves a program-wide
// guard set behind it.
template <typename T>
class ScopedValue
{
public:
    ScopedValue(T &target, T value)
        : m_target(target)
        , m_saved(std::move(target))
    {
        m_target = std::move(value);
    }
    ~ScopedValue() { m_target = std::move(m_saved); }

    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

    const T &previous() const { return m_saved; }

private:
    T &m_target;
    T m_saved;
};
