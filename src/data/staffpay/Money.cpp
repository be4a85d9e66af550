/*
 * Turns amounts and percentages into integers, works in 128 bits and brings the result back
 * through a single range check. Percentages arrive as doubles and are scaled by 10^8 first;
 * quotients share one half-even division, so percentages taken forwards and backwards round alike.
 * The field passed along serves only to name the target in an error.
 */
#include "Money.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Types.h"

#include <cmath>
#include <limits>

namespace StaffPay {

namespace {

// An amount near 2^53 times a scaled percentage of up to 10^17 outgrows 64 bits, so products are
// formed here before dividing.
__extension__ typedef __int128 Wide;

// Percentages are taken to eight decimal places, which every percentage a user types has.
constexpr qint64 PercentScale = 100000000;
constexpr Wide Hundred = Wide(100) * PercentScale;
// A currency field holds its amount exactly up to 2^53 ten-thousandths (it reads it as a double).
constexpr qint64 ExactLimit = qint64(1) << 53;

[[noreturn]] void outOfRange(const QString &field)
{
    throw Engine::ConversionError(QStringLiteral("%1: the amount is beyond the currency range").arg(field));
}

Money checked(Wide value, const QString &field)
{
    if (value > ExactLimit || value < -ExactLimit)
        outOfRange(field);
    return Money::fromScaled(qint64(value));
}

Wide scaledPercent(double percent, const QString &field)
{
    // The bound keeps percent x 10^8 within 10^17, which llround can return in 64 bits.
    if (!std::isfinite(percent) || std::fabs(percent) > 1e9)
        throw Engine::ConversionError(QStringLiteral("%1: the percentage %2 is out of range").arg(field).arg(percent));
    return Wide(std::llround(percent * PercentScale));
}

// n / d rounded to the nearest integer, halves to the even neighbour; d is not 0.
Wide divideToEven(Wide n, Wide d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide quotient = n / d;
    Wide remainder = n % d;
    // Division truncates toward zero. For -5 / 2 it gives -2 remainder -1, corrected to -3
    // remainder 1; that is a tie on an odd quotient, so the result is -2.
    if (remainder < 0) { // floor, so that the remainder lies in [0, d)
        quotient -= 1;
        remainder += d;
    }
    const Wide twice = remainder * 2;
    if (twice > d || (twice == d && (quotient & 1) != 0))
        quotient += 1;
    return quotient;
}

} // namespace

Money Money::read(const Engine::Field &field)
{
    return Money(field.isNull() ? 0 : field.asCurrencyScaled());
}

double Money::toDouble() const
{
    return double(m_scaled) / Engine::CurrencyScale;
}

void Money::write(Engine::Field &field) const
{
    if (m_scaled > ExactLimit || m_scaled < -ExactLimit)
        outOfRange(field.dataSet() ? field.dataSet()->name() + u'.' + field.fieldName() : field.fieldName());
    field.setAsCurrency(toDouble());
}

Money plus(Money a, Money b, const QString &field)
{
    return checked(Wide(a.scaled()) + b.scaled(), field);
}

Money minus(Money a, Money b, const QString &field)
{
    return checked(Wide(a.scaled()) - b.scaled(), field);
}

Money percentOf(Money amount, double percent, const QString &field)
{
    return checked(divideToEven(Wide(amount.scaled()) * scaledPercent(percent, field), Hundred), field);
}

Money withPercent(Money amount, double percent, const QString &field)
{
    return plus(amount, percentOf(amount, percent, field), field);
}

Money beforePercent(Money total, double percent, const QString &field)
{
    // For a total of 110.00 at 10 %, 1100000 x 10^10 / (1.1 x 10^10) gives 1000000, which is
    // 100.00.
    const Wide divisor = Hundred + scaledPercent(percent, field);
    if (divisor == 0)
        throw Engine::ConversionError(
            QStringLiteral("%1: an on-cost of -100 % leaves no amount to work back to").arg(field));
    return checked(divideToEven(Wide(total.scaled()) * Hundred, divisor), field);
}

qint64 wholePercent(Money part, Money whole)
{
    return qint64(divideToEven(Wide(part.scaled()) * 100, Wide(whole.scaled())));
}

} // namespace StaffPay
