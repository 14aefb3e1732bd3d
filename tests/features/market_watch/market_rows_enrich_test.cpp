/*
 * Checks how market watch rows are completed from symbol settings and from other rows of the same
 * symbol. A setting is looked up for a row first; its lot size, title, image, expiry, ban and
 * spread then flow into a copy of the row, and without a setting a sibling row supplies what it
 * can. Prices change only when the spread does. The whole-list step applies this to the full,
 * filtered and per-tab lists together.
 */
#include "features/market_watch/domain/market_rows_enrich.h"
#include "tests/features/market_watch/market_rows_for_test.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace market_rows_enrich;
using market_watch_test::idRow;

SymbolSetting enrichSetting(qint64 id, const char* exchange, const char* symbol) {
    SymbolSetting s;
    s.symbolId = id;
    s.exchangeName = QString::fromUtf8(exchange);
    s.symbol = QString::fromUtf8(symbol);
    return s;
}

TEST(MarketRowsEnrich, SymbolMatchAndServerSymbols) {
    EXPECT_TRUE(symbolsMatch(QStringLiteral("reliance.s"), QStringLiteral("RELIANCE")));
    EXPECT_TRUE(symbolsMatch(QStringLiteral(" Gold "), QStringLiteral("gold")));
    EXPECT_FALSE(symbolsMatch(QStringLiteral("reliance"), QStringLiteral("relianc")));
    // Two blank symbols do not match here, unlike in market_keys::symbolsMatch, so rows without a
    // symbol are not taken for each other.
    EXPECT_FALSE(symbolsMatch(QString(), QString()));

    // An empty census proves that the server has no symbols only if the request succeeded. After a
    // failed one the answer stays true, because nothing is known; existing rows also settle it as
    // true.
    SymbolCensus empty;
    empty.succeeded = true;
    EXPECT_FALSE(hasServerSymbols({}, empty));
    EXPECT_TRUE(hasServerSymbols({idRow("1", "NSE", "A")}, empty));
    SymbolCensus failed;
    EXPECT_TRUE(hasServerSymbols({}, failed));
}

