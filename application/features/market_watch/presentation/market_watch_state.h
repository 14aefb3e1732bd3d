#pragma once

#include "core/socket/live_quote_map.h"
#include "core/socket/price_tick.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace brakenvale {

enum class MarketWatchActionType { deleteRow, paste };

// One undo or redo entry.
struct MarketWatchAction {
    MarketWatchActionType type = MarketWatchActionType::deleteRow;
    MarketItem item;
    int index = 0;

    bool operator==(const MarketWatchAction&) const = default;
};

// The rows, tabs, filters and quotes. Containers are Qt's implicitly shared ones, so the copy a
// 50 ms flush makes of the state shares every list it does not change (and their equality
// test stops at the shared data). The quotes are a LiveQuoteMap: the flush writes its window's
// quotes into the copy at the cost of those quotes, whatever the number held.
struct MarketWatchLoaded {
    QList<MarketItem> items;
    QList<MarketItem> filteredItems;
    std::optional<QString> selectedExchange;
    std::optional<QStringList> selectedSymbols;
    std::optional<QString> selectedUser;
    std::optional<QString> selectedItemId;
    int selectedSpacerSlotIndex = 0;
    std::optional<QString> deletingItemId;
    std::optional<QDateTime> selectedExpiry;
    std::optional<QString> selectedType;
    std::optional<MarketItem> clipboardItem;
    bool isClipboardCut = false;
    QList<MarketWatchAction> undoStack;
    QList<MarketWatchAction> redoStack;
    bool showGrid = false;
    int selectedWatchlistIndex = -1;
    QMap<int, QList<MarketItem>> watchlistData;
    QList<TradeSetting> tradeExchanges;
    QList<SymbolSetting> exchangeSymbols;
    bool exchangeSymbolsLoading = false;
    // The exchange holds more symbols than were read for the picker: its search asks the server.
    bool exchangeSymbolsSearchable = false;
    int currentPage = 1;
    bool hasMoreItems = true;
    bool isLoadingMore = false;
    std::optional<QString> selectedWatchlistId;
    QMap<QString, int> expandedRowCounts;
    std::optional<QString> sortColumnId;
    bool sortAscending = true;
    LiveQuoteMap liveQuotesBySymbol; // by live-quote key

    bool operator==(const MarketWatchLoaded&) const = default;
};

struct MarketWatchInitial {
    bool operator==(const MarketWatchInitial&) const = default;
};
struct MarketWatchLoading {
    bool operator==(const MarketWatchLoading&) const = default;
};
// Transient: emitted, then 100 ms later the current loaded state again.
struct MarketWatchSuccess {
    QString message;
    MarketWatchLoaded loaded;
    bool operator==(const MarketWatchSuccess&) const = default;
};
// A failure or refusal while the rows stay; handlers do nothing until the screen restores the
// loaded state it wraps.
struct MarketWatchError {
    QString message;
    std::optional<MarketWatchLoaded> loaded;
    bool operator==(const MarketWatchError&) const = default;
};

using MarketWatchState =
    std::variant<MarketWatchInitial, MarketWatchLoading, MarketWatchLoaded, MarketWatchSuccess, MarketWatchError>;

// The loaded state a handler acts on: the state itself when loaded, the wrapped one of a
// success; none otherwise (an error included).
const MarketWatchLoaded* loadedStateOf(const MarketWatchState& state);
// As readers outside the market watch see it: an error's wrapped state counts too.
const MarketWatchLoaded* loadedStateForReaders(const MarketWatchState& state);

} // namespace brakenvale
