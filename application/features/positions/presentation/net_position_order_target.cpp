/*
 * Picks the symbol, price, quantity and lot size an order ticket starts with from a row and its
 * quote, leaving unset what neither can give.
 */
#include "features/positions/presentation/net_position_order_target.h"

#include <algorithm>
#include <cmath>

namespace brakenvale {

std::optional<NetPositionOrderTarget> netPositionOrderTarget(const NetPosition& row, const PositionQuoteBook& quotes,
                                                             bool isSell) {
    NetPositionOrderTarget t;
    for (const QString& candidate : {row.symbol, row.symbolTitle, row.displaySymbol()})
        if (!candidate.trimmed().isEmpty()) {
            t.symbol = candidate.trimmed();
            break;
        }
    if (t.symbol.isEmpty())
        return std::nullopt;
    t.exchange = row.exchange.trimmed();
    t.symbolTitle = row.displaySymbol().trimmed();
    if (const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(quotes, row)) {
        const double side = isSell ? quote->bid : quote->ask;
        // A bid or ask of zero or below gives way to the last price, and if that is not positive
        // either, to the row's stored price below.
        const double price = side > 0 ? side : quote->last;
        if (price > 0)
            t.price = price;
    }
    if (!t.price && row.cmp > 0)
        t.price = row.cmp;
    const double quantity = std::abs(row.netQty);
    // A quantity of 0.4 rounds to 0 and is raised to 1.
    if (quantity > 0)
        t.quantity = std::clamp<qint64>(qRound64(quantity), 1, 999999999);
    const double lots = std::abs(row.lots);
    if (quantity > 0 && lots > 0) {
        // 150 over 2 lots gives a lot size of 75; 1 over 3 lots rounds to 0 and leaves it unset.
        const qint64 lotSize = qRound64(quantity / lots);
        if (lotSize >= 1)
            t.lotSize = lotSize;
    }
    if (row.symbolId && *row.symbolId >= 1)
        t.symbolId = row.symbolId;
    return t;
}

} // namespace brakenvale
