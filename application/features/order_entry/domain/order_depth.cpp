/*
 * Totals the two sides of a depth snapshot and picks the price an order would be quoted at,
 * preferring what the feed sent and falling back to the next figure.
 */
#include "features/order_entry/domain/order_depth.h"

namespace brakenvale {

qint64 OrderDepthData::totalBidQty() const {
    return tbq > 0 ? tbq : rowsBidQty();
}

qint64 OrderDepthData::totalAskQty() const {
    return tsq > 0 ? tsq : rowsAskQty();
}

qint64 OrderDepthData::rowsBidQty() const {
    qint64 sum = 0;
    for (const OrderDepthRow& r : bidRows)
        sum += r.quantity;
    return sum;
}

qint64 OrderDepthData::rowsAskQty() const {
    qint64 sum = 0;
    for (const OrderDepthRow& r : askRows)
        sum += r.quantity;
    return sum;
}

double quoteFromDepth(const std::optional<OrderDepthData>& data, bool isSell) {
    if (!data)
        return 0;
    const QList<OrderDepthRow>& rows = isSell ? data->bidRows : data->askRows;
    // Only the first row is tried: if its price is 0, the last traded price is used even when
    // later rows have prices.
    if (!rows.isEmpty() && rows.first().price > 0)
        return rows.first().price;
    return data->ltp > 0 ? data->ltp : 0;
}

} // namespace brakenvale
