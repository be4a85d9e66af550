#pragma once

#include <QString>
#include <QtGlobal>

namespace Engine {
class Field;
}

// Money as the engine keeps it, a 64-bit count of ten-thousandths, and the pay arithmetic on it:
// everything is computed in integers and rounded to four places with halves to even, so that a
// total never drifts by a binary fraction. A result that leaves the range a currency field holds
// exactly is an Engine::ConversionError naming the field it was meant for.
namespace StaffPay {

class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromScaled(qint64 scaled) { return Money(scaled); }
    // The field's amount; null reads as 0.
    static Money read(const Engine::Field &field);

    constexpr qint64 scaled() const { return m_scaled; }
    constexpr bool isZero() const { return m_scaled == 0; }
    double toDouble() const;

    // Stores the amount; beyond what the field holds exactly it is refused, naming the field.
    void write(Engine::Field &field) const;

    friend constexpr bool operator==(Money a, Money b) { return a.m_scaled == b.m_scaled; }
    friend constexpr bool operator<(Money a, Money b) { return a.m_scaled < b.m_scaled; }
    friend constexpr bool operator>(Money a, Money b) { return b < a; }

private:
    constexpr explicit Money(qint64 scaled)
        : m_scaled(scaled)
    {
    }
    qint64 m_scaled = 0;
};

// a + b; the field names the result in an error.
Money plus(Money a, Money b, const QString &field);
// a - b.
Money minus(Money a, Money b, const QString &field);
// amount x percent / 100.
Money percentOf(Money amount, double percent, const QString &field);
// amount + amount x percent / 100.
Money withPercent(Money amount, double percent, const QString &field);
// The amount that withPercent turns into total: total / (1 + percent / 100). A percentage of -100
// has no such amount and is refused, naming the field.
Money beforePercent(Money total, double percent, const QString &field);
// part / whole x 100 as a whole number, halves to even; whole must not be 0.
qint64 wholePercent(Money part, Money whole);

} // namespace StaffPay
