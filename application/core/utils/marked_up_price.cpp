/*
 * Works the markup out in decimals and hands back the unmarked price when a conversion, the
 * product or the quotient fails.
 */
#include "core/utils/marked_up_price.h"

#include "core/utils/decimal_amount.h"

#include <optional>

namespace brakenvale {

double markedUpAsk(double price, double percent, bool wholeRupees) {
    // Written as a negation so that NaN, which fails the comparison, also returns here.
    if (!(price > 0))
        return price;
    const std::optional<DecimalAmount> base = DecimalAmount::fromReal(price);
    const std::optional<DecimalAmount> pct = DecimalAmount::fromReal(percent);
    if (!base || !pct)
        return price;
    DecimalAmount marked = *base;
    if (!pct->isZero()) {
        const std::optional<DecimalAmount> scaled = base->times(DecimalAmount::fromInteger(100) + *pct);
        const std::optional<DecimalAmount> divided = scaled ? scaled->dividedBy(100) : std::nullopt;
        if (!divided)
            return price;
        marked = *divided;
    }
    if (wholeRupees)
        return marked.rounded(0).toDouble();
    // The unrounded mark picks the places: 9.99996 is below 10, so it takes four and gives 10.
    return marked.rounded(marked < DecimalAmount::fromInteger(10) ? 4 : 2).toDouble();
}

} // namespace brakenvale
