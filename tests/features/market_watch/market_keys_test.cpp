/*
 * Pins down the text keys by which market rows, live quotes and exchanges are matched, and the
 * rule for a ban imposed by the exchange. The same input is run through several normalisers side
 * by side, because they strip different characters and a key from one cannot be looked up under
 * another.
 */
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

struct KeyCase {
    const char* input;
    const char* liveQuote;
    const char* exchange;
};

TEST(MarketKeys, LiveQuoteAndExchangeKeys) {
    // The quote key is upper case and loses only whitespace, so "NSE_FO" and "NSE-FO" stay
    // different. The exchange key is lower case and loses underscores and dashes too, which makes
    // both "nsefo".
    const KeyCase cases[] = {
        {"nifty 50 ", "NIFTY50", "nifty50"},
        {"  Reliance", "RELIANCE", "reliance"},
        {"NSE_FO", "NSE_FO", "nsefo"},
        {"nse-fo", "NSE-FO", "nsefo"},
        {"nse \t_- fo", "NSE_-FO", "nsefo"},
        {"", "", ""},
        {"   ", "", ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(market_keys::liveQuoteKey(QString::fromUtf8(c.input)), QString::fromUtf8(c.liveQuote));
        EXPECT_EQ(market_keys::exchangeKey(QString::fromUtf8(c.input)), QString::fromUtf8(c.exchange));
    }
}

TEST(MarketKeys, RowKeys) {
    struct RowCase {
        const char* exchange;
        const char* symbol;
        const char* key;
    };
    // An exchange that normalises to nothing, such as " _- ", leaves the bare symbol without "::".
    // A blank symbol gives an empty key even when the exchange is known.
    const RowCase cases[] = {
        {"NSE_FO", "Nifty", "nsefo::nifty"},
        {"nse fo", "NIFTY ", "nsefo::nifty"},
        {"", " Gold ", "gold"},
        {" _- ", "Gold", "gold"},
        {"MCX", "  ", ""},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::string(c.exchange) + "/" + c.symbol);
        EXPECT_EQ(market_keys::rowKey(QString::fromUtf8(c.exchange), QString::fromUtf8(c.symbol)),
                  QString::fromUtf8(c.key));
    }
}

TEST(MarketKeys, SymbolMatchStrengths) {
    struct MatchCase {
        const char* a;
        const char* b;
        bool exact;
        bool symbol;
        bool loose;
    };
    // Each column is weaker than the one before it for non-empty symbols: a ".s" suffix on either
    // side breaks only the exact match, and "GOLDM" against "GOLD" passes only the loose one.
    const MatchCase cases[] = {
        {"GOLD", " gold ", true, true, true},    {"gold.s", "GOLD", false, true, true},
        {"GOLD", "gold.S", false, true, true},   {"GOLDM", "GOLD", false, false, true},
        {"GOLD", "SILVER", false, false, false}, {"", "", true, true, false}, // the loose match needs both sides
        {"", "GOLD", false, false, false},
    };
    for (const MatchCase& c : cases) {
        // The std::string is needed because two const char pointers cannot be joined with +.
        SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(market_keys::norm(a) == market_keys::norm(b), c.exact);
        EXPECT_EQ(market_keys::symbolsMatch(a, b), c.symbol);
        EXPECT_EQ(market_keys::symbolsLooselyMatch(a, b), c.loose);
    }
}

// Both parts are required: the banned flag, and a banBy that reads "exchange" regardless of case
// and outer spaces.
TEST(MarketItemRecord, ExchangeBanNeedsTheExchangeAsBanner) {
    MarketItem row;
    row.banned = true;
    row.banBy = QStringLiteral(" exchange ");
    EXPECT_TRUE(row.isExchangeBanned());
    row.banBy = QStringLiteral("ADMIN");
    EXPECT_FALSE(row.isExchangeBanned());
    row.banBy = QStringLiteral("EXCHANGE");
    row.banned = false;
    EXPECT_FALSE(row.isExchangeBanned());
}

} // namespace
} // namespace brakenvale
