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
    static std::optional<double> markPrice(const PendingOrder& order, const std::optional<PositionQuote>& quote,
                                           const PositionQuoteBook& book, bool spreadAware);
    // "#,##,##0.00" above 0, else "-".
    static QString formatPrice(std::optional<double> price);
    static QString displayCmp(const PendingOrder& order, const PositionQuoteBook& book, bool spreadAware);
};

} // namespace brakenvale
