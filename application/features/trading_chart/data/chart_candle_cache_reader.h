#pragma once

#include "features/trading_chart/domain/ohlc_candle.h"

#include <QString>

#include <optional>

namespace brakenvale {

// The stored form of one symbol's candles as the candle cache wrote it into its box: a JSON
// object with "fetchedAt" (milliseconds since the epoch) and "candles" ("t", "o", "h", "l", "c",
// "v" each). What was read: the time it was fetched (none when the text is no such object), the
// candles with a whole time, and the reason a text could not be read (not JSON, or a member of a
// candle that is no number: the whole entry is then unusable), empty when none.
struct StoredCandlesRead {
    std::optional<qint64> fetchedAtMs{};
    OhlcCandles candles{};
    QString error{};
};
StoredCandlesRead readStoredCandles(const QString& text);

} // namespace brakenvale
