#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "core/utils/stable_blocks.h"
#include "core/utils/string_slot_index.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_symbol_images.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/market_watch/domain/trade_exchanges.h"
#include "features/market_watch/presentation/market_watch_events.h"
#include "features/market_watch/presentation/market_watch_spread_lookup.h"
#include "features/market_watch/presentation/market_watch_state.h"
#include "features/market_watch/presentation/watchlist_tab_switch.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QTimer>

namespace brakenvale {

class MarketDataRepository;
class MarketRowsPageTable;
class MarketWatchPersistence;
class PersonalWatchlistSync;
class MarketPriceConnection;

// The state behind every live price of one signed-in session of a UI engine: the market watch
// rows and tabs, and the live quote of every subscribed symbol. The only subscriber of the
// engine's price connection while its session lasts: screens send the subscribe and release
// events (usually through LiveQuotesSubscriptionSync).
//
// Handlers run concurrently (no transformer); each one that waits checks after the wait that
// the holder is open and re-reads the current state. Ticks change only liveQuotesBySymbol, in at
// most one emitted state per flush window (50 ms); the latest tick per symbol in a window wins.
// Ticks after a quiet window are flushed on the pass of the event loop that took them in.
using MarketWatchBlocBase =
    Bloc<MarketWatchState, StartWebSocketConnectionEvent, UpdateMarketItemFromWebSocketEvent,
         FlushPendingWebSocketTicksEvent, SubscribeSymbolsForLiveQuotesEvent, ReleaseLiveQuotesSymbolsEvent,
         PrepareLiveQuotesShellEvent, ResetMarketWatchSessionEvent, RestoreMarketWatchStateEvent,
         SelectWatchlistFilterEvent, LoadMarketItemsEvent, EnsureMarketWatchLoadedEvent,
         ReloadMarketWatchForAccountSwitchEvent, SelectMarketItemEvent, CutMarketItemEvent, PasteMarketItemEvent,
         DeleteMarketItemEvent, UndoActionEvent, RedoActionEvent, UpdateSpacerEvent, MoveSpacerEvent,
         ReorderMarketItemsEvent, UpdateSortEvent, ToggleGridEvent, FilterByUserEvent, FilterByExchangeEvent,
         SearchExchangeSymbolsEvent, FilterBySymbolsEvent, FilterByTypeEvent, FilterByExpiryEvent, ClearFiltersEvent,
         LoadMoreMarketItemsEvent, RefreshTradeExchangesEvent, SeedTradeExchangesEvent, LoadMobileWatchlistEvent,
         MobileSetExchangeSymbolsEvent, MobileDeleteItemEvent, MobileCopyItemToWatchlistEvent, MobileReorderItemsEvent,
         HydrateNamedWatchlistCachesEvent, WatchlistSymbolRefusedEvent, WatchlistMovesSettledEvent>;

class MarketWatchBloc final : public MarketWatchBlocBase {
public:
    struct Options {
        bool isChartWindowEngine = false;
        std::chrono::milliseconds flushInterval{50};
        std::chrono::milliseconds healthInterval{30'000};
        std::chrono::milliseconds startRetry{3'000};
        std::chrono::milliseconds deleteMark{150};           // a row marked for deletion before it goes
        std::chrono::milliseconds transientSuccess{100};     // a confirmation before the plain state again
        std::function<qint64()> nowMs;                       // UTC milliseconds since 1970; the system clock when empty
        std::function<bool()> hasActiveAuthSession;          // the signed-in test; false when empty
        std::function<std::optional<QString>()> sessionRole; // the stored role; none when empty
        std::function<bool()> appleReviewSession;            // the store-review session test; false when empty
    };

    MarketWatchBloc(MarketPriceConnection& connection, MarketDataRepository& marketData,
                    SymbolSettingsDatasource* settings, Options options, QObject* parent = nullptr);
    ~MarketWatchBloc() override;

    // Read by diagnostics and tests.
    const QStringList& activeTickers() const { return m_activeTickers; }
    // Moves on at every session reset, which drops every holder's live-quote holds.
    quint64 sessionEpoch() const { return m_sessionEpoch; }
    // The keys with a tick waiting for the next flush (the numbered ticks taken in since are
    // resolved to their keys first).
    int pendingTickCount();
    bool flushPending() const { return m_flushTimer.isActive(); }
    bool healthMonitorRunning() const { return m_healthTimer != nullptr; }
    int healthCheckCount() const { return m_healthChecks; }
    std::optional<qint64> lastFrameMs() const { return m_lastFrameMs; }
    std::optional<qint64> lastTickMs() const { return m_lastTickMs; }
    std::optional<qint64> lastSubscribeMs() const { return m_lastSubscribeMs; }
    MarketWatchSpreadLookup& spreadLookup() { return m_spread; }
    // The spread the quote table prices a symbol with, for every other screen that shows or
    // sends its price: the one lookup over the current rows and the cached symbol settings, also
    // while the rows are still loading.
    SpreadParams spreadFor(const QString& symbol, std::optional<qint64> symbolId = std::nullopt);

    // Handles SelectWatchlistFilterEvent from now on (market_watch_bloc_watchlists.cpp); the
    // holder keeps the switch for its life.
    void attachWatchlistTabSwitch(std::shared_ptr<WatchlistTabSwitch> tabSwitch);
    WatchlistTabSwitch* watchlistTabSwitch() const { return m_tabSwitch.get(); }

    // Where the rows come from. Handles LoadMarketItemsEvent, EnsureMarketWatchLoadedEvent and
    // ReloadMarketWatchForAccountSwitchEvent from now on (market_watch_bloc_loading.cpp); the
    // persistence and the sync outlive the holder. Without them the editing, layout and filter
    // events that store or send rows leave the state as it is.
    struct RowSources {
        MarketRowsPageSource pages{};
        ExchangePageSource exchanges{};
        MarketWatchPersistence* persistence = nullptr;
        PersonalWatchlistSync* sync = nullptr;
        // Deletes a row on the market rows source; an empty one deletes locally only.
        std::function<QCoro::Task<Result<bool>>(QString rowId)> deleteRow;
        // Told of every trade exchange list loaded (the symbol catalogue keeps it); not awaited.
        std::function<void(const QList<TradeSetting>&)> exchangesLoaded;
        // The symbol catalogue's logo index (image cache key to image address), read at every
        // load, and told of the images the loaded rows brought (not awaited); none when empty.
        std::function<QCoro::Task<QHash<QString, QString>>()> loadImageIndex;
        std::function<void(QHash<QString, QString>)> rememberImages;
        // An exchange's symbols through the symbol catalogue (a fresh stored list instead of
        // `fetch`, a fetched list stored, the stored list when the fetch fails); empty: `fetch`.
        using SymbolFetch = std::function<QCoro::Task<Result<QList<SymbolSetting>>>()>;
        std::function<QCoro::Task<Result<QList<SymbolSetting>>>(qint64 exchangeId, SymbolFetch fetch)> catalogSymbols;
        // The first page of an exchange's symbols whose ticker or title holds `search`; empty: the
        // picker of an exchange too big to read whole offers the symbols read.
        std::function<QCoro::Task<Result<MarketRowsPage>>(QString exchangeId, QString search)> searchSymbols;
        // One page of the binary exchange's symbols as symbol settings; none when the binary
        // symbols use case is not registered.
        struct BinarySymbolsPage {
            QList<SymbolSetting> settings{};
            bool hasNextPage = false;
        };
        std::function<QCoro::Task<std::optional<Result<BinarySymbolsPage>>>(int page, int pageSize)> binarySymbols;
    };
    void attachRowSources(RowSources sources);
    bool hasRowSources() const { return m_rows.has_value(); }
    int loadGeneration() const { return m_loadGeneration; }
    // Row keys of rows deleted in this session; a load never brings them back.
    const QSet<QString>& deletedRowKeys() const { return m_deletedRowKeys; }
    const MarketSymbolImageCache& imageCache() const { return m_images; }

    // An exchange's open symbol records for a picker beside the filter bar (the depth dialog's):
    // the list kept from an earlier read, else read as the filter bar reads it (the binary
    // exchange's through its own pages). The filter, the rows and the state stay as they are. A
    // session reset before the reply ends the read with a failure; so does an exchange that is not
    // a trade exchange of the session.
    QCoro::Task<Result<QList<SymbolSetting>>> exchangeSymbolsFor(QString exchange);

    // One firing of the health monitor (the timer calls it; tests call it with their clock).
    void runHealthCheck();
    // The frame stream's handler: pings, ticks, everything else ignored.
    void handleFrame(const WsFrame& frame);

private:
    void onStart(StartWebSocketConnectionEvent event, Emitter<MarketWatchState> emit);
    QCoro::Task<> startConnection(bool force, Emitter<MarketWatchState> emit);
    void intakeTick(WsTickModel tick);
    // Past some 30,000 slots, a tick the price connection read and numbered, of a number that
    // names its slot's own text, waits as its prices alone, its number's entry not read: the
    // entries (8 bytes each) then no longer stay in the cache beside the window and the quotes,
    // and the ticks come one by one with nothing to ask for ahead of them. Whether a number is
    // such is one bit by number, which does stay in the cache. The waiting ticks are resolved in
    // the order they came, before anything else reads or changes the window or the slots (a tick
    // by its text, a subscription, the flush), each number's entry asked for a few ticks ahead of
    // its turn. With fewer slots a tick is taken in at once.
    void intakeTick(const WsTick& tick);
    static constexpr std::size_t kTicksWaitPastSlots = 32'768;
    // The couple of thousand slots that stay in the cache.
    static constexpr std::size_t kSlotsInCache = 2048;
    void resolveNumberedTicks();
    // A numbered tick's turn: for a symbol met before, its prices alone are taken in, the text
    // stays with the number.
    void takeInNumbered(const WsTick& tick);
    void takeInByText(WsTickModel tick);
    struct PendingTick;
    struct PendingTexts;
    struct SlotOfId;
    // Takes a tick's prices in for the key of `slot`, with its texts when it carries any (null
    // when it was taken in by its number alone); `way` is the entry of the tick's number, null
    // for a tick taken in by its text.
    void intakeTickAt(int slot, SlotOfId* way, const PendingTick& prices, PendingTexts* texts);
    // The slot of the key of `symbol`, made when the key has none, and the price connection's
    // number `id` of that text (0: none) pointed at it; -1 for a text without a key.
    int tickSlotOf(const QString& symbol, std::size_t id);
    // The slots of symbols about to be quoted, made before their first ticks: a subscription
    // numbers and keys its symbols once, so that a symbol's first tick is taken in by its number
    // as every later one is.
    void prepareTickSlots(const QStringList& symbols);
    void scheduleFlush();
    // Asks for what the flush reads of the ticks a few places after `i` in `window`.
    void prefetchFlushAhead(const std::vector<PendingTick>& window, std::size_t i, const LiveQuoteMap& quotes,
                            const MarketWatchSpreadLookup::FlushContext& context) const;
    void onFlush(Emitter<MarketWatchState> emit);
    void onSubscribe(const QStringList& symbols, Emitter<MarketWatchState> emit);
    void onRelease(const QStringList& symbols);
    void onPrepareShell(Emitter<MarketWatchState> emit);
    void onReset(Emitter<MarketWatchState> emit);

    QCoro::Task<> onLoadMarketItems(Emitter<MarketWatchState> emit);
    QCoro::Task<> onEnsureLoaded(Emitter<MarketWatchState> emit);
    QCoro::Task<> onAccountSwitch(Emitter<MarketWatchState> emit);
    struct InitialRows {
        QList<MarketItem> items{};
        MarketRowsPage page1Defaults{};
    };
    QCoro::Task<InitialRows> resolveAllTabItemsInitial();
    // The All tab's rows, with a line for each thing the person is told of the read (a list cut
    // at its bound, a watchlist that could not be read).
    QCoro::Task<MarketRowsRead> resolveAllTabItems(std::optional<MarketRowsPage> seededPage1,
                                                   bool exchangesEmptyConfirmed);
    void clearLocalAllTabStore();
    QList<MarketItem> filteredForState(const QList<MarketItem>& rows, const MarketWatchData& state) const;

    void registerExchangeHandlers();
    QCoro::Task<> onLoadMore(Emitter<MarketWatchState> emit);
    void onSeedTradeExchanges(const QList<TradeSetting>& exchanges, Emitter<MarketWatchState> emit);
    QCoro::Task<> onRefreshTradeExchanges(Emitter<MarketWatchState> emit);
    QCoro::Task<TradeExchangeLoad> loadTradeExchanges();
    // The All tab's rows reconciled with the exchanges' watchlist defaults, with a line for each
    // default list cut at its bound of pages.
    QCoro::Task<MarketRowsRead> readAllTabItemsWithWatchlistDefaults(QList<MarketItem> rows,
                                                                     QList<TradeSetting> exchanges,
                                                                     bool exchangesEmptyConfirmed);
    // Empties the symbol caches; with `keepSymbolLogos` their image addresses are remembered first.
    void clearExchangeSymbolsCache(bool keepSymbolLogos = false);
    // The exchange symbol lists, then the spread settings; a positive symbol id once.
    QList<SymbolSetting> allCachedSymbolSettings() const;
    void registerMobileHandlers();
    QCoro::Task<> onLoadMobileWatchlist(Emitter<MarketWatchState> emit);
    void onMobileSetExchangeSymbols(const MobileSetExchangeSymbolsEvent& event, Emitter<MarketWatchState> emit);
    void onMobileDeleteItem(const QString& id, Emitter<MarketWatchState> emit);
    QCoro::Task<> onMobileCopyItem(MobileCopyItemToWatchlistEvent event, Emitter<MarketWatchState> emit);
    void onMobileReorder(const MobileReorderItemsEvent& event, Emitter<MarketWatchState> emit);
    void registerEditingHandlers();
    void onSelectItem(const SelectMarketItemEvent& event, Emitter<MarketWatchState> emit);
    QCoro::Task<> onCutItem(MarketItem item, Emitter<MarketWatchState> emit);
    QCoro::Task<> onPasteItem(Emitter<MarketWatchState> emit);
    QCoro::Task<> onDeleteItem(QString id, Emitter<MarketWatchState> emit);
    QCoro::Task<> onUndoRedo(bool undo, Emitter<MarketWatchState> emit);
    void onSymbolRefused(const WatchlistSymbolRefusedEvent& refusal, Emitter<MarketWatchState> emit);
    void registerLayoutHandlers();
    void onUpdateSpacer(const UpdateSpacerEvent& event, Emitter<MarketWatchState> emit);
    void onMoveSpacer(const MoveSpacerEvent& event, Emitter<MarketWatchState> emit);
    void onReorder(const ReorderMarketItemsEvent& event, Emitter<MarketWatchState> emit);
    void onUpdateSort(const UpdateSortEvent& event, Emitter<MarketWatchState> emit);
    // A tab whose moves still wait for the server's answers keeps the order from before them.
    std::shared_ptr<const void> keepOrderBeforeMove(const QString& tabKey, const MarketWatchData& before);
    void moveAnswered(const QString& tabKey, quint64 token);
    // A refusal of a sequence of the tab's moves: told once they are all answered, with the
    // order the server holds then; whether the tab has moves waiting for their answers.
    bool holdMoveRefusal(const QString& tabKey, const QString& watchlistId, const QString& words);
    QCoro::Task<> onMovesSettled(WatchlistMovesSettledEvent event, Emitter<MarketWatchState> emit);
    struct OrderBeforeMove;
    // `kept`'s rows put back as the tab's order, on screen (in `next`) and in the stores.
    void putBackOrder(const OrderBeforeMove& kept, const QString& tabKey, const QString& watchlistId,
                      MarketWatchData& next);
    // Held by server calls until each has its answer or is dropped; `answered` runs at the last release.
    static std::shared_ptr<const void> heldUntilAnswered(std::function<void()> answered);
    // A row the symbol picker took off a tab, kept with its place until the server answers.
    std::shared_ptr<const void> keepPickerRemoval(const QString& tabKey, qint64 symbolId, const MarketItem& row,
                                                  int index);
    // The kept row put back after the server refused to remove it; whether one was kept.
    bool putBackPickerRemoval(const QString& tabKey, const QString& watchlistId, qint64 symbolId,
                              MarketWatchData& next);
    // `rows` without those whose All-tab addition the server refused after refusal number `since`.
    QList<MarketItem> withoutAdditionsRefusedSince(const QList<MarketItem>& rows, quint64 since) const;
    void registerFilterHandlers();
    QCoro::Task<> onFilterByExchange(FilterByExchangeEvent event, Emitter<MarketWatchState> emit);
    QCoro::Task<> filterBinaryExchange(QString name, std::optional<QList<SymbolSetting>> symbols, int generation,
                                       Emitter<MarketWatchState> emit);
    QCoro::Task<> reloadDefaultRows(int generation, Emitter<MarketWatchState> emit);
    void onFilterBySymbols(const FilterBySymbolsEvent& event, Emitter<MarketWatchState> emit);
    void onClearFilters(Emitter<MarketWatchState> emit);
    QCoro::Task<> onSearchExchangeSymbols(SearchExchangeSymbolsEvent event, Emitter<MarketWatchState> emit);
    // Every open symbol of an exchange, read page by page from the market rows source; the read
    // stops when `wanted` says it is no longer wanted (a newer exchange choice, a session reset).
    // A list still going on at the bound of pages, or a page that fails, fails the read with words
    // that name `exchangeName`. A list whose first page counts more records than the bound holds is
    // not read on: its first symbols are kept for the picker (`m_partialExchangeSymbols`), whose
    // search then asks the server.
    using ReadWanted = std::function<bool()>;
    QCoro::Task<Result<QList<SymbolSetting>>> fetchExchangeSymbols(qint64 exchangeId, QString exchangeName,
                                                                   ReadWanted wanted);
    // The same through the symbol catalogue when there is one.
    QCoro::Task<Result<QList<SymbolSetting>>> readExchangeSymbols(qint64 exchangeId, QString exchangeName,
                                                                  ReadWanted wanted);
    // Whether the exchange filter's read of `generation` is still wanted.
    ReadWanted filterReadWanted(int generation);
    // Every binary symbol as a symbol setting, page by page (at most 50 of 50); what was read
    // before a failure is kept, and so is what was read of a list still going on at the bound,
    // with the notice that says so in `cut`.
    struct BinarySymbolsRead {
        QList<SymbolSetting> settings{};
        QString cut{};
    };
    QCoro::Task<BinarySymbolsRead> loadBinarySymbolSettings();
    QList<SymbolSetting> rememberExchangeSymbols(const QString& exchange, const QList<SymbolSetting>& symbols,
                                                 bool keepClosed);
    QList<SymbolSetting> cachedExchangeSymbols(const QString& exchange) const;
    bool exchangeFilterStale(int generation, const Emitter<MarketWatchState>& emit) const;
    QCoro::Task<> emitTransientSuccess(Emitter<MarketWatchState> emit, QString message, MarketWatchData state);
    void resetLoadInternals();
    void subscribeRows(const QList<MarketItem>& rows);
    // The loaded state, or a failure keeping the rows when `notice` says something.
    static void emitLoadedTelling(Emitter<MarketWatchState>& emit, MarketWatchData next, const QString& notice);

    void pushTickerSubscription(const QStringList& symbols);
    QString canonicalSubscribeSymbol(const MarketWatchData* state, const QString& symbol) const;
    void bindReconnectResubscribe();
    void resubscribeActiveTickers();
    void ensureHealthMonitor();
    void cancelHealthMonitor();
    void listenToFrames();
    void teardown();
    bool appleReviewSession() const { return m_options.appleReviewSession && m_options.appleReviewSession(); }
    bool signedIn() const { return m_options.hasActiveAuthSession && m_options.hasActiveAuthSession(); }
    qint64 nowMs() const;

    MarketPriceConnection& m_connection;
    MarketDataRepository& m_marketData;
    Options m_options;
    MarketWatchSpreadLookup m_spread;

    QStringList m_activeTickers;
    QHash<QString, int> m_liveQuoteHolds; // subscribe events not yet released, by normalised symbol
    // One slot per live-quote key quoted in this session: the place of its tick waiting for the
    // next flush and what the spread lookup found for it. A tick costs one look-up by key, at
    // intake; the window's ticks lie apart, in the order their keys first entered the window, so
    // the flush walks them alone, whatever the number of slots. The slots never move as they grow.
    // What the flush reads of a slot for a key quoted before (its quote's place and the memo) fills
    // the slot's first two cache lines; the key, read only to find its place in a new store, lies
    // after them.
    struct alignas(64) TickSlot {
        LiveQuoteMap::Place quote{}; // where the key's quote lies in the state's quotes
        MarketWatchSpreadLookup::TickMemo memo{};
        QString key{};
    };
    static constexpr std::size_t kTickSlotReadBytes = 128;
    // A tick waiting for the flush: what the flush makes its quote of, as plain numbers (some
    // 150 bytes, written once per key and window and overwritten in place by the key's later
    // ticks), apart from the texts a tick read from a whole frame carries. The book and the day's
    // volume are not kept: the quote has none of them (the market depth reads the stream itself).
    struct PendingTick {
        int slot = 0;
        int texts = -1; // the tick's own texts in the window's texts; -1: none
        WsSymbolId symbolId{};
        bool hasChangePercent = false;
        bool hasTime = false;
        double bid = 0, ask = 0, last = 0, high = 0, low = 0, open = 0, close = 0, prevClose = 0;
        double change = 0, changePercent = 0, lowerCircuit = 0, upperCircuit = 0;
        qint64 buyQty = 0, sellQty = 0, totalBuyQty = 0, totalSellQty = 0;
        qint64 timeMs = 0; // UTC, when hasTime

        static PendingTick pricesOf(const WsTick& tick);
        static PendingTick pricesOf(const WsTickModel& tick);
        // The prices as the quote is made of them.
        void writeTo(WsTickData& data) const;
    };
    // The texts of a tick that carried them: its symbol as it came (null when taken in by its
    // number), exchange and segment, which the spread lookup reads.
    struct PendingTexts {
        QString symbol, exchange, segment;
    };
    // The slots in blocks of 64 behind an index of a few kilobytes, which the flush reaches from
    // the cache: a deque keeps two slots a block behind a map as long as the slots, and reading
    // the map waited on memory for each slot the flush asked for ahead of its turn.
    using TickSlots = StableBlocks<TickSlot>;
    void clearPendingTicks();
    // While the state's quotes have no store: an empty map whose store has the slots of the
    // symbols subscribed meanwhile, which the next flush writes in place of the state's.
    LiveQuoteMap m_quotesAhead;
    StringSlotIndex m_tickSlotOf; // by the keys the slots hold
    // By the price connection's symbol number: the slot (-1 not seen yet), whether the number is
    // of the slot's own text, so that its ticks are taken in without their text (the flush reads
    // it from the slot where the spread lookup needs it), and, while the number is the only way
    // into its slot (`sole`: no other number, no tick by its text alone), the place of the key's
    // tick in the window. A numbered tick so reads one entry of a few bytes, the one its number
    // names, before it is written to the window.
    struct SlotOfId {
        int slot : 30 = -1;
        unsigned slotsText : 1 = 0;
        unsigned sole : 1 = 0;
        int pendingAt = -1;
    };
    std::vector<SlotOfId> m_tickSlotOfId;
    std::vector<bool> m_numberOwnsText; // by number: its entry names a slot, of the number's own text
    std::vector<QString> m_slotSymbols; // by slot, the text of the tick that made it (apart from
                                        // the slots, which the flush reads whole)
    TickSlots m_tickSlots;
    // By slot: the number that is its only way in (0: none, or more than one way), and the place
    // of the key's tick in the window when it has no sole number.
    std::vector<quint32> m_soleIdOf;
    std::vector<int> m_pendingAt;
    // From now on the key of `slot` is found in the window by its slot.
    void loseSoleId(int slot);
    // Whether `at` (a place kept by number or by slot) names the window's tick of `slot`: a key
    // has one tick a window, so a place left from an earlier window names another key's tick or
    // none, and a flush needs to forget no place.
    bool waitsAt(int slot, int at) const {
        return at >= 0 && std::size_t(at) < m_pending.size() && m_pending[std::size_t(at)].slot == slot;
    }
    std::vector<PendingTick> m_unresolved; // numbered ticks taken in, not yet resolved (oldest first)
    std::vector<PendingTick> m_pending;    // the window's ticks, one per key
    std::vector<PendingTick> m_flushing;   // the window being flushed (its room kept for the next)
    std::vector<PendingTexts> m_pendingTexts, m_flushingTexts; // the same for the ticks' texts
    QTimer m_flushTimer;        // one-shot: it runs only while taken-in ticks wait for their flush
    QElapsedTimer m_sinceFlush; // since the last flush that wrote ticks (none yet: invalid)
    QPointer<QTimer> m_healthTimer;
    int m_healthChecks = 0;
    std::optional<qint64> m_lastFrameMs;
    std::optional<qint64> m_lastTickMs;
    std::optional<qint64> m_lastSubscribeMs;
    QMetaObject::Connection m_frameListener;
    quint64 m_sessionEpoch = 0; // moves on at every session reset
    std::shared_ptr<WatchlistTabSwitch> m_tabSwitch;

    std::optional<RowSources> m_rows;
    MarketRowsPageTable* m_pageTable = nullptr; // a child of the holder
    int m_loadGeneration = 0;                   // raised by every second pass and session reset
    bool m_localAllTabRowsPresent = false;
    QSet<QString> m_deletedRowKeys;
    QSet<QString> m_deletingIds; // deletes under way
    // Per tab ("" for the All tab, else its watchlist id): the order before the moves whose
    // sequences the server has not all answered yet, kept until then.
    struct OrderBeforeMove {
        quint64 token = 0;
        quint64 epoch = 0;
        QList<MarketItem> rows{};
        QMap<QString, int> spacers{};
        std::optional<QString> sortColumnId{};
        bool sortAscending = true;
        QString layoutKey{};
        int movesInFlight = 0;
        // The server refused a sequence of these moves: its words and the watchlist, told once
        // every sequence is answered.
        std::optional<QString> refusal{};
        QString watchlistId{};
    };
    QHash<QString, OrderBeforeMove> m_ordersBeforeMove;
    QHash<QString, OrderBeforeMove> m_settlingMoves; // answered moves with a refusal, being read
    // By tab key and symbol id: the rows the symbol picker took off whose removal is not answered.
    struct PickerRemoval {
        quint64 token = 0;
        quint64 epoch = 0;
        MarketItem row{};
        int index = 0;
    };
    QHash<QString, PickerRemoval> m_pickerRemovals;
    // The All tab's additions the server refused in this session: symbol id -> the refusal's number.
    QHash<qint64, quint64> m_refusedAllTabAdds;
    quint64 m_refusals = 0;
    quint64 m_moveTokens = 0;
    int m_exchangeFilterGeneration = 0; // raised by every exchange choice and session reset
    // The last symbol list seen per exchange ("BINARY", else the trimmed name), sorted.
    QHash<QString, QList<SymbolSetting>> m_exchangeSymbolCache;
    // The first symbols of each exchange too big to read whole (by filter cache key).
    QHash<QString, QList<SymbolSetting>> m_partialExchangeSymbols;
    MarketSymbolImageCache m_images;            // image addresses by image cache key; emptied at the session reset
    RequestGeneration m_loadMoreRequests{this}; // a reload, a reset or a newer load-more voids a page read
};

} // namespace brakenvale
