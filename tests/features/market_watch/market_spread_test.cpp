/*
 * Checks the price arithmetic of quotes: marking up an ask by a spread, rounding it, building a
 * quote from a feed tick, and choosing the price at which an open position is valued. A short is
 * valued at the ask, a long at the bid, each with the last price and then a fallback behind it.
 * The flag that says an ask already includes the spread travels with the quote, and the later
 * steps depend on it to avoid marking up twice. Expected values are worked out by hand, as the
 * comments show.
 */
#include "features/market_watch/domain/market_spread.h"
#include "features/market_watch/presentation/cmp_with_spread.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(MarketSpread, RoundingAndSellSpread) {
    struct Case {
        bool active;
        bool rounding;
        double price;
        double percent;
        double ask;
        double rounded;
    };
    // 1000 at 0.25 percent is 1002.5, which stays without rounding and becomes 1003 with it.
    // Halves go away from zero, so -2.5 rounds to -3. A percent of 0 still rounds while the spread
    // is active, but an inactive spread switches off both the markup and the rounding: 99.6 stays
    // 99.6.
    const Case cases[] = {
        {true, false, 250, 2, 255, 250},      {true, true, 250, 2, 255, 250},  {true, false, 1000, 0.25, 1002.5, 1000},
        {true, true, 1000, 0.25, 1003, 1000}, {true, true, 99.6, 0, 100, 100}, {true, true, 1002.5, 0, 1003, 1003},
        {true, true, -2.5, 0, -2.5, -3}, // the ask of a price not above 0 stays
        {false, true, 99.6, 2, 99.6, 99.6},   {true, true, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.active << c.rounding << " " << c.price << " " << c.percent);
        EXPECT_DOUBLE_EQ(applyMarketWatchSellSpread(c.active, c.rounding, c.price, c.percent), c.ask);
        EXPECT_DOUBLE_EQ(maybeRoundMarketPrice(c.active, c.rounding, c.price), c.rounded);
    }
}

