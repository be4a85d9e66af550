/*
 * Keeps Cost, Contrib$ and Contrib% of one row in step when one of them changes. CostContribChange
 * finds out which field changed and lets it lead, and the others are adjusted from it. The
 * arithmetic runs on whole numbers scaled by CurrencyScale, so comparisons and quotients are not
 * disturbed by binary fractions. AppState's calculationRunning is set while the fields are
 * written, and a call that arrives with it set returns at once.
 */
#include "CustomShare.h"

#include "platform/AppState.h"
#include "platform/ScopedValue.h"

#include "engine/DataSet.h"
#include "engine/Types.h"

#include <cmath>

namespace CustomShare {

namespace {

using Engine::CurrencyScale;

// Currency values are whole numbers of ten-thousandths; a quotient is rounded to that, halves to
// even as the currency type always did.
qint64 roundedQuotient(__int128 numerator, __int128 denominator)
{
    // The half test below needs a positive denominator, so the sign is moved to the numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    // Division truncates towards zero; this step turns the quotient into the floor. For -5 / 2 it
    // goes from -2 to -3 with remainder 1, an exact half, and the odd -3 then rounds up to -2.
    if (remainder < 0) {
        --quotient;
        remainder += denominator;
    }
    const __int128 twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && (quotient % 2) != 0))
        ++quotient;
    return qint64(quotient);
}

qint64 toScaled(double value)
{
    return qint64(std::llround(value * CurrencyScale));
}

struct Contribution
{
    Engine::Field *cost;
    Engine::Field *amount;  // Contrib$
    Engine::Field *percent; // Contrib%

    qint64 costScaled() const { return toScaled(cost->asFloat()); }
    qint64 amountScaled() const { return toScaled(amount->asFloat()); }

    // Contrib% from Contrib$ and Cost; cleared when there is no cost.
    void updatePercent() const
    {
        const qint64 total = costScaled();
        if (total == 0) {
            percent->clear();
            return;
        }
        // The product is formed in 128 bits because the factor could overflow 64. Cost 3 and
        // Contrib$ 1 give 10000 * 1000000 / 30000 = 333333, stored as 33.3333.
        const qint64 share = roundedQuotient(__int128(amountScaled()) * 100 * CurrencyScale, total);
        percent->setAsFloat(double(share) / CurrencyScale);
    }
};

bool named(const Engine::Field &field, const char *name)
{
    return field.fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

void CostContribChange(Engine::Field &changed)
{
    AppState &state = AppState::instance();
    if (state.calculationRunning)
        return;
    const bool costChanged = named(changed, "Cost");
    const bool amountChanged = named(changed, "Contrib$");
    const bool percentChanged = named(changed, "Contrib%");
    if (!costChanged && !amountChanged && !percentChanged)
        return;
    Engine::DataSet &row = *changed.dataSet();
    const Contribution contribution{row.fieldByName(QStringLiteral("Cost")), row.fieldByName(QStringLiteral("Contrib$")),
                                    row.fieldByName(QStringLiteral("Contrib%"))};

    ScopedValue guard(state.calculationRunning, true);
    if (costChanged) {
        // Cost leads: lowered to 80 under a Contrib$ of 100, it cuts the contribution to 80.
        if (contribution.amountScaled() > contribution.costScaled())
            contribution.amount->setAsCurrency(double(contribution.costScaled()) / CurrencyScale);
        contribution.updatePercent();
    } else if (amountChanged) {
        // The amount leads: a Contrib$ above Cost raises Cost to match, giving 100 percent.
        if (contribution.amountScaled() > contribution.costScaled())
            contribution.cost->setAsCurrency(double(contribution.amountScaled()) / CurrencyScale);
        contribution.updatePercent();
    } else {
        if (contribution.percent->asFloat() > 100)
            contribution.percent->setAsFloat(100);
        const qint64 total = contribution.costScaled();
        // With no cost Contrib$ keeps its value. Otherwise Cost 200 at 12.5 percent gives 2000000
        // * 125000 / 1000000 = 250000, an amount of 25.
        if (total != 0) {
            const qint64 percentScaled = toScaled(contribution.percent->asFloat());
            contribution.amount->setAsCurrency(
                double(roundedQuotient(__int128(total) * percentScaled, 100 * CurrencyScale)) / CurrencyScale);
        }
    }
}

} // namespace CustomShare
