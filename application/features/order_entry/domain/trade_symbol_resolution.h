#pragma once

#include "core/socket/live_quote_map.h"
#include "core/socket/price_tick.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// An administrator's symbol record with its lot size and tick size as the server writes them.
struct TradeSymbolRecord {
    qint64 symbolId = 0;
    QString exchangeName{};
    QString symbol{};
    QString title{};
    QString lotSize{};  // counts when its trimmed text is an integer above 0
    QString tickSize{}; // counts when its trimmed text is a number above 0

    qint64 lotSizeInt() const;
    double tickSizeDouble() const;
    bool operator==(const TradeSymbolRecord&) const = default;
};

// The market watch's symbol record as the order rules read it: only a whole lot size above 0
// counts (the market watch's records carry no tick size).
TradeSymbolRecord tradeSymbolRecordOf(const SymbolSetting& setting);

// What the order ticket reads of the loaded market watch: its rows, the rows on screen, the
// symbol records, the tradable exchanges and the live quotes by normalised symbol. Every lookup
// below reads only this and never calls the server.
struct TradeMarketSnapshot {
    QList<MarketItem> items{};
    QList<MarketItem> filteredItems{};
    QMap<int, QList<MarketItem>> watchlistData{}; // the rows of each watchlist tab, by tab index
    QList<TradeSymbolRecord> records{};
    QList<TradeSetting> tradeExchanges{};
    LiveQuoteMap liveQuotesBySymbol{};

    bool operator==(const TradeMarketSnapshot&) const = default;
};

// Trimmed, upper-cased and without blanks (the program's symbol key, SymbolMatcher::key).
QString normalizeTradeSymbol(const QString& symbol);

// Whether the two names match in any way of SymbolMatcher (exactly, as a ".S" variant, or
// loosely: never two instruments such as GOLD and GOLDM).
bool symbolsLooselyMatch(const QString& a, const QString& b);

std::optional<qint64> exchangeIdForName(const TradeMarketSnapshot* snapshot, const QString& exchange);

// The symbol's lot size (at least 1): the context's, else its symbol record (by id, then by an
// exact normalised symbol match on the exchange, and only when no record matches exactly by the
// best SymbolMatcher match), else the row's, else the market watch rows', else 1.
qint64 resolveTradeLotSize(const QString& exchange, const MarketItem* item, const TradeMarketSnapshot* snapshot,
                           const QString& symbol, std::optional<qint64> contextLotSize = std::nullopt,
                           std::optional<qint64> symbolId = std::nullopt);

// The symbol's tick size from the context or its symbol record (same matching); 0 when none.
double resolveTradeTickSize(const QString& exchange, const MarketItem* item, const TradeMarketSnapshot* snapshot,
                            const QString& symbol, std::optional<qint64> symbolId,
                            std::optional<double> contextTickSize = std::nullopt);

// The market watch row of a symbol on the exchange when one is given, by SymbolMatcher over its
// symbol and title: an exact match anywhere wins over a looser one; among equals the rows on
// screen first, then all rows, then the rows of each watchlist tab.
std::optional<MarketItem> findMarketWatchItem(const TradeMarketSnapshot& snapshot, const QString& exchange,
                                              const QString& symbol);

// The live quote of a symbol with a price: by normalised key, then by the trimmed symbol, then
// the best SymbolMatcher match among the keys (a key that is a row's or record's symbol is never
// taken loosely).
std::optional<MarketQuoteTick> liveQuoteForSymbol(const TradeMarketSnapshot& snapshot, const QString& symbol);

// The names under which positions of this symbol may be recorded, without repeats.
QStringList buildTradePositionLookupSymbols(const QString& exchange, const QString& symbol, const QString& title,
                                            const MarketItem* item, const TradeMarketSnapshot* snapshot,
                                            std::optional<qint64> symbolId);

} // namespace brakenvale
