// The P&L formula and margin footer of the net positions book, computed by hand.
#include "features/positions/presentation/net_position_footer_figures.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

NetPosition footerRow(const char* symbol, double netQty, double avg, double cmp, double realised, double brokerage) {
    NetPosition row;
    row.id = QString::fromUtf8(symbol);
    row.exchange = QStringLiteral("MCX");
    row.symbol = QString::fromUtf8(symbol);
    row.netQty = netQty;
    row.netAvgPrice = avg;
    row.cmp = cmp;
    row.m2mAmount = (cmp - avg) * netQty;
    row.realizedPnl = realised;
    row.brokerage = brokerage;
    return row;
}

// A long GOLD 2 at 71000 (stored 71100) and a short SILVER 3 at 88000 (stored 87900).
const NetPosition kGold = footerRow("GOLD", 2, 71000, 71100, 100, 10);
const NetPosition kSilver = footerRow("SILVER", -3, 88000, 87900, -40.5, 5.25);

// GOLD bid 71300 without spread; SILVER ask 87600 with an active 1% spread not yet in it.
PositionQuoteBook footerQuotes() {
    PositionQuoteBook book;
    book.quotes.insert(QStringLiteral("GOLD"), PositionQuote{.bid = 71300, .ask = 71310, .last = 71305});
    book.quotes.insert(QStringLiteral("SILVER"),
                       PositionQuote{.bid = 87500, .ask = 87600, .last = 87550, .spreadPct = 1, .spreadActive = true});
    return book;
}

// The account's header totals: realised 500 and brokerage 50 (equity book 300 and 20 of them),
// interest 25.
NetPositionsResult footerResult() {
    NetPositionsResult r;
    r.totalRealisedPnl = 500;
    r.totalBrokerage = 50;
    r.equityInterest = 25;
    r.equityRealizedPnl = 300;
    r.equityBrokerage = 20;
    return r;
}

PositionSummary footerSummary() {
    PositionSummary s;
    s.creditBalance = QStringLiteral("100000");
    s.totalMarginUsed = QStringLiteral("20000");
    s.freeMargin = QStringLiteral("80000");
    s.totalEquity = QStringLiteral("99000");
    s.accountLeverage = 2;
    s.totalCfMarginUsed = QStringLiteral("1,500");
    return s;
}

} // namespace

