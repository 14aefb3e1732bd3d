/*
 * Chooses which price stands for a pending order at this moment and turns it into display text.
 * The functions hold no state, so results depend only on the order, the quotes and the spread mode
 * passed in. The usual path finds a usable quote, derives a mark from it or from the stored price,
 * and formats that mark last. Spread-aware calls apply the order's own spread, the others the
 * quote's.
 */
#include "features/order_books/domain/pending_order_live_cmp.h"

#include "core/widgets/desktop/table/cell_content.h"

#include <QStringList>

#include <cmath>

namespace brakenvale {
namespace {

// A stored price over the market watch's quote of `symbol`: the live side when the quote has
// one, else the stored price (with the quote's spread on the ask side).
double pendingResolveStored(const PositionQuoteBook& book, const QString& symbol, bool askSide, double stored) {
    const std::optional<PositionQuote> q = book.quoteForSymbol(symbol);
    if (q && q->isUsable()) {
        if (std::optional<double> live = PositionCmpWithSpread::fromQuote(*q, askSide))
            return *live;
        // The quote is usable but gave no price for this side, so the stored price stands in; only
        // the ask side takes the spread.
        return askSide ? applyPositionSpread(stored, q->spreadActive, q->spreadPct, q->useFloorCeiling) : stored;
    }
    // No usable quote: the symbol's spread settings still price the ask side.
    if (askSide && q)
        return applyPositionSpread(stored, q->spreadActive, q->spreadPct, q->useFloorCeiling);
    return stored;
}

// NaN fails every comparison, so it needs its own test to pass; `formatPrice` later shows it as
// "-".
bool pendingAboveZeroOrNan(double value) {
    return value > 0 || std::isnan(value);
}

} // namespace

// The symbol code is tried before the symbol, and a code without a usable quote falls through to
// the symbol. Blank names are skipped, and two equal names are looked up once.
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
        // A negative or NaN stored price becomes 0 here, which counts as no fallback.
        const double fallback = order.cmp > 0 ? order.cmp : 0;
        if (!q && !(fallback > 0))
            return std::nullopt;
        const double price = PositionCmpWithSpread::fromLiveWithPositionSpread(buy, q, order.spreadUseFloorCeiling,
                                                                               fallback, order.spreadPct);
        return pendingAboveZeroOrNan(price) ? std::optional<double>(price) : std::nullopt;
    }
    if (quote) {
        if (std::optional<double> live = PositionCmpWithSpread::fromQuote(*quote, buy))
            return live;
    }
    if (pendingAboveZeroOrNan(order.cmp)) {
        // The symbol leads here and the code serves only when it is blank, the reverse of
        // `quoteFor`.
        const QString primary = !order.symbol.trimmed().isEmpty() ? order.symbol.trimmed() : order.symbolCode.trimmed();
        return pendingResolveStored(book, primary, buy, order.cmp);
    }
    return std::nullopt;
}

std::optional<double> PendingOrderLiveCmp::askPrice(const std::optional<PositionQuote>& quote,
                                                    const PendingOrder& order, bool spreadAware) {
    if (!quote || !pendingAboveZeroOrNan(quote->ask))
        return std::nullopt;
    // The order's spread goes on the raw ask, and a percentage of 0 switches it off.
    if (spreadAware)
        return applyPositionSpread(positionRawAsk(*quote), order.spreadPct != 0, order.spreadPct,
                                   order.spreadUseFloorCeiling);
    // This ask already carries the spread, so applying it again would count it twice; only the
    // rounding remains, as in 250.6 to 251.
    if (quote->spreadIncluded)
        return quote->spreadActive && quote->useFloorCeiling ? std::round(quote->ask) : quote->ask;
    return applyPositionSpread(quote->ask, quote->spreadActive, quote->spreadPct, quote->useFloorCeiling);
}

std::optional<double> PendingOrderLiveCmp::bidPrice(const std::optional<PositionQuote>& quote,
                                                    const PendingOrder& order, bool spreadAware) {
    if (!quote || !pendingAboveZeroOrNan(quote->bid))
        return std::nullopt;
    // The percentage never moves the bid; floor/ceiling mode only rounds it to a whole number.
    if (spreadAware && order.spreadPct != 0 && order.spreadUseFloorCeiling)
        return std::round(quote->bid);
    return quote->bid;
}

QString PendingOrderLiveCmp::formatPrice(std::optional<double> price) {
    if (!price || !(*price > 0) || !std::isfinite(*price))
        return QStringLiteral("-");
    return priceCellText(*price);
}

QString PendingOrderLiveCmp::displayCmp(const PendingOrder& order, const PositionQuoteBook& book, bool spreadAware) {
    return formatPrice(markPrice(order, quoteFor(book, order), book, spreadAware));
}

QString PendingOrderLiveCmp::fallbackPriceText(const PendingOrder& order, const PositionQuoteBook& book,
                                               bool spreadAware) {
    if (isMarketOrder(order))
        return formatPrice(markPrice(order, quoteFor(book, order), book, spreadAware));
    // With `rPrice` 0 and a trigger price of -105.5, the text is made from 105.5.
    const double price = order.rPrice > 0 ? order.rPrice : std::abs(order.triggerPrice);
    return formatPrice(price);
}

// A substring test, so case and surrounding words do not matter.
bool PendingOrderLiveCmp::isMarketOrder(const PendingOrder& order) {
    return order.orderType.trimmed().toUpper().contains(u"MARKET");
}

} // namespace brakenvale
