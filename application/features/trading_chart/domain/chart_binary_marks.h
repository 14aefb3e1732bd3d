#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// An open binary trade as the chart draws it.
struct ChartBinaryTradeSpan {
    QString tradeId{};
    bool isUp = true;
    double entryPrice = 0;
    double amount = 0;
    double payoutPercent = 0;
    qint64 openEpochMs = 0;
    qint64 expiryEpochMs = 0;

    // Winning (true), losing (false) or undecided (none: the live price equals the entry).
    std::optional<bool> liveIsWinning(double livePrice) const {
        if (livePrice == entryPrice)
            return std::nullopt;
        return isUp ? livePrice > entryPrice : livePrice < entryPrice;
    }
    bool operator==(const ChartBinaryTradeSpan&) const = default;
};

// A settled binary trade still on show.
struct ChartBinaryTradeResult {
    QString tradeId{};
    bool isUp = true;
    bool won = false;
    double entryPrice = 0;
    double exitPrice = 0;
    double amount = 0;
    double pnl = 0;
    qint64 settledEpochMs = 0;
    bool operator==(const ChartBinaryTradeResult&) const = default;
};

} // namespace brakenvale
