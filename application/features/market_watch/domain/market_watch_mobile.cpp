/*
 * Plans the phone layout's edits: setting one exchange's symbols on the shown tab, copying a row
 * into a named watchlist, and finding the row to copy by its id. The functions read the state and
 * return outcomes, leaving it to the caller to store rows and deletion keys. The flags in an
 * outcome have to be read before its rows, since an ignored request returns none and an oversized
 * one still lists them.
 */
#include "features/market_watch/domain/market_watch_mobile.h"

#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_row_editing.h"
#include "features/market_watch/domain/market_watch_filters.h"

namespace brakenvale::market_watch_mobile {

namespace {

QString mobileTextKey(const QString& text) {
    return text.trimmed().toLower();
}

// Rows appended by one setExchangeSymbols call share the same nowMs, so their ids differ through
// the exchange and symbol parts alone.
QString mobileRowId(const QString& exchange, const QString& symbol, qint64 nowMs) {
    return exchange + u'_' + symbol + u'_' + QString::number(nowMs);
}

} // namespace

SetSymbolsOutcome setExchangeSymbols(const MarketWatchData& state, const QString& exchange, const QStringList& symbols,
                                     const QList<SymbolSetting>& candidates, bool appleReviewSession,
                                     const QDateTime& now, qint64 nowMs) {
    SetSymbolsOutcome out;
    // Returns before the rows are filled in, so an ignored outcome has an empty list that must not
    // be taken for an emptied tab.
    if (isMobileHiddenExchange(exchange, appleReviewSession) || isBinaryExchange(exchange)) {
        out.ignored = true;
        return out;
    }
    const bool allTab = state.selectedWatchlistIndex < 0;
    const QString exKey = mobileTextKey(exchange);
    QSet<QString> chosen;
    for (const QString& symbol : symbols)
        chosen.insert(mobileTextKey(symbol));
    // A named tab with no entry in watchlistData yet is edited from the rows currently shown.
    QList<MarketItem> source = allTab ? state.items
                                      : (state.watchlistData.contains(state.selectedWatchlistIndex)
                                             ? state.watchlistData.value(state.selectedWatchlistIndex)
                                             : state.filteredItems);
    for (const MarketItem& row : std::as_const(source)) {
        if (mobileTextKey(row.exchange) == exKey && !chosen.contains(mobileTextKey(row.symbol))) {
            out.removed.append(row);
            // The deletion keys concern the All tab alone; removing a row from a named tab records
            // none.
            if (allTab)
                out.deletedKeysAdded.insert(market_keys::rowKey(row.exchange, row.symbol));
            continue;
        }
        out.rows.append(row);
    }
    // placeholderMarketRow takes the exchange from the state's filter, which may differ from the
    // one being edited, so it is given a copy with the filter replaced.
    MarketWatchData placeholderState = state;
    placeholderState.selectedExchange = exchange;
    for (const QString& entry : symbols) {
        const QString symbol = entry.trimmed();
        if (symbol.isEmpty())
            continue;
        const QString key = symbol.toLower();
        bool present = false;
        for (const MarketItem& row : std::as_const(out.rows)) {
            if (mobileTextKey(row.exchange) == exKey && mobileTextKey(row.symbol) == key) {
                present = true;
                break;
            }
        }
        if (present)
            continue;
        MarketItem row;
        bool fromAllTab = false;
        if (!allTab) {
            // Copying the All tab's row carries over its prices and settings; only the id is new,
            // so the two rows can be told apart.
            for (const MarketItem& candidate : state.items) {
                if (mobileTextKey(candidate.exchange) == exKey && mobileTextKey(candidate.symbol) == key) {
                    row = candidate;
                    row.id = mobileRowId(candidate.exchange, candidate.symbol, nowMs);
                    fromAllTab = true;
                    break;
                }
            }
        }
        if (!fromAllTab) {
            row = market_watch_filters::placeholderMarketRow(symbol, placeholderState, candidates, now);
            // Replaces the un-numbered id that placeholderMarketRow made and restores the exchange
            // text exactly as passed in.
            row.id = mobileRowId(exchange, symbol, nowMs);
            row.exchange = exchange;
        }
        if (allTab) {
            const QString rowKey = market_keys::rowKey(exchange, symbol);
            // The key is also taken out of the added set, so one outcome never asks for the same
            // key to be both deleted and restored.
            out.deletedKeysRemoved.insert(rowKey);
            out.deletedKeysAdded.remove(rowKey);
        }
        out.rows.append(row);
        out.appended.append(row);
    }
    // Tested only when something was appended, so deselecting symbols works even on a list that is
    // already too long.
    out.limitExceeded =
        !out.appended.isEmpty() && market_row_editing::watchlistSymbolLimitExceeded(true, int(out.rows.size()));
    return out;
}

// The duplicate test comes before the limit test, so copying a row that a full watchlist already
// holds reports neither an addition nor an exceeded limit. On both early returns the rows equal
// the target.
CopyOutcome copyItemToWatchlist(const MarketItem& row, const QList<MarketItem>& target, qint64 nowMs) {
    CopyOutcome out;
    out.rows = target;
    const QString key = market_keys::rowKey(row.exchange, row.symbol);
    for (const MarketItem& held : target) {
        if (market_keys::rowKey(held.exchange, held.symbol) == key)
            return out;
    }
    if (market_row_editing::watchlistSymbolLimitExceeded(true, int(target.size()) + 1)) {
        out.limitExceeded = true;
        return out;
    }
    MarketItem copy = row;
    copy.id = mobileRowId(row.exchange, row.symbol, nowMs);
    out.rows.append(copy);
    out.added = true;
    return out;
}

std::optional<MarketItem> findRowForCopy(const MarketWatchData& state, const QString& id) {
    for (const MarketItem& row : state.filteredItems) {
        if (row.id == id)
            return row;
    }
    for (const MarketItem& row : state.items) {
        if (row.id == id)
            return row;
    }
    // Reached when neither the shown rows nor the All tab has the id, which lets a row of a named
    // tab that is not on screen be found.
    for (auto it = state.watchlistData.cbegin(); it != state.watchlistData.cend(); ++it) {
        for (const MarketItem& row : *it) {
            if (row.id == id)
                return row;
        }
    }
    return std::nullopt;
}

} // namespace brakenvale::market_watch_mobile
