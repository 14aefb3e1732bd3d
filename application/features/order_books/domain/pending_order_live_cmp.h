#pragma once

#include "features/order_books/domain/order_book_rows.h"
#include "features/positions/domain/position_live_pnl.h"

#include <optional>

namespace brakenvale {

// The market price of a pending order from the live quotes: a buy at the ask, a sell at the
// bid (the last price when that side is empty), with the order's own spread in spread-aware
// (administrator) sessions and the quote's otherwise.
class PendingOrderLiveCmp {
public:
    static std::optional<PositionQuote> quoteFor(const PositionQuoteBook& book, const PendingOrder& order);
    // Without a live price from `quote`, the stored `cmp` is priced over the book's quote of the
    // order's symbol (a buy at its ask), or taken as it is when the book has no usable quote.
    static std::optional<double> markPrice(const PendingOrder& order, const std::optional<PositionQuote>& quote,
                                           const PositionQuoteBook& book, bool spreadAware);
    // The two sides of the trade details and the modify dialog; none without that side's price.
    static std::optional<double> askPrice(const std::optional<PositionQuote>& quote, const PendingOrder& order,
                                          bool spreadAware);
    static std::optional<double> bidPrice(const std::optional<PositionQuote>& quote, const PendingOrder& order,
                                          bool spreadAware);
    // The price text every book and dialog writes a price above 0 in (`priceCellText`: grouped,
    // with four places below 1 so that a pair's 0.8567 keeps its digits), else "-".
    static QString formatPrice(std::optional<double> price);
    static QString displayCmp(const PendingOrder& order, const PositionQuoteBook& book, bool spreadAware);
    // What a price box shows without a mark: a market order's mark, any other order's `rPrice`,
    // else its trigger price made absolute ("-" when none is above 0).
    static QString fallbackPriceText(const PendingOrder& order, const PositionQuoteBook& book, bool spreadAware);
    static bool isMarketOrder(const PendingOrder& order);
};

} // namespace brakenvale
