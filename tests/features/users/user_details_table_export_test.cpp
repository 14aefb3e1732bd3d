// The activity tabs' export tables: header texts in order and each cell as it is written.
#include "features/account_stream/domain/account_stream_records.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/user_activity/domain/user_order_tabs.h"
#include "features/user_activity/domain/user_positions.h"
#include "features/user_activity/presentation/desktop/user_pending_orders_columns.h"
#include "features/user_activity/presentation/desktop/user_positions_columns.h"
#include "features/user_activity/presentation/desktop/user_rejection_log_columns.h"
#include "features/user_activity/presentation/desktop/user_trades_columns.h"
#include "features/user_activity/user_details_table_export.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/zone_for_test.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Flattens each column to its label, with " (N)" after a numeric one. One list comparison then
// catches a wrong label, a wrong order or a wrong numeric flag.
QStringList exportHeaders(const ExportTable& table) {
    QStringList out;
    for (const ExportTable::Column& column : table.columns)
        out << column.label + (column.numeric ? QStringLiteral(" (N)") : QString());
    return out;
}

TEST(UserDetailsTableExport, NumbersAreWholeOrCarryExactlyTwoDecimals) {
    // The choice rests on the value itself, not on its rounded text. 1500.0 is whole and gets no
    // decimals, while 0.004 is not whole and is written "0.00", unlike an exact 0. -2.346 rounds
    // to -2.35, and 1e7 must come out in full digits, not with an exponent.
    const std::pair<double, const char*> cases[] = {
        {1500.0, "1500"}, {1500.5, "1500.50"}, {-2.346, "-2.35"}, {0, "0"},
        {-7, "-7"},       {0.004, "0.00"},     {1e7, "10000000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(UserDetailsTableExport::number(value), QString::fromLatin1(text)) << value;
}

// Times are written on the computer's clock (here India's, whatever the machine's) with a 12-hour
// clock: a UTC evening is written as the next India day.
TEST(UserDetailsTableExport, PendingOrdersReadTheQuantityTextAsANumberAndKeepTheLotText) {
    // In this POSIX form the sign is reversed: "IST-5:30" is 5 hours 30 minutes ahead of UTC.
    // 13:04:05 UTC is therefore expected as 06:34:05 PM. The object must stay in scope while the
    // times are formatted.
    const ZoneForTest india("IST-5:30");
    UserPendingOrder order;
    order.time = QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5), Qt::UTC);
    order.exchange = "MCX";
    order.symbol = "GOLD";
    order.type = "BUY - LIMIT";
    // Text that is no number is exported as "0". The second order's " 15 " shows that surrounding
    // spaces do not spoil a number.
    order.quantity = "abc";
    order.lot = "1.50";
    order.price = 61234.5;
    order.status = "Pending";
    UserPendingOrder midnight = order;
    // 19:00 UTC plus 5:30 is 00:30 on the next day. This covers the date moving on to 06/03 and
    // the hour after midnight being written as 12 AM.
    midnight.time = QDateTime(QDate(2024, 3, 5), QTime(19, 0), Qt::UTC);
    midnight.quantity = " 15 ";
    midnight.price = 100;
    const ExportTable table = UserDetailsTableExport::pendingOrders({order, midnight});
    EXPECT_EQ(table.title, "Pending Orders");
    // The tab's columns but its live market price, which the export leaves out.
    const TableColumnDescriptions<UserPendingOrder> columns = userPendingOrdersColumns();
    // The export function and the tab's column descriptions must agree on headers, so a column
    // added to one and not the other fails here.
    EXPECT_EQ(exportHeaders(table), exportHeaders(columns.exportTable({}, QString())));
    EXPECT_EQ(columns.screenOnlyIds(), QStringList({"cmp"}));
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0], QStringList({"05/03/2024 | 06:34:05 PM", "MCX", "GOLD", "BUY - LIMIT", "0", "1.50",
                                          "61234.50", "Pending"}));
    EXPECT_EQ(table.rows[1].at(0), "06/03/2024 | 12:30:00 AM");
    EXPECT_EQ(table.rows[1].at(4), "15");
    EXPECT_EQ(table.rows[1].at(6), "100");
    expectExportShowsTheCells(columns, {order, midnight});
    // The tab shows the lots read as a number; the export writes the text as it came.
    EXPECT_EQ(columns.cell(order, columns.find("lot")->column).displayText(), "1.50");
    // "1.50" reads the same under both rules, so it cannot tell them apart. "2.5" can: the cell
    // pads it to 2.50 and the export keeps 2.5.
    UserPendingOrder halves = order;
    halves.lot = "2.5";
    EXPECT_EQ(columns.cell(halves, columns.find("lot")->column).displayText(), "2.50");
    EXPECT_EQ(columns.exportText(halves, columns.find("lot")->column), "2.5");
}

