// Position records over JSON fixtures, the live P&L rules, and the position stream merges.
#include "core/utils/decimal_amount.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/domain/position_live_pnl.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include "features/positions/domain/position_records.h"
#include "sandbox/sandbox_server.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace brakenvale;

namespace {

// Works through position parsing and pricing with small hand-made inputs whose results can be
// checked on paper. JSON is read into records and net rows, quotes from a book mark those rows and
// give M2M, the house's share, equity and free margin, and stream updates are merged into lists of
// rows. These tests share no state. The last group drives the remote data source against a sandbox
// server with scripted replies, and there the order matters: replies are scripted before the call,
// and the captured requests are counted after it.
const QDateTime kPnlNow(QDate(2025, 4, 16), QTime(12, 0));

// Stores the quote under the normalised symbol, the form lookups use, so a row named "nifty 50"
// finds the quote of NIFTY50. Tests that insert into quotes directly have to write the normalised
// form themselves.
PositionQuoteBook bookWith(const QString& symbol, PositionQuote quote) {
    PositionQuoteBook book;
    book.quotes.insert(PositionQuoteBook::normalizeSymbol(symbol), quote);
    return book;
}

} // namespace

TEST(PositionRecords, ReadersAndMissingData) {
    const Result<PositionsPage> missing = PositionsPageModel::fromApiRoot(jsonObject(R"({"success": true})"));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.failure().message(), "Positions response is missing data.");

    // The entry 7 is not an object and is skipped, which leaves one record; its id comes as text
    // and is still read as 12.
    const Result<PositionsPage> page = PositionsPageModel::fromApiRoot(jsonObject(R"({"data": {
        "records": [{"id": "12", "net_quantity": "", "net_qty": 5, "side": "BUY", "spreadPct": 2}, 7],
        "total_brokerage": "1,000.50", "equity_brokerage": 20, "total_realized_pnl": 300,
        "equity_realized_pnl": "-50", "free_margin": "x"}})"));
    ASSERT_TRUE(page.isOk());
    ASSERT_EQ(page.value().records.size(), 1);
    EXPECT_EQ(page.value().records[0].id, 12);
    EXPECT_EQ(page.value().records[0].netQuantity, "") << "the fallback key is read only for absent or null";
    EXPECT_DOUBLE_EQ(page.value().records[0].spreadPct, 2);
    // The equity book's part is added to the plain total and separators are read through: 1,000.50
    // + 20 = 1020.5. The realised figure is added in the same way, 300 + (-50) = 250.
    EXPECT_DOUBLE_EQ(page.value().totalBrokerage, 1020.5);
    EXPECT_DOUBLE_EQ(page.value().totalRealisedPnl, 250);
    EXPECT_EQ(page.value().pageSize, 20);
    // Text that is no number leaves the field empty, so it cannot be taken for a free margin of 0.
    EXPECT_FALSE(page.value().freeMargin.has_value());

    // Unlike the positions page, a net summary whose data is no object reads as an empty summary,
    // not as a failure.
    const PositionsNetSummary none = PositionsNetSummaryModel::fromApiRoot(jsonObject(R"({"data": 3})"));
    EXPECT_TRUE(none.records.isEmpty());
    EXPECT_EQ(none.totalM2mAmt, 0);

    // Leverage multiplies the equity in the free margin, so a value of zero, below zero,
    // unreadable or absent falls back to 1.
    for (const char* leverage :
         {R"({"account_leverage": 0})", R"({"account_leverage": -2})", R"({"account_leverage": "x"})", R"({})"})
        EXPECT_EQ(PositionSummaryModel::fromJson(jsonObject(leverage)).accountLeverage, 1) << leverage;
    const PositionSummary shared =
        PositionSummaryModel::fromJson(jsonObject(R"({"sharing": {"own_realized_pnl": "40"}, "own_realized_pnl": "9",
            "total_realized_pnl": " ", "equity_realized_pnl": "10"})"));
    // The amount inside "sharing" wins over the 9 beside it. With the total blank, the realised
    // figure is built from the own part and the equity part: 40 + 10 = 50.0.
    EXPECT_EQ(shared.ownRealizedPnl, "40");
    EXPECT_EQ(PositionSummaryModel::realisedPnl(shared), "50.0");
}

