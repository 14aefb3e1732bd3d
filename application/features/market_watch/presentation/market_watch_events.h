#pragma once

#include "features/market_watch/domain/ws_tick_model.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

namespace brakenvale {

struct StartWebSocketConnectionEvent {
    bool force = false;
    bool operator==(const StartWebSocketConnectionEvent&) const = default;
};
// One tick of the price connection, already read.
struct UpdateMarketItemFromWebSocketEvent {
    WsTickModel tick{};
    bool operator==(const UpdateMarketItemFromWebSocketEvent&) const = default;
};
struct FlushPendingWebSocketTicksEvent {
    bool operator==(const FlushPendingWebSocketTicksEvent&) const = default;
};
struct SubscribeSymbolsForLiveQuotesEvent {
    QStringList symbols{};
    bool operator==(const SubscribeSymbolsForLiveQuotesEvent&) const = default;
};
struct ReleaseLiveQuotesSymbolsEvent {
    QStringList symbols{};
    bool operator==(const ReleaseLiveQuotesSymbolsEvent&) const = default;
};
struct PrepareLiveQuotesShellEvent {
    bool operator==(const PrepareLiveQuotesShellEvent&) const = default;
};
struct ResetMarketWatchSessionEvent {
    bool operator==(const ResetMarketWatchSessionEvent&) const = default;
};
// Reloads the rows (the screen's reload and retry): two passes, rows stay shown meanwhile.
struct LoadMarketItemsEvent {
    bool operator==(const LoadMarketItemsEvent&) const = default;
};
// Loads unless rows are loaded already (the page's first showing, a restart of the sockets).
struct EnsureMarketWatchLoadedEvent {
    bool operator==(const EnsureMarketWatchLoadedEvent&) const = default;
};
// A sign-in or a switch of account: forget the previous user's state, load, start the prices.
struct ReloadMarketWatchForAccountSwitchEvent {
    bool operator==(const ReloadMarketWatchForAccountSwitchEvent&) const = default;
};
// Row editing of the tab shown.
struct SelectMarketItemEvent {
    QString id{}; // a row id or "__top__"
    int slot = 0;
    bool operator==(const SelectMarketItemEvent&) const = default;
};
struct CutMarketItemEvent {
    MarketItem item{};
    bool operator==(const CutMarketItemEvent&) const = default;
};
// Moves the row on the clipboard to the selection.
struct PasteMarketItemEvent {
    bool operator==(const PasteMarketItemEvent&) const = default;
};
// The user filter of the filter bar; none clears it. Rows are not filtered by it.
struct FilterByUserEvent {
    std::optional<QString> user{};
    bool operator==(const FilterByUserEvent&) const = default;
};
// The filter bar's exchange (none when cleared). Also sent by screens that only need an
// exchange's symbols (the depth dialog); `symbols` when the sender has them at hand.
struct FilterByExchangeEvent {
    std::optional<QString> exchange{};
    std::optional<QList<SymbolSetting>> symbols{};
    bool operator==(const FilterByExchangeEvent&) const = default;
};
// The symbol picker's ticked symbols: rows of the chosen exchange are added and removed to match.
// The symbol picker's search text, for an exchange whose symbols are more than the picker holds:
// the server's symbols of the selected exchange that match it join the picker's list.
struct SearchExchangeSymbolsEvent {
    QString text{};
    bool operator==(const SearchExchangeSymbolsEvent&) const = default;
};

struct FilterBySymbolsEvent {
    QStringList symbols{};
    bool operator==(const FilterBySymbolsEvent&) const = default;
};
// "CALL" or "PUT"; none clears it. Narrows the picker of an option exchange, not the rows.
struct FilterByTypeEvent {
    std::optional<QString> type{};
    bool operator==(const FilterByTypeEvent&) const = default;
};
// An option expiry (day precision); none clears it. Narrows the picker, not the rows.
struct FilterByExpiryEvent {
    std::optional<QDateTime> expiry{};
    bool operator==(const FilterByExpiryEvent&) const = default;
};
// Clears the exchange and symbol filters of the tab shown (a named tab also loses its option
// type and expiry) and shows the tab's rows again.
struct ClearFiltersEvent {
    bool operator==(const ClearFiltersEvent&) const = default;
};
struct DeleteMarketItemEvent {
    QString id{};
    bool operator==(const DeleteMarketItemEvent&) const = default;
};
struct UndoActionEvent {
    bool operator==(const UndoActionEvent&) const = default;
};
struct RedoActionEvent {
    bool operator==(const RedoActionEvent&) const = default;
};
// Row order, spacers and sort of the tab shown.
struct UpdateSpacerEvent {
    QString id{}; // a row id or "__top__"
    int count = 0;
    bool operator==(const UpdateSpacerEvent&) const = default;
};
struct MoveSpacerEvent {
    QString sourceId{};
    QString destinationId{};
    bool operator==(const MoveSpacerEvent&) const = default;
};
struct ReorderMarketItemsEvent {
    QString draggedId{};
    QString targetId{}; // a row id or "__top__"
    bool after = false;
    std::optional<int> targetSpacerSlot{};
    QStringList shownIds{}; // the shown rows in display order
    std::optional<int> displayIndex{};
    bool operator==(const ReorderMarketItemsEvent&) const = default;
};
struct UpdateSortEvent {
    QString columnId{};
    bool ascending = true;
    bool operator==(const UpdateSortEvent&) const = default;
};
struct ToggleGridEvent {
    bool operator==(const ToggleGridEvent&) const = default;
};
// Emits the given state unchanged (the screen hands back the rows a failure kept).
struct RestoreMarketWatchStateEvent {
    MarketWatchState state{};
    bool operator==(const RestoreMarketWatchStateEvent&) const = default;
};

// The quote table scrolled near its end: the next page of default rows on the All tab.
struct LoadMoreMarketItemsEvent {
    bool operator==(const LoadMoreMarketItemsEvent&) const = default;
};
// Reads the session's trade exchanges again and reconciles the All tab's rows with them.
struct RefreshTradeExchangesEvent {
    bool operator==(const RefreshTradeExchangesEvent&) const = default;
};
// Trade exchanges known elsewhere; taken only while the holder knows none.
struct SeedTradeExchangesEvent {
    QList<TradeSetting> exchanges{};
    bool operator==(const SeedTradeExchangesEvent&) const = default;
};
// The phone layout's watchlist operations (no desktop screen sends them).
struct LoadMobileWatchlistEvent {
    bool operator==(const LoadMobileWatchlistEvent&) const = default;
};
struct MobileSetExchangeSymbolsEvent {
    QString exchange{};
    QStringList symbols{};
    bool operator==(const MobileSetExchangeSymbolsEvent&) const = default;
};
struct MobileDeleteItemEvent {
    QString itemId{};
    bool operator==(const MobileDeleteItemEvent&) const = default;
};
struct MobileCopyItemToWatchlistEvent {
    QString itemId{};
    QString watchlistId{};
    int watchlistIndex = -1;
    bool operator==(const MobileCopyItemToWatchlistEvent&) const = default;
};
struct MobileReorderItemsEvent {
    QString movedId{};
    QString targetId{};
    bool operator==(const MobileReorderItemsEvent&) const = default;
};
struct HydrateNamedWatchlistCachesEvent {
    bool operator==(const HydrateNamedWatchlistCachesEvent&) const = default;
};
// The server refused a change of a watchlist's symbols (sent by the personal watchlist sync):
// the change is taken back on screen, out of the stores and off the undo history, and the
// server's words are shown.
struct WatchlistSymbolRefusedEvent {
    enum class Change { add, remove, sequence };
    Change change = Change::add;
    QString watchlistId{};
    qint64 symbolId = 0;
    QString message{};
    bool operator==(const WatchlistSymbolRefusedEvent&) const = default;
};
// Every sequence of a tab's moves is answered and the server refused some: the tab is shown in
// the order the server holds (held by the holder under `tabKey` and `token`).
struct WatchlistMovesSettledEvent {
    QString tabKey{};
    quint64 token = 0;
    bool operator==(const WatchlistMovesSettledEvent&) const = default;
};

} // namespace brakenvale
