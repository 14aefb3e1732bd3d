#include "features/order_books/domain/pending_order_live_cmp.h"

#include <QStringList>

#include <cmath>

namespace brakenvale {

std::optional<PositionQuote> PendingOrderLiveCmp::quoteFor(const PositionQuoteBook& book, const PendingOrder& order) {
    QStringList tried;
    for (const QString& candidate : {order.symbolCode.trimmed(), order.symbol.trimmed()}) {
        if (candidate.isEmpty() || tried.contains(candidate))
            continue;
        tried << candidate;
        const std::optional<PositionQuote> q = book.quoteForSymbol(candidate);
        if (q && q->isUsable())
            return q;
    }
    return std::nullopt;
}

std::optional<double> PendingOrderLiveCmp::markPrice(const PendingOrder& order,
                                                     const std::optional<PositionQuote>& quote,
                                                     const PositionQuoteBook& book, bool spreadAware) {
    const bool buy = order.isBuy();
    if (spreadAware) {
        const std::optional<PositionQuote> q = quote && quote->isUsable() ? quote : std::nullopt;
        const double fallback = order.cmp > 0 ? order.cmp : 0;
        if (!q && !(fallback > 0))
            return std::nullopt;
        const double price = PositionCmpWithSpread::fromLiveWithPositionSpread(buy, q, order.spreadUseFloorCeiling,
                                                                               fallback, order.spreadPct);
        return price > 0 ? std::optional<double>(price) : std::nullopt;
    }
    if (quote) {
        if (std::optional<double> live = PositionCmpWithSpread::fromQuote(*quote, buy))
            return live;
    }
    if (order.cmp > 0) {
        const QString primary = !order.symbol.trimmed().isEmpty() ? order.symbol.trimmed() : order.symbolCode.trimmed();
        const std::optional<PositionQuote> spread = book.quoteForSymbol(primary);
        if (buy && spread)
            return applyPositionSpread(order.cmp, spread->spreadActive, spread->spreadPct, spread->useFloorCeiling);
        return order.cmp;
    }
    return std::nullopt;
}

QString PendingOrderLiveCmp::formatPrice(std::optional<double> price) {
    if (!price || !(*price > 0))
        return QStringLiteral("-");
    return formatIndianAmount(price);
}

QString PendingOrderLiveCmp::displayCmp(const PendingOrder& order, const PositionQuoteBook& book, bool spreadAware) {
    return formatPrice(markPrice(order, quoteFor(book, order), book, spreadAware));
}

} // namespace brakenvale