TEST(MarketRowsEnrich, LotSizesAndSettings) {
    MarketItem withId = idRow("1", "NSE", "ACC");
    withId.symbolId = 5;
    MarketItem known = idRow("2", "NSE", "ACC");
    known.symbolId = 5;
    known.lotSize = 25;
    MarketItem bySymbol = idRow("3", "MCX", "gold ");
    MarketItem goldKnown = idRow("4", "MCX", "GOLD");
    goldKnown.lotSize = 100;
    // The first row takes 25 from the row with the same symbol id 5. The third has no id and takes
    // 100 by exchange and symbol, where "gold " equals "GOLD".
    const QList<MarketItem> filled = backfillMissingLotSizes({withId, known, bySymbol, goldKnown});
    EXPECT_EQ(filled[0].lotSize, 25);
    EXPECT_EQ(filled[2].lotSize, 100);

    // A setting whose spread is the row's leaves its prices; a new spread re-spreads the ask.
    MarketItem priced = idRow("9", "NSE", "INFY");
    priced.symbolId = 9;
    priced.buyPrice = 100.4;
    priced.sellPrice = 110;
    priced.ltp = 100.6;
    priced.spreadIsActive = true;
    priced.spreadPct = 10;
    SymbolSetting same = enrichSetting(9, "NSE", "INFY");
    same.spreadIsActive = true;
    same.spreadPct = 10;
    same.lotSize = 50;
    same.title = QStringLiteral("Infosys");
    same.imageUrl = QStringLiteral(" https://img/infy.png ");
    same.expiryDate = QStringLiteral("2026-12-31");
    same.banned = true;
    same.banBy = QStringLiteral("exchange");
    // Spread 10 on both sides keeps even the unrounded 100.4, while the other fields are still
    // filled in and the image address is trimmed.
    const MarketItem kept = enrichItemsFromExchangeSymbols({priced}, {priced}, {same}).first();
    EXPECT_EQ(kept.sellPrice, 110);
    EXPECT_EQ(kept.buyPrice, 100.4);
    EXPECT_EQ(kept.lotSize, 50);
    EXPECT_EQ(kept.title, QStringLiteral("Infosys"));
    EXPECT_EQ(kept.imageUrl, QStringLiteral("https://img/infy.png"));
    ASSERT_TRUE(kept.expiry);
    EXPECT_EQ(kept.expiry->date(), QDate(2026, 12, 31));
    EXPECT_TRUE(kept.banned);
    // Every form Symbol Info reads gives the row the same day.
    for (const char* text : {"2026-12-31T00:00:00Z", "31/12/2026", "2026-12-31 09:15:00"}) {
        SCOPED_TRACE(text);
        same.expiryDate = QString::fromLatin1(text);
        const MarketItem dated = enrichItemsFromExchangeSymbols({priced}, {priced}, {same}).first();
        ASSERT_TRUE(dated.expiry);
        EXPECT_EQ(dated.expiry->date(), QDate(2026, 12, 31));
    }
    // Put back because the next setting is copied from this one.
    same.expiryDate = QStringLiteral("2026-12-31");

    SymbolSetting wider = same;
    wider.spreadPct = 20;
    wider.useFloorCeiling = true;
    // The ask is first freed of the old spread, 110 / 1.10 = 100, and then given the new one, 100
    // * 1.20 = 120. Applying 20 % to 110 directly would stack both spreads and give 132.
    const MarketItem respread = enrichItemsFromExchangeSymbols({priced}, {priced}, {wider}).first();
    EXPECT_EQ(respread.buyPrice, 100); // rounded by the setting's rule
    EXPECT_EQ(respread.ltp, 101);
    EXPECT_EQ(respread.sellPrice, 120); // 110 freed of 10 %, then given 20 %
    EXPECT_EQ(respread.spreadPct, 20);

    // No setting: the ban and image of the sibling row of the symbol.
    MarketItem sibling = idRow("s", "NSE", "TCS");
    sibling.banned = true;
    sibling.banBy = QStringLiteral("broker");
    sibling.imageUrl = QStringLiteral("https://img/tcs.png");
    // The settings list is empty, so the sibling is the only source; it is found although the
    // symbols differ in case.
    const MarketItem fromSibling = enrichItemsFromExchangeSymbols({idRow("t", "NSE", "tcs")}, {sibling}, {}).first();
    EXPECT_TRUE(fromSibling.banned);
    EXPECT_EQ(fromSibling.imageUrl, QStringLiteral("https://img/tcs.png"));

    // A blank title never matches a setting whose title is blank; another exchange never matches.
    EXPECT_FALSE(findSettingForMarketItem(idRow("x", "NSE", "ZZZ"), {enrichSetting(1, "NSE", "QQQ")}));
    EXPECT_FALSE(findSettingForMarketItem(idRow("x", "NSE", "QQQ"), {enrichSetting(1, "MCX", "QQQ")}));
    // A later name match wins only with an image the first lacks.
    SymbolSetting imaged = enrichSetting(2, "NSE", "QQQ");
    imaged.imageUrl = QStringLiteral("u");
    // A row without an exchange can match a setting of any exchange by name.
    EXPECT_EQ(findSettingForMarketItem(idRow("x", "", "qqq"), {enrichSetting(1, "NSE", "QQQ"), imaged})->symbolId, 2);
}

TEST(MarketRowsEnrich, SelectionAndUnchangedLists) {
    MarketItem a = idRow("a", "NSE", "A");
    MarketItem b = idRow("b", "NSE", "B");
    b.ltp = 5;
    // A selected row without a price gives way to one that has a price, here b with ltp 5. A
    // priced selection is kept, a lone unpriced row is still chosen, and an empty list selects
    // nothing.
    EXPECT_EQ(ensureDefaultSelectedRow({a, b}, QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_EQ(ensureDefaultSelectedRow({a, b}, QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(ensureDefaultSelectedRow({a}, std::nullopt), QStringLiteral("a"));
    EXPECT_EQ(ensureDefaultSelectedRow({}, QStringLiteral("a")), std::nullopt);

    // Nothing to take: no new lists, so the caller emits nothing.
    EXPECT_FALSE(enrichLists({a, b}, {a, b}, {}, {}));
    SymbolSetting setting = enrichSetting(0, "NSE", "A");
    setting.lotSize = 3;
    // The row has no symbol id, so the setting is found by exchange and symbol. The lot size must
    // reach all three lists, since each holds its own copy of the row.
    const std::optional<EnrichedLists> changed = enrichLists({a, b}, {a}, {{0, {a}}}, {setting});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->items[0].lotSize, 3);
    EXPECT_EQ(changed->filteredItems[0].lotSize, 3);
    EXPECT_EQ(changed->watchlistData.value(0)[0].lotSize, 3);
}

} // namespace
} // namespace brakenvale
