#include "features/market_watch/presentation/market_watch_spread_lookup.h"

#include "features/market_watch/domain/market_keys.h"

#include <QStringList>

namespace brakenvale {

namespace {

constexpr qint64 kSpreadRetryMs = 15'000;

// The only row whose symbol matches when the exchange does not decide.
int spreadIndexBySymbolAndExchange(const QList<MarketItem>& rows, const QString& exchange, const QString& symbol) {
    if (symbol.trimmed().isEmpty())
        return -1;
    const QString wanted = market_keys::exchangeKey(exchange);
    if (!wanted.isEmpty()) {
        for (int i = 0; i < rows.size(); ++i) {
            if (market_keys::symbolsMatch(rows[i].symbol, symbol) && market_keys::exchangeKey(rows[i].exchange) == wanted)
                return i;
        }
    }
    int found = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (!market_keys::symbolsMatch(rows[i].symbol, symbol))
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

bool spreadGiven(bool active, double percent) {
    return active || percent != 0;
}

} // namespace

QString resolveExchangeTitle(const MarketWatchLoaded& state, const QString& name) {
    const QString key = market_keys::exchangeKey(name);
    if (key.isEmpty())
        return {};
    for (const TradeSetting& exchange : state.tradeExchanges) {
        if (market_keys::exchangeKey(exchange.exchangeName) == key)
            return exchange.exchangeName;
    }
    return name.trimmed();
}

MarketWatchSpreadLookup::MarketWatchSpreadLookup(SymbolSettingsDatasource* settings, Clock nowMs)
    : m_source(settings), m_nowMs(std::move(nowMs)) {}

MarketWatchSpreadLookup::~MarketWatchSpreadLookup() {
    *m_alive = false;
}

void MarketWatchSpreadLookup::clear() {
    ++m_epoch;
    m_settings.clear();
    m_inFlight.clear();
    m_withoutSetting.clear();
    m_retryAtMs.clear();
    m_catalogueSymbolIds.clear();
    m_exchangeSymbolCache.clear();
}

int MarketWatchSpreadLookup::indexOfItemForTick(const MarketWatchLoaded& state, const QList<MarketItem>& rows, const WsTickModel& tick) {
    QString effective = resolveExchangeTitle(state, tick.data.exchange);
    if (effective.isEmpty())
        effective = resolveExchangeTitle(state, tick.data.segment);
    if (effective.isEmpty())
        effective = state.selectedExchange.value_or(QString()).trimmed();
    QStringList candidates;
    for (const QString& candidate : {effective, tick.data.exchange, tick.data.segment, state.selectedExchange.value_or(QString())}) {
        if (!candidates.contains(candidate))
            candidates.append(candidate);
    }
    for (const QString& candidate : candidates) {
        const int index = spreadIndexBySymbolAndExchange(rows, candidate, tick.symbol);
        if (index >= 0)
            return index;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (market_keys::symbolsMatch(rows[i].symbol, tick.symbol))
            return i;
    }
    return -1;
}

SpreadParams MarketWatchSpreadLookup::paramsForTick(const MarketWatchLoaded& state, const WsTickModel& tick) {
    const MarketItem* row = nullptr;
    auto searchList = [&](const QList<MarketItem>& rows) {
        const int index = indexOfItemForTick(state, rows, tick);
        if (index >= 0)
            row = &rows[index];
        return row != nullptr;
    };
    if (!searchList(state.items) && !searchList(state.filteredItems)) {
        for (auto it = state.watchlistData.cbegin(); it != state.watchlistData.cend(); ++it) {
            if (searchList(it.value()))
                break;
        }
    }
    if (const std::optional<SymbolSetting> setting = findSetting(state, row, tick.symbol))
        return SpreadParams{setting->spreadIsActive, setting->spreadPct, setting->useFloorCeiling};
    if (row && spreadGiven(row->spreadIsActive, row->spreadPct))
        return SpreadParams{row->spreadIsActive, row->spreadPct, row->useFloorCeiling};
    const auto quote = state.liveQuotesBySymbol.constFind(market_keys::liveQuoteKey(tick.symbol));
    if (quote != state.liveQuotesBySymbol.cend() && spreadGiven(quote->spreadIsActive, quote->spreadPct))
        return SpreadParams{quote->spreadIsActive, quote->spreadPct, quote->useFloorCeiling};
    if (row)
        return SpreadParams{row->spreadIsActive, row->spreadPct, row->useFloorCeiling};
    return {};
}

std::optional<SymbolSetting> MarketWatchSpreadLookup::findSetting(const MarketWatchLoaded& state, const MarketItem* row,
                                                                  const QString& tickSymbol) {
    const qint64 id = row && row->symbolId ? *row->symbolId : 0;
    if (id > 0) {
        const auto cached = m_settings.constFind(id);
        if (cached != m_settings.cend())
            return *cached;
    }
    QList<SymbolSetting> candidates;
    QSet<qint64> seen;
    auto take = [&](const SymbolSetting& setting) {
        if (setting.symbolId > 0) {
            if (seen.contains(setting.symbolId))
                return;
            seen.insert(setting.symbolId);
        }
        candidates.append(setting);
    };
    for (const SymbolSetting& setting : state.exchangeSymbols)
        take(setting);
    for (const QList<SymbolSetting>& list : m_exchangeSymbolCache)
        for (const SymbolSetting& setting : list)
            take(setting);
    for (const SymbolSetting& setting : m_settings)
        take(setting);

    if (!candidates.isEmpty()) {
        if (id > 0) {
            for (const SymbolSetting& setting : candidates) {
                if (setting.symbolId == id) {
                    m_settings.insert(id, setting);
                    return setting;
                }
            }
        }
        QStringList keys;
        for (const QString& text : {row ? row->symbol : QString(), row ? row->title : QString(), tickSymbol}) {
            const QString key = market_keys::norm(text);
            if (!key.isEmpty())
                keys.append(key);
        }
        if (keys.isEmpty())
            return std::nullopt;
        for (const SymbolSetting& setting : candidates) {
            const QString symbol = market_keys::norm(setting.symbol);
            const QString title = market_keys::norm(setting.title);
            bool matches = false;
            for (const QString& key : keys) {
                if (symbol == key || title == key || market_keys::symbolsLooselyMatch(setting.symbol, key) ||
                    market_keys::symbolsLooselyMatch(setting.title, key)) {
                    matches = true;
                    break;
                }
            }
            if (matches) {
                if (setting.symbolId > 0)
                    m_settings.insert(setting.symbolId, setting);
                return setting;
            }
        }
        if (id > 0 && m_catalogueSymbolIds.contains(id))
            return std::nullopt;
    }
    if (row)
        scheduleFetch(state, *row, tickSymbol);
    return std::nullopt;
}

void MarketWatchSpreadLookup::scheduleFetch(const MarketWatchLoaded& state, const MarketItem& row, const QString& tickSymbol) {
    const qint64 id = row.symbolId.value_or(0);
    if (id <= 0 || !m_source)
        return;
    if (m_settings.contains(id) || m_withoutSetting.contains(id) || m_inFlight.contains(id))
        return;
    const auto retry = m_retryAtMs.constFind(id);
    if (retry != m_retryAtMs.cend() && *retry > m_nowMs())
        return;
    m_inFlight.insert(id);
    std::optional<qint64> exchangeId;
    QStringList candidates;
    for (const QString& text : {row.exchange.trimmed(), state.selectedExchange.value_or(QString()).trimmed()}) {
        if (!text.isEmpty())
            candidates.append(text);
    }
    for (const TradeSetting& exchange : state.tradeExchanges) {
        const QString name = market_keys::norm(exchange.exchangeName);
        bool hit = false;
        for (const QString& candidate : candidates)
            hit = hit || market_keys::norm(candidate) == name;
        if (hit) {
            exchangeId = exchange.exchangeId;
            break;
        }
    }
    QString symbol = row.symbol.trimmed();
    if (symbol.isEmpty())
        symbol = tickSymbol.trimmed();
    if (symbol.isEmpty())
        symbol = QStringLiteral("id:") + QString::number(id);
    runFetch(m_alive, this, m_source, row.exchange, exchangeId, symbol, id);
}

QCoro::Task<> MarketWatchSpreadLookup::runFetch(std::shared_ptr<bool> alive, MarketWatchSpreadLookup* self,
                                                SymbolSettingsDatasource* settings, QString exchange, std::optional<qint64> exchangeId,
                                                QString symbol, qint64 id) {
    const quint64 epoch = self->m_epoch;
    auto pending = settings->findSymbolSetting(exchange, exchangeId, symbol, id);
    Result<std::optional<SymbolSetting>> answer = co_await pending;
    if (!*alive || self->m_epoch != epoch)
        co_return;
    self->m_inFlight.remove(id);
    if (answer.isFailure()) {
        self->m_retryAtMs.insert(id, self->m_nowMs() + kSpreadRetryMs);
        co_return;
    }
    self->m_retryAtMs.remove(id);
    if (!answer.value()) {
        self->m_withoutSetting.insert(id);
        co_return;
    }
    self->m_withoutSetting.remove(id);
    self->m_settings.insert(id, *answer.value());
}

} // namespace brakenvale
