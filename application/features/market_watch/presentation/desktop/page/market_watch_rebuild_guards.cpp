/*
 * Decides which parts of the page must be rebuilt when the state changes, and keeps the live quote
 * subscription in step with the wanted symbols. Structure and filter tests leave prices out, so a
 * tick doesn't rebuild the table; prices take their own path, where a row is overlaid with its
 * live quote, cut down to a price slice and later written back onto a copy of the row. The
 * subscription binder remembers what was requested and what was subscribed, and releases the
 * latter when it is destroyed.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_rebuild_guards.h"

#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_quote_overlay.h"
#include "features/market_watch/presentation/live_quotes_subscription_sync.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QSet>

namespace brakenvale {

namespace {

// A success or a failure gives the rows it carries.
const MarketWatchData* unwrap(const MarketWatchState& state) {
    return loadedStateForReaders(state);
}

// An absent list equals only another absent one; absent and empty count as different.
bool sameStringList(const std::optional<QStringList>& a, const std::optional<QStringList>& b) {
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

bool sameRowStructure(const QList<MarketItem>& a, const QList<MarketItem>& b) {
    // Lists that still share one buffer are equal without looking at the rows, which is the cheap
    // case when a state was copied and its rows left alone.
    if (a.constData() == b.constData() && a.size() == b.size())
        return true;
    if (a.size() != b.size())
        return false;
    // Rows are compared position by position, so the same rows in another order count as a change.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (MarketWatchRebuildGuards::rowStructureKey(a[i]) != MarketWatchRebuildGuards::rowStructureKey(b[i]))
            return false;
    return true;
}

// Steps shared by both structure tests: a success never rebuilds, kinds that differ always do.
std::optional<bool> kindTest(const MarketWatchState& previous, const MarketWatchState& current,
                             const MarketWatchData*& a, const MarketWatchData*& b) {
    // Has to come first, since a success is skipped even when the status differs. The state after
    // it then rebuilds through the next test, unless it is a success too.
    if (current.successMessage)
        return false;
    if (previous.status != current.status || previous.successMessage)
        return true;
    a = unwrap(previous);
    b = unwrap(current);
    if (!a && !b)
        return !(previous == current);
    // Past this point both pointers are set. Callers rely on that and dereference them without a
    // test whenever no decision is returned.
    if (!a || !b)
        return true;
    return std::nullopt;
}

} // namespace

MarketWatchPriceSlice MarketWatchPriceSlice::fromItem(const MarketItem& row) {
    MarketWatchPriceSlice s;
    s.buyPrice = row.buyPrice;
    s.sellPrice = row.sellPrice;
    s.ltp = row.ltp;
    s.high = row.high;
    s.low = row.low;
    s.open = row.open;
    s.close = row.close;
    s.netChange = row.netChange;
    s.netChangePercent = row.netChangePercent;
    s.buyQty = row.buyQty;
    s.sellQty = row.sellQty;
    s.tbq = row.tbq;
    s.tsq = row.tsq;
    s.lowerCkt = row.lowerCkt;
    s.upperCkt = row.upperCkt;
    // An invalid time leaves the slice without one, which tells applySlice to keep the row's own
    // time.
    if (row.lut.isValid())
        s.lut = row.lut;
    return s;
}

// Joins the fields that make a row look different apart from its prices; a field added here makes
// its changes rebuild the table. Absent values become empty parts: id a1, symbol GOLD, exchange X,
// title Gold, lot size 100 and sequence 2, with the rest unset or zero, give
// a1|GOLD|X|Gold||false|||0|100|2|.
QString MarketWatchRebuildGuards::rowStructureKey(const MarketItem& row) {
    const QString expiry = row.expiry ? QString::number(row.expiry->toMSecsSinceEpoch()) : QString();
    return QStringList{row.id,
                       row.symbol,
                       row.exchange,
                       row.title,
                       row.symbolId ? QString::number(*row.symbolId) : QString(),
                       row.banned ? QStringLiteral("true") : QStringLiteral("false"),
                       row.banBy,
                       expiry,
                       QString::number(row.strikePrice),
                       QString::number(row.lotSize),
                       QString::number(row.sequence),
                       row.imageUrl.value_or(QString())}
        .join(QLatin1Char('|'));
}

bool MarketWatchRebuildGuards::structureChanged(const MarketWatchState& previous, const MarketWatchState& current) {
    const MarketWatchData* a = nullptr;
    const MarketWatchData* b = nullptr;
    if (const std::optional<bool> decided = kindTest(previous, current, a, b))
        return *decided;
    // Cheap fields come before the row comparison below, which may have to build a key for each
    // row. Live quotes are left out on purpose, and the two exchange lists are compared by length
    // alone.
    if (a->selectedWatchlistIndex != b->selectedWatchlistIndex || a->selectedWatchlistId != b->selectedWatchlistId ||
        a->selectedExchange != b->selectedExchange || !sameStringList(a->selectedSymbols, b->selectedSymbols) ||
        a->selectedUser != b->selectedUser || a->selectedItemId != b->selectedItemId ||
        a->selectedSpacerSlotIndex != b->selectedSpacerSlotIndex || a->deletingItemId != b->deletingItemId ||
        a->showGrid != b->showGrid || a->sortColumnId != b->sortColumnId || a->sortAscending != b->sortAscending ||
        a->exchangeSymbolsLoading != b->exchangeSymbolsLoading || a->currentPage != b->currentPage ||
        a->hasMoreItems != b->hasMoreItems || a->isLoadingMore != b->isLoadingMore ||
        a->expandedRowCounts != b->expandedRowCounts || a->tradeExchanges.size() != b->tradeExchanges.size() ||
        a->exchangeSymbols.size() != b->exchangeSymbols.size())
        return true;
    return !sameRowStructure(a->filteredItems, b->filteredItems) || !sameRowStructure(a->items, b->items);
}

bool MarketWatchRebuildGuards::filterChromeChanged(const MarketWatchState& previous, const MarketWatchState& current) {
    const MarketWatchData* a = nullptr;
    const MarketWatchData* b = nullptr;
    if (const std::optional<bool> decided = kindTest(previous, current, a, b))
        return *decided;
    // For the filter bar only the number of filtered rows matters, so a new selection or sort
    // order passes without a rebuild, while expiry and type, which the structure test ignores,
    // count here.
    return a->selectedWatchlistIndex != b->selectedWatchlistIndex || a->selectedExchange != b->selectedExchange ||
           !sameStringList(a->selectedSymbols, b->selectedSymbols) || a->selectedUser != b->selectedUser ||
           a->selectedExpiry != b->selectedExpiry || a->selectedType != b->selectedType ||
           a->exchangeSymbolsLoading != b->exchangeSymbolsLoading ||
           a->tradeExchanges.size() != b->tradeExchanges.size() ||
           a->exchangeSymbols.size() != b->exchangeSymbols.size() || a->filteredItems.size() != b->filteredItems.size();
}

// Looks only at the given symbols, so a tick for another symbol answers false. Status and messages
// play no part.
bool MarketWatchRebuildGuards::liveQuotesChangedForSymbols(const MarketWatchState& previous,
                                                           const MarketWatchState& current,
                                                           const QStringList& symbols) {
    const MarketWatchData* a = unwrap(previous);
    const MarketWatchData* b = unwrap(current);
    if (!a && !b)
        return false;
    if (!a || !b)
        return true;
    for (const QString& symbol : symbols) {
        const QString key = market_keys::liveQuoteKey(symbol);
        if (key.isEmpty())
            continue;
        const auto before = a->liveQuotesBySymbol.constFind(key);
        const auto after = b->liveQuotesBySymbol.constFind(key);
        const bool hadBefore = before != a->liveQuotesBySymbol.constEnd();
        const bool hasAfter = after != b->liveQuotesBySymbol.constEnd();
        // A quote that appears or disappears is a change as well; the values are compared only
        // when both sides have one.
        if (hadBefore != hasAfter || (hadBefore && !(*before == *after)))
            return true;
    }
    return false;
}

std::optional<MarketQuoteTick> MarketWatchRebuildGuards::quoteFor(const MarketWatchData* loaded,
                                                                  const QString& symbol) {
    if (!loaded)
        return std::nullopt;
    const QString key = market_keys::liveQuoteKey(symbol);
    if (key.isEmpty())
        return std::nullopt;
    const auto it = loaded->liveQuotesBySymbol.constFind(key);
    if (it == loaded->liveQuotesBySymbol.constEnd())
        return std::nullopt;
    return *it;
}

// A row's displayed prices come from here: the live quote for its symbol is laid over the row
// first, and the slice is taken from the result.
MarketWatchPriceSlice MarketWatchRebuildGuards::priceSlice(const MarketWatchState& state, const MarketItem& row) {
    return MarketWatchPriceSlice::fromItem(overlayQuote(row, quoteFor(unwrap(state), row.symbol)));
}

MarketItem MarketWatchRebuildGuards::applySlice(const MarketItem& row, const MarketWatchPriceSlice& slice) {
    // Works on a copy, so the caller's row and its non-price fields stay as they are.
    MarketItem out = row;
    out.buyPrice = slice.buyPrice;
    out.sellPrice = slice.sellPrice;
    out.ltp = slice.ltp;
    out.high = slice.high;
    out.low = slice.low;
    out.open = slice.open;
    out.close = slice.close;
    out.netChange = slice.netChange;
    out.netChangePercent = slice.netChangePercent;
    out.buyQty = slice.buyQty;
    out.sellQty = slice.sellQty;
    out.tbq = slice.tbq;
    out.tsq = slice.tsq;
    out.lowerCkt = slice.lowerCkt;
    out.upperCkt = slice.upperCkt;
    if (slice.lut)
        out.lut = *slice.lut;
    return out;
}

// Binder -----------------------------------------------------------------------------------

namespace {

bool sameSymbolSet(const QStringList& a, const QStringList& b) {
    if (a == b)
        return true;
    // The raw lengths are compared before the names are normalised: "Gold " and "SILVER" match
    // "silver" and "gold", but "GOLD" with "gold" doesn't match a single "GOLD".
    if (a.size() != b.size())
        return false;
    auto keys = [](const QStringList& list) {
        QSet<QString> out;
        for (const QString& s : list) {
            const QString k = s.trimmed().toLower();
            if (!k.isEmpty())
                out.insert(k);
        }
        return out;
    };
    return keys(a) == keys(b);
}

} // namespace

LiveQuotesSubscriptionBinder::LiveQuotesSubscriptionBinder(MarketWatchBloc& bloc, QObject* owner)
    : QObject(owner), m_bloc(&bloc) {}

LiveQuotesSubscriptionBinder::~LiveQuotesSubscriptionBinder() {
    // Releases what was actually subscribed, not what was last requested, and skips a bloc that is
    // gone or closed, as it can't take the event.
    if (m_bloc && !m_subscribed.isEmpty() && !m_bloc->isClosed())
        m_bloc->add(ReleaseLiveQuotesSymbolsEvent{m_subscribed});
}

void LiveQuotesSubscriptionBinder::setSymbols(const QStringList& symbols) {
    // Until something has been requested or subscribed, the comparison is skipped, so even an
    // empty first list reaches the sync.
    const bool first = m_requested.isEmpty() && m_subscribed.isEmpty();
    if (!first && sameSymbolSet(m_requested, symbols))
        return;
    m_requested = symbols;
    if (!m_bloc || m_bloc->isClosed())
        return;
    // The sync gets the previous subscription along with the new list, and what it returns is kept
    // as the base for the next call and for the release on destruction.
    m_subscribed = LiveQuotesSubscriptionSync::apply(m_bloc.data(), symbols, m_subscribed).symbols;
}

} // namespace brakenvale
