/*
 * Fills market rows from symbol settings or, where no setting is found, from sibling rows, and
 * picks the row to select by default. enrichLists drives the filling: lot sizes are backfilled in
 * the main rows first, those filled rows then serve as catalogue for the filtered rows and the
 * tabs, and each list goes through enrichItemsFromExchangeSymbols, which looks a setting up by id
 * before it walks the candidates by name. Lists are copied lazily and compared at the end, so an
 * enrichment that alters nothing returns none. The functions keep no state between calls.
 */
#include "features/market_watch/domain/market_rows_enrich.h"

#include "core/utils/date_formatter.h"
#include "features/market_watch/domain/market_spread.h"

#include <QDate>
#include <QStringView>

#include <cmath>

namespace brakenvale::market_rows_enrich {

namespace {

QString enrichNorm(const QString& text) {
    return text.trimmed().toLower();
}

// Equal, one a prefix of the other, or equal but for a trailing ".s" (both normalised).
bool enrichLooseMatch(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    // A prefix is enough, so "nifty" matches "nifty24fut" and the reverse; symbolsMatch is
    // stricter and refuses such a pair.
    if (a.startsWith(b) || b.startsWith(a))
        return true;
    const QLatin1String suffix(".s");
    return (a.endsWith(suffix) && QStringView(a).chopped(2) == b) ||
           (b.endsWith(suffix) && QStringView(b).chopped(2) == a);
}

bool enrichHasImage(const std::optional<QString>& url) {
    return url && !url->trimmed().isEmpty();
}

// A non-finite spread on the row counts as different, so it is replaced by the setting's value.
// The percentages are compared exactly, with no tolerance.
bool spreadDiffers(const MarketItem& row, const SymbolSetting& setting) {
    if (!std::isfinite(row.spreadPct) || row.spreadPct != setting.spreadPct)
        return true;
    return row.spreadIsActive != setting.spreadIsActive || row.useFloorCeiling != setting.useFloorCeiling;
}

struct SiblingIndex {
    QHash<qint64, int> byId;
    QHash<QString, int> bySymbol;
};

// Holds positions rather than copies, so an index is good only for the unchanged list it was built
// from. `insert` overwrites: of two rows with the same id or symbol, the later one is found.
SiblingIndex indexSiblings(const QList<MarketItem>& rows) {
    SiblingIndex index;
    index.byId.reserve(rows.size());
    index.bySymbol.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].symbolId && *rows[i].symbolId > 0)
            index.byId.insert(*rows[i].symbolId, i);
        const QString key = enrichNorm(rows[i].symbol);
        if (!key.isEmpty())
            index.bySymbol.insert(key, i);
    }
    return index;
}

// The row as its setting makes it; none when the setting changes nothing, so that an enrichment
// that finds every row up to date copies no row.
std::optional<MarketItem> enrichFromSetting(const MarketItem& row, const SymbolSetting& setting) {
    const QString title = setting.title.trimmed();
    const bool takesTitle = row.title.trimmed().isEmpty() && !title.isEmpty() && row.title != title;
    const QString image = setting.imageUrl.trimmed();
    // Unlike the title, which only fills a blank, a non-blank image of the setting replaces
    // whatever the row has.
    const bool takesImage = !image.isEmpty() && row.imageUrl != image;
    const bool takesId = !row.symbolId && setting.symbolId != 0;
    const bool takesLot = setting.lotSize >= 1 && row.lotSize != static_cast<qint64>(setting.lotSize);
    const std::optional<QDateTime> expiry = row.expiry ? std::nullopt : expiryFromExchangeSymbol(setting);
    const bool respread = spreadDiffers(row, setting);
    const bool takesBan = row.banned != setting.banned || row.banBy != setting.banBy;
    if (!takesTitle && !takesImage && !takesId && !takesLot && !expiry && !respread && !takesBan)
        return std::nullopt;
    MarketItem out = row;
    if (takesTitle)
        out.title = title;
    if (takesImage)
        out.imageUrl = image;
    if (takesId)
        out.symbolId = setting.symbolId;
    if (takesLot)
        out.lotSize = static_cast<qint64>(setting.lotSize);
    if (expiry)
        out.expiry = expiry;
    out.spreadPct = setting.spreadPct;
    out.spreadIsActive = setting.spreadIsActive;
    out.useFloorCeiling = setting.useFloorCeiling;
    out.banned = setting.banned;
    out.banBy = setting.banBy;
    // Only a changed spread touches the prices. The enriched row then equals a finite setting in
    // these fields, so the next pass does not spread the sell price a second time.
    if (respread) {
        out.buyPrice = maybeRoundMarketPrice(setting.spreadIsActive, setting.useFloorCeiling, row.buyPrice);
        out.ltp = maybeRoundMarketPrice(setting.spreadIsActive, setting.useFloorCeiling, row.ltp);
        if (row.sellPrice > 0) {
            // The old spread is taken off before the new one goes on: a sell price of 102 under an
            // active 2 % goes back to 102 / 1.02 = 100, and 100 is what is handed on with the
            // setting's percentage. The old spread must be read from `row`, as `out` already
            // carries the new one.
            double raw = row.sellPrice;
            if (row.spreadIsActive && row.spreadPct != 0 && std::isfinite(row.spreadPct))
                raw = raw / (1 + row.spreadPct / 100);
            out.sellPrice =
                applyMarketWatchSellSpread(setting.spreadIsActive, setting.useFloorCeiling, raw, setting.spreadPct);
        }
    }
    return out;
}

} // namespace

