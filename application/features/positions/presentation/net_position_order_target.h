#pragma once

#include "features/positions/domain/position_live_pnl.h"

#include <optional>

namespace brakenvale {

// What the order ticket opens with for a net-position row: the first non-blank of its symbol,
// title and display symbol (none when all are blank: no ticket); the quote's side for the
// ticket (bid to sell, ask to buy, else the last), else the stored price; the absolute net
// quantity rounded and held to 1..999,999,999 (none at 0); the lot size as quantity over lots
// rounded when at least 1.
struct NetPositionOrderTarget {
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    std::optional<double> price{};
    std::optional<qint64> quantity{};
    std::optional<qint64> lotSize{};
    std::optional<qint64> symbolId{};
    bool operator==(const NetPositionOrderTarget&) const = default;
};
std::optional<NetPositionOrderTarget> netPositionOrderTarget(const NetPosition& row, const PositionQuoteBook& quotes,
                                                             bool isSell);

} // namespace brakenvale
