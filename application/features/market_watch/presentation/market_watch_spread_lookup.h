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
        FlushContext(const MarketWatchLoaded& state, const MarketWatchSpreadLookup& lookup);
        ~FlushContext();
        FlushContext(const FlushContext&) = delete;
        FlushContext& operator=(const FlushContext&) = delete;

        struct Impl;

    private:
        friend class MarketWatchSpreadLookup;
        std::unique_ptr<Impl> d;
    };

    SpreadParams paramsForTick(const MarketWatchLoaded& state, const WsTickModel& tick);
    SpreadParams paramsForTick(const FlushContext& context, const WsTickModel& tick);
    void clear();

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
    static int indexOfItemForTick(const MarketWatchLoaded& state, const QList<MarketItem>& rows,
                                  const WsTickModel& tick);

private:
    struct SpreadIndex;
    // The flush indexes for `state`: the last ones while nothing they are made of changed.
    std::shared_ptr<const SpreadIndex> indexFor(const MarketWatchLoaded& state) const;
    std::optional<SymbolSetting> findSetting(const FlushContext& context, const MarketItem* row,
                                             const QString& tickSymbol);
    void scheduleFetch(const MarketWatchLoaded& state, const MarketItem& row, const QString& tickSymbol);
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
};

// The exchange as tradeExchanges names it, else the given name trimmed; empty for an empty key.
QString resolveExchangeTitle(const MarketWatchLoaded& state, const QString& name);

} // namespace brakenvale
