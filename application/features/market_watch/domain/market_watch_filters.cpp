/*
 * Decides which market rows a tab shows and what a symbol selection does to them, taking the state
 * by const reference and returning new lists for the caller to store. A selection first passes
 * through the option-chain merge, which keeps symbols the dropdown is hiding. Only then are
 * deselected rows taken out, placeholder rows inserted and the total checked, so a symbol that is
 * merely filtered from view is not mistaken for a deselected one. Symbols are compared as trimmed,
 * lower-case text, and a negative watchlist index means the All tab.
 */
#include "features/market_watch/domain/market_watch_filters.h"

#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_enrich.h"

#include <QDate>
#include <QSet>

#include <algorithm>

namespace brakenvale::market_watch_filters {

namespace {

// Both sides of a comparison must pass through this, so that " Gold " and "GOLD" both meet as
// "gold". Blank text gives an empty key.
QString filterTextKey(const QString& text) {
    return text.trimmed().toLower();
}

int filterIndexOfId(const QList<MarketItem>& rows, const QString& id) {
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].id == id)
            return i;
    }
    return -1;
}

// New rows go directly below the selected row: with the selection at index 2 the result is 3.
// Without a selection, or when the selected id is no longer among the rows, the result is the row
// count, which turns the insert into an append.
int filterInsertionPoint(const QList<MarketItem>& rows, const std::optional<QString>& selectedId) {
    if (selectedId) {
        const int at = filterIndexOfId(rows, *selectedId);
        if (at >= 0)
            return at + 1;
    }
    return int(rows.size());
}

