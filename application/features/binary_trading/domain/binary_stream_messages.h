#pragma once

#include "features/binary_trading/domain/binary_records.h"

#include <optional>

namespace brakenvale::binary {

enum class BinaryTradeStreamEventKind { created, updated, settled, deleted, live, windowPct, unknown };

// One typed event of the "binary_trades" channel. Exactly one of the three records is set:
// the trade for every kind but `live` and `windowPct`.
struct BinaryTradeStreamMessage {
    BinaryTradeStreamEventKind kind = BinaryTradeStreamEventKind::unknown;
    std::optional<BinaryTrade> trade{};
    std::optional<BinaryTradeLiveProgress> liveProgress{};
    std::optional<BinaryTradeWindowPct> windowPct{};
    std::optional<qint64> sequenceId{};
    bool operator==(const BinaryTradeStreamMessage&) const = default;
};

} // namespace brakenvale::binary
