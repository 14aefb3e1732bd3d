#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_position_quotes.h"
#include "market_watch_fakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

MarketItem quotedRow(const char* symbol, double ltp) {
    MarketItem row;
    row.id = QString::fromUtf8(symbol);
    row.exchange = QStringLiteral("MCX");
    row.symbol = QString::fromUtf8(symbol);
    row.ltp = ltp;
    return row;
}

// The books price positions with what the market watch shows: its live quote with the spread
// settings first, the row's last price where no quote came, nothing before the first load.
TEST(MarketWatchPositionQuotes, LiveQuotesThenRowPricesAndOneSignalPerState) {
    market_watch_test::FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    market_watch_test::FakeSymbolSettings settings;
    auto bloc = std::make_shared<MarketWatchBloc>(connection, marketData, &settings, MarketWatchBloc::Options{});
    MarketWatchPositionQuotes quotes(bloc);
    EXPECT_TRUE(quotes.quotes().quotes.isEmpty());

    QSignalSpy changed(&quotes, &PositionQuoteSource::quotesChanged);
    MarketWatchLoaded loaded;
    loaded.items = {quotedRow("GOLD", 61000), quotedRow("Silver Mini", 72000), quotedRow("ZINC", 0)};
    MarketQuoteTick gold;
    gold.bid = 61240;
    gold.ask = 61260;
    gold.last = 61250;
    gold.spreadPct = 0.25;
    gold.spreadIsActive = true;
    gold.useFloorCeiling = true;
    loaded.liveQuotesBySymbol.insert(QStringLiteral("GOLD"), gold);
    bloc->add(RestoreMarketWatchStateEvent{MarketWatchState(loaded)});
    EXPECT_EQ(changed.count(), 1);

    const PositionQuoteBook book = quotes.quotes();
    ASSERT_EQ(book.quotes.size(), 2);
    EXPECT_EQ(book.quoteForSymbol(QStringLiteral(" gold ")),
              (PositionQuote{61240, 61260, 61250, 0.25, true, true, false}));
    EXPECT_EQ(book.quoteForSymbol(QStringLiteral("SILVERMINI")), (PositionQuote{0, 0, 72000}));
    EXPECT_FALSE(book.quoteForSymbol(QStringLiteral("ZINC")));
}

} // namespace
} // namespace brakenvale
