/*
 * Answers an order ticket's questions about a symbol from a snapshot of the market watch: its lot
 * size, tick size, row, live quote and the names its positions may carry. The searches go from
 * strict to loose, and a loose match is used only after the exact ones found nothing. Where a
 * function takes a row, that row's symbol, exchange and id come before the separate arguments. The
 * functions keep no state and leave the snapshot unchanged, so a result is only as fresh as the
 * snapshot passed in.
 */
#include "features/order_entry/domain/trade_symbol_resolution.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"
#include "core/utils/symbol_match.h"

#include <cmath>

#include <algorithm>

namespace brakenvale {

TradeSymbolRecord tradeSymbolRecordOf(const SymbolSetting& setting) {
    TradeSymbolRecord record;
    record.symbolId = setting.symbolId;
    record.exchangeName = setting.exchangeName;
    record.symbol = setting.symbol;
    record.title = setting.title;
    const std::optional<qint64> lotSize = checkedExactWholeNumber(setting.lotSize);
    // A lot size that is fractional, zero or negative leaves the text empty. lotSizeInt then gives
    // 0, and the lookups treat the record as having no lot size.
    if (setting.lotSize > 0 && lotSize)
        record.lotSize = QString::number(*lotSize);
    return record;
}

namespace {

bool sameExchangeName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool quoteCounts(const MarketQuoteTick& q) {
    // One price above 0 is enough; a quote with all three at 0 is treated as no quote.
    return q.bid > 0 || q.ask > 0 || q.last > 0;
}

// The first record of `records` for the symbol: by id when one is given, then by an exact
// normalised symbol on the exchange, and only when no record matches exactly, by the loose match
// (so GOLDM never takes GOLD's record because GOLD comes first). `counts` tells whether a
// record's value counts.
template <class Counts>
const TradeSymbolRecord* resolutionPickRecord(const QList<TradeSymbolRecord>& records, const QString& exchange,
                                              const QString& symbol, std::optional<qint64> symbolId, Counts counts) {
    // The id pass ignores the exchange. A record with the right id but no usable value does not
    // end the search, which goes on by name.
    if (symbolId && *symbolId > 0)
        for (const TradeSymbolRecord& r : records)
            if (r.symbolId == *symbolId && counts(r))
                return &r;
    const QString wanted = normalizeTradeSymbol(symbol);
    // Without this stop, a blank symbol would equal any record whose own symbol is blank.
    if (wanted.isEmpty())
        return nullptr;
    const QString ex = exchange.trimmed();
    bool anyExact = false;
    for (const TradeSymbolRecord& r : records) {
        if (!ex.isEmpty() && !sameExchangeName(r.exchangeName, ex))
            continue;
        if (normalizeTradeSymbol(r.symbol) != wanted)
            continue;
        // Set before the value is tested, so an exact record without a usable value still blocks
        // the loose pass. The caller then gets nothing instead of another instrument's lot or tick
        // size.
        anyExact = true;
        if (counts(r))
            return &r;
    }
    if (anyExact)
        return nullptr;
    // Every record on the exchange is offered, with or without a usable value, and only the winner
    // is tested. If the best match has no value the result is null, not the second best.
    SymbolMatcher matcher(symbol);
    for (const TradeSymbolRecord& r : records)
        if (ex.isEmpty() || sameExchangeName(r.exchangeName, ex))
            matcher.offer(int(&r - records.constData()), r.symbol);
    if (const std::optional<int> best = matcher.best(); best && counts(records[*best]))
        return &records[*best];
    return nullptr;
}

// The symbols of the exchange in their own right, so that a loose match never takes one of
// them for another: its symbol records, and the symbols of the market watch's rows.
void addTradeKnownSymbols(SymbolMatcher& matcher, const TradeMarketSnapshot& snapshot, const QString& exchange) {
    // A blank exchange switches the filter off and adds the records of every exchange.
    const QString ex = exchange.trimmed();
    for (const TradeSymbolRecord& r : snapshot.records)
        if (ex.isEmpty() || sameExchangeName(r.exchangeName, ex))
            matcher.addKnownSymbol(r.symbol);
}

qint64 lotSizeFromRows(const QList<MarketItem>& items, const QString& exchange, const QString& symbol,
                       std::optional<qint64> symbolId) {
    // Three passes, each looser than the one before: by id, by symbol on the exchange, by symbol
    // on any exchange. Rows without a lot size above 0 are passed over, and 0 tells the caller
    // that none was found. The symbols are compared without case or outer blanks, not by the
    // normalised key.
    if (symbolId && *symbolId > 0)
        for (const MarketItem& row : items)
            if (row.symbolId == symbolId && row.lotSize > 0)
                return row.lotSize;
    const QString ex = exchange.trimmed();
    for (const MarketItem& row : items)
        if (row.symbol.trimmed().compare(symbol.trimmed(), Qt::CaseInsensitive) == 0 &&
            (ex.isEmpty() || sameExchangeName(row.exchange, ex)) && row.lotSize > 0)
            return row.lotSize;
    // Reached when the exchange has no such row with a lot size; a row of the same symbol on
    // another exchange then supplies it.
    for (const MarketItem& row : items)
        if (row.symbol.trimmed().compare(symbol.trimmed(), Qt::CaseInsensitive) == 0 && row.lotSize > 0)
            return row.lotSize;
    return 0;
}

} // namespace

qint64 TradeSymbolRecord::lotSizeInt() const {
    bool ok = false;
    // Text such as "1.5", empty text and a number too large for 64 bits fail the conversion and
    // give 0.
    const qint64 v = lotSize.trimmed().toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

double TradeSymbolRecord::tickSizeDouble() const {
    // Text that is not a number counts as 0, the same answer as a tick size of 0 or less.
    const double v = realFromText(tickSize).value_or(0);
    return v > 0 ? v : 0;
}

QString normalizeTradeSymbol(const QString& symbol) {
    return SymbolMatcher::key(symbol);
}

bool symbolsLooselyMatch(const QString& a, const QString& b) {
    return SymbolMatcher::strengthOfKeys(SymbolMatcher::key(a), SymbolMatcher::key(b)) != SymbolMatcher::Strength::none;
}

std::optional<qint64> exchangeIdForName(const TradeMarketSnapshot* snapshot, const QString& exchange) {
    const QString wanted = exchange.trimmed().toLower();
    // A blank name stops here so that it cannot match an exchange stored without a name.
    if (wanted.isEmpty() || !snapshot)
        return std::nullopt;
    for (const TradeSetting& t : snapshot->tradeExchanges)
        if (t.exchangeName.trimmed().toLower() == wanted)
            return t.exchangeId;
    return std::nullopt;
}

qint64 resolveTradeLotSize(const QString& exchange, const MarketItem* item, const TradeMarketSnapshot* snapshot,
                           const QString& symbol, std::optional<qint64> contextLotSize,
                           std::optional<qint64> symbolId) {
    // A lot size the caller already knows ends the search at once, before the row or snapshot is
    // looked at.
    if (contextLotSize && *contextLotSize > 0)
        return *contextLotSize;
    const QString sym = item ? item->symbol.trimmed() : symbol.trimmed();
    const QString ex = item ? item->exchange.trimmed() : exchange.trimmed();
    const std::optional<qint64> id = item && item->symbolId ? item->symbolId : symbolId;
    // Without a symbol the snapshot is not searched, even when an id is given; only the row's own
    // lot size can still help.
    if (sym.isEmpty())
        return item && item->lotSize > 0 ? item->lotSize : 1;
    if (snapshot) {
        // The filter is the same test as the value returned, so a record found here gives a lot
        // size above 0.
        if (const TradeSymbolRecord* r = resolutionPickRecord(
                snapshot->records, ex, sym, id, [](const TradeSymbolRecord& x) { return x.lotSizeInt() > 0; }))
            return r->lotSizeInt();
    }
    if (item && item->lotSize > 0)
        return item->lotSize;
    if (snapshot)
        if (const qint64 fromRows = lotSizeFromRows(snapshot->items, ex, sym, id); fromRows > 0)
            return fromRows;
    // TradeLotQuantity trades in units at a lot size of 1, so an unknown symbol is counted unit by
    // unit.
    return 1;
}

double resolveTradeTickSize(const QString& exchange, const MarketItem* item, const TradeMarketSnapshot* snapshot,
                            const QString& symbol, std::optional<qint64> symbolId,
                            std::optional<double> contextTickSize) {
    if (contextTickSize && *contextTickSize > 0)
        return *contextTickSize;
    const QString sym = item ? item->symbol.trimmed() : symbol.trimmed();
    // A row alone is not enough here, as the tick size is read only from the context or the
    // records. The 0 means unknown, and limitStopStep then uses its own default step.
    if (sym.isEmpty() || !snapshot)
        return 0;
    const QString ex = item ? item->exchange.trimmed() : exchange.trimmed();
    const std::optional<qint64> id = item && item->symbolId ? item->symbolId : symbolId;
    const TradeSymbolRecord* r = resolutionPickRecord(
        snapshot->records, ex, sym, id, [](const TradeSymbolRecord& x) { return x.tickSizeDouble() > 0; });
    return r ? r->tickSizeDouble() : 0;
}

std::optional<MarketItem> findMarketWatchItem(const TradeMarketSnapshot& snapshot, const QString& exchange,
                                              const QString& symbol) {
    SymbolMatcher matcher(symbol);
    if (matcher.isEmpty())
        return std::nullopt;
    // The known symbols go in before the first row is offered, because the loop below reads the
    // match strength after each offer.
    addTradeKnownSymbols(matcher, snapshot, exchange);
    const QString ex = exchange.trimmed().toLower();
    // The rows on screen, then all rows, then each watchlist tab's: the first of the best match.
    QList<const QList<MarketItem>*> lists{&snapshot.filteredItems, &snapshot.items};
    // The list holds pointers into the snapshot, so no rows are copied; the tabs come in order of
    // their index.
    for (const QList<MarketItem>& tab : snapshot.watchlistData)
        lists.append(&tab);
    const MarketItem* found = nullptr;
    int index = 0;
    for (const QList<MarketItem>* list : std::as_const(lists)) {
        for (const MarketItem& row : *list) {
            if (!ex.isEmpty() && row.exchange.trimmed().toLower() != ex)
                continue;
            // The row is kept only when its offer changes the best strength. A later row that
            // matches equally well leaves the strength as it was, so the earlier list and row win.
            const SymbolMatcher::Strength before = matcher.bestStrength();
            matcher.offer(index++, row.symbol, row.title);
            if (matcher.bestStrength() != before)
                found = &row;
            // Nothing can beat an exact match, so the remaining rows and lists are skipped.
            if (matcher.hasExact())
                return *found;
        }
    }
    return found ? std::optional<MarketItem>(*found) : std::nullopt;
}

std::optional<MarketQuoteTick> liveQuoteForSymbol(const TradeMarketSnapshot& snapshot, const QString& symbol) {
    const QString key = normalizeTradeSymbol(symbol);
    if (key.isEmpty())
        return std::nullopt;
    const LiveQuoteMap& quotes = snapshot.liveQuotesBySymbol;
    // The second try finds a quote stored under the symbol as written, for instance in lower case.
    // A quote without a price does not end the search in either try.
    for (const QString& k : {key, symbol.trimmed()}) {
        const auto it = quotes.constFind(k);
        if (it != quotes.constEnd() && quoteCounts(it.value()))
            return it.value();
    }
    // No quote under the symbol's own key: the best other key with a price; a key that is the
    // symbol of a row or a record names an instrument of its own and is never taken loosely.
    SymbolMatcher matcher(symbol);
    // The exchange is left blank because the quotes are keyed by symbol alone, so the records of
    // all exchanges have to be protected from a loose match.
    addTradeKnownSymbols(matcher, snapshot, QString());
    for (const QList<MarketItem>* list : {&snapshot.filteredItems, &snapshot.items})
        for (const MarketItem& row : *list)
            matcher.addKnownSymbol(row.symbol);
    QStringList keys;
    for (auto it = quotes.constBegin(); it != quotes.constEnd(); ++it)
        if (quoteCounts(it.value()))
            keys.append(it.key());
    if (const std::optional<QString> best = matcher.bestKeyOf(keys))
        return quotes.value(*best);
    return std::nullopt;
}

QStringList buildTradePositionLookupSymbols(const QString& exchange, const QString& symbol, const QString& title,
                                            const MarketItem* item, const TradeMarketSnapshot* snapshot,
                                            std::optional<qint64> symbolId) {
    QStringList out;
    auto add = [&out](const QString& text) {
        const QString t = text.trimmed();
        // The comparison is exact, so spellings that differ only in case are both kept. The order
        // of adding is kept too: the row's names, the arguments, then the records.
        if (!t.isEmpty() && !out.contains(t))
            out.append(t);
    };
    if (item) {
        add(item->symbol);
        add(item->title);
    }
    add(symbol);
    add(title);
    if (!snapshot)
        return out;
    const std::optional<qint64> id = item && item->symbolId ? item->symbolId : symbolId;
    const QString sym = item ? item->symbol.trimmed() : symbol.trimmed();
    const QString ex = item ? item->exchange.trimmed() : exchange.trimmed();
    for (const TradeSymbolRecord& r : snapshot->records) {
        const bool byId = id && *id > 0 && r.symbolId == *id;
        const bool byName = !sym.isEmpty() && symbolsLooselyMatch(sym, r.symbol);
        if (!(byId || byName))
            continue;
        // This applies to a match by id as well, so a record of another exchange adds no names.
        if (!ex.isEmpty() && !sameExchangeName(r.exchangeName, ex))
            continue;
        add(r.symbol);
        add(r.title);
    }
    return out;
}

} // namespace brakenvale
