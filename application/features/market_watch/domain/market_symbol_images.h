#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

// The trimmed URL when it is not blank.
std::optional<QString> nonEmptyMarketImageUrl(const std::optional<QString>& url);

// Image cache keys of a symbol in look-up order, blank ones left out: "id:" and the symbol id
// (above 0), the row key, "sym:" and the symbol part, "title:" and the lower-case title.
QStringList marketImageCacheKeys(const QString& exchange, const QString& symbol, std::optional<qint64> symbolId,
                                 const QString& title);
QStringList marketImageCacheKeysForItem(const MarketItem& row);
QString marketImageIdKey(std::optional<qint64> symbolId);
QString marketImageExchangeSymbolKey(const QString& exchange, const QString& symbol);
QString marketImageSymbolKey(const QString& symbol);
QString marketImageTitleKey(const QString& title);

using MarketRowKeyOf = std::function<QString(const MarketItem&)>;

// The row when its image is usable, else with the other row's usable image, else the row.
MarketItem withPreferredMarketImageUrl(const MarketItem& row, const MarketItem& other);
// Rows without an image take the first usable one of a source row of their key.
QList<MarketItem> overlayMissingMarketImageUrls(const MarketRowKeyOf& keyOf, const QList<MarketItem>& rows,
                                                const QList<MarketItem>& sources);
// Whether some old row without an image would get one from the new rows.
bool hasMissingMarketImageUrls(const QList<MarketItem>& oldRows, const MarketRowKeyOf& keyOf,
                               const QList<MarketItem>& newRows);

// The market watch's in-memory image cache: image cache key to image URL. Owned by the state
// holder; emptied at the session reset.
class MarketSymbolImageCache {
public:
    // A row with a usable image records it under all its keys; one without takes the first found.
    MarketItem apply(const MarketItem& row);
    // The same list (shared, not copied) when no row changed.
    QList<MarketItem> applyAll(const QList<MarketItem>& rows);
    std::optional<QString> lookup(const QStringList& keys) const;
    QHash<QString, QString> snapshot() const { return m_urls; }
    void rememberAll(const QHash<QString, QString>& urls);
    void rememberRows(const QList<MarketItem>& rows);
    void rememberSettings(const QList<SymbolSetting>& settings);
    // Remembers the rows' images, then fills the rows that lack one.
    QList<MarketItem> withRemembered(const QList<MarketItem>& rows);
    void clear() { m_urls.clear(); }
    int size() const { return int(m_urls.size()); }

private:
    void rememberUnder(const QStringList& keys, const QString& url);

    QHash<QString, QString> m_urls;
};

} // namespace brakenvale