TEST(PositionRecords, NetSummaryRowsAndIds) {
    const NetPosition plain =
        NetPosition::fromNetSummaryJson(jsonObject(R"({"exchange": "NSE", "symbol": "ABC", "can_drill": "true"})"));
    // Without profile and symbol ids the id is made of exchange and symbol alone; with them, as in
    // the next row, they come first. The stream merges find rows by this id, so the two forms name
    // different rows.
    EXPECT_EQ(plain.id, "NSE|ABC");
    EXPECT_FALSE(plain.canDrill) << "only the JSON value true";
    const NetPosition ids = NetPosition::fromNetSummaryJson(jsonObject(
        R"({"exch": "NSE", "symbol": "ABC", "profile_id": 7, "symbol_id": 9, "our_pnl": 10, "our_brk": 2,
            "open_positions": [{"username": " leg-user ", "unrealized_pnl": 100, "pnl_sharing_pct": 25}, 4],
            "net_position": -3})"));
    EXPECT_EQ(ids.id, "7|9|NSE|ABC");
    // The row names no user, so the name is taken from its open leg and trimmed; the entry 4 in
    // the same list is passed over.
    EXPECT_EQ(ids.userName, "leg-user");
    // The staff take the other side of the open leg's 100: 10 + 2 - 25.
    EXPECT_DOUBLE_EQ(ids.ourPercentage, -13);
    EXPECT_DOUBLE_EQ(ids.netQty, -3);
    EXPECT_EQ(NetPosition::fromNetSummaryJson({}).id, "|");

    // A drill-down row's realised P&L is read: the house's share is minus its user's realised and
    // open P&L times the share, and the brokerage it keeps: -(-5,100 - 5,100) x 40 / 100 + 12.
    const NetPosition drilled = NetPosition::fromNetSummaryJson(jsonObject(
        R"({"exchange_name": "MCX", "symbol": "GOLD", "profile_id": 5, "symbol_id": 3, "realized_pnl": -5100,
            "our_pnl": 2040, "our_brk": 12, "net_qty": 100,
            "open_positions": [{"symbol": "GOLD", "side": "BUY", "quantity": 100, "entry_price": 1001,
                                "unrealized_pnl": -5100, "pnl_sharing_pct": 40}]})"));
    EXPECT_DOUBLE_EQ(drilled.realizedPnl, -5100);
    // The book is empty, so the leg keeps its stored open P&L: 10,200 x 40 / 100 = 4,080, and the
    // 12 of brokerage makes 4,092.
    EXPECT_DOUBLE_EQ(NetPositionLivePnl::displayOurShare(drilled, PositionQuoteBook{}, false), 4092);
    // A blank name does not count as a name, so the search goes on to the nested client's code.
    EXPECT_EQ(NetPositionUsernameResolver::fromJson(jsonObject(R"({"name": " ", "client": {"client_code": "C1"}})")),
              "C1");
}

TEST(PositionRecords, OpenPositionToNetRow) {
    PositionRecord sell;
    sell.id = 5;
    sell.quantity = "10";
    sell.side = "sell";
    sell.entryPrice = "100";
    sell.openedAt = "garbage";
    // The moment is passed in, so the count of days does not depend on the clock of the machine.
    // An opening date that cannot be read counts as 1 day.
    const NetPosition row = PositionToNetPositionMapper::fromPositionRecord(sell, kPnlNow);
    EXPECT_EQ(row.buyQty, 0);
    EXPECT_EQ(row.sellQty, 10);
    EXPECT_EQ(row.netQty, -10);
    EXPECT_EQ(row.days, 1);
    ASSERT_EQ(row.openPositions.size(), 1);
    // The leg keeps the plain quantity 10; the short direction is carried by the side and by the
    // row's net quantity.
    EXPECT_EQ(row.openPositions[0].quantity, 10);

    PositionRecord negativeBuy;
    negativeBuy.quantity = "-10";
    negativeBuy.side = "BUY";
    const NetPosition buy = PositionToNetPositionMapper::fromPositionRecord(negativeBuy, kPnlNow);
    // The side chooses the column and the stored sign goes into the net: -10 on a BUY gives a net
    // of -10 and yet a buy quantity of 10, with nothing under sell. A record that names no status
    // counts as open.
    EXPECT_EQ(buy.netQty, -10);
    EXPECT_EQ(buy.buyQty, 10);
    EXPECT_EQ(buy.sellQty, 0);
    EXPECT_EQ(buy.status, "OPEN");
}

