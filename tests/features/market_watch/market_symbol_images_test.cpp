/*
 * Checks how an image url found on one market row reaches other rows of the same symbol. Key
 * building turns a row's id, exchange, symbol and title into lookup keys. The cache stores urls
 * under such keys and fills rows that have none, while the merging helpers do the same between two
 * lists through a key function the caller passes in. Where nothing changes, the tests expect the
 * very same shared list back, not an equal copy.
 */
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_symbol_images.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

MarketItem imageRow(const char* exchange, const char* symbol, std::optional<qint64> id, const char* title,
                    const char* url) {
    MarketItem row;
    row.id = QString::fromUtf8(symbol);
    row.exchange = QString::fromUtf8(exchange);
    row.symbol = QString::fromUtf8(symbol);
    row.symbolId = id;
    row.title = QString::fromUtf8(title);
    // An empty url leaves the optional unset, so the row counts as having no image.
    if (*url)
        row.imageUrl = QString::fromUtf8(url);
    return row;
}

TEST(MarketSymbolImages, KeysAndTheCache) {
    // Exchange text loses case, spaces, underscores and hyphens (" NSE_ F-O " gives "nsefo");
    // symbol and title are trimmed and lowercased, but the title's inner space stays.
    EXPECT_EQ(
        marketImageCacheKeys(QStringLiteral(" NSE_ F-O "), QStringLiteral(" Nifty "), 7, QStringLiteral(" Nifty 50 ")),
        (QStringList{QStringLiteral("id:7"), QStringLiteral("nsefo::nifty"), QStringLiteral("sym:nifty"),
                     QStringLiteral("title:nifty 50")}));
    // An id of 0 and an empty title add no key.
    EXPECT_EQ(marketImageCacheKeys(QStringLiteral("nse fo"), QStringLiteral("nifty"), 0, {}),
              (QStringList{QStringLiteral("nsefo::nifty"), QStringLiteral("sym:nifty")}));
    // A blank symbol drops the exchange key as well as the symbol key.
    EXPECT_TRUE(marketImageCacheKeys(QStringLiteral("NSE"), QStringLiteral(" "), 3, {}) ==
                QStringList{QStringLiteral("id:3")});

    MarketSymbolImageCache cache;
    const QList<MarketItem> withImages{imageRow("NSE", "ACC", 1, "", " https://img/acc.png "),
                                       imageRow("NSE", "TCS", 2, "", "https://img/tcs.png")};
    // The padded url does not count as a change to its row; the trimmed form shows only in what
    // the cache hands out later.
    const QList<MarketItem> same = cache.applyAll(withImages);
    EXPECT_TRUE(same.isSharedWith(withImages)); // nothing changed: the same list
    // A row of the same symbol elsewhere, without an image, takes it by symbol.
    const MarketItem filled = cache.apply(imageRow("", "acc", std::nullopt, "", ""));
    EXPECT_EQ(filled.imageUrl, QStringLiteral("https://img/acc.png"));
    // A key that misses passes the lookup on to the next.
    EXPECT_EQ(cache.lookup({QStringLiteral("nothing"), QStringLiteral("id:2")}), QStringLiteral("https://img/tcs.png"));

    SymbolSetting setting;
    setting.symbolId = 9;
    setting.imageUrl = QStringLiteral("u9");
    cache.rememberSettings({setting}); // no symbol name: only its id key
    EXPECT_EQ(cache.lookup({QStringLiteral("id:9")}), QStringLiteral("u9"));
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
}

TEST(MarketSymbolImages, MergingHelpers) {
    const MarketRowKeyOf keyOf = [](const MarketItem& row) { return market_keys::rowKey(row.exchange, row.symbol); };
    const MarketItem bare = imageRow("NSE", "ACC", 1, "", "");
    const MarketItem imaged = imageRow("nse", "acc", 1, "", "u1");
    EXPECT_EQ(withPreferredMarketImageUrl(bare, imaged).imageUrl, QStringLiteral("u1"));
    EXPECT_EQ(withPreferredMarketImageUrl(imaged, bare).imageUrl, QStringLiteral("u1"));

    const QList<MarketItem> rows{bare, imageRow("NSE", "TCS", 2, "", "")};
    const QList<MarketItem> overlaid = overlayMissingMarketImageUrls(keyOf, rows, {imaged});
    EXPECT_EQ(overlaid[0].imageUrl, QStringLiteral("u1"));
    EXPECT_EQ(overlaid[1].imageUrl, std::nullopt);
    EXPECT_TRUE(overlayMissingMarketImageUrls(keyOf, rows, {}).isSharedWith(rows));
    EXPECT_TRUE(hasMissingMarketImageUrls(rows, keyOf, {imaged}));
    // TCS still has no image, but the source has none for it, so nothing counts as missing.
    EXPECT_FALSE(hasMissingMarketImageUrls(overlaid, keyOf, {imaged}));
}

} // namespace
} // namespace brakenvale
