#include "features/market_watch/presentation/cmp_with_spread.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_position_quotes.h"
#include "market_watch_fakes.h"

#include <QSignalSpy>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

MarketItem quotedRow(const char* symbol, double ltp, double bid = 0, double ask = 0) {
    MarketItem row;
    row.id = QString::fromUtf8(symbol);
    row.exchange = QStringLiteral("MCX");
    row.symbol = QString::fromUtf8(symbol);
    row.ltp = ltp;
    row.buyPrice = bid;
    row.sellPrice = ask;
    return row;
}

MarketQuoteTick tick(double bid, double ask, double last) {
    MarketQuoteTick q;
    q.bid = bid;
    q.ask = ask;
    q.last = last;
    return q;
}

struct QuotesFixture {
    market_watch_test::FakePriceConnection connection;
    market_watch_test::FakeMarketData marketData;
    market_watch_test::FakeSymbolSettings settings;
    std::shared_ptr<MarketWatchBloc> bloc =
        std::make_shared<MarketWatchBloc>(connection, marketData, &settings, MarketWatchBloc::Options{});
};

// The state the cases below read: a live quote with its own spread (GOLD), an all-zero live quote
// in front of a priced row (SILVER), a silent live quote of a symbol whose row carries a spread
// (COPPER), a live quote whose prices carry the spread already beside a row with a spread (ZINC), a row with a spread
// and no live quote (CRUDEOIL), a row of a symbol written in two words (NIFTY 50), a symbol known only to the exchange
// settings under a two-word title (LEAD), and a row without any price (ALU).
MarketWatchData quoteState() {
    MarketWatchData loaded;
    MarketItem silver = quotedRow("SILVER", 72000, 71990, 72010);
    MarketItem copper = quotedRow("COPPER", 0);
    copper.spreadIsActive = true;
    copper.spreadPct = 1;
    MarketItem crude = quotedRow("CRUDEOIL", 6000, 5990, 6110);
    crude.spreadIsActive = true;
    crude.spreadPct = 2;
    crude.useFloorCeiling = true;
    MarketItem zincRow = quotedRow("ZINC", 0);
    zincRow.spreadIsActive = true;
    zincRow.spreadPct = 1;
    loaded.items = {silver, copper, crude, quotedRow("NIFTY 50", 22000, 21990, 22010), quotedRow("ALU", 0), zincRow};
    MarketQuoteTick gold = tick(61240, 61260, 61250);
    gold.spreadPct = 0.25;
    gold.spreadIsActive = true;
    gold.useFloorCeiling = true;
    loaded.liveQuotesBySymbol.insert(QStringLiteral("GOLD"), gold);
    loaded.liveQuotesBySymbol.insert(QStringLiteral("SILVER"), tick(0, 0, 0));
    loaded.liveQuotesBySymbol.insert(QStringLiteral("COPPER"), tick(800, 810, 805));
    MarketQuoteTick zinc = tick(250, 255, 252);
    zinc.askIncludesSpread = true;
    loaded.liveQuotesBySymbol.insert(QStringLiteral("ZINC"), zinc);
    SymbolSetting lead;
    lead.symbolId = 9;
    lead.symbol = QStringLiteral("LEADMCX");
    lead.title = QStringLiteral("Lead Mini");
    lead.spreadIsActive = true;
    lead.spreadPct = 3;
    loaded.exchangeSymbols = {lead};
    return loaded;
}