// Order and duplicates are kept; a repeated symbol is dropped later by the presence check in
// applySymbolSelection.
QStringList filterCleanSelection(const QStringList& symbols) {
    QStringList out;
    for (const QString& symbol : symbols) {
        const QString trimmed = symbol.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

// Only the calendar date is kept, so the time of day plays no part when the dropdown compares
// expiries.
std::optional<QDate> filterSettingExpiryDate(const SymbolSetting& setting) {
    const std::optional<QDateTime> expiry = market_rows_enrich::expiryFromExchangeSymbol(setting);
    if (!expiry)
        return std::nullopt;
    return expiry->date();
}

} // namespace

QList<MarketItem> applyFilters(const QList<MarketItem>& rows, int selectedWatchlistIndex, bool appleReviewSession) {
    QList<MarketItem> shown;
    shown.reserve(rows.size());
    for (const MarketItem& row : rows) {
        if (isMobileHiddenExchange(row.exchange, appleReviewSession))
            continue;
        // A named watchlist keeps its binary rows, as long as the check above did not hide them.
        if (selectedWatchlistIndex < 0 && isBinaryExchange(row.exchange))
            continue;
        shown.append(row);
    }
    return shown;
}

QList<MarketItem> pruneItemsForExchangeSymbols(const QList<MarketItem>& rows, const QString& exchange,
                                               const QList<SymbolSetting>& symbols) {
    const QString key = market_keys::exchangeKey(exchange);
    if (key.isEmpty())
        return rows;
    QSet<qint64> ids;
    QSet<QString> names;
    for (const SymbolSetting& s : symbols) {
        ids.insert(s.symbolId);
        names.insert(filterTextKey(s.symbol));
    }
    QList<MarketItem> kept;
    kept.reserve(rows.size());
    for (const MarketItem& row : rows) {
        // Rows of other exchanges are kept before the empty-list test below, so an empty symbol
        // list clears this exchange alone.
        if (market_keys::exchangeKey(row.exchange) != key) {
            kept.append(row);
            continue;
        }
        if (symbols.isEmpty())
            continue;
        // Either match is enough: a row whose symbol text changed stays by its id, and a row
        // without an id stays by its symbol.
        if ((row.symbolId && ids.contains(*row.symbolId)) || names.contains(filterTextKey(row.symbol)))
            kept.append(row);
    }
    return kept;
}

QStringList cePeVisibleDropdownSymbolKeys(const MarketWatchData& state) {
    QStringList keys;
    for (const SymbolSetting& setting : state.exchangeSymbols) {
        if (state.selectedExpiry) {
            // Once an expiry is chosen, a setting whose expiry cannot be determined counts as
            // hidden.
            const std::optional<QDate> date = filterSettingExpiryDate(setting);
            if (!date || *date != state.selectedExpiry->date())
                continue;
        }
        if (!matchesCePeOptionType(setting.symbol, state.selectedType))
            continue;
        const QString key = filterTextKey(setting.symbol);
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

QStringList mergeCePeDropdownSelection(const MarketWatchData& state, const QStringList& selection) {
    if (!isCePeExchange(state.selectedExchange) || (!state.selectedType && !state.selectedExpiry))
        return selection;
    const QStringList visible = cePeVisibleDropdownSymbolKeys(state);
    if (visible.isEmpty())
        return selection;
    const QList<MarketItem> tabRows =
        state.selectedWatchlistIndex < 0 ? state.items : state.watchlistData.value(state.selectedWatchlistIndex);
    const QString exchangeKey = filterTextKey(state.selectedExchange.value_or(QString()));
    // Rows of other exchanges are left out because applySymbolSelection removes rows of the
    // selected exchange only, so they need no protection here.
    QStringList tabSymbols;
    for (const MarketItem& row : tabRows) {
        if (filterTextKey(row.exchange) == exchangeKey)
            tabSymbols.append(row.symbol);
    }
    return retainHiddenCePeWatchlistSymbols(tabSymbols, visible, selection);
}

// Builds the row in layers: identity from the symbol and the exchange filter, then static data
// from the setting, then prices from the live quote. A layer that is not found leaves its fields
// at their defaults.
MarketItem placeholderMarketRow(const QString& symbol, const MarketWatchData& state,
                                const QList<SymbolSetting>& candidates, const QDateTime& now) {
    MarketItem row;
    row.symbol = symbol.trimmed();
    row.exchange = state.selectedExchange.value_or(QString()).trimmed();
    const QString lower = row.symbol.toLower();
    // Points into the caller's candidates, so it is valid for this call only. The first match wins
    // when several candidates share a symbol.
    const SymbolSetting* setting = nullptr;
    for (const SymbolSetting& candidate : candidates) {
        if (filterTextKey(candidate.symbol) == lower) {
            setting = &candidate;
            break;
        }
    }
    const auto quote = state.liveQuotesBySymbol.constFind(market_keys::liveQuoteKey(row.symbol));
    const MarketQuoteTick* tick = quote != state.liveQuotesBySymbol.cend() ? &*quote : nullptr;

    // Gives "ALL_GOLD" for GOLD without an exchange filter. On a named tab applySymbolSelection
    // replaces this id with a numbered one.
    row.id = (row.exchange.isEmpty() ? QStringLiteral("ALL") : row.exchange) + u'_' + row.symbol;
    if (setting) {
        row.title = setting->title.trimmed();
        const QString image = setting->imageUrl.trimmed();
        if (!image.isEmpty())
            row.imageUrl = image;
        if (setting->symbolId != 0)
            row.symbolId = setting->symbolId;
        // A lot size below 1 is stored as 0.
        row.lotSize = setting->lotSize >= 1 ? static_cast<qint64>(setting->lotSize) : 0;
        row.banned = setting->banned;
        row.banBy = setting->banBy;
        row.expiry = market_rows_enrich::expiryFromExchangeSymbol(*setting);
    }
    if (tick) {
        // Negative prices and NaN both become 0, because neither passes the comparison. The change
        // values below bypass this since a fall is legitimately negative.
        auto positive = [](double value) { return value > 0 ? value : 0; };
        row.buyPrice = positive(tick->bid);
        row.sellPrice = positive(tick->ask);
        row.ltp = positive(tick->last);
        row.high = positive(tick->high);
        row.low = positive(tick->low);
        row.open = positive(tick->open);
        row.close = positive(tick->close);
        row.buyQty = tick->buyQty;
        row.sellQty = tick->sellQty;
        row.tbq = tick->totalBuyQty;
        row.tsq = tick->totalSellQty;
        row.netChange = tick->change;
        row.netChangePercent = tick->changePercent;
    }
    row.lut = tick && tick->timestamp ? *tick->timestamp : now;
    // A quote counts as carrying spread data when at least one of these three signs is set;
    // otherwise the setting supplies it. The three spread fields are taken from one source
    // together, so a percentage from the quote is never paired with a flag from the setting.
    if (tick && (tick->spreadIsActive || tick->spreadPct != 0 || tick->askIncludesSpread)) {
        row.spreadPct = tick->spreadPct;
        row.spreadIsActive = tick->spreadIsActive;
        row.useFloorCeiling = tick->useFloorCeiling;
    } else if (setting) {
        row.spreadPct = setting->spreadPct;
        row.spreadIsActive = setting->spreadIsActive;
        row.useFloorCeiling = setting->useFloorCeiling;
    }
    return row;
}

// Computes the new rows without applying them, so the caller can still turn the outcome down when
// limitExceeded is set.
SymbolSelectionOutcome applySymbolSelection(const MarketWatchData& state, const QStringList& symbols,
                                            const QList<SymbolSetting>& candidates, const QDateTime& now,
                                            qint64 nowMs) {
    SymbolSelectionOutcome out;
    const QStringList selection = mergeCePeDropdownSelection(state, filterCleanSelection(symbols));
    if (!selection.isEmpty())
        out.selectedSymbols = selection;
    QSet<QString> selected;
    for (const QString& symbol : selection)
        selected.insert(filterTextKey(symbol));
    const QString exchange = state.selectedExchange.value_or(QString()).trimmed();
    const QString exchangeKey = filterTextKey(exchange);
    const bool allTab = state.selectedWatchlistIndex < 0;

    // The All tab reports a change even when no row moves, unlike a named tab. With the binary
    // exchange selected it stops here, as that exchange has no rows on this tab.
    if (allTab) {
        out.rows = excludeBinaryExchangeItems(state.items);
        out.changed = true;
        if (isBinaryExchange(exchange))
            return out;
    } else {
        out.rows = state.watchlistData.value(state.selectedWatchlistIndex);
    }

    // Without an exchange filter nothing is removed, since it is unknown which rows the selection
    // speaks for.
    if (!exchangeKey.isEmpty()) {
        QSet<QString> removedIds;
        QList<MarketItem> kept;
        for (const MarketItem& row : std::as_const(out.rows)) {
            if (filterTextKey(row.exchange) == exchangeKey && !selected.contains(filterTextKey(row.symbol))) {
                out.removed.append(row);
                removedIds.insert(row.id);
                continue;
            }
            kept.append(row);
        }
        if (!allTab && !removedIds.isEmpty()) {
            // Every row sharing a removed row's id goes with it.
            kept.erase(std::remove_if(kept.begin(), kept.end(),
                                      [&removedIds](const MarketItem& r) { return removedIds.contains(r.id); }),
                       kept.end());
            out.changed = true;
        }
        out.rows = kept;
    }

    // Must be worked out after the removal, which shifts the indices and may have taken the
    // selected row itself.
    int insertAt = filterInsertionPoint(out.rows, state.selectedItemId);
    // The All tab accepts only symbols from the exchange's loaded list. While that list is empty
    // the test is skipped, so that a selection is not discarded wholesale.
    QSet<QString> known;
    if (allTab) {
        for (const SymbolSetting& s : state.exchangeSymbols)
            known.insert(filterTextKey(s.symbol));
    }
    for (const QString& entry : selection) {
        const QString key = filterTextKey(entry);
        if (key.isEmpty())
            continue;
        if (allTab && !known.isEmpty() && !known.contains(key))
            continue;
        bool present = false;
        for (const MarketItem& row : std::as_const(out.rows)) {
            // On the All tab without an exchange filter, a row of the same symbol on whichever
            // exchange counts as present.
            if (filterTextKey(row.symbol) == key &&
                ((allTab && exchangeKey.isEmpty()) || filterTextKey(row.exchange) == exchangeKey)) {
                present = true;
                break;
            }
        }
        if (present)
            continue;
        MarketItem row = placeholderMarketRow(entry, state, candidates, now);
        // The count of rows added so far keeps ids apart within one call: with nowMs 5000 the
        // first new row ends in 5000 and the second in 5001.
        if (!allTab)
            row.id = row.exchange + u'_' + entry.trimmed() + u'_' + QString::number(nowMs + out.added.size());
        // Advancing the position keeps the selection's order: below a selected row at index 2, new
        // rows land at 3, 4 and so on.
        out.rows.insert(insertAt++, row);
        out.added.append(row);
        out.changed = true;
    }
    // Exactly 100 rows pass. A tab already over the limit can still be reduced, because the test
    // needs at least one added row.
    out.limitExceeded = !out.added.isEmpty() && out.rows.size() > 100;
    return out;
}

} // namespace brakenvale::market_watch_filters