bool symbolsMatch(const QString& a, const QString& b) {
    const QString x = enrichNorm(a);
    const QString y = enrichNorm(b);
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    const QLatin1String suffix(".s");
    return (x.endsWith(suffix) && QStringView(x).chopped(2) == y) ||
           (y.endsWith(suffix) && QStringView(y).chopped(2) == x);
}

bool hasServerSymbols(const QList<MarketItem>& defaults, const SymbolCensus& census) {
    if (census.succeeded && census.ids.isEmpty() && census.symbols.isEmpty())
        return !defaults.isEmpty();
    return true;
}

QList<MarketItem> backfillMissingLotSizes(const QList<MarketItem>& rows, const QList<MarketItem>* catalog) {
    const QList<MarketItem>& source = catalog ? *catalog : rows;
    QHash<qint64, qint64> byId;
    QHash<QString, qint64> bySymbol;
    for (const MarketItem& row : source) {
        if (row.lotSize < 1)
            continue;
        if (row.symbolId && *row.symbolId > 0)
            byId.insert(*row.symbolId, row.lotSize);
        bySymbol.insert(enrichNorm(row.symbol), row.lotSize);
    }
    if (byId.isEmpty() && bySymbol.isEmpty())
        return rows;
    QList<MarketItem> out = rows; // shared until a row changes
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const MarketItem& row = rows[i];
        if (row.lotSize >= 1)
            continue;
        qint64 found = 0;
        // A row with an id is looked up by id alone; its symbol is not tried when the id finds
        // nothing, and the lot size then stays as it was.
        if (row.symbolId)
            found = byId.value(*row.symbolId, 0);
        else
            found = bySymbol.value(enrichNorm(row.symbol), 0);
        if (found > 0)
            out[i].lotSize = found;
    }
    return out;
}

std::optional<SymbolSetting> findSettingForMarketItem(const MarketItem& row, const QList<SymbolSetting>& candidates) {
    if (candidates.isEmpty())
        return std::nullopt;
    const QString exchange = enrichNorm(row.exchange);
    const QString symbol = enrichNorm(row.symbol);
    const QString title = enrichNorm(row.title);
    const qint64 id = row.symbolId.value_or(0);
    const SymbolSetting* best = nullptr;
    for (const SymbolSetting& candidate : candidates) {
        const QString candidateExchange = enrichNorm(candidate.exchangeName);
        // Exchanges exclude each other only when both are known; a blank on either side lets the
        // candidate through.
        if (!exchange.isEmpty() && !candidateExchange.isEmpty() && exchange != candidateExchange)
            continue;
        // An id match wins even over a name match met earlier in the walk.
        if (id > 0 && candidate.symbolId == id)
            return candidate;
        const QString candidateSymbol = enrichNorm(candidate.symbol);
        const QString candidateTitle = enrichNorm(candidate.title);
        const bool nameMatch = (!symbol.isEmpty() && symbol == candidateSymbol) ||
                               enrichLooseMatch(candidateSymbol, symbol) ||
                               (!title.isEmpty() && title == candidateTitle) ||
                               (!title.isEmpty() && enrichLooseMatch(candidateTitle, title));
        if (!nameMatch)
            continue;
        // Once the best has an image, no later name match displaces it. With matches A (no image),
        // B (image) and C (image), the result is B.
        if (!best || (best->imageUrl.trimmed().isEmpty() && !candidate.imageUrl.trimmed().isEmpty()))
            best = &candidate;
    }
    if (best)
        return *best;
    return std::nullopt;
}

std::optional<QDateTime> expiryFromExchangeSymbol(const SymbolSetting& setting) {
    const QString text = setting.expiryDate.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The application's date reader, as Symbol Info and the expiry filter read the same text.
    std::optional<QDateTime> read = DateFormatter::parseApiDate(text);
    if (!read || !read->isValid())
        return std::nullopt;
    return read;
}