TEST(PositionRecords, EquityAmountsAndBulkResults) {
    // Adding nothing returns the text trimmed but otherwise as it came, separator included; a real
    // sum is written out anew, as 150.5 is.
    EXPECT_EQ(EquityBookAmounts::addAsString(" 1,000 ", QJsonValue(0)), "1,000");
    EXPECT_EQ(EquityBookAmounts::addAsString("100", QJsonValue("50.5")), "150.5");
    // Blank text counts as 0, and a whole sum is still written with one decimal.
    EXPECT_EQ(EquityBookAmounts::addAsString("", QJsonValue(25)), "25.0");

    const Result<BulkClosePositionsResult> close = BulkClosePositionsResult::fromApiRoot(jsonObject(R"({
        "data": {"summary": {"failed": " 2 ", "closed": "two"},
                 "results": [{"status": "failed", "error": "Market closed"}, {"status": " FAILED ", "error": "Locked"},
                             {"status": "FAILED"}]}})"));
    ASSERT_TRUE(close.isOk());
    // Counts are read from trimmed text, and one that is no number, such as "two", becomes 0.
    EXPECT_EQ(close.value().summary.failed, 2);
    EXPECT_EQ(close.value().summary.closed, 0);
    EXPECT_EQ(close.value().message, "Bulk close processed.");
    // The status is matched in any case and with blanks around it. The third failed result carries
    // no error text and adds no line.
    EXPECT_EQ(close.value().displayErrorMessage(), "Market closed\nLocked");
    const Result<BulkClosePositionsResult> silent =
        BulkClosePositionsResult::fromApiRoot(jsonObject(R"({"message": "", "data": {"summary": {"failed": 3}}})"));
    // Three failures are counted but no result explains them and the message is empty, so a
    // general sentence is shown in place of a blank.
    EXPECT_EQ(silent.value().displayErrorMessage(), "Failed to square off selected position(s).");
    EXPECT_TRUE(BulkRolloverPositionsResult::fromApiRoot(jsonObject(R"({"data": null})")).isFailure());
}

