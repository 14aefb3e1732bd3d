#pragma once

#include "core/socket/live_quote_map.h"
#include "core/socket/price_tick.h"
#include "core/state/load_states.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace brakenvale {

enum class MarketWatchActionType { deleteRow, paste };

// One undo or redo entry.
struct MarketWatchAction {
    MarketWatchActionType type = MarketWatchActionType::deleteRow;
    MarketItem item{};
    int index = 0;

    bool operator==(const MarketWatchAction&) const = default;
};

// The rows, tabs, filters and quotes. Containers are Qt's implicitly shared ones, so the copy a
// 50 ms flush makes of the state shares every list it does not change (and their equality
// test stops at the shared data). The quotes are a LiveQuoteMap: the flush writes its window's
// quotes into the copy at the cost of those quotes, whatever the number held.
struct MarketWatchData {
    QList<MarketItem> items{};
    QList<MarketItem> filteredItems{};
    std::optional<QString> selectedExchange{};
    std::optional<QStringList> selectedSymbols{};
    std::optional<QString> selectedUser{};
    std::optional<QString> selectedItemId{};
    int selectedSpacerSlotIndex = 0;
    std::optional<QString> deletingItemId{};
    std::optional<QDateTime> selectedExpiry{};
    std::optional<QString> selectedType{};
    std::optional<MarketItem> clipboardItem{};
    bool isClipboardCut = false;
    QList<MarketWatchAction> undoStack{};
    QList<MarketWatchAction> redoStack{};
    bool showGrid = false;
    int selectedWatchlistIndex = -1;
    QMap<int, QList<MarketItem>> watchlistData{};
    QList<TradeSetting> tradeExchanges{};
    QList<SymbolSetting> exchangeSymbols{};
    bool exchangeSymbolsLoading = false;
    // The exchange holds more symbols than were read for the picker: its search asks the server.
    bool exchangeSymbolsSearchable = false;
    int currentPage = 1;
    bool hasMoreItems = true;
    bool isLoadingMore = false;
    std::optional<QString> selectedWatchlistId{};
    QMap<QString, int> expandedRowCounts{};
    std::optional<QString> sortColumnId{};
    bool sortAscending = true;
    LiveQuoteMap liveQuotesBySymbol{}; // by live-quote key

    bool operator==(const MarketWatchData&) const = default;
};

// Where the load stands, and the rows. A success message is transient: emitted, then 100 ms later
// the same state without it. A failure or refusal that keeps the rows shown carries them
// (`rowsKept`), and handlers do nothing until the screen restores the loaded state; one without
// them has its data cleared.
struct MarketWatchState {
    LoadStatus status = LoadStatus::initial;
    MarketWatchData data{};                  // meaningful when loaded, or a failure with its rows kept
    bool rowsKept = false;                   // set only with LoadStatus::failure
    std::optional<QString> successMessage{}; // set only with LoadStatus::loaded
    std::optional<QString> errorMessage{};   // set only with LoadStatus::failure

    bool operator==(const MarketWatchState&) const = default;
};

// The states a handler emits with its rows: plain, with a confirmation, with a failure or refusal.
inline MarketWatchState loadedMarketWatch(MarketWatchData data) {
    return MarketWatchState{.status = LoadStatus::loaded, .data = std::move(data)};
}
inline MarketWatchState succeededMarketWatch(QString message, MarketWatchData data) {
    return MarketWatchState{
        .status = LoadStatus::loaded, .data = std::move(data), .successMessage = std::move(message)};
}
inline MarketWatchState failedMarketWatch(QString message, MarketWatchData data) {
    return MarketWatchState{
        .status = LoadStatus::failure, .data = std::move(data), .rowsKept = true, .errorMessage = std::move(message)};
}

// The rows a handler acts on: those of a loaded state (a success included); none otherwise (a
// failure included).
const MarketWatchData* loadedStateOf(const MarketWatchState& state);
// The rows of a loaded state without a confirmation.
const MarketWatchData* plainLoadedStateOf(const MarketWatchState& state);
// As readers outside the market watch see it: the rows a failure keeps count too.
const MarketWatchData* loadedStateForReaders(const MarketWatchState& state);

} // namespace brakenvale
