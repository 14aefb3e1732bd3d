/*
 * Holds one comparable snapshot of the trading screen: catalogue, selection, ticket, trades and
 * live progress. Views keep a copy of the last snapshot they drew and compare it with the new one
 * to decide whether to redraw, while the member functions derive display values from the fields.
 */
#pragma once

#include "features/binary_trading/domain/binary_formats.h"
#include "features/binary_trading/domain/binary_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <chrono>
#include <optional>

namespace brakenvale::binary {

// What every binary trading view renders. Copied with changes, never changed in place.
struct BinaryTradingState {
    bool catalogLoading = false;
    bool placing = false;
    bool historyLoading = false;
    std::optional<QString> errorMessage{};
    QList<BinarySymbol> symbols{};
    QList<BinaryTimeframe> timeframes{};
    // May name a symbol that is not in the list, so read the selection through selectedSymbol().
    std::optional<qint64> selectedSymbolId{};
    std::optional<qint64> selectedTimeframeId{};
    double stake = 0;
    QList<BinaryTrade> trades{};
    bool hasNextPage = false;
    qint64 pageNumber = 1;
    QDateTime now{};
    QList<BinaryTrade> resultOverlays{};
    std::optional<double> equity{};
    std::optional<double> binaryPnl{};
    std::chrono::seconds chartTimeframe{60};
    // Keyed by trade id; a trade without an entry is valued at the price the caller passes.
    QHash<qint64, BinaryTradeLiveProgress> liveByTradeId{};
    std::optional<BinaryTradeWindowPct> windowPct{};
    QString selectedWindowKey = QStringLiteral("1m");
    // Empty means that the selected timeframe's duration applies.
    std::optional<qint64> ticketDurationSeconds{};
    BinarySessionTradeCounts sessionTradeCounts{};

    std::optional<BinarySymbol> selectedSymbol() const;
    std::optional<BinaryTimeframe> selectedTimeframe() const;
    bool hasOpenTrades() const;
    bool canPlace() const;
    qint64 displayDurationSeconds() const;
    double payoutPercent() const;
    double payoutAmount() const;
    QList<BinaryTrade> openTradesForSelectedSymbol() const;
    QList<BinaryTrade> resultOverlaysForSelectedSymbol() const;
    // Counts by the stored id, without the fallback to the first symbol.
    int sessionExecutedForSelectedSymbol() const { return sessionTradeCounts.executedFor(selectedSymbolId); }
    int sessionPendingForSelectedSymbol() const { return sessionTradeCounts.pendingFor(selectedSymbolId); }
    double expectedPnlForSelectedSymbol(double price) const;
    bool tradeMatchesSelectedSymbol(const BinaryTrade& trade) const;

    // Compares the clock field too, so two snapshots taken a second apart differ even when nothing
    // else changed.
    bool operator==(const BinaryTradingState&) const = default;
};

} // namespace brakenvale::binary
