/*
 * Finds image addresses for market rows that lack one. Each row yields up to four keys, from the
 * most specific to the loosest, and the cache stores an address under all of them, so a later row
 * can match by whichever it shares. The free functions instead copy addresses between two lists by
 * a key the caller chooses. Throughout, a blank address counts as none, and an address already on
 * a row is not replaced by another row's.
 */
#include "features/market_watch/domain/market_symbol_images.h"

#include "features/market_watch/domain/market_keys.h"

namespace brakenvale {

// Trims first, so an address of spaces alone is treated as missing; callers test the result
// instead of the raw field.
std::optional<QString> nonEmptyMarketImageUrl(const std::optional<QString>& url) {
    if (!url)
        return std::nullopt;
    const QString trimmed = url->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// An id of 0 or below gives no key, or unrelated rows without a real id would share one image.
QString marketImageIdKey(std::optional<qint64> symbolId) {
    return symbolId && *symbolId > 0 ? QStringLiteral("id:") + QString::number(*symbolId) : QString();
}

QString marketImageExchangeSymbolKey(const QString& exchange, const QString& symbol) {
    return market_keys::rowKey(exchange, symbol);
}

// The prefixes keep the kinds of key apart in one map: a symbol "Gold" gives "sym:gold" and a
// title "Gold" gives "title:gold".
QString marketImageSymbolKey(const QString& symbol) {
    const QString part = symbol.trimmed().toLower();
    return part.isEmpty() ? QString() : QStringLiteral("sym:") + part;
}

QString marketImageTitleKey(const QString& title) {
    const QString part = title.trimmed().toLower();
    return part.isEmpty() ? QString() : QStringLiteral("title:") + part;
}

// The order is the order of preference, because lookup stops at the first hit: id, then exchange
// with symbol, then symbol alone, then title. Parts that are missing leave no key.
QStringList marketImageCacheKeys(const QString& exchange, const QString& symbol, std::optional<qint64> symbolId,
                                 const QString& title) {
    QStringList keys;
    for (const QString& key : {marketImageIdKey(symbolId), marketImageExchangeSymbolKey(exchange, symbol),
                               marketImageSymbolKey(symbol), marketImageTitleKey(title)}) {
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

QStringList marketImageCacheKeysForItem(const MarketItem& row) {
    return marketImageCacheKeys(row.exchange, row.symbol, row.symbolId, row.title);
}

MarketItem withPreferredMarketImageUrl(const MarketItem& row, const MarketItem& other) {
    if (nonEmptyMarketImageUrl(row.imageUrl))
        return row;
    const std::optional<QString> url = nonEmptyMarketImageUrl(other.imageUrl);
    if (!url)
        return row;
    MarketItem out = row;
    out.imageUrl = *url;
    return out;
}

namespace {

// The first row with a usable address wins its key. A row without one does not claim the key, so a
// later row can still supply it.
QHash<QString, QString> imagesByKey(const MarketRowKeyOf& keyOf, const QList<MarketItem>& rows) {
    QHash<QString, QString> urls;
    for (const MarketItem& row : rows) {
        const QString key = keyOf(row);
        if (key.isEmpty() || urls.contains(key))
            continue;
        if (const std::optional<QString> url = nonEmptyMarketImageUrl(row.imageUrl))
            urls.insert(key, *url);
    }
    return urls;
}

} // namespace

// Rows match by the caller's key alone. Empty keys are not put in the map, so a row without a key
// finds nothing and stays as it is.
QList<MarketItem> overlayMissingMarketImageUrls(const MarketRowKeyOf& keyOf, const QList<MarketItem>& rows,
                                                const QList<MarketItem>& sources) {
    if (rows.isEmpty() || sources.isEmpty())
        return rows;
    const QHash<QString, QString> urls = imagesByKey(keyOf, sources);
    if (urls.isEmpty())
        return rows;
    QList<MarketItem> out = rows;
    bool changed = false;
    for (MarketItem& row : out) {
        if (nonEmptyMarketImageUrl(row.imageUrl))
            continue;
        const auto it = urls.constFind(keyOf(row));
        if (it == urls.cend())
            continue;
        row.imageUrl = *it;
        changed = true;
    }
    // When nothing was filled, the caller gets its own list back, which still shares its data with
    // the original instead of being a detached copy.
    return changed ? out : rows;
}

// Tells whether the overlay would fill at least one old row from the new ones, without building a
// list. Its test must stay in step with overlayMissingMarketImageUrls.
bool hasMissingMarketImageUrls(const QList<MarketItem>& oldRows, const MarketRowKeyOf& keyOf,
                               const QList<MarketItem>& newRows) {
    if (oldRows.isEmpty() || newRows.isEmpty())
        return false;
    const QHash<QString, QString> urls = imagesByKey(keyOf, newRows);
    for (const MarketItem& row : oldRows) {
        if (!nonEmptyMarketImageUrl(row.imageUrl) && urls.contains(keyOf(row)))
            return true;
    }
    return false;
}

// A newer address replaces the one stored under the same key.
void MarketSymbolImageCache::rememberUnder(const QStringList& keys, const QString& url) {
    for (const QString& key : keys)
        m_urls.insert(key, url);
}

// Works both ways: a row with an address teaches it to the cache, and a row without one is filled
// from it. That is why it is not const.
MarketItem MarketSymbolImageCache::apply(const MarketItem& row) {
    const QStringList keys = marketImageCacheKeysForItem(row);
    if (const std::optional<QString> url = nonEmptyMarketImageUrl(row.imageUrl)) {
        rememberUnder(keys, *url);
        return row;
    }
    const std::optional<QString> found = lookup(keys);
    if (!found)
        return row;
    MarketItem out = row;
    out.imageUrl = *found;
    return out;
}

// Rows are handled in order, so a row can profit only from what was known before it or learned
// from rows ahead of it.
QList<MarketItem> MarketSymbolImageCache::applyAll(const QList<MarketItem>& rows) {
    if (rows.isEmpty())
        return rows;
    QList<MarketItem> out;
    out.reserve(rows.size());
    bool changed = false;
    for (const MarketItem& row : rows) {
        MarketItem applied = apply(row);
        changed = changed || applied.imageUrl != row.imageUrl;
        out.append(std::move(applied));
    }
    return changed ? out : rows;
}

std::optional<QString> MarketSymbolImageCache::lookup(const QStringList& keys) const {
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue;
        const auto it = m_urls.constFind(key);
        if (it != m_urls.cend())
            return *it;
    }
    return std::nullopt;
}

// Keys are trimmed but not lower-cased or prefixed here, so they must already have the form the
// key builders give, such as "sym:gold"; otherwise lookup misses them.
void MarketSymbolImageCache::rememberAll(const QHash<QString, QString>& urls) {
    for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
        const QString key = it.key().trimmed();
        const QString url = it.value().trimmed();
        if (!key.isEmpty() && !url.isEmpty())
            m_urls.insert(key, url);
    }
}

void MarketSymbolImageCache::rememberRows(const QList<MarketItem>& rows) {
    for (const MarketItem& row : rows) {
        if (const std::optional<QString> url = nonEmptyMarketImageUrl(row.imageUrl))
            rememberUnder(marketImageCacheKeysForItem(row), *url);
    }
}

void MarketSymbolImageCache::rememberSettings(const QList<SymbolSetting>& settings) {
    for (const SymbolSetting& setting : settings) {
        const std::optional<QString> url = nonEmptyMarketImageUrl(setting.imageUrl);
        if (!url)
            continue;
        // A setting's id is a plain number, so values of 0 or below are turned into a missing id
        // before the keys are made.
        const std::optional<qint64> id = setting.symbolId > 0 ? std::optional<qint64>(setting.symbolId) : std::nullopt;
        rememberUnder(marketImageCacheKeys(setting.exchangeName, setting.symbol, id, setting.title), *url);
    }
}

// Remembering comes first so that order in the list does not matter: if the first row lacks an
// image and the second, of the same symbol, has one, both end up with it. applyAll alone could
// leave the first blank.
QList<MarketItem> MarketSymbolImageCache::withRemembered(const QList<MarketItem>& rows) {
    rememberRows(rows);
    return applyAll(rows);
}

} // namespace brakenvale
