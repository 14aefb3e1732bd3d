#pragma once

#include "features/market_watch/domain/market_watch_types.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/market_watch/domain/ws_tick_model.h"
#include "features/market_watch/presentation/market_watch_state.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// Which spread applies to a tick: the row of the tick, the symbol's setting (cached, or fetched
// once in the background), the row's own spread fields, or the previous quote's. Owned by the
// market watch holder; its caches are cleared by the session reset and by a refresh of the trade
// exchanges. A fetch never holds up a flush: its result is used from the next flush on.
class MarketWatchSpreadLookup {
public:
    using Clock = std::function<qint64()>; // milliseconds since 1970, UTC

    MarketWatchSpreadLookup(SymbolSettingsDatasource* settings, Clock nowMs);
    ~MarketWatchSpreadLookup();

    // What one flush looks up: indexes of the state's rows and of the candidate settings, built
    // once per flush so that a tick costs hash look-ups and no allocation per row.
    class FlushContext {
    public:
        FlushContext(const MarketWatchData& state, const MarketWatchSpreadLookup& lookup);
        ~FlushContext();
        FlushContext(const FlushContext&) = delete;
        FlushContext& operator=(const FlushContext&) = delete;

        struct Impl;

    private:
        friend class MarketWatchSpreadLookup;
        std::unique_ptr<Impl> d;
    };

    // What the lookup found for one symbol's ticks, kept by the caller beside the symbol's
    // pending tick, so that a flush finds a tick's row and setting without a look-up by key:
    // valid while the flush indexes, the selected exchange and the tick's exchange and segment
    // are those it was found under.
    // The spread fields are kept as their parts, packed, so that a memo fits beside its holder's
    // place of the quote in two cache lines.
    struct TickMemo {
        quint64 index = 0; // the serial of the indexes it was found in; 0: nothing found yet
        QString selected, exchange, segment;
        const MarketItem* row = nullptr;
        // What the flush reads of the row, kept here so that a tick does not reach the row.
        double rowPercent = 0;
        double settingPercent = 0;
        bool rowActive = false;
        bool rowRounding = false;
        bool rowHasSymbolId = false; // the row names a symbol id above 0
        bool hasSetting = false;     // the symbol's setting was found: the three below
        bool settingActive = false;
        bool settingRounding = false;
    };

    // What the lookup reads of a tick besides its symbol's text: the price connection's number of
    // the symbol and the exchange and segment the tick names (null texts when it names none), so
    // that a caller keeping a tick's prices apart from its texts need not make a tick to ask.
    struct TickOrigin {
        WsSymbolId symbolId{};
        const QString& exchange;
        const QString& segment;
        static TickOrigin of(const WsTickModel& tick) { return {tick.symbolId, tick.data.exchange, tick.data.segment}; }
    };

    SpreadParams paramsForTick(const MarketWatchData& state, const WsTickModel& tick);
    SpreadParams paramsForTick(const FlushContext& context, const WsTickModel& tick);
    // The same answer through the caller's memo of the tick's symbol; `stored` is the quote held
    // under the tick's key (a quote without spread when none), which the caller has at hand as it
    // writes the tick. `symbol` is the tick's text, which a numbered tick need not carry itself:
    // it is read only when the memo is found again or a setting is looked for.
    SpreadParams paramsForTick(const FlushContext& context, const TickOrigin& tick, const QString& symbol,
                               TickMemo& memo, const MarketQuoteTick& stored);
    // For a flush going through many ticks: asks the processor, a few ticks ahead of a tick whose
    // memo is not of these indexes, for the entry of its number in the first list's index
    // (`stage` 0) and, a few ticks later, with that entry at hand, for the spread fields of the
    // row it names (`stage` 1), which the look-up then reads without waiting on memory.
    void prefetchForTick(const FlushContext& context, WsSymbolId symbolId, const TickMemo& memo, int stage) const;
    // A symbol's spread by the rule its ticks are priced with, for the screens that price it
    // outside a flush (the depth, and through it the order ticket and Modify): its row in
    // `state`, the symbol's setting among the state's symbols and the cached ones (asked of the
    // server once, in the background, for a symbol id the row or `symbolId` gives), the row's
    // own fields, then the quote `state` holds. `state` may hold no rows (a load under way): the
    // cached settings still answer.
    SpreadParams paramsForSymbol(const MarketWatchData& state, const QString& symbol,
                                 std::optional<qint64> symbolId = std::nullopt);
    void clear();
    // Starts indexing the state's row lists on a worker when they are long and not those the
    // last flush indexed, so that the next flush finds them indexed.
    void prepareFor(const MarketWatchData& state);

