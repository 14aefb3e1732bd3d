// The trades book's pure rules: totals, filter values, merging, clients and the market tabs.
#include "features/trades/domain/trades_book_rules.h"

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// Pins the pure functions behind the trades book with tables of inputs and expected results: page
// totals, filter values, merging, the client list and the split by market. Nothing here needs a
// widget, a server or an event loop. Trades carry only the fields that the rule in question reads.
Trade ruleTrade(const char* id, const char* user = "", double qty = 0) {
    Trade t;
    t.id = QString::fromUtf8(id);
    t.userName = QString::fromUtf8(user);
    t.qty = qty;
    return t;
}

QStringList ruleIds(const QList<Trade>& rows) {
    QStringList out;
    for (const Trade& t : rows)
        out << t.id;
    return out;
}

} // namespace

TEST(TradesBookRules, FirstAndNextPageTotals) {
    // The expected pair holds the count to show and whether there is more to load. With 30 of 100
    // rows passing, the count is 30 instead of the server's 250, yet loading goes on. A server
    // total of 0 or -5 ends the paging even when the flag says there is more.
    struct Case {
        int rows, passing, total;
        bool hasNext;
        TradesBookTotals expected;
    } first[] = {
        {100, 100, 250, true, {250, true}}, {100, 30, 250, true, {30, true}},
        {0, 0, 250, true, {0, true}}, // the server's flag and count still page past an empty page
        {0, 0, 0, true, {0, false}},        {37, 37, 0, false, {37, false}},
        {40, 40, 250, true, {40, true}}, // a short page counts its rows; the server's total still pages
        {100, 100, -5, true, {100, false}},
    };
    for (const Case& c : first)
        EXPECT_EQ(tradesFirstPageTotals(c.rows, c.passing, c.total, c.hasNext), c.expected) << c.rows << "/" << c.total;

    // A third argument of 0 leaves the 250 given as the fifth in place. With 12 against 200 the
    // result is 12, neither 300 nor 250.
    EXPECT_EQ(tradesNextPageTotals(200, 200, 0, true, 250, true), (TradesBookTotals{250, true}));
    EXPECT_EQ(tradesNextPageTotals(250, 250, 250, false, 250, false), (TradesBookTotals{250, false}));
    EXPECT_EQ(tradesNextPageTotals(200, 12, 300, true, 250, true), (TradesBookTotals{12, true}));
}

TEST(TradesBookRules, FilterValuesAsTheListReadsThem) {
    // Given text on the left, sent value on the right. Case is ignored, and blank, underscore and
    // hyphen are treated alike: "stop_loss" becomes SL. Other text is upper-cased with a hyphen
    // for the blank.
    const std::pair<const char*, const char*> orderTypes[] = {
        {"All", ""},         {" all ", ""},        {"", ""},           {"Stop Loss", "SL"},
        {"stop_loss", "SL"}, {"STOP-LOSS", "SL"},  {"sl-l", "SL-L"},   {"SL L", "SL-L"},
        {"slm", "SL"},       {"market", "MARKET"}, {"Limit", "LIMIT"}, {"bracket order", "BRACKET-ORDER"},
    };
    for (const auto& [given, sent] : orderTypes)
        EXPECT_EQ(tradesOrderTypeApiValue(QString::fromUtf8(given)), QString::fromUtf8(sent)) << given;
    EXPECT_EQ(tradesExchangeApiValue(" ALL "), "");
    EXPECT_EQ(tradesExchangeApiValue(" MCX "), "MCX");
}

TEST(TradesBookRules, MergeAndClients) {
    const QList<Trade> existing{ruleTrade("1", "zed"), ruleTrade("2", "amy")};
    // Existing rows win over incoming ones with the same id: row 2 keeps "amy" although the new
    // one has no user. Of the two incoming rows 3, the first, "Bob", stays.
    const QList<Trade> merged =
        mergeTrades(existing, {ruleTrade("2"), ruleTrade("3", "Bob"), ruleTrade("3"), ruleTrade("4", " ")});
    EXPECT_EQ(ruleIds(merged), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(mergeTrades(existing, {}), existing);
    // Capital letters have lower codes than small ones, hence "Bob" before "amy". Row 4 has a
    // blank user and adds no client.
    EXPECT_EQ(clientsFromTrades(merged), (QStringList{"Bob", "amy", "zed"})) << "character-code order, blanks dropped";
}

TEST(TradesBookRules, MarketTabs) {
    const std::pair<const char*, bool> kinds[] = {
        {"EQUITY", true},       {" equity ", true}, {"Equity", true},      {"FUTURE", false}, {"", false},
        {"EQUITIES", false},    {"EQUIT", false},   {"equ\u0131ty", true}, // dotless i upper-cases to I
        {"\u00e9quity", false},
    };
    QList<Trade> rows;
    QList<int> equity;
    for (const auto& [kind, isEquity] : kinds) {
        // The rows can share one id because tradesOfMarket returns positions in the list; here the
        // equity ones are 0, 1, 2 and 7.
        Trade t = ruleTrade("1");
        t.marketKind = QString::fromUtf8(kind);
        EXPECT_EQ(t.isEquity(), isEquity) << kind;
        if (isEquity)
            equity << int(rows.size());
        rows << t;
    }
    EXPECT_EQ(tradesOfMarket(rows, true), equity);
    // The two markets split the list without gap or overlap: 4 and 5 of the 9 rows.
    EXPECT_EQ(tradesOfMarket(rows, true).size() + tradesOfMarket(rows, false).size(), rows.size());
}