TEST(UserDetailsTableExport, RejectionsLeaveAZeroReferencePriceEmpty) {
    const ZoneForTest india("IST-5:30");
    // The reference price is not set on this row, so its cell is expected empty. The copy below
    // sets 21990 and must show it.
    UserRejectionLog row;
    row.dateTime = QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC);
    row.status = "Rejected";
    row.userName = "client";
    row.exchange = "NSE";
    row.symbol = "NIFTY";
    row.type = "SELL - MARKET";
    row.qty = 5;
    // Here the lot is not copied as it came: "2.500" is exported as "2.5", unlike the lot text of
    // a pending order.
    row.lot = "2.500";
    row.price = 22000.25;
    row.comment = "Margin exceeded";
    UserRejectionLog priced = row;
    priced.referencePrice = 21990;
    const ExportTable table = UserDetailsTableExport::rejectionLogs({row, priced});
    EXPECT_EQ(table.title, "Rejection Log");
    const TableColumnDescriptions<UserRejectionLog> columns = userRejectionLogColumns();
    EXPECT_EQ(exportHeaders(table), exportHeaders(columns.exportTable({}, QString())));
    EXPECT_EQ(columns.screenOnlyIds(), QStringList());
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0], QStringList({"05/03/2024 | 05:30:00 PM", "Rejected", "client", "NSE", "NIFTY",
                                          "SELL - MARKET", "5", "2.5", "22000.25", "", "Margin exceeded"}));
    // The cell's position is looked up from the column in export order, so moving columns does not
    // break this check.
    EXPECT_EQ(table.rows[1].at(qsizetype(columns.exportColumns().indexOf(columns.find("referencePrice")->column))),
              "21990");
    expectExportShowsTheCells(columns, {row, priced});
    // A log without a time writes none.
    UserRejectionLog untimed = row;
    untimed.dateTime = QDateTime();
    EXPECT_EQ(columns.exportText(untimed, columns.find("date")->column), "");
}

// The live figures: a short row with a live ask is valued on it; a row whose symbol has no quote
// keeps its stored current price and is valued against it.
TEST(UserDetailsTableExport, PositionsWriteTheLiveCmpAndM2mOrTheStoredPriceWithoutAQuote) {
    UserPosition shortRow;
    shortRow.id = 1;
    shortRow.net.exchange = "MCX";
    shortRow.net.symbol = "GOLD";
    shortRow.net.symbolTitle = "GOLD 05MAR";
    shortRow.net.buyQty = 0;
    shortRow.net.sellQty = 5;
    shortRow.net.netQty = -5;
    shortRow.net.lots = -0.5;
    // Sold 5 at 100. Valued at the ask of 104 that is (100 - 104) * 5 = -20, and at the stored
    // price of 102 it is (100 - 102) * 5 = -10. The half lot takes no part in the sum.
    shortRow.net.netAvgPrice = 100;
    shortRow.net.cmp = 102;
    shortRow.net.m2mAmount = 999; // stale: never written while a price is known
    UserPosition quiet = shortRow;
    quiet.id = 2;
    // The book below has no SILVER quote. All figures are the same as in the first row, so a
    // difference between the two rows' prices comes from the quote alone.
    quiet.net.symbol = "SILVER";
    quiet.net.symbolTitle = "SILVER";
    PositionQuoteBook book;
    // Bid, ask and last differ so that the result shows which one was used: the bid would give -15
    // and the last price -17.50, and only the ask gives -20.
    book.quotes.insert(PositionQuoteBook::normalizeSymbol("GOLD"),
                       PositionQuote{.bid = 103, .ask = 104, .last = 103.5});
    const ExportTable table = UserDetailsTableExport::positions({shortRow, quiet}, book, false);
    EXPECT_EQ(table.title, "Position");
    UserPositionsColumnInputs inputs;
    // The explicit return type matters: without it the lambda would return a copy of the book. The
    // book is captured by reference and must outlive the columns' use of it.
    inputs.quotes = [&book]() -> const PositionQuoteBook& { return book; };
    const TableColumnDescriptions<UserPosition> columns = userPositionsColumns(inputs);
    EXPECT_EQ(exportHeaders(table), exportHeaders(columns.exportTable({}, QString())));
    EXPECT_EQ(columns.screenOnlyIds(), QStringList());
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0], QStringList({"MCX", "GOLD 05MAR", "0", "5", "-5", "-0.50", "100.00", "104.00", "-20.00"}));
    const qsizetype cmp = columns.exportColumns().indexOf(columns.find("cmp")->column);
    // mid() runs to the end of the row, so this also checks that the amount comes right after the
    // price and is the last column.
    EXPECT_EQ(table.rows[1].mid(cmp), QStringList({"102.00", "-10.00"}));
    // The tab shows what the export writes of the live figures.
    EXPECT_EQ(columns.cell(shortRow, columns.find("cmp")->column).displayText(), "104.00");
    EXPECT_EQ(columns.cell(shortRow, columns.find("m2m")->column).displayText(), "-20.00");
}

