/*
 * Works out the price at which a position side is valued, from the quotes, rows and symbol
 * settings of a market watch state. A quote is sought first among the live quotes, then in a
 * priced row, and last as a bare spread without prices; the price rule then picks the bid, ask or
 * last and adds the sell spread for a short. PositionMarketQuoteLookup walks the state at each
 * call, while PositionQuoteIndex answers from hashes built once. Both must keep the same search
 * order, or the same symbol would get different prices from each.
 */
#include "features/market_watch/presentation/cmp_with_spread.h"

#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_spread.h"

#include <functional>

namespace brakenvale {

namespace {

// Calls `visit` on every row of the state (All rows, filtered rows, each tab) until it returns true.
bool cmpVisitRows(const MarketWatchData& state, const std::function<bool(const MarketItem&)>& visit) {
    // The order sets precedence, since callers stop at the first match: all rows, then filtered
    // rows, then the tabs. The index's "first row" depends on this order too.
    for (const MarketItem& row : state.items)
        if (visit(row))
            return true;
    for (const MarketItem& row : state.filteredItems)
        if (visit(row))
            return true;
    for (const QList<MarketItem>& tab : state.watchlistData)
        for (const MarketItem& row : tab)
            if (visit(row))
                return true;
    return false;
}

SpreadParams cmpRowSpread(const MarketItem& row) {
    return SpreadParams{row.spreadIsActive, row.spreadPct, row.useFloorCeiling};
}

// One positive price is enough. A live entry without one is passed over, so a priced row can
// answer instead.
bool cmpLiveHasPrice(const MarketQuoteTick& q) {
    return q.bid > 0 || q.ask > 0 || q.last > 0;
}

// A live quote with a price, completed with the symbol's settings (`settings`, asked only when
// needed): a quote that says anything of its spread (active, a percent, or prices that already
// carry it) is the market's word; only a silent one takes the symbol's settings.
MarketQuoteTick cmpCompletedQuote(const MarketQuoteTick& live, const std::function<SpreadParams()>& settings) {
    if (live.spreadIsActive || live.askIncludesSpread || live.spreadPct != 0)
        return live;
    const SpreadParams spread = settings();
    if (!spread.active && spread.percent == 0)
        return live;
    MarketQuoteTick quote;
    quote.bid = live.bid;
    quote.ask = live.ask;
    quote.last = live.last;
    quote.changePercent = live.changePercent;
    quote.receivedAt = live.receivedAt;
    quote.timestamp = live.timestamp;
    // The feed's ask goes along, so rawAskFromQuote can still return it after the settings' spread
    // is filled in.
    quote.feedAsk = live.feedAsk;
    quote.spreadIsActive = spread.active;
    quote.spreadPct = spread.percent;
    quote.useFloorCeiling = spread.rounding;
    return quote;
}

// A quote from a market row with a price: its prices carry the spread already.
MarketQuoteTick cmpRowQuote(const MarketItem& row) {
    // The row's buy price becomes the bid and its sell price the ask, because a long is valued at
    // the bid and a short at the ask. With askIncludesSpread set, apply only rounds this ask and
    // does not add the percent again.
    MarketQuoteTick quote;
    quote.bid = row.buyPrice;
    quote.ask = row.sellPrice;
    quote.last = row.ltp;
    quote.changePercent = row.netChangePercent;
    quote.spreadPct = row.spreadPct;
    quote.spreadIsActive = row.spreadIsActive;
    quote.useFloorCeiling = row.useFloorCeiling;
    quote.askIncludesSpread = true;
    quote.receivedAt = row.lut;
    return quote;
}

// No priced row: the spread alone, when it is active.
std::optional<MarketQuoteTick> cmpSpreadOnlyQuote(const SpreadParams& spread) {
    if (!spread.active)
        return std::nullopt;
    MarketQuoteTick quote;
    quote.spreadIsActive = true;
    quote.spreadPct = spread.percent;
    quote.useFloorCeiling = spread.rounding;
    return quote;
}

SpreadParams cmpSettingSpread(const SymbolSetting& setting) {
    return SpreadParams{setting.spreadIsActive, setting.spreadPct, setting.useFloorCeiling};
}

} // namespace

double CmpWithSpread::apply(bool active, bool rounding, double price, double percent, bool alreadyIncludesSpread) {
    // Written as a negation so that NaN is returned unchanged, as zero and negative prices are.
    if (!(price > 0))
        return price;
    if (alreadyIncludesSpread)
        return maybeRoundMarketPrice(active, rounding, price);
    return applyMarketWatchSellSpread(active, rounding, price, percent);
}

// Leaves alreadyIncludesSpread false even for a quote whose ask carries the spread: the flag
// describes the ask, while callers here pass the last price or a fallback.
double CmpWithSpread::applyFromQuote(const MarketQuoteTick& quote, double price) {
    return apply(quote.spreadIsActive, quote.useFloorCeiling, price, quote.spreadPct);
}

// A short takes the ask, then the last price with the spread added; a long takes the bid, then the
// last price, just as quoted. Nothing is returned when neither price is positive, and the caller
// then uses its fallback.
std::optional<double> CmpWithSpread::fromQuote(const MarketQuoteTick& quote, bool isShort) {
    if (isShort) {
        if (quote.ask > 0)
            return apply(quote.spreadIsActive, quote.useFloorCeiling, quote.ask, quote.spreadPct,
                         quote.askIncludesSpread);
        if (quote.last > 0)
            return applyFromQuote(quote, quote.last);
        return std::nullopt;
    }
    if (quote.bid > 0)
        return quote.bid;
    if (quote.last > 0)
        return quote.last;
    return std::nullopt;
}

// Prefers the ask the feed sent. Otherwise the percent is divided out of an ask that carries it:
// 102 at 2 percent gives 102 / 1.02 = 100. An ask that was rounded after the spread comes back
// only approximately.
double CmpWithSpread::rawAskFromQuote(const MarketQuoteTick& quote) {
    if (quote.ask > 0 && quote.feedAsk > 0)
        return quote.feedAsk;
    if (quote.ask > 0 && quote.askIncludesSpread && quote.spreadIsActive && quote.spreadPct != 0) {
        const double divisor = 1 + quote.spreadPct / 100;
        // A percent of -100 makes the divisor 0; the ask is then returned as it is.
        if (divisor != 0)
            return quote.ask / divisor;
    }
    return quote.ask;
}

// A usable quote decides first, and if it has no price for this side, its spread is still applied
// to a short's fallback. Without a usable quote, a short's fallback takes the spread found by
// spreadFor. The symbol id matters only in that last step, as quotes are found by name; a long's
// fallback is returned unchanged.
double CmpWithSpread::resolve(const MarketWatchState& state, const QString& symbol, bool isShort, double fallback,
                              std::optional<qint64> symbolId) {
    const std::optional<MarketQuoteTick> quote = PositionMarketQuoteLookup::quoteForSymbol(state, symbol);
    if (quote && quote->isUsable()) {
        if (const std::optional<double> price = fromQuote(*quote, isShort))
            return *price;
        return isShort ? applyFromQuote(*quote, fallback) : fallback;
    }
    if (!isShort)
        return fallback;
    const SpreadParams spread = PositionMarketQuoteLookup::spreadFor(state, symbol, symbolId);
    return apply(spread.active, spread.rounding, fallback, spread.percent);
}

// The sign of the net quantity picks the side: -5 is short, and 0 is valued as a long.
double CmpWithSpread::forPosition(const MarketWatchState& state, const QString& symbol, std::optional<qint64> symbolId,
                                  double fallback, double netQuantity) {
    return resolve(state, symbol, netQuantity < 0, fallback, symbolId);
}

// The position's own percent replaces the quote's, so a short starts from the raw ask. If an ask
// of 102 carries 2 percent and the position has 3, the 3 percent goes on 100, not on 102.
double CmpWithSpread::fromLiveWithPositionSpread(bool isShort, const std::optional<MarketQuoteTick>& quote,
                                                 bool rounding, double fallback, double positionPercent) {
    // A percent of 0 means the position has no spread, and the rounding call below is told so as
    // well.
    const bool active = positionPercent != 0;
    if (isShort) {
        if (quote && quote->ask > 0)
            return apply(active, rounding, rawAskFromQuote(*quote), positionPercent);
        const double base = quote && quote->last > 0 ? quote->last : fallback;
        return apply(active, rounding, base, positionPercent);
    }
    double base = fallback;
    if (quote && quote->bid > 0)
        base = quote->bid;
    else if (quote && quote->last > 0)
        base = quote->last;
    return maybeRoundMarketPrice(active, rounding, base);
}

std::optional<MarketQuoteTick> PositionMarketQuoteLookup::quoteForSymbol(const MarketWatchState& state,
                                                                         const QString& symbol) {
    const MarketWatchData* loaded = loadedStateForReaders(state);
    if (!loaded)
        return std::nullopt;
    const QString key = market_keys::liveQuoteKey(symbol);
    if (key.isEmpty())
        return std::nullopt;
    const auto found = loaded->liveQuotesBySymbol.constFind(key);
    if (found != loaded->liveQuotesBySymbol.cend() && cmpLiveHasPrice(*found))
        return cmpCompletedQuote(*found, [&] { return spreadFor(state, symbol); });
    std::optional<MarketQuoteTick> fromRow;
    cmpVisitRows(*loaded, [&](const MarketItem& row) {
        // Rows without a price are skipped rather than ending the search, so a later row or tab
        // with the same symbol can still supply one.
        if (!row.hasPrice() || market_keys::liveQuoteKey(row.symbol) != key)
            return false;
        fromRow = cmpRowQuote(row);
        return true;
    });
    if (fromRow)
        return fromRow;
    return cmpSpreadOnlyQuote(spreadFor(state, symbol));
}

// Searches by id first, when a positive one is given, and then by normalised name; each time rows
// come before symbol settings. An id that matches nothing falls through to the name.
SpreadParams PositionMarketQuoteLookup::spreadFor(const MarketWatchState& state, const QString& symbol,
                                                  std::optional<qint64> symbolId) {
    const MarketWatchData* loaded = loadedStateForReaders(state);
    if (!loaded)
        return {};
    std::optional<SpreadParams> found;
    if (symbolId && *symbolId > 0) {
        cmpVisitRows(*loaded, [&](const MarketItem& row) {
            if (row.symbolId != symbolId)
                return false;
            found = cmpRowSpread(row);
            return true;
        });
        // The first matching row settles the answer even when its spread is inactive; the settings
        // are not asked to improve on it.
        if (found)
            return *found;
        for (const SymbolSetting& setting : loaded->exchangeSymbols)
            if (setting.symbolId == *symbolId)
                return SpreadParams{setting.spreadIsActive, setting.spreadPct, setting.useFloorCeiling};
    }
    // Symbols and titles compare in their normalised form (every blank removed), so a title
    // written in two words finds the symbol written as one; no symbol has no settings.
    const QString key = market_keys::liveQuoteKey(symbol);
    if (key.isEmpty())
        return {};
    cmpVisitRows(*loaded, [&](const MarketItem& row) {
        if (market_keys::liveQuoteKey(row.symbol) != key)
            return false;
        found = cmpRowSpread(row);
        return true;
    });
    if (found)
        return *found;
    for (const SymbolSetting& setting : loaded->exchangeSymbols)
        if (market_keys::liveQuoteKey(setting.symbol) == key || market_keys::liveQuoteKey(setting.title) == key)
            return cmpSettingSpread(setting);
    return {};
}

PositionQuoteIndex::PositionQuoteIndex(MarketWatchState state) : m_state(std::move(state)) {
    // Must read m_state, since the parameter has been moved from. The hashes below keep pointers
    // to rows of this data, so m_state must not change after construction.
    m_loaded = loadedStateForReaders(m_state);
    if (!m_loaded)
        return;
    // The visitor returns false each time, so the walk covers all rows. The contains checks keep
    // the first row per key, which is the one the direct look-up would stop at.
    cmpVisitRows(*m_loaded, [&](const MarketItem& row) {
        const QString key = market_keys::liveQuoteKey(row.symbol);
        if (key.isEmpty())
            return false;
        if (!m_firstRow.contains(key))
            m_firstRow.insert(key, &row);
        if (row.hasPrice() && !m_firstPricedRow.contains(key))
            m_firstPricedRow.insert(key, &row);
        return false;
    });
    // Inserting the symbol and then the title of each setting, without overwriting, gives the
    // first setting that matches by either name, as spreadFor does.
    for (const SymbolSetting& setting : m_loaded->exchangeSymbols)
        for (const QString& name : {setting.symbol, setting.title})
            if (const QString key = market_keys::liveQuoteKey(name); !key.isEmpty() && !m_settings.contains(key))
                m_settings.insert(key, cmpSettingSpread(setting));
}

std::shared_ptr<const PositionQuoteIndex> PositionQuoteIndex::withQuotesOfItsOwn() const {
    if (!m_loaded)
        return std::make_shared<const PositionQuoteIndex>(MarketWatchState{});
    // The copy goes through the constructor again, so the new index's row pointers refer to its
    // own data and not to this one's.
    MarketWatchData own = *m_loaded;
    own.liveQuotesBySymbol = LiveQuoteMap(m_loaded->liveQuotesBySymbol.toHash());
    return std::make_shared<const PositionQuoteIndex>(loadedMarketWatch(std::move(own)));
}

SpreadParams PositionQuoteIndex::spreadFor(const QString& symbol) const {
    const QString key = market_keys::liveQuoteKey(symbol);
    if (!m_loaded || key.isEmpty())
        return {};
    // A missing key gives a null pointer here and default spread parameters below, so no separate
    // check is needed.
    if (const MarketItem* row = m_firstRow.value(key))
        return cmpRowSpread(*row);
    return m_settings.value(key);
}

// Follows the same order as PositionMarketQuoteLookup::quoteForSymbol; change the two together.
std::optional<MarketQuoteTick> PositionQuoteIndex::quoteForSymbol(const QString& symbol) const {
    const QString key = market_keys::liveQuoteKey(symbol);
    if (!m_loaded || key.isEmpty())
        return std::nullopt;
    const auto found = m_loaded->liveQuotesBySymbol.constFind(key);
    if (found != m_loaded->liveQuotesBySymbol.cend() && cmpLiveHasPrice(*found))
        return cmpCompletedQuote(*found, [&] { return spreadFor(symbol); });
    if (const MarketItem* row = m_firstPricedRow.value(key))
        return cmpRowQuote(*row);
    return cmpSpreadOnlyQuote(spreadFor(symbol));
}

} // namespace brakenvale