QList<MarketItem> enrichItemsFromExchangeSymbols(const QList<MarketItem>& rows, const QList<MarketItem>& siblings,
                                                 const QList<SymbolSetting>& candidates) {
    if (rows.isEmpty())
        return rows;
    const SiblingIndex index = indexSiblings(siblings);
    // Settings by id, so that a row with an id costs one look-up; the walk is for name matches.
    QHash<qint64, int> settingById;
    // The first candidate with an id keeps the entry, the same preference for the earlier one as
    // in findSettingForMarketItem. Ids of 0 or less are left out, as rows are looked up here by
    // positive ids only.
    for (int i = 0; i < candidates.size(); ++i) {
        if (candidates[i].symbolId > 0 && !settingById.contains(candidates[i].symbolId))
            settingById.insert(candidates[i].symbolId, i);
    }
    QList<MarketItem> out = rows; // shared until a row changes
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const MarketItem& row = rows[i];
        std::optional<SymbolSetting> found;
        const SymbolSetting* setting = nullptr;
        if (row.symbolId && *row.symbolId > 0) {
            const auto it = settingById.constFind(*row.symbolId);
            if (it != settingById.cend()) {
                const SymbolSetting& candidate = candidates[*it];
                // Compared in place: no text is made per row.
                const QStringView a = QStringView(row.exchange).trimmed();
                const QStringView b = QStringView(candidate.exchangeName).trimmed();
                if (a.isEmpty() || b.isEmpty() || a.compare(b, Qt::CaseInsensitive) == 0)
                    setting = &candidate;
            }
        }
        // The walk also serves a row whose indexed setting is of another exchange: a later
        // candidate with the same id and the right exchange can still be found there. `found` is
        // declared outside this block because `setting` points into it.
        if (!setting) {
            found = findSettingForMarketItem(row, candidates);
            if (found)
                setting = &*found;
        }
        if (setting) {
            // `row` refers into `rows`, so writing to `out` does not disturb it: the first write
            // detaches the shared list.
            if (std::optional<MarketItem> enriched = enrichFromSetting(row, *setting))
                out[i] = std::move(*enriched);
            continue;
        }
        int sibling = -1;
        if (row.symbolId)
            sibling = index.byId.value(*row.symbolId, -1);
        // Here the symbol is tried even for a row with an id, when no sibling has that id.
        if (sibling < 0)
            sibling = index.bySymbol.value(enrichNorm(row.symbol), -1);
        if (sibling < 0)
            continue;
        const MarketItem& from = siblings[sibling];
        // Leaves before `out[i]` is touched when the sibling would change nothing, since non-const
        // access alone would detach the shared list.
        if (from.banned == row.banned && from.banBy == row.banBy &&
            (enrichHasImage(row.imageUrl) || !enrichHasImage(from.imageUrl)))
            continue;
        MarketItem& changed = out[i];
        // The ban is copied both ways, so a sibling that is not banned lifts the row's ban; the
        // image only fills a gap.
        changed.banned = from.banned;
        changed.banBy = from.banBy;
        if (!enrichHasImage(changed.imageUrl) && enrichHasImage(from.imageUrl))
            changed.imageUrl = from.imageUrl;
    }
    return out;
}

QString defaultSelectedItemId(const QList<MarketItem>& rows) {
    for (const MarketItem& row : rows) {
        if (row.hasPrice())
            return row.id;
    }
    return rows.first().id;
}

std::optional<QString> ensureDefaultSelectedRow(const QList<MarketItem>& filteredItems,
                                                const std::optional<QString>& selected) {
    if (filteredItems.isEmpty())
        return std::nullopt;
    if (selected) {
        for (const MarketItem& row : filteredItems) {
            if (row.id == *selected) {
                // A selected row without a price gives way to the default: with rows A (priced)
                // and B (unpriced, selected) the result is A. When no row has a price, the
                // selection goes to the first row.
                if (row.hasPrice())
                    return selected;
                break;
            }
        }
    }
    // The empty list was turned away above, as defaultSelectedItemId needs at least one row.
    return defaultSelectedItemId(filteredItems);
}

std::optional<EnrichedLists> enrichLists(const QList<MarketItem>& items, const QList<MarketItem>& filteredItems,
                                         const QMap<int, QList<MarketItem>>& watchlistData,
                                         const QList<SymbolSetting>& candidates) {
    const QList<MarketItem> filled = backfillMissingLotSizes(items);
    EnrichedLists out;
    out.items = enrichItemsFromExchangeSymbols(filled, items, candidates);
    out.filteredItems =
        enrichItemsFromExchangeSymbols(backfillMissingLotSizes(filteredItems, &filled), items, candidates);
    bool tabsChanged = false;
    if (!watchlistData.isEmpty()) {
        for (auto it = watchlistData.cbegin(); it != watchlistData.cend(); ++it) {
            QList<MarketItem> rows =
                enrichItemsFromExchangeSymbols(backfillMissingLotSizes(*it, &filled), items, candidates);
            // Each tab is compared with its own former rows before the move, as `rows` is spent
            // once inserted.
            tabsChanged = tabsChanged || rows != *it;
            out.watchlistData.insert(it.key(), std::move(rows));
        }
    }
    if (out.items == items && out.filteredItems == filteredItems && !tabsChanged)
        return std::nullopt;
    if (watchlistData.isEmpty())
        out.watchlistData = watchlistData;
    return out;
}

} // namespace brakenvale::market_rows_enrich