TEST(UserDetailsTableExport, TradesDashEmptyIdsAndCommentsAndLeadWithTheIdOnlyWhenAsked) {
    const ZoneForTest india("IST-5:30");
    UserTrade trade;
    // An id of spaces only counts as empty and is written "-". The other dash in the expected row,
    // after SELL, stands for a field this trade never sets.
    trade.orderId = "  ";
    trade.userName = "client";
    trade.parentUser = "master";
    trade.exchange = "MCX";
    trade.symbol = "GOLD";
    trade.buySell = "SELL";
    trade.tradeType = "Limit";
    trade.qty = -10;
    trade.lot = 1;
    trade.pnl = -250.456;
    trade.tradePrice = 61234.5;
    // Columns treat whole numbers differently: this 12 is written "12.00", while the requested
    // price of 61234 stays "61234".
    trade.brokerage = 12;
    trade.netPrice = 61222.5;
    trade.orderTime = QDateTime(QDate(2024, 3, 5), QTime(9, 15), Qt::UTC);
    trade.executionTime = QDateTime(QDate(2024, 3, 5), QTime(15, 30, 1), Qt::UTC);
    trade.requestedPrice = 61234;
    const ExportTable withId = UserDetailsTableExport::trades({trade}, true);
    EXPECT_EQ(withId.title, "Trades");
    const TableColumnDescriptions<UserTrade> columns = userTradesColumns(true);
    EXPECT_EQ(exportHeaders(withId), exportHeaders(columns.exportTable({}, QString())));
    EXPECT_EQ(columns.screenOnlyIds(), QStringList());
    EXPECT_EQ(columns.entries().first().column.id, "orderId");
    ASSERT_EQ(withId.rows.size(), 1);
    EXPECT_EQ(withId.rows[0], QStringList({"-", "client", "master", "MCX", "GOLD", "SELL", "-", "Limit", "-10", "1",
                                           "-250.46", "61234.50", "12.00", "61222.50", "05/03/2024 | 02:45:00 PM",
                                           "05/03/2024 | 09:00:01 PM", "61234"}));
    const ExportTable withoutId = UserDetailsTableExport::trades({trade}, false);
    EXPECT_EQ(withoutId.columns.first().label, "U. NAME");
    // mid(1) takes off the id cell, so leaving the id out must change nothing else in the row.
    EXPECT_EQ(withoutId.rows[0], withId.rows[0].mid(1));
    EXPECT_EQ(exportHeaders(withoutId), exportHeaders(withId).mid(1));
    EXPECT_EQ(exportHeaders(withoutId), exportHeaders(userTradesColumns(false).exportTable({}, QString())));
    expectExportShowsTheCells(columns, {trade});
    // The tab shows the side upper-cased and a price below 1 with four places; the export writes
    // the side as it came and every number by its own rule.
    UserTrade small = trade;
    small.buySell = "sell";
    small.tradePrice = 0.85674;
    EXPECT_EQ(columns.cell(small, columns.find("buySell")->column).displayText(), "SELL");
    EXPECT_EQ(columns.exportText(small, columns.find("buySell")->column), "sell");
    EXPECT_EQ(columns.cell(small, columns.find("tradePrice")->column).displayText(), "0.8567");
    EXPECT_EQ(columns.exportText(small, columns.find("tradePrice")->column), "0.86");
}

} // namespace
} // namespace brakenvale::test