    // Ids of rows read from the market rows catalogue: their own spread fields are the server's.
    void addCatalogueSymbolIds(const QSet<qint64>& ids) { m_catalogueSymbolIds.unite(ids); }
    void setExchangeSymbols(const QString& exchange, QList<SymbolSetting> settings) {
        m_exchangeSymbolCache.insert(exchange, std::move(settings));
        ++m_revision;
    }

    bool hasCachedSetting(qint64 symbolId) const { return m_settings.contains(symbolId); }
    // The symbol settings fetched so far.
    QList<SymbolSetting> cachedSettings() const { return m_settings.values(); }
    bool isFetching(qint64 symbolId) const { return m_inFlight.contains(symbolId); }

    // Finding the row of a tick within one list; -1 when none. Used by tests.
    static int indexOfItemForTick(const MarketWatchData& state, const QList<MarketItem>& rows, const WsTickModel& tick);

private:
    struct SpreadIndex;
    struct PreparedRows;
    // The flush indexes for `state`: the last ones while nothing they are made of changed.
    std::shared_ptr<const SpreadIndex> indexFor(const MarketWatchData& state) const;
    std::optional<SymbolSetting> findSetting(const FlushContext& context, const MarketItem* row,
                                             const QString& tickSymbol);
    const MarketItem* rowForTick(const FlushContext& context, const TickOrigin& tick, const QString& symbol) const;
    // The rule once the row is known; `setting` is the symbol's setting when the caller has it.
    // `rowSpread`: the row's own spread fields, when the tick has a row.
    SpreadParams paramsFor(const FlushContext& context, const QString& tickSymbol, const SpreadParams* rowSpread,
                           const std::optional<SpreadParams>& setting, const MarketQuoteTick* stored) const;
    void letGoOfPrepared() const;
    void scheduleFetch(const MarketWatchData& state, const MarketItem& row, const QString& tickSymbol);
    static QCoro::Task<> runFetch(std::shared_ptr<bool> alive, MarketWatchSpreadLookup* self,
                                  SymbolSettingsDatasource* settings, QString exchange,
                                  std::optional<qint64> exchangeId, QString symbol, qint64 id);

    SymbolSettingsDatasource* m_source;
    Clock m_nowMs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint64 m_epoch = 0; // moves on at every clear, so fetches begun before it are dropped
    QHash<qint64, SymbolSetting> m_settings;
    QSet<qint64> m_inFlight;
    QSet<qint64> m_withoutSetting;
    QHash<qint64, qint64> m_retryAtMs;
    QSet<qint64> m_catalogueSymbolIds;
    QHash<QString, QList<SymbolSetting>> m_exchangeSymbolCache;
    quint64 m_revision = 0; // moves on whenever a candidate setting comes or goes
    mutable std::shared_ptr<const SpreadIndex> m_index;
    mutable quint64 m_indexSerial = 0; // one number per index built, never reused
    mutable std::shared_ptr<PreparedRows> m_prepared;
};

// The exchange as tradeExchanges names it, else the given name trimmed; empty for an empty key.
QString resolveExchangeTitle(const MarketWatchData& state, const QString& name);

} // namespace brakenvale
