// Every book and dialog that shows a trader's sizes and money writes a quantity or a number of lots
// in the one quantity text and an amount in the one money text, on screen and in its file alike:
// whole figures beside fractional ones, so that a column never mixes "158400" with "-22128.00". A
// position's net average and current price read in the Net Position book's grouped price text.
#include "features/deals/presentation/desktop/deals_book_columns.h"
#include "features/order_books/presentation/admin_order_columns.h"
#include "features/order_books/presentation/pending_order_columns.h"
#include "features/positions/presentation/net_position_columns.h"
#include "features/positions/presentation/open_position_columns.h"
#include "features/positions/presentation/position_action_columns.h"
#include "features/trades/presentation/trades_book_columns.h"
#include "features/user_activity/presentation/desktop/user_positions_columns.h"
#include "features/user_activity/presentation/desktop/user_trades_columns.h"
#include "features/user_activity/user_details_table_export.h"
#include "tests/features/figures/figure_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using namespace brakenvale;
using namespace brakenvale::test;

// Checks the texts of the books' columns by table: each case names a book, a column, a value and
// the kind of text it must have, and carries the functions that build a row from the value and
// read it as shown and as exported. The first test gathers the cases, proves that no figure column
// was left out, adjusts the files with a rule of their own, and then compares them all. The other
// two compare whole column descriptions with each other: the widths of time columns, and the
// drill-down against the Net Position book it opens from.
TEST(BookFigureTexts, EveryBookWritesTheOneQuantityTextAndTheOneMoneyText) {
    const auto trades = [] { return tradesBookColumns({}); };
    // Takes a member pointer and gives back a row maker that sets that one field and leaves the
    // others at their defaults. A column that read a neighbouring field by mistake would then show
    // that field's default and not the case's value. The row makers below work the same way.
    const auto tradeRow = [](double Trade::*field) {
        return [field](double v) {
            Trade t;
            t.*field = v;
            return t;
        };
    };
    const auto pending = [] { return pendingOrderColumns({.client = false}); };
    const auto pendingRow = [](double PendingOrder::*field) {
        return [field](double v) {
            PendingOrder o;
            // The side is SELL for every value, positive ones too, and the expected text still
            // follows the value's own sign: 100 must read without a minus, and -13113.5 must keep
            // it.
            o.buySell = QStringLiteral("SELL");
            o.*field = v;
            return o;
        };
    };
    const auto deals = [] { return dealsBookColumns({}); };
    const auto dealRow = [](double Deal::*field) {
        return [field](double v) {
            Deal d;
            d.*field = v;
            return d;
        };
    };
    // The three headings name the columns that differ between the books built on this description;
    // the figure columns checked here are found by id, so the headings have no part in the cases.
    const auto cancelled = [] { return adminOrderColumns({"REASON", "CANCELLED BY", "CANCELLED AT"}); };
    const auto cancelledRow = [](double AdminOrderRow::*field) {
        return [field](double v) {
            AdminOrderRow r;
            r.buySell = QStringLiteral("SELL");
            r.*field = v;
            return r;
        };
    };
    const auto squareOff = [] { return positionActionColumns({.action = PositionActionType::squareOff}); };
    // The pointer is to a member of NetPositionModel although the row is a NetPosition, so that
    // the same field pointers also serve the user positions below, which reach them through their
    // net part.
    const auto positionRow = [](double NetPositionModel::*field) {
        return [field](double v) {
            NetPosition p;
            p.*field = v;
            return p;
        };
    };
    // A long unit marked at its stored price, whose M2M is `v`.
    const auto markedAt = [](double v) {
        // The average is worked back from the wanted result: for -13113.5 it becomes 413113.5, and
        // one unit at 400000 then stands at 400000 - 413113.5 = -13113.5. A quantity of one keeps
        // the M2M equal to the difference in price.
        NetPosition p;
        p.netQty = 1;
        p.cmp = 400000;
        p.netAvgPrice = 400000 - v;
        return p;
    };
    // Static, because the lambda below returns a reference to it and captures nothing. Being
    // empty, it gives no live price, so the M2M of these rows has to come from the price stored in
    // the row.
    static const PositionQuoteBook noQuotes;
    const auto userPositions = [] {
        return userPositionsColumns({.quotes = []() -> const PositionQuoteBook& { return noQuotes; }});
    };
    const auto userPositionRow = [](double NetPositionModel::*field) {
        return [field](double v) {
            UserPosition p;
            p.net.*field = v;
            return p;
        };
    };
    const auto userTrades = [] { return userTradesColumns(false); };
    const auto userTradeRow = [](double UserTrade::*field) {
        return [field](double v) {
            UserTrade t;
            t.*field = v;
            return t;
        };
    };

    std::vector<FigureCase> cases;
    // A whole size, a large whole one, a negative fraction and a value below one. They cover both
    // forms of the quantity text, 100 without decimals and 0.5 as 0.50, and the sign. Every case
    // repeats for each value, so a new column needs one line here.
    for (const double v : {100.0, 342000.0, -13113.5, 0.5}) {
        cases.push_back(figure<Trade>("Trades", "qty", v, Figure::quantity, trades, tradeRow(&Trade::qty)));
        cases.push_back(figure<Trade>("Trades", "lot", v, Figure::quantity, trades, tradeRow(&Trade::lot)));
        cases.push_back(figure<Trade>("Trades", "pl", v, Figure::money, trades, tradeRow(&Trade::pl)));
        cases.push_back(figure<Trade>("Trades", "brokerage", v, Figure::money, trades, tradeRow(&Trade::brokerage)));
        cases.push_back(figure<PendingOrder>("Pending Orders", "qty", v, Figure::quantity, pending,
                                             pendingRow(&PendingOrder::qty)));
        cases.push_back(figure<PendingOrder>("Pending Orders", "lot", v, Figure::quantity, pending,
                                             pendingRow(&PendingOrder::lot)));
        cases.push_back(figure<Deal>("Deals", "qty", v, Figure::quantity, deals, dealRow(&Deal::qty)));
        cases.push_back(figure<Deal>("Deals", "lot", v, Figure::quantity, deals, dealRow(&Deal::lot)));
        cases.push_back(figure<Deal>("Deals", "pl", v, Figure::money, deals, dealRow(&Deal::pl)));
        cases.push_back(figure<Deal>("Deals", "brokerage", v, Figure::money, deals, dealRow(&Deal::brokerage)));
        // The pairs must share one type to form the list: std::pair decays the literals, which
        // differ in length, to const char*. Literals live as long as the program, so a case may go
        // on using the id after the loop.
        for (const auto& [id, field] :
             {std::pair{"buyQty", &NetPositionModel::buyQty}, std::pair{"sellQty", &NetPositionModel::sellQty},
              std::pair{"netQty", &NetPositionModel::netQty}}) {
            cases.push_back(figure<NetPosition>("Square Off", id, v, Figure::quantity, squareOff, positionRow(field)));
            cases.push_back(figure<UserPosition>("user details Position", id, v, Figure::quantity, userPositions,
                                                 userPositionRow(field)));
        }
        cases.push_back(figure<UserPosition>("user details Position", "lots", v, Figure::quantity, userPositions,
                                             userPositionRow(&NetPositionModel::lots)));
        cases.push_back(figure<UserTrade>("user details Trades", "qty", v, Figure::quantity, userTrades,
                                          userTradeRow(&UserTrade::qty)));
        cases.push_back(figure<NetPosition>("Square Off", "lots", v, Figure::quantity, squareOff,
                                            positionRow(&NetPositionModel::lots)));
        cases.push_back(figure<NetPosition>("Square Off", "netAp", v, Figure::price, squareOff,
                                            positionRow(&NetPositionModel::netAvgPrice)));
        cases.push_back(figure<NetPosition>("Square Off", "m2m", v, Figure::money, squareOff, markedAt));
        cases.push_back(figure<UserPosition>("user details Position", "netAp", v, Figure::price, userPositions,
                                             userPositionRow(&NetPositionModel::netAvgPrice)));
        // The user position wraps the same marked net position, so both books are asked for the
        // same M2M from the same price and average.
        cases.push_back(figure<UserPosition>("user details Position", "m2m", v, Figure::money, userPositions,
                                             [markedAt](double v) { return UserPosition{.net = markedAt(v)}; }));
        cases.push_back(figure<UserTrade>("user details Trades", "lot", v, Figure::quantity, userTrades,
                                          userTradeRow(&UserTrade::lot)));
        cases.push_back(figure<UserTrade>("user details Trades", "pnl", v, Figure::money, userTrades,
                                          userTradeRow(&UserTrade::pnl)));
        cases.push_back(figure<UserTrade>("user details Trades", "brk", v, Figure::money, userTrades,
                                          userTradeRow(&UserTrade::brokerage)));
    }
    for (const double v : {342000.0, 71211.7, 0.8567}) {
        // The current price beside the net average, in the same price text as the Net Position book.
        cases.push_back(
            figure<NetPosition>("Square Off", "cmp", v, Figure::price, squareOff, positionRow(&NetPositionModel::cmp)));
        cases.push_back(figure<UserPosition>("user details Position", "cmp", v, Figure::price, userPositions,
                                             userPositionRow(&NetPositionModel::cmp)));
    }
    // These columns use the order price kind and not the grouped price text of the positions. The
    // pending orders' current price is the exception among them and stays a plain price case.
    for (const double v : {342000.0, 71211.7, 0.8567}) {
        cases.push_back(figure<Trade>("Trades", "rPrice", v, Figure::orderPrice, trades, tradeRow(&Trade::rPrice)));
        // The column's id is triggerPrice but the field behind it is tradedPrice. The id has to be
        // the column's, since the cell and the coverage check below are looked up by it.
        cases.push_back(
            figure<Trade>("Trades", "triggerPrice", v, Figure::orderPrice, trades, tradeRow(&Trade::tradedPrice)));
        cases.push_back(figure<PendingOrder>("Pending Orders", "triggerPrice", v, Figure::orderPrice, pending,
                                             pendingRow(&PendingOrder::triggerPrice)));
        cases.push_back(figure<PendingOrder>("Pending Orders", "rPrice", v, Figure::orderPrice, pending,
                                             pendingRow(&PendingOrder::rPrice)));
        cases.push_back(
            figure<PendingOrder>("Pending Orders", "cmp", v, Figure::price, pending, pendingRow(&PendingOrder::cmp)));
        cases.push_back(
            figure<Deal>("Deals", "triggerPrice", v, Figure::orderPrice, deals, dealRow(&Deal::triggerPrice)));
        cases.push_back(figure<Deal>("Deals", "rPrice", v, Figure::orderPrice, deals, dealRow(&Deal::rPrice)));
        cases.push_back(figure<AdminOrderRow>("Cancel Order", "tradePrice", v, Figure::orderPrice, cancelled,
                                              cancelledRow(&AdminOrderRow::tradePrice)));
        // The id and the field can differ in name here as well: the reqPrice column shows
        // requestedPrice.
        for (const auto& [id, field] :
             {std::pair{"tradePrice", &UserTrade::tradePrice}, std::pair{"netPrice", &UserTrade::netPrice},
              std::pair{"reqPrice", &UserTrade::requestedPrice}})
            cases.push_back(
                figure<UserTrade>("user details Trades", id, v, Figure::orderPrice, userTrades, userTradeRow(field)));
    }
    for (const double v : {-200.0, -0.5}) {
        // The cancelled orders write a sell's size without its sign: B/S beside it says the side.
        cases.push_back(figure<AdminOrderRow>("Cancel Order", "qty", v, Figure::quantity, cancelled,
                                              cancelledRow(&AdminOrderRow::qty)));
        cases.push_back(figure<AdminOrderRow>("Cancel Order", "lot", v, Figure::quantity, cancelled,
                                              cancelledRow(&AdminOrderRow::lot)));
    }
    // Every column of each book above that its description marks as a figure has its row here.
    const QList<std::pair<const char*, QList<ViewTableColumn>>> books{
        {"Trades", trades().columns()},
        {"Pending Orders", pending().columns()},
        {"Deals", deals().columns()},
        {"Cancel Order", cancelled().columns()},
        {"Square Off", squareOff().columns()},
        {"user details Position", userPositions().columns()},
        {"user details Trades", userTrades().columns()}};
    // Guards the table itself: a numeric column added to one of these books fails here until it
    // has a case above. The check runs one way only, from the columns to the cases.
    for (const auto& [book, columns] : books)
        for (const ViewTableColumn& column : columns) {
            // Names are compared as text through QLatin1String, because comparing the const char
            // pointers would compare addresses and not letters.
            const bool listed = std::any_of(cases.cbegin(), cases.cend(), [&](const FigureCase& c) {
                return QLatin1String(c.book) == QLatin1String(book) && QLatin1String(c.column) == column.id;
            });
            // An address is aligned like a number but is no figure.
            const bool figure = column.numeric && column.id != u"ipAddress";
            // Reads as "a figure must be listed": a column that is no figure passes at once, and a
            // figure passes only when some case names both its book and its id.
            EXPECT_TRUE(!figure || listed) << book << " " << column.id.toStdString() << " has no row";
        }
    // The user details' files write their prices without grouping: the positions' in the money
    // text, the trades' by the files' number rule.
    for (FigureCase& c : cases) {
        // The cases are taken by reference, since the file rule set here must still be in place
        // when the next loop compares the exports.
        const QLatin1String book(c.book);
        if (book == QLatin1String("user details Position") && c.kind == Figure::price)
            c.file = Figure::money;
        if (book == QLatin1String("user details Trades") && c.kind == Figure::orderPrice)
            c.file = Figure::fileNumber;
    }
    for (const FigureCase& c : cases) {
        // Names the book, the column and the value in a failure, which the shared assertions below
        // could not tell apart otherwise.
        SCOPED_TRACE(QStringLiteral("%1 %2 of %3").arg(c.book, c.column).arg(c.value).toStdString());
        const bool unsigned_ = QLatin1String(c.book) == QLatin1String("Cancel Order");
        // Only the cancelled orders drop the sign: -200 is expected as the text of 200. Their
        // prices are positive in every case, so the absolute value leaves those as they are.
        const double value = unsigned_ ? std::abs(c.value) : c.value;
        const QString expected = figureText(c.kind, value);
        // The row is still built from the signed value; only the expectation uses the absolute
        // one. That way it is the column that has to remove the sign.
        EXPECT_EQ(c.shown(c.value), expected);
        // An empty file kind means the export must repeat the screen's text; a filled one replaces
        // the kind for the file alone.
        if (c.file)
            EXPECT_EQ(c.exported(c.value), figureText(*c.file, value)) << "the file's own rule";
        else
            EXPECT_EQ(c.exported(c.value), expected) << "the file writes what the screen shows";
    }
    // The loop above compares the columns with figureText, while these literals hold the text
    // functions to fixed results. -0.001 would round to a negative zero at two decimals, and has
    // to come out as a plain 0.
    EXPECT_EQ(quantityText(100), "100");
    EXPECT_EQ(quantityText(0.5), "0.50");
    EXPECT_EQ(quantityText(-0.001), "0") << "never \"-0\"";
    EXPECT_EQ(realToFixed(342000), "342000.00");
    EXPECT_EQ(priceCellText(71211.7), "71,211.70");
}

