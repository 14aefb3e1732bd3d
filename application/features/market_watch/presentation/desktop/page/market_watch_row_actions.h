#pragma once

#include "features/market_watch/presentation/market_watch_state.h"

#include <QString>

#include <optional>

namespace brakenvale {

// The market depth board as the order launch reads it: open or not, its symbol and the last
// traded price of its depth data (none while it has none).
struct MarketWatchDepthBoard {
    bool open = false;
    QString exchange{};
    QString symbol{};
    std::optional<double> ltp{};
    // The prices a sell and a buy are quoted at: the best bid and ask rows as shown (with the
    // market watch's spread and rounding), each the last price when its side has no row.
    std::optional<double> bid{};
    std::optional<double> ask{};
    bool operator==(const MarketWatchDepthBoard&) const = default;
};

// What the order ticket opens with.
struct MarketWatchTradeLaunchTarget {
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    std::optional<double> price{};
    std::optional<qint64> lotSize{};
    std::optional<qint64> symbolId{};
    bool preferMarketDepthTarget = false;

    bool hasSymbol() const { return symbol && !symbol->trimmed().isEmpty(); }
    bool operator==(const MarketWatchTradeLaunchTarget&) const = default;
};

// An open depth board with an exchange and a symbol wins over the row (its last price, the
// lot size and symbol id of the matching row); else the row's exchange, symbol and quote price
// (bid for a sell, ask for a buy, else last, else close); no row: the empty target.
MarketWatchTradeLaunchTarget resolveMarketWatchTradeLaunchTarget(const std::optional<MarketWatchDepthBoard>& board,
                                                                 const MarketWatchData* loaded,
                                                                 const std::optional<MarketItem>& row, bool isSell);
// The price a ticket opens with for a row: bid for a sell, ask for a buy, else last, else close, else 0.
double marketWatchQuotePrice(const MarketItem& row, bool isSell);

enum class MarketWatchRowDeleteAction { removeSpacer, deleteSymbol, none };

// No selection: none; "__top__" or a spacer slot selected: one spacer less when there are any;
// the row itself: delete it.
MarketWatchRowDeleteAction resolveMarketWatchRowDeleteAction(const std::optional<QString>& selectedId,
                                                             int selectedSpacerSlot, int spacerCount);

} // namespace brakenvale
