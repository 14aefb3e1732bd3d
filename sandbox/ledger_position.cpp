/*
 * Folds fills one by one into a position whose net quantity carries the side by its sign while the
 * open cost carries none, which is why the average price divides by the quantity's size.
 */
#include "sandbox/ledger_position.h"

#include <algorithm>

namespace brakenvale::sandbox {

DecimalAmount LedgerPosition::averagePrice() const {
    if (netQuantity == 0)
        return {};
    return openCost.dividedBy(netQuantity < 0 ? -netQuantity : netQuantity).value_or(DecimalAmount());
}

void ledgerApplyFill(LedgerPosition& p, bool buy, qint64 quantity, DecimalAmount price) {
    if (quantity <= 0)
        return;
    const qint64 held = p.netQuantity < 0 ? -p.netQuantity : p.netQuantity;
    const DecimalAmount value = price.times(quantity).value_or(DecimalAmount());
    if (p.netQuantity == 0 || (p.netQuantity > 0) == buy) {
        p.openCost += value;
        p.netQuantity += buy ? quantity : -quantity;
        return;
    }
    // Capped at what is held, so a larger fill closes the position first: long 10 costing 1,000, a
    // sale of 15 at 110 realises 1,100 - 1,000 = 100, then opens a short of 5 costing 550.
    const qint64 closed = std::min(held, quantity);
    // The closed units' share of the open cost: all of it when the position closes.
    const DecimalAmount share =
        closed == held ? p.openCost
                       : p.openCost.times(closed).value_or(DecimalAmount()).dividedBy(held).value_or(DecimalAmount());
    const DecimalAmount closedValue = price.times(closed).value_or(DecimalAmount());
    // A short gains when buying back costs less than its share, hence the reversed subtraction.
    p.realised += p.netQuantity > 0 ? closedValue - share : share - closedValue;
    p.openCost -= share;
    p.netQuantity += p.netQuantity > 0 ? -closed : closed;
    if (const qint64 rest = quantity - closed; rest > 0) {
        p.netQuantity = buy ? rest : -rest;
        p.openCost = price.times(rest).value_or(DecimalAmount());
    }
    if (p.netQuantity == 0)
        p.openCost = DecimalAmount();
}

} // namespace brakenvale::sandbox