TEST(PositionLivePnl, MarkPricesAndM2m) {
    PositionQuote included{.bid = 99,
                           .ask = 100.4,
                           .last = 100,
                           .spreadPct = 1,
                           .spreadActive = true,
                           .useFloorCeiling = false,
                           .spreadIncluded = true};
    // The second argument is true for a short position, which is marked at the ask since it has to
    // be bought back.
    EXPECT_DOUBLE_EQ(*PositionCmpWithSpread::fromQuote(included, true), 100.4)
        << "an included spread is not applied again";
    PositionQuote raw = included;
    raw.spreadIncluded = false;
    // 100.4 x 1.01 = 101.404. The mark is rounded before it is used, so the P&L agrees with the
    // price at which the position would close.
    EXPECT_DOUBLE_EQ(*PositionCmpWithSpread::fromQuote(raw, true), 101.40) << "101.404 to the paisa, as it fills";
    raw.useFloorCeiling = true;
    // With whole rupees the mark goes to the nearest one, so 101.404 becomes 101; a bid of
    // 71,000.76 in a later test becomes 71,001.
    EXPECT_DOUBLE_EQ(*PositionCmpWithSpread::fromQuote(raw, true), 101);
    EXPECT_DOUBLE_EQ(*PositionCmpWithSpread::fromQuote(raw, false), 99) << "a long position is marked at the bid";

    ProfitAndLossOpenPosition shortLeg;
    shortLeg.side = "SELL";
    shortLeg.symbol = "GOLD";
    shortLeg.quantity = -5;
    shortLeg.entryPrice = 100;
    const PositionQuoteBook gold = bookWith("GOLD", PositionQuote{.bid = 89, .ask = 90, .last = 89.5});
    // (100 - 90) x 5 = 50. The leg says SELL and has a negative quantity too, and the direction is
    // counted once.
    EXPECT_DOUBLE_EQ(OpenPositionSpreadPnl::m2m(shortLeg, gold), 50);
    // 100 Crude Oil short at 6,668.99, the feed asking 6,682.23 under 2 %: worth 6,815.87 (not
    // 6,815.8746), an M2M of −14,688.00.
    ProfitAndLossOpenPosition crude = shortLeg;
    crude.symbol = "CRUDEOIL";
    crude.quantity = -100;
    crude.entryPrice = 6'668.99;
    crude.spreadPct = 2; // as the position's record carries its user's spread
    const PositionQuoteBook crudeQuote =
        bookWith("CRUDEOIL", PositionQuote{.bid = 6'680.89, .ask = 6'682.23, .spreadPct = 2, .spreadActive = true});
    // From the rounded mark, (6,668.99 - 6,815.87) x 100 = -14,688.00; the unrounded one would
    // give -14,688.46. The tolerance is there because these decimals have no exact binary form.
    EXPECT_NEAR(OpenPositionSpreadPnl::m2m(crude, crudeQuote), -14'688.00, 1e-6);
    // Staff's quote of Gold under the catalogue's 0.25 % (71,014.20 on the feed: 71,192 shown) and
    // a client's short under its own 0.5 %: 71,369.271, 71,369 as the client buys back, where the
    // shown ask divided back (71,014.46) would give 71,370.
    const PositionQuote staffGold{.bid = 71'001,
                                  .ask = 71'192,
                                  .spreadPct = 0.25,
                                  .spreadActive = true,
                                  .useFloorCeiling = true,
                                  .spreadIncluded = true,
                                  .feedAsk = 71'014.20};
    // The user's spread goes on the feed's ask, not on the shown one, which already holds the
    // catalogue's: 0.5 % on top of 71,192 would come to 71,548.
    EXPECT_DOUBLE_EQ(PositionCmpWithSpread::fromLiveWithPositionSpread(true, staffGold, true, 0, 0.5), 71'369);
    shortLeg.unrealizedPnl = 12;
    EXPECT_DOUBLE_EQ(OpenPositionSpreadPnl::m2m(shortLeg, PositionQuoteBook()), 12) << "no mark: the stored P&L";

    ProfitAndLossOpenPosition a, b;
    a.symbol = b.symbol = "X";
    a.quantity = 10;
    a.currentPrice = 100;
    b.quantity = 30;
    b.currentPrice = 104;
    // Each leg weighs by its quantity: (10 x 100 + 30 x 104) / 40 = 103. With no quote in the book
    // the legs' current prices are used.
    EXPECT_DOUBLE_EQ(OpenPositionSpreadPnl::weightedCmp({a, b}, PositionQuoteBook(), std::nullopt, 1), 103);
    a.quantity = b.quantity = 0;
    // Quantities of 0 give no weight to divide by, so the last argument is returned as the price.
    EXPECT_DOUBLE_EQ(OpenPositionSpreadPnl::weightedCmp({a, b}, PositionQuoteBook(), std::nullopt, 7), 7);
}

TEST(PositionLivePnl, RowsHeaderAndFooter) {
    NetPosition longRow;
    longRow.id = "1";
    longRow.symbol = "nifty 50";
    longRow.netQty = 0; // flat counts as long
    longRow.netAvgPrice = 100;
    longRow.cmp = 100;
    longRow.m2mAmount = 0;
    NetPosition shortRow;
    shortRow.id = "2";
    shortRow.symbol = "GOLD";
    shortRow.netQty = -2;
    shortRow.netAvgPrice = 200;
    shortRow.cmp = 200;
    shortRow.realizedPnl = 30;
    shortRow.brokerage = 5;
    PositionQuoteBook book = bookWith("NIFTY50", PositionQuote{.bid = 110, .ask = 111, .last = 110.5});
    book.quotes.insert("GOLD", PositionQuote{.bid = 189, .ask = 190, .last = 189.5});
    EXPECT_TRUE(NetPositionLivePnl::quoteFor(book, longRow).has_value());
    // A net of 0 takes the long side, so the mark is the bid of 110 and not the ask of 111.
    EXPECT_DOUBLE_EQ(*NetPositionLivePnl::markPrice(longRow, NetPositionLivePnl::quoteFor(book, longRow), book, false),
                     110);
    // The flat row has a mark but no quantity, so it adds 0; the short adds (200 - 190) x 2 = 20.
    EXPECT_DOUBLE_EQ(NetPositionLivePnl::sumLiveM2m({longRow, shortRow}, book, false), 0 + 20);
    // Where no totals are passed in, the rows' own realised P&L and brokerage are summed. The
    // interest, the last argument in the next check, is taken off even when there are no rows.
    EXPECT_DOUBLE_EQ(NetPositionLivePnl::totalPnl({longRow, shortRow}, book, std::nullopt, std::nullopt), 30 + 20 - 5);
    EXPECT_DOUBLE_EQ(NetPositionLivePnl::totalPnl({}, book, std::nullopt, std::nullopt, 25), -25);
    // Symbols are compared in normalised form, so "nifty 50" and "NIFTY50" ask for one quote; the
    // spelling met first is kept, in row order.
    EXPECT_EQ(NetPositionLivePnl::liveQuoteSymbols({longRow, shortRow,
                                                    [] {
                                                        NetPosition n;
                                                        n.symbol = "NIFTY50";
                                                        return n;
                                                    }()}),
              (QStringList{"nifty 50", "GOLD"}));

    PositionSummary summary;
    summary.creditBalance = "1000";
    summary.totalMarginUsed = "200";
    summary.accountLeverage = 2;
    // Totals that are passed in replace the row's own 30 and 5, even when they are 0: 1000 + 0 +
    // 20 - 0 = 1020.
    EXPECT_DOUBLE_EQ(*NetPositionLivePnl::liveTotalEquity(0.0, 0.0, book, {shortRow}, summary), 1020);
    EXPECT_DOUBLE_EQ(*NetPositionLivePnl::liveFreeMargin(0.0, 0.0, book, {shortRow}, summary), 1020 * 2 - 200);
    summary.creditBalance = "1,000";
    summary.totalEquity = "900";
    EXPECT_DOUBLE_EQ(*NetPositionLivePnl::liveTotalEquity(0.0, 0.0, book, {shortRow}, summary), 900)
        << "separators are not removed here: the stored equity stands";
    // Without a summary there is no credit to start from, so the result is empty and not 0.
    EXPECT_FALSE(NetPositionLivePnl::liveTotalEquity(0.0, 0.0, book, {}, std::nullopt).has_value());
}

// The OUR % total is the sum of the shares the rows show: three rows of 0.005 each read 0.01,
// so they total 0.03 (not the 0.015 of the unrounded shares).
TEST(PositionLivePnl, TheOurShareTotalIsTheSumOfTheRowsShares) {
    QList<NetPosition> rows;
    for (const char* id : {"1", "2", "3"}) {
        NetPosition row;
        row.id = id;
        row.symbol = "GOLD";
        row.ourPercentage = 0.005;
        rows.append(row);
    }
    // With no legs and no quote, the share is the one stored in the row. This must round to 0.01
    // first, or the total checked next would prove nothing about summing rounded shares.
    ASSERT_EQ(realToFixed(NetPositionLivePnl::displayOurShare(rows[0], PositionQuoteBook{}, false)), "0.01");
    EXPECT_EQ(realToFixed(NetPositionLivePnl::sumOurShare(rows, PositionQuoteBook{})), "0.03");
}

// A client's row on a staff book: its legs name the client's own spread (0.5 %, whole rupees),
// while staff's watch quotes Gold under the catalogue's 0.25 % (71,014.20 on the feed, 71,192
// shown). The short is marked at the client's buy-back, 71,369, in CMP, M2M and the house's
// share; a leg that names no spread keeps the watch's price.
TEST(PositionLivePnl, AUsersRowIsMarkedUnderTheSpreadItsLegsName) {
    // The ask is already marked up while feedAsk is not. Both are needed: the shown ask serves
    // legs that name no spread, and the feed's ask is the base for those that do.
    const PositionQuoteBook book = bookWith("GOLD", PositionQuote{.bid = 71'000.76,
                                                                  .ask = 71'192,
                                                                  .spreadPct = 0.25,
                                                                  .spreadActive = true,
                                                                  .useFloorCeiling = true,
                                                                  .spreadIncluded = true,
                                                                  .feedAsk = 71'014.20});
    // Builds a row of one leg entered at 71,000. The leg's quantity is unsigned with the direction
    // in its side, and spreadCarried is what tells a spread the leg really names from a plain 0.
    // The row's own CMP of 71,100 differs from each expected mark, so a fall back to it would
    // show.
    const auto rowOf = [](double netQty, bool carried) {
        ProfitAndLossOpenPosition leg;
        leg.symbol = "GOLD";
        leg.side = netQty < 0 ? "SELL" : "BUY";
        leg.quantity = std::fabs(netQty);
        leg.entryPrice = 71'000;
        leg.pnlSharingPct = 40;
        leg.spreadPct = carried ? 0.5 : 0;
        leg.useFloorCeiling = carried;
        leg.spreadCarried = carried;
        NetPosition row;
        row.symbol = "GOLD";
        row.netQty = netQty;
        row.netAvgPrice = 71'000;
        row.cmp = 71'100;
        row.openPositions = {leg};
        return row;
    };
    struct Case {
        double netQty;
        bool carried;
        double cmp;
        double m2m;
    };
    // Worked for the first case: 71,014.20 x 1.005 = 71,369.271, marked at 71,369, so (71,000 -
    // 71,369) x 100 = -36,900. Without a named spread it is (71,000 - 71,192) x 100 = -19,200.
    const Case cases[] = {
        {-100, true, 71'369, -36'900},  // the client's buy-back
        {-100, false, 71'192, -19'200}, // no spread named: the watch's ask
        {100, true, 71'001, 100},       // a long sells at the bid, in whole rupees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.netQty << (c.carried ? " carried" : " not carried"));
        const NetPosition row = rowOf(c.netQty, c.carried);
        const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, row);
        EXPECT_EQ(NetPositionLivePnl::markPrice(row, quote, book, false), std::optional<double>(c.cmp));
        EXPECT_DOUBLE_EQ(NetPositionLivePnl::liveM2m(row, quote, book, false), c.m2m);
        // The house gains what the user loses: a loss of 36,900 at a share of 40 gives it 14,760.
        EXPECT_DOUBLE_EQ(NetPositionLivePnl::displayOurShare(row, book, false), -c.m2m * 40 / 100);
    }
    // A symbol's node over two users short 100 each under different spreads: each leg at its own
    // user's buy-back (71,369 at 0.5 %; 71,724 at 1 %, 71,724.342 in whole rupees), the CMP their
    // mean, the M2M and the house's share their sums.
    NetPosition mixed = rowOf(-200, true);
    // The two legs of 100 have to add up to the row's 200, since legs price a row only when they
    // cover its whole quantity.
    mixed.openPositions.first().quantity = 100;
    ProfitAndLossOpenPosition other = mixed.openPositions.first();
    other.spreadPct = 1;
    mixed.openPositions.append(other);
    const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, mixed);
    EXPECT_EQ(NetPositionLivePnl::markPrice(mixed, quote, book, false), std::optional<double>(71'546.5));
    // The second leg loses (71,724 - 71,000) x 100 = 72,400, so the row is at -109,300 and the
    // house's share at 43,720.
    EXPECT_DOUBLE_EQ(NetPositionLivePnl::liveM2m(mixed, quote, book, false), -36'900 - 72'400);
    EXPECT_DOUBLE_EQ(NetPositionLivePnl::displayOurShare(mixed, book, false), (36'900 + 72'400) * 40 / 100.0);
    // Legs a live fill has left behind (150 of a row of 200) price no row: the watch's price stands.
    mixed.openPositions.last().quantity = 50;
    // The fallback is for the whole row: all 200 are marked at the watch's ask, not 150 by the
    // legs and the rest by the watch.
    EXPECT_EQ(NetPositionLivePnl::markPrice(mixed, quote, book, false), std::optional<double>(71'192));
    EXPECT_DOUBLE_EQ(NetPositionLivePnl::liveM2m(mixed, quote, book, false), -19'200 * 2);
    // No quote yet: the CMP the server worked under the user's spread, not marked up again.
    EXPECT_EQ(NetPositionLivePnl::markPrice(rowOf(-100, true), std::nullopt, PositionQuoteBook(), false),
              std::optional<double>(71'100));
}

// A row is priced as its position record is (the record's texts read back), for every kind of
// number a row may carry: long, flat and short, a mark from the live quote, from the book and from
// the stored price (with the book's spread), none at all, and figures that are not finite.
TEST(PositionLivePnl, ARowIsPricedAsItsRecord) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // GOLD has full prices, SPREAD a spread but no price, NOPRICE neither, and UNKNOWN, used in
    // the loop, is not in the book at all.
    PositionQuoteBook book = bookWith("GOLD", PositionQuote{.bid = 189, .ask = 190.3, .last = 189.5});
    book.quotes.insert("SPREAD", PositionQuote{.spreadPct = 2, .spreadActive = true, .useFloorCeiling = true});
    book.quotes.insert("NOPRICE", PositionQuote{});
    // The quotes passed directly differ in what they lack: no quote, all prices, a last price
    // alone, and an ask alone with its spread already in.
    const std::optional<PositionQuote> quotes[] = {
        std::nullopt, PositionQuote{.bid = 101.25, .ask = 101.75, .last = 101.5},
        PositionQuote{.last = 99.5, .spreadPct = 1, .spreadActive = true},
        PositionQuote{.ask = 0.1 + 0.2, .spreadPct = 1.5, .spreadActive = true, .spreadIncluded = true}};
    // Includes a negative zero and 1e-320, a number below the normal range of a double: values
    // that a passage through text could easily change.
    const double quantities[] = {10, 0, -0.0, -3, 1e-320, inf, -inf, nan};
    const double prices[] = {100, 0.1 + 0.2, -5, 1e300, inf, nan};
    for (const char* symbol : {"GOLD", "SPREAD", "NOPRICE", "UNKNOWN"}) {
        for (const auto& quote : quotes) {
            for (double qty : quantities) {
                for (double price : prices) {
                    NetPosition row;
                    row.symbol = QString::fromLatin1(symbol);
                    row.netQty = qty;
                    row.netAvgPrice = price;
                    // At a price of 100 the CMP is moved to 104.5, so a mark taken from the
                    // average price by mistake would not match.
                    row.cmp = price == 100 ? 104.5 : price;
                    row.m2mAmount = price == 1e300 ? nan : 42.5;
                    // The reference way: the row's numbers are written as a record's texts and
                    // priced by the record's rules. The row's own functions have to reach the same
                    // bits.
                    const PositionRecord record = NetPositionLivePnl::asRecord(row);
                    const std::optional<double> wantMark = PositionLivePnl::markPrice(record, quote, book);
                    // Where the record yields no live P&L, the row's stored amount is what liveM2m
                    // has to return, even when that amount is not a number.
                    const double wantM2m =
                        PositionLivePnl::liveUnrealizedPnl(record, quote, book).value_or(row.m2mAmount);
                    const std::optional<double> mark = NetPositionLivePnl::markPrice(row, quote, book, false);
                    const double m2m = NetPositionLivePnl::liveM2m(row, quote, book, false);
                    // Compares the bytes, which is stricter than ==: 0.0 and -0.0 count as
                    // different. NaN is the exception, since NaNs may differ in their bits and
                    // never equal each other.
                    const auto same = [](double a, double b) {
                        return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
                    };
                    // Fatal, because the check below reads both optionals once the first is known
                    // to hold a value.
                    ASSERT_EQ(mark.has_value(), wantMark.has_value()) << symbol << " " << qty << " " << price;
                    if (mark) {
                        EXPECT_TRUE(same(*mark, *wantMark)) << symbol << " " << qty << " " << price;
                    }
                    EXPECT_TRUE(same(m2m, wantM2m))
                        << symbol << " " << qty << " " << price << ": " << m2m << " vs " << wantM2m;
                }
            }
        }
    }
}

TEST(PositionStreamMerges, ReplaceKeepsTheOldRowsSummaryFields) {
    NetPosition old;
    old.id = "7|9|NSE|ABC";
    old.userName = "   ";
    old.exchange = "  ";
    old.ourPercentage = 11;
    old.userCount = 3;
    old.canDrill = true;
    old.openPositions = {ProfitAndLossOpenPosition{.positionId = 1}};
    old.netQty = 1;
    // The update names no share, user count, drill flag or legs. Taking it over whole would wipe
    // those fields, which come from the summary read, so the merge has to carry them across from
    // the old row.
    NetPosition update;
    update.id = old.id;
    update.userName = "ravi";
    update.exchange = "NSE";
    update.netQty = 4;
    update.m2mAmount = 90;
    update.status = "OPEN";
    const QList<NetPosition> merged = mergeNetPositionWsUpdate({old}, update, false);
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].userName, "ravi") << "a blank user name is replaced";
    // The two texts follow different rules: the user name is judged after trimming, the exchange
    // by being empty or not.
    EXPECT_EQ(merged[0].exchange, "  ") << "a blank but non-empty exchange is kept";
    EXPECT_EQ(merged[0].netQty, 4);
    EXPECT_EQ(merged[0].m2mAmount, 90);
    EXPECT_EQ(merged[0].ourPercentage, 11);
    EXPECT_EQ(merged[0].userCount, 3);
    EXPECT_TRUE(merged[0].canDrill);
    EXPECT_EQ(merged[0].openPositions.size(), 1);
    EXPECT_EQ(mergeNetPositionWsUpdate(merged, update, false), merged) << "applying twice gives the same rows";

    NetPosition fresh;
    fresh.id = "new";
    // The last argument says whether the position has closed. A row whose id is not in the list
    // goes to the front when open.
    EXPECT_EQ(mergeNetPositionWsUpdate(merged, fresh, false).first().id, "new");
    EXPECT_EQ(mergeNetPositionWsUpdate(merged, fresh, true), merged) << "closing an unknown id changes nothing";
    EXPECT_TRUE(mergeNetPositionWsUpdate(merged, update, true).isEmpty());

    PositionRecord r1, r2;
    r1.id = 1;
    r2.id = 1;
    r2.quantity = "9";
    // Position records have no summary fields to keep, so the one with the same id is replaced
    // whole.
    EXPECT_EQ(mergePositionRecordWsUpdate({r1}, r2, false), (QList<PositionRecord>{r2}));
    EXPECT_EQ(sumNetPositionM2m({}), 0);
    // Blanks around the number are allowed; zero, a negative number and text that is no number
    // give no profile at all.
    EXPECT_EQ(parseSessionProfileId(QString(" 42 ")), 42);
    for (const char* bad : {"0", "-5", "x", ""})
        EXPECT_FALSE(parseSessionProfileId(QString(bad)).has_value()) << bad;
    NetPosition drill;
    drill.canDrill = true;
    // The flag canDrill neither suffices nor is needed here: set on its own it opens nothing,
    // while a GROUP node with a symbol id opens with the flag off.
    EXPECT_FALSE(canOpenDrillFromSummary(drill));
    drill.canDrill = false;
    drill.symbolId = 5;
    drill.nodeType = "GROUP";
    EXPECT_TRUE(canOpenDrillFromSummary(drill));
}

namespace {

// Signs in before building the data source, and drops it before the base fixture takes down the
// request layer whose API it was given.
class PositionsClientTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        positions = std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    void TearDown() override {
        positions.reset();
        RequestLayerFixture::TearDown();
    }
    std::unique_ptr<PositionsRemoteDataSourceImpl> positions;
};

QJsonObject positionRow(int id) {
    return QJsonObject{{"id", id}, {"symbol", "GOLD"}, {"side", "BUY"}, {"quantity", "1"}, {"status", "OPEN"}};
}

} // namespace

TEST_F(PositionsClientTest, SummaryRequestsInFlightAreSharedInALoop) {
    server().script("GET", "/api/v1/positions/summary",
                    sandbox::SandboxReply::ok(QJsonObject{{"credit_balance", "500"}}));
    // Each round clears the captured requests and then expects exactly one. A finished request
    // that was still shared would make the next round count 0, and one that was never shared would
    // make it 2.
    for (int repeat = 0; repeat < 200; ++repeat) {
        server().clearCaptured();
        QCoro::Task<Result<PositionSummary>> first = positions->fetchPositionSummary();
        // Started before the first is awaited, so it finds that request still in flight and joins
        // it.
        QCoro::Task<Result<PositionSummary>> second = positions->fetchPositionSummary();
        const auto a = test::runTask(std::move(first));
        const auto b = test::runTask(std::move(second));
        ASSERT_TRUE(a && a->isOk() && b && b->isOk());
        EXPECT_EQ(a->value().creditBalance, "500");
        EXPECT_EQ(b->value(), a->value());
        ASSERT_EQ(server().captured("/api/v1/positions/summary").size(), 1) << "one request for both callers";
    }
    (void)test::runTask(positions->fetchPositionSummary());
    // The last round's request is still in the count, so 2 means that this single call sent one of
    // its own.
    EXPECT_EQ(server().captured("/api/v1/positions/summary").size(), 2) << "a later call asks again";
}

// A summary read whose data source goes away before the reply (a window's engine closing) finishes
// without touching it.
TEST_F(PositionsClientTest, ASummaryAnsweredAfterItsDataSourceIsGoneTouchesNothing) {
    sandbox::SandboxReply late = sandbox::SandboxReply::ok(QJsonObject{{"credit_balance", "500"}});
    // The delay keeps the reply out until the data source below has been destroyed.
    late.delayMs = 50;
    server().script("GET", "/api/v1/positions/summary", late);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto source = std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
        QCoro::Task<Result<PositionSummary>> reading = source->fetchPositionSummary();
        // Destroyed while its coroutine is suspended. The caller still gets the summary as a
        // success, so what the coroutine needs after the reply may not live in the data source.
        source.reset();
        const auto outcome = test::runTask(std::move(reading));
        ASSERT_TRUE(outcome && outcome->isOk());
    }
}

TEST_F(PositionsClientTest, OpenPositionsPageUntilAShortPageAndRefusals) {
    // 100 rows fill a page exactly, the one case where the client cannot tell from the number of
    // rows whether more follow.
    QJsonArray full;
    for (int i = 1; i <= 100; ++i)
        full.append(positionRow(i));
    server().script("GET", "/api/v1/positions", sandbox::SandboxReply::ok(QJsonObject{{"records", full}}), 1);
    server().script("GET", "/api/v1/positions", sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{}}}), 1);
    // The summary is scripted to fail, and the positions are still expected to come back as a
    // success.
    server().script("GET", "/api/v1/positions/summary", sandbox::SandboxReply::error(500, "down"));
    const auto result = test::runTask(positions->getNetPositions(true));
    ASSERT_TRUE(result && result->isOk());
    EXPECT_EQ(result->value().positions.size(), 100);
    EXPECT_EQ(server().captured("/api/v1/positions").size(), 2) << "exactly 100 rows ask for a second page";

    server().script("GET", "/api/v1/positions/net-summary", sandbox::SandboxReply::error(403, "Not allowed"));
    // With false the rows come from the net summary path, whose refusal is passed on with the
    // server's own words after a fixed opening.
    const auto staff = test::runTask(positions->getNetPositions(false));
    ASSERT_TRUE(staff && staff->isFailure());
    EXPECT_EQ(staff->failure().message(), "Failed to fetch net positions: Not allowed");

    // No ids and a filter of blanks select nothing, which is refused instead of being taken as a
    // request to close everything.
    const auto none = test::runTask(positions->closePositions({}, QStringLiteral("  ")));
    EXPECT_EQ(none->failure().message(), "No positions selected to square off.");
    // Ids win over the filter, which is then left out of the body; without ids the filter is sent
    // alone and trimmed.
    EXPECT_EQ(PositionsRemoteDataSourceImpl::closeBody({12, 15}, QStringLiteral("PROFIT")),
              (QJsonObject{{"position_ids", QJsonArray{12, 15}}}));
    EXPECT_EQ(PositionsRemoteDataSourceImpl::closeBody({}, QStringLiteral(" LOSS ")),
              (QJsonObject{{"square_off_filter", "LOSS"}}));
    EXPECT_EQ(test::runTask(positions->rolloverPositions({}))->failure().message(),
              "No positions selected to roll over.");
}
