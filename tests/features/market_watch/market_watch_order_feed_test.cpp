#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_order_feed.h"
#include "market_watch_fakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

MarketItem orderFeedRow(const char* symbol, double ltp) {
    MarketItem row;
    row.id = QString::fromUtf8(symbol);
    row.exchange = QStringLiteral("MCX");
    row.symbol = QString::fromUtf8(symbol);
    row.ltp = ltp;
    return row;
}

struct OrderFeedFixture {
    market_watch_test::FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    market_watch_test::FakeSymbolSettings settings;
    std::shared_ptr<MarketWatchBloc> bloc =
        std::make_shared<MarketWatchBloc>(connection, marketData, &settings, MarketWatchBloc::Options{});
};

// The ticket sees what the market watch holds: nothing before the first load, then its rows
// (the watchlist tabs' too), records and exchanges, and each quote's ask carrying the buy spread exactly once.
TEST(MarketWatchOrderFeed, SnapshotOfTheLoadedStateWithTheSpreadOnTheAsk) {
    OrderFeedFixture f;
    MarketWatchOrderFeed feed(f.bloc);
    EXPECT_FALSE(feed.snapshot());

    QSignalSpy changed(&feed, &OrderMarketFeed::changed);
    MarketWatchData loaded;
    loaded.items = {orderFeedRow("GOLD", 61000), orderFeedRow("SILVER", 72000)};
    loaded.filteredItems = {orderFeedRow("GOLD", 61000)};
    loaded.watchlistData.insert(2, {orderFeedRow("ZINC", 250)}); // a symbol only in a tab
    loaded.tradeExchanges = {TradeSetting{7, QStringLiteral("MCX")}};
    SymbolSetting gold;
    gold.symbolId = 11;
    gold.exchangeName = QStringLiteral("MCX");
    gold.symbol = QStringLiteral("GOLD");
    gold.lotSize = 100;
    SymbolSetting odd = gold;
    odd.symbolId = 12;
    odd.symbol = QStringLiteral("ODD");
    odd.lotSize = 2.5; // not a whole lot: the ticket falls back to its other sources
    loaded.exchangeSymbols = {gold, odd};
    MarketQuoteTick raw; // a quote whose ask has no spread yet
    raw.bid = 100;
    raw.ask = 200;
    raw.last = 150;
    raw.spreadPct = 0.5;
    raw.spreadIsActive = true;
    MarketQuoteTick marked = raw; // one from the price stream: the spread is already in
    marked.ask = 201;
    marked.askIncludesSpread = true;
    MarketQuoteTick inactive = raw;
    inactive.spreadIsActive = false;
    loaded.liveQuotesBySymbol.insert(QStringLiteral("GOLD"), raw);
    loaded.liveQuotesBySymbol.insert(QStringLiteral("SILVER"), marked);
    loaded.liveQuotesBySymbol.insert(QStringLiteral("ZINC"), inactive);
    f.bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(loaded)});
    EXPECT_EQ(changed.count(), 1);

    const std::optional<TradeMarketSnapshot> snap = feed.snapshot();
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->items, loaded.items);
    EXPECT_EQ(snap->filteredItems, loaded.filteredItems);
    EXPECT_EQ(snap->watchlistData, loaded.watchlistData);
    ASSERT_TRUE(findMarketWatchItem(*snap, QStringLiteral("MCX"), QStringLiteral("zinc")));
    EXPECT_DOUBLE_EQ(findMarketWatchItem(*snap, QStringLiteral("MCX"), QStringLiteral("zinc"))->ltp, 250);
    EXPECT_EQ(snap->tradeExchanges, loaded.tradeExchanges);
    ASSERT_EQ(snap->records.size(), 2);
    EXPECT_EQ(snap->records[0].symbolId, 11);
    EXPECT_EQ(snap->records[0].lotSizeInt(), 100);
    EXPECT_EQ(snap->records[1].lotSizeInt(), 0);
    const MarketQuoteTick goldQuote = snap->liveQuotesBySymbol.value(QStringLiteral("GOLD"));
    EXPECT_DOUBLE_EQ(goldQuote.ask, 201);
    EXPECT_TRUE(goldQuote.askIncludesSpread);
    EXPECT_DOUBLE_EQ(goldQuote.bid, 100);
    EXPECT_DOUBLE_EQ(snap->liveQuotesBySymbol.value(QStringLiteral("SILVER")).ask, 201);
    EXPECT_DOUBLE_EQ(snap->liveQuotesBySymbol.value(QStringLiteral("ZINC")).ask, 200);
    // The ticket's own lookups find the quote through the snapshot.
    EXPECT_DOUBLE_EQ(liveQuoteForSymbol(*snap, QStringLiteral(" gold "))->ask, 201);
}

// The ticket's live-quote symbols go through the market watch's subscriptions: a change
// releases the old ones, the same list twice asks once, and the adapter releases what it holds
// when it goes.
TEST(MarketWatchOrderFeed, KeepsTheTicketSymbolsSubscribedAndReleasesThem) {
    OrderFeedFixture f;
    f.bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(MarketWatchData{})});
    {
        MarketWatchOrderFeed feed(f.bloc);
        feed.keepSubscribed({QStringLiteral("GOLD")});
        feed.keepSubscribed({QStringLiteral("GOLD")});
        ASSERT_EQ(f.marketData.subscribes.size(), 1);
        EXPECT_TRUE(f.marketData.subscribes.last().contains(QStringLiteral("GOLD")));
        feed.keepSubscribed({QStringLiteral("SILVER")});
        ASSERT_EQ(f.marketData.unsubscribes.size(), 1);
        EXPECT_EQ(f.marketData.unsubscribes.last(), QStringList{QStringLiteral("GOLD")});
        EXPECT_TRUE(f.marketData.subscribes.last().contains(QStringLiteral("SILVER")));
        feed.keepSubscribed({});
        ASSERT_EQ(f.marketData.unsubscribes.size(), 2);
        feed.keepSubscribed({QStringLiteral("ZINC")});
    }
    ASSERT_EQ(f.marketData.unsubscribes.size(), 3);
    EXPECT_EQ(f.marketData.unsubscribes.last(), QStringList{QStringLiteral("ZINC")});
}

} // namespace
} // namespace brakenvale