// A marked-up ask is the price the fill takes: marked up in exact decimals and rounded once, to
// the paisa where the symbol is not quoted in whole rupees. A short of 100 Crude Oil sold at
// 6,668.99, its feed asking 6,682.23 under a 2 % spread (6,815.8746 unrounded), is worth
// 6,815.87 and its M2M is −14,688.00, never −14,688.46.
TEST(MarketSpread, AMarkedUpAskIsRoundedOnceToTheFillsTick) {
    struct Case {
        double price;
        double percent;
        bool rounding;
        double ask;
    };
    const Case cases[] = {
        {6'682.23, 2, false, 6'815.87}, {71'014.96, 0.25, true, 71'192}, // 71,192.4974: not up by way of 71,192.50
        {1'001, 0.5, false, 1'006.01}, // 1,006.005 exactly, which a binary product puts under the half
        {1'000, 0.25, false, 1'002.5},  {8.1234, 1, false, 8.2046}, // below 10 the tick is four places: 8.204634
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " " << c.percent);
        EXPECT_DOUBLE_EQ(applyMarketWatchSellSpread(true, c.rounding, c.price, c.percent), c.ask);
    }

    WsTickData tick;
    tick.bid = 6'680.89;
    tick.ask = 6'682.23;
    // The quote's ask is marked up here once and flagged as including the spread, so fromQuote
    // below must return it as it is.
    const MarketQuoteTick quote = marketQuoteTickFromWs(tick, SpreadParams{true, 2, false}, QDateTime());
    const std::optional<double> cmp = CmpWithSpread::fromQuote(quote, true);
    ASSERT_TRUE(cmp);
    EXPECT_DOUBLE_EQ(*cmp, 6'815.87);
    // 6,668.99 - 6,815.87 is -146.88, times 100 units. The tolerance only covers the binary error
    // of the subtraction.
    EXPECT_NEAR((6'668.99 - *cmp) * 100, -14'688.00, 1e-6);
    // The position's own 2 percent replaces the symbol's 2 percent already in the ask instead of
    // adding to it, so the price is the same as above.
    EXPECT_DOUBLE_EQ(CmpWithSpread::fromLiveWithPositionSpread(true, quote, false, 0, 2), 6'815.87);
}

TEST(MarketSpread, QuoteFromTick) {
    WsTickData tick;
    tick.ask = 1000;
    tick.bid = 999.5;
    tick.last = 999.4;
    // A change sent by the feed is taken as it is: 2.45 is kept although last and close would give
    // 19.4. It is not rounded either, unlike the prices.
    tick.change24h = 2.45;
    tick.close = 980;
    tick.high24h = 1010.6;
    tick.buyQty = 3;
    tick.tsq = 9;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    const MarketQuoteTick quote = marketQuoteTickFromWs(tick, SpreadParams{true, 0.25, true}, now);
    // The spread comes first and the rounding after it: 1000 becomes 1002.5 and then 1003. Bid,
    // last and high are rounded without a markup, 999.5 to 1000, 999.4 to 999 and 1010.6 to 1011.
    EXPECT_DOUBLE_EQ(quote.ask, 1003);
    EXPECT_DOUBLE_EQ(quote.bid, 1000);
    EXPECT_DOUBLE_EQ(quote.last, 999);
    EXPECT_DOUBLE_EQ(quote.change, 2.45);
    EXPECT_DOUBLE_EQ(quote.close, 980); // the close when the previous close is 0
    EXPECT_DOUBLE_EQ(quote.high, 1011);
    EXPECT_EQ(quote.buyQty, 3);
    EXPECT_EQ(quote.totalSellQty, 9);
    EXPECT_TRUE(quote.askIncludesSpread);
    EXPECT_EQ(quote.receivedAt, now);

    const MarketQuoteTick plain = marketQuoteTickFromWs(tick, SpreadParams{true, 2, false}, now);
    EXPECT_DOUBLE_EQ(plain.ask, 1020);
    EXPECT_DOUBLE_EQ(plain.bid, 999.5); // without rounding only the ask changes
    EXPECT_DOUBLE_EQ(plain.last, 999.4);

    // Default parameters mean no active spread, so the ask passes unchanged and must not be
    // flagged as marked up; a later step would otherwise take out a spread that was never added.
    const MarketQuoteTick inactive = marketQuoteTickFromWs(tick, SpreadParams{}, now);
    EXPECT_DOUBLE_EQ(inactive.ask, 1000);
    EXPECT_FALSE(inactive.askIncludesSpread);

    // A feed that sends prices only: the change is the last price against the previous close.
    WsTickData pricesOnly;
    pricesOnly.last = 1010;
    pricesOnly.prevClose = 1000;
    pricesOnly.close = 990;
    // 1010 against the previous close of 1000 is 10, or 1 percent; the close of 990 is used only
    // once the previous close is 0.
    EXPECT_DOUBLE_EQ(marketQuoteTickFromWs(pricesOnly, SpreadParams{}, now).change, 10);
    EXPECT_DOUBLE_EQ(marketQuoteTickFromWs(pricesOnly, SpreadParams{}, now).changePercent, 1);
    pricesOnly.prevClose = 0;
    EXPECT_DOUBLE_EQ(marketQuoteTickFromWs(pricesOnly, SpreadParams{}, now).change, 20) << "the close without one";
    // A last price of 0 means that none was sent. Taken as a price it would show a fall of 990.
    pricesOnly.last = 0;
    EXPECT_DOUBLE_EQ(marketQuoteTickFromWs(pricesOnly, SpreadParams{}, now).change, 0) << "no last price: no change";
}

TEST(MarketQuote, UsableAndDisplayPrice) {
    struct Case {
        double bid, ask, last;
        double displayPrice;
    };
    // The last price wins where there is one, as 105 does over the middle of 100 and 102. Without
    // it the middle of bid and ask is shown, 101, then whichever of the two exists, and 0 when
    // there is nothing.
    const Case cases[] = {
        {100, 102, 0, 101}, {100, 0, 0, 100}, {0, 102, 0, 102}, {100, 102, 105, 105}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MarketQuoteTick quote;
        quote.bid = c.bid;
        quote.ask = c.ask;
        quote.last = c.last;
        EXPECT_DOUBLE_EQ(quote.displayPrice(), c.displayPrice);
    }
    // This quote has no price at all, yet the spread percent alone makes it usable, as the flag
    // alone does below. Requiring a price would discard such quotes.
    MarketQuoteTick spreadOnly;
    EXPECT_FALSE(spreadOnly.isUsable());
    spreadOnly.spreadPct = 2;
    EXPECT_TRUE(spreadOnly.isUsable());
    MarketQuoteTick flagOnly;
    flagOnly.askIncludesSpread = true;
    EXPECT_TRUE(flagOnly.isUsable());
}

// The values are stored as given and nothing is derived, so a test can combine an ask and an
// "includes" flag freely. The flag decides whether the ask is taken as already marked up.
MarketQuoteTick cmpQuote(double bid, double ask, double last, bool active, double pct, bool rounding, bool includes) {
    MarketQuoteTick q;
    q.bid = bid;
    q.ask = ask;
    q.last = last;
    q.spreadIsActive = active;
    q.spreadPct = pct;
    q.useFloorCeiling = rounding;
    q.askIncludesSpread = includes;
    return q;
}

TEST(CmpWithSpreadRule, ApplyAndQuoteBranches) {
    // apply: price not above 0 unchanged; already including the spread rounds only.
    EXPECT_DOUBLE_EQ(CmpWithSpread::apply(true, true, 0, 2), 0);
    EXPECT_DOUBLE_EQ(CmpWithSpread::apply(true, true, -5.5, 2), -5.5);
    // The last argument says that the spread is already in the price, so 255.4 is only rounded to
    // 255. Marked up again it would be 260.508 and round to 261.
    EXPECT_DOUBLE_EQ(CmpWithSpread::apply(true, true, 255.4, 2, true), 255);
    EXPECT_DOUBLE_EQ(CmpWithSpread::apply(true, false, 250, 2), 255);

    struct Case {
        const char* name;
        MarketQuoteTick quote;
        bool isShort;
        std::optional<double> price;
    };
    const Case cases[] = {
        {"short at the ask that includes the spread", cmpQuote(249, 255.4, 250, true, 2, true, true), true, 255},
        {"short at an ask without the spread", cmpQuote(249, 250, 250, true, 2, false, false), true, 255},
        {"short without ask at last with spread", cmpQuote(249, 0, 250, true, 2, false, false), true, 255},
        {"short without prices", cmpQuote(249, 0, 0, true, 2, false, false), true, std::nullopt},
        {"long at the bid", cmpQuote(249, 255, 250, true, 2, true, true), false, 249},
        {"long without bid at last", cmpQuote(0, 255, 250, true, 2, true, true), false, 250},
        {"long without prices", cmpQuote(0, 255, 0, true, 2, true, true), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CmpWithSpread::fromQuote(c.quote, c.isShort), c.price);
    }
}

TEST(CmpWithSpreadRule, RawAsk) {
    // The spread is taken out by division, 255 / 1.02 = 250, and only when it is active, included
    // in the ask and not 0. At -100 percent the divisor 1 + pct / 100 would be 0, so the ask comes
    // back unchanged.
    EXPECT_DOUBLE_EQ(CmpWithSpread::rawAskFromQuote(cmpQuote(0, 255, 0, true, 2, true, true)), 250);
    EXPECT_DOUBLE_EQ(CmpWithSpread::rawAskFromQuote(cmpQuote(0, 255, 0, true, 2, true, false)), 255);
    EXPECT_DOUBLE_EQ(CmpWithSpread::rawAskFromQuote(cmpQuote(0, 255, 0, false, 2, true, true)), 255);
    EXPECT_DOUBLE_EQ(CmpWithSpread::rawAskFromQuote(cmpQuote(0, 255, 0, true, 0, true, true)), 255);
    EXPECT_DOUBLE_EQ(CmpWithSpread::rawAskFromQuote(cmpQuote(0, 255, 0, true, -100, true, true)), 255); // divisor 0
}

TEST(CmpWithSpreadRule, ResolveFromStateAndFallback) {
    MarketWatchData loaded;
    MarketItem row;
    row.symbol = QStringLiteral("GOLD");
    row.spreadIsActive = true;
    row.spreadPct = 2;
    loaded.items = {row};
    const MarketWatchState noQuote = loadedMarketWatch(loaded);
    // No quote: long keeps the fallback, short gets the symbol's spread.
    EXPECT_DOUBLE_EQ(CmpWithSpread::resolve(noQuote, QStringLiteral("gold"), false, 100), 100);
    EXPECT_DOUBLE_EQ(CmpWithSpread::resolve(noQuote, QStringLiteral("gold"), true, 100), 102);
    // The sign of the last argument gives the side: -1 is a short and gets the symbol's 2 percent
    // on the fallback of 100, while 1 is a long and keeps 100.
    EXPECT_DOUBLE_EQ(CmpWithSpread::forPosition(noQuote, QStringLiteral("gold"), std::nullopt, 100, -1), 102);
    EXPECT_DOUBLE_EQ(CmpWithSpread::forPosition(noQuote, QStringLiteral("gold"), std::nullopt, 100, 1), 100);

    // The lookup has to find this entry for "gold" and " gold" too. The fallback of 1 in the calls
    // below makes a missed quote show at once, as the result would be near 1 and not 102 or 99.
    loaded.liveQuotesBySymbol.insert(QStringLiteral("GOLD"), cmpQuote(99, 102, 100, true, 2, false, true));
    const MarketWatchState withQuote = loadedMarketWatch(loaded);
    EXPECT_DOUBLE_EQ(CmpWithSpread::resolve(withQuote, QStringLiteral(" gold"), true, 1), 102);
    EXPECT_DOUBLE_EQ(CmpWithSpread::resolve(withQuote, QStringLiteral("gold"), false, 1), 99);
    // Readers see through a success and an error.
    EXPECT_DOUBLE_EQ(
        CmpWithSpread::resolve(succeededMarketWatch(QStringLiteral("ok"), loaded), QStringLiteral("GOLD"), false, 1),
        99);
    EXPECT_DOUBLE_EQ(
        CmpWithSpread::resolve(failedMarketWatch(QStringLiteral("x"), loaded), QStringLiteral("GOLD"), false, 1), 99);
    // With no data loaded there is no row to take a spread from, so even a short keeps the plain
    // fallback.
    EXPECT_DOUBLE_EQ(CmpWithSpread::resolve(MarketWatchState{}, QStringLiteral("GOLD"), true, 100), 100);
}

TEST(CmpWithSpreadRule, PositionOwnSpread) {
    // Taking the symbol's 2 percent out of 255 gives 250, and the position's 1 percent makes
    // 252.5. Rounding follows the argument and not the quote's own setting, which is on here.
    const MarketQuoteTick quote = cmpQuote(99.6, 255, 250.4, true, 2, true, true);
    // Short: the raw ask (without the symbol's spread) marked up by the position's percent.
    EXPECT_DOUBLE_EQ(CmpWithSpread::fromLiveWithPositionSpread(true, quote, false, 1, 1), 252.5);
    EXPECT_DOUBLE_EQ(
        CmpWithSpread::fromLiveWithPositionSpread(true, cmpQuote(0, 0, 200, false, 0, false, false), false, 1, 1), 202);
    // Without a quote the fallback is marked up in the same way, 300 by 1 percent to 303.
    EXPECT_DOUBLE_EQ(CmpWithSpread::fromLiveWithPositionSpread(true, std::nullopt, false, 300, 1), 303);
    // Long: rounding needs an active spread, so percent 0 leaves the bid unrounded.
    EXPECT_DOUBLE_EQ(CmpWithSpread::fromLiveWithPositionSpread(false, quote, true, 1, 0), 99.6);
    // For a long the percent only enables the rounding and is not added: 99.6 becomes 100, while a
    // markup of 1 percent would have led to 101.
    EXPECT_DOUBLE_EQ(CmpWithSpread::fromLiveWithPositionSpread(false, quote, true, 1, 1), 100);
    EXPECT_DOUBLE_EQ(
        CmpWithSpread::fromLiveWithPositionSpread(false, cmpQuote(0, 0, 250.4, false, 0, false, false), true, 1, 1),
        250);
    EXPECT_DOUBLE_EQ(CmpWithSpread::fromLiveWithPositionSpread(false, std::nullopt, true, 7.6, 1), 8);
}

} // namespace
} // namespace brakenvale