TEST(NetPositionFooterFigures, FormulaByHand) {
    struct Case {
        const char* name;
        QList<NetPosition> rows;
        bool quotes;
        bool filtered;
        NetPositionFormulaFigures expected;
        double result;
        bool userChosen = false;
    } cases[] = {
        // Long at the bid (71300 - 71000) x 2 = 600; short at the ask with its spread
        // (88000 - 87600 x 1.01) x 3 = -1428.
        {"both rows, live, no filter", {kGold, kSilver}, true, false, {500, -828, 50, 25}, -403},
        // Under a filter the rows' own realised and brokerage, and no account interest.
        {"both rows, live, filtered", {kGold, kSilver}, true, true, {59.5, -828, 15.25, 0}, -783.75},
        {"long only, filtered", {kGold}, true, true, {100, 600, 10, 0}, 690},
        {"short only, filtered", {kSilver}, true, true, {-40.5, -1428, 5.25, 0}, -1473.75},
        // Without quotes the stored prices: (71100 - 71000) x 2 + (88000 - 87900) x 3.
        {"both rows, stored prices", {kGold, kSilver}, false, false, {500, 500, 50, 25}, 925},
        {"no rows", {}, true, false, {500, 0, 50, 25}, 425},
        {"no rows, filtered", {}, true, true, {0, 0, 0, 0}, 0},
        // Staff chose one user: its own totals (closed legs too), however few rows it holds.
        {"one user chosen, no rows", {}, true, true, {-1200.25, 0, 90, 0}, -1290.25, true},
        {"one user chosen, long only", {kGold}, true, true, {-1200.25, 600, 90, 0}, -690.25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetPositionFooterInputs in;
        in.rows = c.rows;
        if (c.quotes)
            in.quotes = footerQuotes();
        in.result = footerResult();
        in.filtersActive = c.filtered;
        if (c.userChosen)
            in.chosenUserTotals = NetPositionUserTotals{QStringLiteral("client"), -1200.25, 90};
        const NetPositionFormulaFigures f = netPositionFormulaFigures(in);
        EXPECT_DOUBLE_EQ(f.realised, c.expected.realised);
        EXPECT_DOUBLE_EQ(f.m2m, c.expected.m2m);
        EXPECT_DOUBLE_EQ(f.brokerage, c.expected.brokerage);
        EXPECT_DOUBLE_EQ(f.interest, c.expected.interest);
        EXPECT_DOUBLE_EQ(f.result(), c.result);
    }
    // Amounts add as a person adds them: 0.1 + 0.2 - 0.3 is 0, not 5.6e-17.
    NetPositionFooterInputs exact;
    exact.rows = {footerRow("A", 0, 1, 1, 0.1, 0.1), footerRow("B", 0, 1, 1, 0.2, 0.2)};
    exact.filtersActive = true;
    const NetPositionFormulaFigures f = netPositionFormulaFigures(exact);
    EXPECT_EQ(f.realised, 0.3);
    EXPECT_EQ(f.result(), 0.0);
}

// A server's amount in the footer reads as every grouped money text does: rounded as a person
// rounds the figure, and no minus before one that rounds to zero.
TEST(NetPositionFooterFigures, AnAmountReadsAsTheOneGroupedMoneyText) {
    const struct {
        const char* server;
        const char* shown;
    } cases[] = {{"1234567.891", "12,34,567.89"},
                 {"-950", "-950.00"},
                 {"1,00,000", "1,00,000.00"},
                 {"120.955", "120.96"},
                 {"-0.001", "0.00"},
                 {"", "\u2014"},
                 {"abc", "\u2014"},
                 {"1e400", "\u2014"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(netPositionFooterAmount(QString::fromUtf8(c.server)), QString::fromUtf8(c.shown));
    }
}

// The sum's fields read their figures as every money text does: rounded half away from zero as a
// person rounds the figure written out (1.005 is 1.01), and no minus before one that rounds to zero.
TEST(NetPositionFooterFigures, TheFormulaWritesEachFigureAsTheOneMoneyText) {
    const struct {
        double amount;
        const char* shown;
    } cases[] = {
        {1.005, "1.01"},  {-1.005, "-1.01"},   {0.285, "0.29"}, {120.955, "120.96"}, {1234567.891, "1234567.89"},
        {-0.004, "0.00"}, {0.1 + 0.2, "0.30"}, {0, "0.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        NetPositionPnlFormulaBar bar;
        bar.setFigures({.realised = c.amount, .m2m = c.amount, .brokerage = c.amount, .interest = c.amount});
        const QStringList texts = bar.valueTexts();
        ASSERT_EQ(texts.size(), 5);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texts[i], QString::fromUtf8(c.shown)) << "field " << i;
        EXPECT_EQ(texts[4], QStringLiteral("0.00")) << "a + a - a - a";
    }
}

TEST(NetPositionFooterFigures, MarginFooterByHand) {
    const QString dash = QStringLiteral("\u2014");
    struct Case {
        const char* name;
        bool client;
        bool summary;
        bool loading;
        bool equityExchange;
        NetPositionMarginFigures expected;
    } cases[] = {
        // Equity = credit 100000 + the live net P&L -403 = 99597; free = 99597 x 2 - 20000;
        // margin = 99597 x 2; the carry-forward margin 1,500 is not 0.
        {"client",
         true,
         true,
         false,
         false,
         {"Equity", "99,597.00", "1,00,000.00", "20,000.00", std::nullopt, "1,500.00", "1,79,194.00", "1,99,194.00",
          true}},
        {"staff", false, true, false, false, {"Equity", "99,597.00", "1,00,000.00", "20,000.00"}},
        {"client, summary read for the first time",
         true,
         false,
         true,
         false,
         {"Equity", "...", "...", "...", std::nullopt, std::nullopt, "...", "...", true}},
        {"client, no summary",
         true,
         false,
         false,
         false,
         {"Equity", dash, dash, dash, std::nullopt, std::nullopt, dash, dash, true}},
        // The equity book's own figures, the financed amount shown even at 0.
        {"client, equity exchange",
         true,
         true,
         false,
         true,
         {"Equity Margin", "5,000.00", "7,000.50", "1,200.00", "0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetPositionFooterInputs in;
        in.rows = {kGold, kSilver};
        in.quotes = footerQuotes();
        in.result = footerResult();
        if (c.equityExchange) {
            in.result->equityExchangeSelected = true;
            in.result->equityMargin = 5000;
            in.result->equityCredit = 7000.5;
            in.result->equityMarginUsed = 1200;
        }
        if (c.summary)
            in.summary = footerSummary();
        in.client = c.client;
        in.loading = c.loading;
        EXPECT_EQ(netPositionMarginFigures(in), c.expected);
    }
    // A filter to one exchange or symbol changes the formula shown, never the account's equity,
    // free margin or margin: they are priced over every row with the header totals.
    for (const bool client : {true, false}) {
        SCOPED_TRACE(client ? "client, filtered to GOLD" : "staff, filtered to GOLD");
        NetPositionFooterInputs all;
        all.rows = all.accountRows = {kGold, kSilver};
        all.quotes = footerQuotes();
        all.result = footerResult();
        all.summary = footerSummary();
        all.client = client;
        NetPositionFooterInputs gold = all;
        gold.rows = {kGold};
        gold.filtersActive = true;
        EXPECT_EQ(netPositionFormulaFigures(gold).result(), 690);
        EXPECT_EQ(netPositionMarginFigures(gold), netPositionMarginFigures(all));
        EXPECT_EQ(netPositionMarginFigures(gold, netPositionFormulaFigures(gold)).equity, QStringLiteral("99,597.00"));
    }
    EXPECT_TRUE(netPositionFooterValueNegative(QStringLiteral(" -1,200.00")));
    EXPECT_FALSE(netPositionFooterValueNegative(QStringLiteral("+5")));
    EXPECT_FALSE(netPositionFooterValueNegative(dash));
}

// A wallet snapshot sets the header totals; one without the equity book's figures keeps the
// read's equity part (realised 800 + 300 = 1,100, not 800), and the same snapshot twice is once.
TEST(NetPositionFooterFigures, WalletTotalsKeepTheEquityBook) {
    struct Case {
        const char* equityRealised;
        const char* equityBrokerage;
        double realised;
        double brokerage;
    } cases[] = {{"", "", 1100, 50}, {"250", "0", 1050, 30}, {"  ", "5", 1100, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.equityRealised);
        WalletUpdatedStreamMessage w;
        w.releasedPnl = QStringLiteral("800");
        w.brokerage = QStringLiteral("30");
        w.equityRealizedPnl = QString::fromUtf8(c.equityRealised);
        w.equityBrokerage = QString::fromUtf8(c.equityBrokerage);
        NetPositionsResult r = footerResult();
        for (int i = 0; i < 2; ++i)
            applyWalletToNetPositionTotals(r, w);
        EXPECT_DOUBLE_EQ(r.totalRealisedPnl, c.realised);
        EXPECT_DOUBLE_EQ(r.totalBrokerage, c.brokerage);
    }
}