// The books price positions by the market watch's one quote rule, a book per state.
TEST(MarketWatchPositionQuotes, EachSymbolFindsItsQuoteByTheMarketRule) {
    QuotesFixture f;
    MarketWatchPositionQuotes quotes(f.bloc);
    EXPECT_FALSE(quotes.quotes().quoteForSymbol(QStringLiteral("GOLD"))) << "nothing before the first load";

    QSignalSpy changed(&quotes, &PositionQuoteSource::quotesChanged);
    f.bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(quoteState())});
    EXPECT_EQ(changed.count(), 1);
    const PositionQuoteBook book = quotes.quotes();
    struct Case {
        const char* symbol;
        std::optional<PositionQuote> quote;
    } cases[] = {
        // A live quote with a spread of its own is taken as it is.
        {" gold ", PositionQuote{61240, 61260, 61250, 0.25, true, true, false}},
        // An all-zero live quote hides nothing: the row's bid, ask and last, its spread in them.
        {"SILVER", PositionQuote{71990, 72010, 72000, 0, false, false, true}},
        // A silent live quote takes the symbol's settings (here of its row).
        {"COPPER", PositionQuote{800, 810, 805, 1, true, false, false}},
        // Prices that carry the spread already come back unchanged.
        {"ZINC", PositionQuote{250, 255, 252, 0, false, false, true}},
        {"crudeoil", PositionQuote{5990, 6110, 6000, 2, true, true, true}},
        // Every blank goes: "nifty 50" and "NIFTY50" are one symbol.
        {"nifty50", PositionQuote{21990, 22010, 22000, 0, false, false, true}},
        // A two-word title of the settings finds the symbol written as one word: its spread alone.
        {"LEADMINI", PositionQuote{0, 0, 0, 3, true, false, false}},
        {"ALU", std::nullopt},
        {"   ", std::nullopt},
    };
    // The index the book reads answers as the rule over the state does, symbol by symbol.
    const MarketWatchState shown = f.bloc->state();
    const PositionQuoteIndex index(shown);
    const auto asPositionQuote = [](const std::optional<MarketQuoteTick>& q) -> std::optional<PositionQuote> {
        if (!q)
            return std::nullopt;
        return PositionQuote{
            q->bid, q->ask, q->last, q->spreadPct, q->spreadIsActive, q->useFloorCeiling, q->askIncludesSpread};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromUtf8(c.symbol);
        EXPECT_EQ(book.quoteForSymbol(symbol), c.quote);
        EXPECT_EQ(asPositionQuote(PositionMarketQuoteLookup::quoteForSymbol(shown, symbol)), c.quote);
        EXPECT_EQ(asPositionQuote(index.quoteForSymbol(symbol)), c.quote);
        EXPECT_EQ(index.spreadFor(symbol), PositionMarketQuoteLookup::spreadFor(shown, symbol));
    }
    // The same book until the market watch emits again.
    f.bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(MarketWatchData{})});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(quotes.quotes().quoteForSymbol(QStringLiteral("GOLD")));
    EXPECT_TRUE(book.quoteForSymbol(QStringLiteral("GOLD")));
}

// A book detached for a worker reads quotes of its own: the market watch goes on writing new
// quotes in place into the store its state's copies share (here the newest copy, on this
// thread) while the worker asks the book symbol after symbol, and the worker sees the quotes as
// they were when the book was detached. (Reading the shared store there raced with the writes.)
TEST(MarketWatchPositionQuotes, ADetachedBookReadsQuotesOfItsOwnWhileTheMarketWatchWrites) {
    QuotesFixture f;
    MarketWatchPositionQuotes quotes(f.bloc);
    f.bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(quoteState())});
    const PositionQuoteBook book = quotes.quotes().detached();
    const auto* shown = loadedStateOf(f.bloc->state());
    ASSERT_NE(shown, nullptr);
    LiveQuoteMap newest = shown->liveQuotesBySymbol;
    constexpr int kSymbols = 20000;
    auto reading = QtConcurrent::run([book] {
        int found = 0;
        for (int i = 0; i < kSymbols; ++i)
            found += book.quoteForSymbol(QStringLiteral("S%1").arg(i)).has_value() ? 1 : 0;
        return std::make_pair(found, book.quoteForSymbol(QStringLiteral("COPPER")));
    });
    for (int i = 0; i < kSymbols; ++i) {
        newest.insert(QStringLiteral("S%1").arg(i), tick(1, 2, 1.5));
        newest[QStringLiteral("COPPER")].last = 900 + i;
    }
    const auto [found, copper] = reading.result();
    EXPECT_EQ(found, 0) << "the quotes written after the book was detached";
    EXPECT_EQ(copper, (PositionQuote{800, 810, 805, 1, true, false, false}));
    EXPECT_TRUE(quotes.quotes().quoteForSymbol(QStringLiteral("COPPER"))) << "the market watch's own book reads on";
}

