#pragma once

#include "features/binary_trading/domain/binary_records.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

// Money, percentages, durations and counts as every binary view shows them, the stake presets,
// the timeframe for a duration and the per-session trade counts.
namespace brakenvale::binary {

// This session's trades per symbol (the life of one binary trading state holder).
struct BinarySessionTradeCounts {
    QHash<qint64, int> pendingBySymbol{};
    QHash<qint64, int> executedBySymbol{};
    QHash<qint64, qint64> pendingTradeSymbol{}; // trade id to symbol id

    BinarySessionTradeCounts recordPlaced(bool settled, qint64 symbolId, qint64 tradeId) const;
    BinarySessionTradeCounts recordExecuted(qint64 tradeId) const;
    BinarySessionTradeCounts dropPending(qint64 tradeId) const;
    int pendingFor(std::optional<qint64> symbolId) const;
    int executedFor(std::optional<qint64> symbolId) const;
    bool operator==(const BinarySessionTradeCounts&) const = default;
};

QString formatBinaryAmount(double amount);
QString formatBinaryMoney(double amount, bool withSign = false);
QString formatBinaryResultMoney(bool showSign, double amount);
QString formatBinaryPayoutPercent(double percent);
QString formatBinaryDuration(qint64 seconds);
QString formatBinaryCountdown(std::chrono::milliseconds duration);
std::optional<double> parseBinaryMoneyInput(const QString& text);
std::optional<qint64> parseBinaryDurationInput(const QString& text);
QList<double> binaryStakePresets(const BinaryTimeframe& timeframe);
std::optional<BinaryTimeframe> exactBinaryTimeframe(const QList<BinaryTimeframe>& timeframes, qint64 seconds);
std::optional<BinaryTimeframe> matchBinaryTimeframe(const QList<BinaryTimeframe>& timeframes, qint64 seconds);
// The overlay's WIN amount from `a` (scaled by the payout) and its LOSS amount from `b`.
std::pair<double, double> binaryWindowPctDisplayAmounts(double a, double payoutPercent, double b);

struct BinaryTradeHistorySummary {
    int wins = 0;
    int losses = 0;
    int total = 0; // wins + losses; draws are not counted
    double net = 0;
    bool operator==(const BinaryTradeHistorySummary&) const = default;
};
BinaryTradeHistorySummary binaryTradeHistorySummary(const QList<BinaryTrade>& trades);

// Prices of the binary views: 2 decimals from 1, 4 from 0.01, else 6; plain digits.
QString formatBinaryTradePrice(double price);

} // namespace brakenvale::binary