// The cancelled orders' times show whole, as wide as every other book's.
TEST(BookFigureTexts, TheCancelledOrdersTimesAreAsWideAsTheOtherBooks) {
    const TableColumnDescriptions<AdminOrderRow> cancelled =
        adminOrderColumns({"REASON", "CANCELLED BY", "CANCELLED AT"});
    const TableColumnDescriptions<PendingOrder> pending = pendingOrderColumns({.client = false});
    // The pending orders' column is the measure, and the others may be wider but not narrower. The
    // pointer from find is read at once, so these ids must stay in both descriptions.
    const double width = pending.find("orderDateTime")->column.width;
    EXPECT_GE(cancelled.find("orderDateTime")->column.width, width);
    EXPECT_GE(cancelled.find("actedAt")->column.width, width);
}

// A Net Position row and the drill-down it opens write each figure they share one way: a price
// grouped in the price text beside a grouped current price, never in the quantity text, and the
// sizes in the one quantity text, for both kinds of session.
TEST(BookFigureTexts, TheOpenPositionDrillDownWritesEachFigureAsTheNetPositionBook) {
    // A long position with large figures, a short one with prices below one, and a row of zeros,
    // so that grouping, sign and empty values are all compared.
    const struct {
        double avg, cmp, qty, lots;
    } rows[] = {{71211.7, 71369, 1234567, 12.5}, {0.5, 0.8567, -100, -1}, {0, 0, 0, 0}};
    for (const bool client : {false, true}) {
        const TableColumnDescriptions<NetPosition> book = netPositionColumns({.client = client});
        const TableColumnDescriptions<NetPosition> drill = openPositionColumns({.client = client});
        for (const auto& r : rows) {
            NetPosition row;
            row.exchange = QStringLiteral("MCX");
            row.symbol = QStringLiteral("GOLD");
            row.symbolId = 11;
            row.userName = QStringLiteral("c1");
            row.netAvgPrice = r.avg;
            row.cmp = r.cmp;
            // Splits the signed size into its two sides: 1234567 gives a buy of 1234567 and a sell
            // of 0, and -100 gives a buy of 0 and a sell of 100. For 0 the sell side becomes a
            // negative zero, which std::max keeps because it is not less than 0.0.
            row.buyQty = std::max(r.qty, 0.0);
            row.sellQty = std::max(-r.qty, 0.0);
            row.netQty = r.qty;
            row.lots = r.lots;
            row.days = 3;
            QStringList shared;
            for (const ViewTableColumn& column : drill.columns()) {
                // Columns that only the drill-down has answer null and are skipped; the list of
                // shared ids below then shows how far the comparison reached.
                const TableColumnDescription<NetPosition>* same = book.find(column.id);
                if (!same)
                    continue;
                shared << column.id;
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 at %3").arg(client ? "client" : "staff", column.id).arg(r.avg).toStdString());
                // Each description is asked with its own column object, since the two may differ
                // in label or width while they share the id.
                EXPECT_EQ(drill.cell(row, column).displayText(), book.cell(row, same->column).displayText());
                EXPECT_EQ(drill.exportText(row, column), book.exportText(row, same->column));
            }
            QStringList expected{"exchange", "symbol", "buyQty", "sellQty", "netQty", "lots", "netAvgPrice", "cmp"};
            if (client)
                expected << "days"; // only a client's book counts the days
            // Without this check the loop would pass even if the two layouts shared no column at
            // all. The order counts too: the ids are gathered in the drill-down's order.
            EXPECT_EQ(shared, expected);
        }
        NetPosition gold;
        gold.netQty = 1;
        gold.netAvgPrice = 71211.7;
        gold.cmp = 71369;
        // Agreement alone would also hold if both books wrote the same wrong text, so one row is
        // compared with literal grouped prices.
        EXPECT_EQ(drill.cell(gold, drill.find("netAvgPrice")->column).displayText(), "71,211.70");
        EXPECT_EQ(drill.cell(gold, drill.find("cmp")->column).displayText(), "71,369.00");
    }
}