// A long on a market row with a spread is marked at the row's bid, a short at its ask (only
// rounded: the row's ask carries the spread already).
TEST(MarketWatchPositionQuotes, MarketRowsMarkALongAtTheBidAndAShortAtTheAsk) {
    QuotesFixture f;
    MarketWatchPositionQuotes quotes(f.bloc);
    f.bloc->add(RestoreMarketWatchStateEvent{loadedMarketWatch(quoteState())});
    const PositionQuoteBook book = quotes.quotes();
    struct Case {
        const char* symbol;
        double netQty;
        double avg;
        double mark;
        double m2m;
    } cases[] = {
        {"CRUDEOIL", 10, 5900, 5990, 900},  // (5990 - 5900) x 10
        {"CRUDEOIL", -10, 6200, 6110, 900}, // (6200 - 6110) x 10, not 6110 x 1.02
        {"SILVER", 2, 71000, 71990, 1980},  // behind the all-zero live quote
        {"SILVER", -2, 72500, 72010, 980},  //
        {"ZINC", -4, 260, 255, 20},         // included: no second spread
        {"LEADMINI", -1, 100, 103, -3},     // no price: the stored one with the spread
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.netQty));
        NetPosition row;
        row.id = QStringLiteral("1");
        row.symbol = QString::fromUtf8(c.symbol);
        row.netQty = c.netQty;
        row.netAvgPrice = c.avg;
        row.cmp = 100;
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, row);
        EXPECT_EQ(NetPositionLivePnl::markPrice(row, quote, book, false), c.mark);
        EXPECT_DOUBLE_EQ(NetPositionLivePnl::liveM2m(row, quote, book, false), c.m2m);
    }
}

// The spread settings of a symbol: a blank symbol has the defaults, even beside a row without one.
TEST(PositionMarketQuoteLookupRule, SpreadSettingsOfASymbol) {
    MarketWatchData loaded = quoteState();
    MarketItem blank = quotedRow("", 1);
    blank.spreadIsActive = true;
    blank.spreadPct = 5;
    loaded.items.prepend(blank);
    const MarketWatchState state = loadedMarketWatch(loaded);
    EXPECT_EQ(PositionMarketQuoteLookup::spreadFor(state, QStringLiteral("  ")), SpreadParams{});
    EXPECT_EQ(PositionMarketQuoteLookup::spreadFor(state, QStringLiteral("Lead Mini")), (SpreadParams{true, 3, false}));
    EXPECT_EQ(PositionMarketQuoteLookup::spreadFor(state, QStringLiteral("leadmini")), (SpreadParams{true, 3, false}));
    EXPECT_EQ(PositionMarketQuoteLookup::spreadFor(state, QStringLiteral("x"), 9), (SpreadParams{true, 3, false}));
    EXPECT_EQ(PositionMarketQuoteLookup::spreadFor(state, QStringLiteral("crude oil")), (SpreadParams{true, 2, true}));
    EXPECT_EQ(PositionMarketQuoteLookup::spreadFor(MarketWatchState{}, QStringLiteral("GOLD")), SpreadParams{});
    // A live quote whose prices carry the spread keeps its own word, whatever its row says.
    const std::optional<MarketQuoteTick> zinc =
        PositionMarketQuoteLookup::quoteForSymbol(state, QStringLiteral("zinc"));
    ASSERT_TRUE(zinc);
    EXPECT_TRUE(zinc->askIncludesSpread);
    EXPECT_FALSE(zinc->spreadIsActive);
    EXPECT_EQ(zinc->spreadPct, 0);
}

} // namespace
} // namespace brakenvale
