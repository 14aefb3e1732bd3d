// The binary price card's price from the market watch: the quote under the symbol (or under a
// key that reads the same), its display price when above 0, else the first row that has one.
#include "features/binary_trading/binary_market_prices.h"
#include "features/order_entry/domain/trade_symbol_resolution.h"

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// A field of 0 stands for a price that was not sent.
MarketQuoteTick quoteOf(double last, double bid, double ask) {
    MarketQuoteTick quote;
    quote.last = last;
    quote.bid = bid;
    quote.ask = ask;
    return quote;
}

MarketItem rowOf(const char* symbol, double ltp, double buy, double sell, double close) {
    MarketItem row;
    row.symbol = QString::fromLatin1(symbol);
    row.ltp = ltp;
    row.buyPrice = buy;
    row.sellPrice = sell;
    row.close = close;
    return row;
}

} // namespace

TEST(BinaryMarketPrices, QuoteThenRows) {
    struct Case {
        const char* name;
        QHash<QString, MarketQuoteTick> quotes;
        QList<MarketItem> rows;
        const char* symbol;
        // No value means that no price was found, which differs from a price of 0.
        std::optional<double> price;
    };
    // The cases fix the order of choice. In a quote the last price 99 wins over the mean (100 +
    // 102) / 2 = 101, and a lone bid of 7 counts as it is. In a row the mean of 10 and 12, 11,
    // wins over the close of 9, and the close of 250 serves when nothing else is above 0. Rows
    // match whatever their case, but by the whole symbol: ABCD does not answer for ABC. A blank
    // symbol gets nothing even when a quote sits under the empty key.
    const Case cases[] = {
        {"the mean of bid and ask without a last", {{"NIFTY", quoteOf(0, 100, 102)}}, {}, "NIFTY", 101},
        {"the last first", {{"NIFTY", quoteOf(99, 100, 102)}}, {}, "NIFTY", 99},
        {"a quote without a price falls back to the row",
         {{"NIFTY", quoteOf(0, 0, 0)}},
         {rowOf("nifty", 0, 0, 0, 250)},
         "NIFTY",
         250},
        {"a key in lower case between blanks", {{" nifty ", quoteOf(0, 7, 0)}}, {}, "NIFTY", 7},
        {"the symbol is trimmed and upper-cased", {{"GOLD", quoteOf(5, 0, 0)}}, {}, " gold ", 5},
        {"a row without any price is passed over",
         {},
         {rowOf("ABC", 0, 0, 0, 0), rowOf("ABC", 0, 10, 0, 0)},
         "ABC",
         10},
        {"the mean of the row's buy and sell", {}, {rowOf("ABC", 0, 10, 12, 9)}, "ABC", 11},
        {"the row's sell alone", {}, {rowOf("ABC", 0, 0, 12, 9)}, "ABC", 12},
        {"another symbol's row does not count", {}, {rowOf("ABCD", 3, 0, 0, 0)}, "ABC", std::nullopt},
        {"an empty symbol has no price", {{"", quoteOf(1, 0, 0)}}, {}, "  ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TradeMarketSnapshot snapshot;
        snapshot.liveQuotesBySymbol = c.quotes;
        snapshot.items = c.rows;
        // Exact comparison works here because the expected means are whole numbers.
        EXPECT_EQ(binaryLivePriceIn(snapshot, QString::fromLatin1(c.symbol)), c.price);
    }
}
