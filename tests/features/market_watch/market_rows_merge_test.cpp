/*
 * Checks the functions that collapse, complete and combine watchlist rows, using rows built in
 * memory and no event loop. Rows are matched by exchange and symbol without regard to case, so the
 * tests pair differently written rows and read the outcome through ids, prices or titles. The
 * cases pin down which side wins: a live price over none, a held value over a default, a row's own
 * price over a carried one. Order is compared too, since a merged row has to keep its place.
 */
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_rows_merge.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace market_rows_merge;

// An empty id falls back to the symbol, so two rows of one symbol share an id unless the test
// names them. Tests that ask which row survived pass distinct ids.
MarketItem mergeRow(const char* exchange, const char* symbol, double ltp = 0, const char* id = "") {
    MarketItem row;
    row.id = QString::fromUtf8(*id ? id : symbol);
    row.exchange = QString::fromUtf8(exchange);
    row.symbol = QString::fromUtf8(symbol);
    row.ltp = ltp;
    return row;
}

QStringList mergeIds(const QList<MarketItem>& rows) {
    QStringList out;
    for (const MarketItem& row : rows)
        out.append(row.id);
    return out;
}

TEST(MarketRowsMerge, DeduplicationPrefersLivePricesAndKeepsThePlace) {
    struct Case {
        const char* name;
        QList<MarketItem> rows;
        QStringList ids;
    };
    // In the second case b replaces a where a stood, so the result is b, g and not g, b. In the
    // fourth, having an exchange outweighs having a price: the unpriced NSE row beats the one
    // priced at 9.
    const Case cases[] = {
        {"priced first stays", {mergeRow("NSE", "RELIANCE", 10, "a"), mergeRow("nse", "reliance", 0, "b")}, {"a"}},
        {"priced later wins at the first place",
         {mergeRow("NSE", "RELIANCE", 0, "a"), mergeRow("MCX", "GOLD", 0, "g"), mergeRow("nse", "reliance", 5, "b")},
         {"b", "g"}},
        {"an exchange beats none when unpriced",
         {mergeRow("", "RELIANCE", 0, "a"), mergeRow("-", "RELIANCE", 0, "b")},
         {"b"}},
        {"no exchange goes beside the same symbol with one",
         {mergeRow("", "RELIANCE", 9, "a"), mergeRow("NSE", "RELIANCE", 0, "b")},
         {"b"}},
        {"an empty symbol disappears", {mergeRow("NSE", "  ", 0, "a"), mergeRow("NSE", "TCS", 0, "b")}, {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergeIds(dedupeByExchangeAndSymbol(c.rows)), c.ids);
    }
}

TEST(MarketRowsMerge, WinnerTakesTheLosersImage) {
    MarketItem held = mergeRow("NSE", "TCS", 1);
    MarketItem later = mergeRow("NSE", "TCS");
    later.imageUrl = QStringLiteral("https://img/tcs.png");
    EXPECT_EQ(preferRowWithLivePrices(held, later).imageUrl, later.imageUrl);
    EXPECT_EQ(preferRowWithLivePrices(held, later).ltp, 1);
}

TEST(MarketRowsMerge, GapFillingNeverChangesWhatIsThereNorAddsRows) {
    MarketItem row = mergeRow("", "gold");
    row.title = QStringLiteral("My gold");
    // A lot size of 1 counts as held, so the default's 100 must not replace it; the fields left
    // untouched here are the ones to be filled.
    row.lotSize = 1;
    MarketItem other = mergeRow("NSE", "TCS");
    MarketItem def = mergeRow("MCX", "GOLD");
    def.title = QStringLiteral("Gold");
    def.lotSize = 100;
    def.sequence = 4;
    def.symbolId = 7;
    def.imageUrl = QStringLiteral(" https://img/gold.png ");
    const QList<MarketItem> merged = mergeWatchlistWithDefaults({row, other}, {def, mergeRow("BSE", "EXTRA")});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].exchange, QStringLiteral("MCX"));
    EXPECT_EQ(merged[0].title, QStringLiteral("My gold"));
    EXPECT_EQ(merged[0].lotSize, 1);
    EXPECT_EQ(merged[0].sequence, 4);
    EXPECT_EQ(merged[0].symbolId, 7);
    EXPECT_EQ(merged[0].imageUrl, QStringLiteral("https://img/gold.png"));
    EXPECT_EQ(merged[1], other);
}

TEST(MarketRowsMerge, AllTabUnionAppendsDefaultsInSequenceButNeverDeletedOnes) {
    MarketItem first = mergeRow("NSE", "TCS", 0, "mine");
    MarketItem a = mergeRow("MCX", "SILVER", 0, "silver");
    a.sequence = 2;
    MarketItem b = mergeRow("MCX", "GOLD", 0, "gold");
    b.sequence = 1;
    MarketItem deleted = mergeRow("MCX", "ZINC", 0, "zinc");
    MarketItem same = mergeRow("nse", "tcs", 0, "default-tcs");
    same.title = QStringLiteral("Tata");
    const QSet<QString> deletedKeys = {market_keys::rowKey(QStringLiteral("MCX"), QStringLiteral("ZINC"))};
    // Sequence 1 puts gold before silver although silver is listed first, the deleted key drops
    // zinc, and the default for TCS only lends its title to the row already held.
    const QList<MarketItem> merged = mergeAllTabWithWatchlistDefaults({first}, {a, b, deleted, same}, deletedKeys);
    EXPECT_EQ(mergeIds(merged), (QStringList{"mine", "gold", "silver"}));
    EXPECT_EQ(merged[0].title, QStringLiteral("Tata"));
}

TEST(MarketRowsMerge, CarryingPricesOver) {
    MarketItem old = mergeRow("NSE", "TCS", 245);
    old.buyPrice = 244;
    old.imageUrl = QStringLiteral("https://img/tcs.png");
    MarketItem ownPrice = mergeRow("NSE", "TCS", 250);
    const QList<MarketItem> kept = overlayLivePrices({ownPrice}, {old});
    EXPECT_EQ(kept[0].ltp, 250);
    // A row with its own price takes none of the old prices, not even the missing buy price of
    // 244, so one row never mixes two quotes. The image is still filled in.
    EXPECT_EQ(kept[0].buyPrice, 0);
    EXPECT_EQ(kept[0].imageUrl, old.imageUrl);
    MarketItem unpriced = mergeRow("nse", "tcs");
    unpriced.title = QStringLiteral("New title");
    const QList<MarketItem> carried = overlayLivePrices({unpriced}, {old});
    EXPECT_EQ(carried[0].ltp, 245);
    EXPECT_EQ(carried[0].buyPrice, 244);
    EXPECT_EQ(carried[0].title, QStringLiteral("New title"));
}

} // namespace
} // namespace brakenvale
