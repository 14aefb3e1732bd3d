/*
 * Checks a user's pending order and trade tabs from the record mappers up through the paged data
 * source and the two blocs to the stream binding. Fake repositories answer the reads, count them
 * and can hold their replies at a gate, so that a test can act while a read is in flight. The bloc
 * tests add an event, wait for the state to show its effect and then compare rows, totals and read
 * counts. Live messages are mostly delivered twice, since a dialog can hear one through both its
 * page slot and the broadcast, and must count it once.
 */
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/orders/domain/orders_repository.h"
#include "features/user_activity/data/user_order_tabs_data_source.h"
#include "features/user_activity/domain/user_details_stream_scope.h"
#include "features/user_activity/presentation/user_details_stream_binding.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "tests/support/release_gate.h"
#include "tests/support/run_task.h"

#include <QCoroSignal>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

using OrderTabsGate = test::ReleaseGate;

// The defaults make a pending order of profile 5, the user most tests view, created now, so that a
// test changes just the fields it is about. The creation time is UTC text, which the mappers have
// to parse.
OrderRecord orderRecord(qint64 id, const char* type = "LIMIT", const char* side = "BUY") {
    OrderRecord r;
    r.id = id;
    r.orderType = QString::fromLatin1(type);
    r.side = QString::fromLatin1(side);
    r.exchangeName = QStringLiteral("NSE");
    r.symbol = QStringLiteral("NIFTY");
    r.profileId = QStringLiteral("5");
    r.status = QStringLiteral("PENDING");
    r.createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return r;
}

// The price is the stop price for a stop order when that is not zero, else the order's price, and
// it loses its sign: -5 shows as 5. An empty quantity falls back on the displayed one. Lots of "0"
// are worked out as quantity over lot size, 150 / 50 = "3.0", and with a lot size of 0 the
// quantity itself is taken, "150.0".
TEST(UserOrderTabRecords, PendingRowsTakeTheStopPriceAndWriteQuantitiesAndLots) {
    struct Case {
        const char* name;
        const char* type;
        const char* price;
        const char* stop;
        const char* quantity;
        const char* shown;
        const char* lots;
        qint64 lotSize;
        double expectedPrice;
        const char* expectedQuantity;
        const char* expectedLot;
    } cases[] = {
        {"stop order with a stop price", "SL", "0", "101.5", "10.0", "", "1", 0, 101.5, "10", "1.0"},
        {"stop order without one", "SL", "99", "0", "", "2.5", "0.5", 0, 99, "2.5", "0.5"},
        {"negative limit price", "LIMIT", "-5", "", "", "", "", 0, 5, "", "0.0"},
        {"lots from the lot size", "LIMIT", "1", "", "150", "", "0", 50, 1, "150", "3.0"},
        {"no lot size", "LIMIT", "1", "", "150", "", "0", 0, 1, "150", "150.0"},
    };
    // The trace names the failing row of the table, as the expectations below share their lines
    // among all cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderRecord r = orderRecord(1, c.type);
        r.price = QString::fromLatin1(c.price);
        r.stopPrice = QString::fromLatin1(c.stop);
        r.quantity = QString::fromLatin1(c.quantity);
        r.displayQuantity = QString::fromLatin1(c.shown);
        r.lots = QString::fromLatin1(c.lots);
        r.brokerageLotSize = c.lotSize;
        // The mapper also joins side and type into "BUY - SL", the text that the type filter and
        // the mapping back to an order later work from.
        const UserPendingOrder row = OrderToUserPendingOrderMapper::fromOrderRecord(r);
        EXPECT_EQ(row.price, c.expectedPrice);
        EXPECT_EQ(row.quantity, QString::fromLatin1(c.expectedQuantity));
        EXPECT_EQ(row.lot, QString::fromLatin1(c.expectedLot));
        EXPECT_EQ(row.status, QStringLiteral("Pending"));
        EXPECT_EQ(row.type, QStringLiteral("BUY - %1").arg(QString::fromLatin1(c.type)));
    }
}

// A position's pending orders: the same exchange (blanks and case aside) and its symbol or title
// by the quote book's rule, matched on the order's symbol or code, in the tab's order.
TEST(UserOrderTabRecords, APositionsPendingOrdersShareItsExchangeAndSymbol) {
    const auto order = [](const char* id, const char* exchange, const char* symbol, const char* code) {
        UserPendingOrder o;
        o.id = QString::fromLatin1(id);
        o.exchange = QString::fromLatin1(exchange);
        o.symbol = QString::fromLatin1(symbol);
        o.symbolCode = QString::fromLatin1(code);
        return o;
    };
    // Order 1 can match by its code alone and order 4 by its symbol alone. Order 2 has the right
    // name on another exchange, order 3 the right exchange with another name, and order 5 has
    // neither symbol nor code.
    const QList<UserPendingOrder> orders{
        order("1", "MCX ", "", "gold apr"), order("2", "NSE", "GOLD APR", "GOLDAPR"),
        order("3", "mcx", "Silver", ""),    order("4", "MCX", "GOLDAPR", ""),
        order("5", "MCX", "", ""),
    };
    struct Case {
        const char* name;
        const char* exchange;
        const char* symbol;
        const char* title;
        QStringList ids;
    };
    // "GOLD APR" finds "GOLDAPR" and "gold apr" alike, so blanks within a name do not count
    // either. In the last case the position has a blank symbol and no title, and order 5 is just
    // as empty: two empty names must not count as equal, or that order would show under the
    // position.
    for (const Case& c : {Case{"code in lower case, exchange with a blank", "MCX", "", "GOLD APR", {"1", "4"}},
                          Case{"by the symbol instead of the title", "MCX", "GOLDAPR", "Gold", {"1", "4"}},
                          Case{"another exchange's order stays out", "NSE", "GOLDAPR", "", {"2"}},
                          Case{"no exchange matches nothing", "", "GOLDAPR", "GOLD APR", {}},
                          Case{"no symbol matches nothing", "MCX", " ", "", {}}}) {
        SCOPED_TRACE(c.name);
        NetPosition row;
        row.exchange = QString::fromLatin1(c.exchange);
        row.symbol = QString::fromLatin1(c.symbol);
        row.symbolTitle = QString::fromLatin1(c.title);
        QStringList ids;
        for (const UserPendingOrder& o : UserPositionPendingOrderActions::ordersForPosition(orders, row))
            ids << o.id;
        // Comparing the lists checks the order of the rows as well as which ones were picked.
        EXPECT_EQ(ids, c.ids);
    }
}

// Quantity and lot stand in for each other when one is empty, unreadable, zero or negative, and
// both become 1 when neither can be used. So "50" with lot "0" gives 50 and 50, while "-10" with
// "-1" gives 1 and 1.
TEST(UserOrderTabRecords, APendingRowBecomesTheOrderBooksOrderWithItsQuantityLotAndType) {
    struct Case {
        const char* name;
        const char* quantity;
        const char* lot;
        const char* type;
        double wantQty;
        double wantLot;
        const char* wantType;
    };
    // The type drops its first piece when it is divided by " - ": "SELL - SL - M" leaves "SL - M".
    // "Buy Limit" has no such divider, so it stays whole and is put in capitals.
    for (const Case& c : {Case{"no quantity takes the lot", "", "2", "BUY - LIMIT", 2, 2, "LIMIT"},
                          Case{"no lot takes the quantity", "50", "0", "SELL - SL", 50, 50, "SL"},
                          Case{"neither gives one of each", "abc", "", "Buy Limit", 1, 1, "BUY LIMIT"},
                          Case{"negatives count as missing, three pieces keep the last two", "-10", "-1",
                               "SELL - SL - M", 1, 1, "SL - M"}}) {
        SCOPED_TRACE(c.name);
        UserPendingOrder row;
        row.id = "77";
        row.time = QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);
        row.symbol = "GOLD";
        row.exchange = "MCX";
        row.quantity = QString::fromLatin1(c.quantity);
        row.lot = QString::fromLatin1(c.lot);
        row.type = QString::fromLatin1(c.type);
        row.price = 61000.5;
        row.spreadPct = 0.25;
        const PendingOrder order = UserPendingOrderMapper::toPendingOrder(row, "client");
        EXPECT_EQ(order.qty, c.wantQty);
        EXPECT_EQ(order.lot, c.wantLot);
        EXPECT_EQ(order.orderType, QString::fromLatin1(c.wantType));
        // The side field keeps the row's whole text, such as "BUY - LIMIT", not just the side.
        EXPECT_EQ(order.buySell, row.type);
        EXPECT_EQ(order.id, "77");
        EXPECT_EQ(order.userId, "client");
        EXPECT_EQ(order.symbolCode, "GOLD") << "the symbol stands in for a missing code";
        // The row has a single price, and it comes back as the trigger price whatever the order's
        // type is.
        EXPECT_EQ(order.triggerPrice, 61000.5);
        EXPECT_EQ(order.orderDt, row.time);
        EXPECT_EQ(order.spreadPct, 0.25);
    }
}

// The execution price and the order price are both zero, so the raw price of 12.5 fills all three
// price fields. The fee of 3.5 goes to the brokerage and leaves the net price as it is.
TEST(UserOrderTabRecords, TradeRowsFallBackOnPricesAndSignTheirQuantities) {
    OrderRecord r = orderRecord(3, "stop loss", "SELL");
    r.executionPrice = QStringLiteral("0");
    r.price = QStringLiteral("0");
    r.rawPrice = QStringLiteral("12.5");
    r.quantity = QStringLiteral("5");
    r.fee = QStringLiteral("3.5");
    // From 10:00:00 on one day to 12:03:04 on the next is 26:03:04: the hours run on past 24
    // instead of turning into days.
    r.createdAt = QStringLiteral("2026-12-15T10:00:00Z");
    r.executedAt = QStringLiteral("2026-12-16T12:03:04Z");
    UserTrade trade = OrderToUserTradeMapper::fromOrderRecord(r, QStringLiteral(" ann "));
    EXPECT_EQ(trade.tradePrice, 12.5);
    EXPECT_EQ(trade.netPrice, 12.5);
    EXPECT_EQ(trade.requestedPrice, 12.5);
    EXPECT_EQ(trade.qty, -5);
    EXPECT_EQ(trade.brokerage, 3.5);
    EXPECT_EQ(trade.userName, QStringLiteral("ann"));
    EXPECT_EQ(trade.tradeType, QStringLiteral("Stop Loss"));
    EXPECT_EQ(trade.duration, QStringLiteral("26:03:04"));

    // The sign of the quantity comes from the side and not from the text: a sale of "5" gave -5
    // above, and a purchase of "-5" gives 5. The record is reused, so its execution price is still
    // zero and the price of 10 is now the first one to fall back on.
    r.side = QStringLiteral("BUY");
    r.quantity = QStringLiteral("-5");
    r.rawPrice = QStringLiteral("0");
    r.price = QStringLiteral("10");
    // With no execution time the order time is used for both ends, which makes the duration zero
    // rather than an error or a negative span.
    r.executedAt.clear();
    trade = OrderToUserTradeMapper::fromOrderRecord(r, QString());
    EXPECT_EQ(trade.qty, 5);
    EXPECT_EQ(trade.requestedPrice, 10);
    EXPECT_EQ(trade.executionTime, trade.orderTime);
    EXPECT_EQ(trade.duration, QStringLiteral("00:00:00"));

    // Just "SL" and "SLM", in either case, are spelled out here as "Stop Loss". "SL_M" and "SL-L"
    // are not taken for them and merely get one capital and small letters. Blanks around the text
    // are dropped, and an empty type stays empty.
    struct Case {
        const char* type;
        const char* shown;
    } types[] = {{"SLM", "Stop Loss"}, {"SL_M", "Sl_m"}, {" limit ", "Limit"}, {"Market", "Market"},
                 {"SL-L", "Sl-l"},     {"", ""},         {"sl", "Stop Loss"}};
    for (const Case& c : types)
        EXPECT_EQ(OrderToUserTradeMapper::displayTradeType(QString::fromLatin1(c.type)), QString::fromLatin1(c.shown))
            << c.type;
}

// One match is enough, and ids that differ do not rule an order out: with profile 9 and auth id 8
// against 5 and 77, the name "ANN" still makes it ann's. A blank viewed profile stops the match
// before that, even where auth id and name agree.
TEST(UserOrderTabRecords, AMessageBelongsToTheViewedUserByIdThenAuthThenName) {
    struct Case {
        const char* name;
        const char* profile;
        const char* auth;
        const char* userName;
        const char* expectedProfile;
        const char* expectedAuth;
        bool matches;
    } cases[] = {
        {"profile id", "5", "", "", "5", "", true},
        {"auth id", "9", "77", "", "5", "77", true},
        {"name in another case after no id matched", "9", "8", "ANN", "5", "77", true},
        {"another user", "9", "8", "bob", "5", "77", false},
        {"a blank viewed profile matches nothing", "5", "77", "ann", " ", "77", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderRecord r = orderRecord(1);
        r.profileId = QString::fromLatin1(c.profile);
        r.authUserId = QString::fromLatin1(c.auth);
        r.userName = QString::fromLatin1(c.userName);
        // The auth id comes before the profile id here. Both are strings, so swapping them would
        // compile and quietly match the wrong orders.
        EXPECT_EQ(UserDetailsStreamScope::orderMatches(r, QString::fromLatin1(c.expectedAuth),
                                                       QString::fromLatin1(c.expectedProfile), QStringLiteral("ann")),
                  c.matches);
    }
    // A position that carries just the user's name is not matched. Once its numeric profile id is
    // 5 it matches the viewed "5", although no auth id is given.
    PositionStreamMessage position;
    position.netPosition.userName = QStringLiteral("ann");
    EXPECT_FALSE(UserDetailsStreamScope::positionMatches(position, QString(), QStringLiteral("5")));
    position.netPosition.profileId = 5;
    EXPECT_TRUE(UserDetailsStreamScope::positionMatches(position, QString(), QStringLiteral("5")));
}

// Orders pages as the test sets them, each read counted.
struct FakeOrdersRepository : OrdersRepository {
    QList<OrdersPage> pages; // by page number, the last repeats
    QList<GetOrdersParams> asked;
    QCoro::Task<Result<OrdersPage>> fetchOrders(GetOrdersParams params) override {
        // The parameters are kept before any answer is picked, so a test can check the number of
        // reads and what each one asked for.
        asked.append(params);
        // Page 2 of three set pages is index 1, and page 7 of a single set page is index 0. This
        // needs at least one page set and page numbers from 1 up, since either an empty list or
        // page 0 would give index -1.
        co_return pages.at(std::min<qsizetype>(params.pageNumber - 1, pages.size() - 1));
    }
    // The tests here do not change orders, so the writing calls just answer with an empty result.
    QCoro::Task<Result<QString>> updateOrder(qint64, std::optional<QString>, QString, QString, QString) override {
        co_return QString();
    }
    QCoro::Task<Result<QJsonObject>> cancelOrdersBulk(QList<qint64>) override { co_return QJsonObject(); }
    QCoro::Task<Result<QString>> deleteOrder(qint64, QString) override { co_return QString(); }
    QCoro::Task<Result<QString>> rejectOrder(qint64, QString) override { co_return QString(); }
};

// The total is what the server claims and the count is how many rows it really sends. They are
// separate so that a test can make them disagree. The ids run on from the first one: 100 rows from
// 101 are orders 101 to 200.
OrdersPage ordersPage(int number, int total, int count, qint64 firstId = 1) {
    OrdersPage page;
    page.pageNumber = number;
    page.pageSize = 100;
    page.totalRecordCount = total;
    for (int i = 0; i < count; ++i)
        page.records.append(orderRecord(firstId + i));
    return page;
}

TEST(UserOrderTabsDataSource, PendingOrdersArePagedByTheirCountsAndTradesAskForTheRange) {
    FakeOrdersRepository orders;
    UserOrderTabsDataSourceImpl source(orders);
    // A total of 250 at 100 a page takes three reads, 100 + 100 + 50. The reader has to go by the
    // total and the rows together, as the cases below show a total that cannot be relied on.
    orders.pages = {ordersPage(1, 250, 100), ordersPage(2, 250, 100, 101), ordersPage(3, 250, 50, 201)};
    // The blanks around the id must be dropped before it is read as a number, and the repository
    // is then asked for profile 5.
    auto pending = runTask(source.getUserPendingOrders({QStringLiteral(" 5 ")}));
    ASSERT_TRUE(pending && pending->isOk());
    EXPECT_EQ(pending->value().size(), 250);
    EXPECT_EQ(orders.asked.size(), 3);
    EXPECT_EQ(orders.asked.first().status, QStringLiteral("pending"));
    EXPECT_EQ(orders.asked.first().profileId, 5);

    // A server that claims more but sends empty pages still ends.
    orders.asked.clear();
    orders.pages = {ordersPage(1, 9999, 0)};
    EXPECT_TRUE(runTask(source.getUserPendingOrders({QStringLiteral("5")}))->isOk());
    EXPECT_EQ(orders.asked.size(), 1);

    // Full pages that never reach the count: the bound ends the read, and says so.
    orders.asked.clear();
    // The single page set is repeated for any page number, so full pages keep coming with the same
    // ids. Repeated rows do not end the read. At 100 rows a page, 20000 rows are 200 reads.
    orders.pages = {ordersPage(1, 1'000'000, 100)};
    const auto endless = runTask(source.getUserPendingOrders({QStringLiteral("5")}));
    // Reaching the bound is a failure and not a shortened success, so that a caller cannot take
    // part of the list for the whole of it.
    ASSERT_TRUE(endless && endless->isFailure());
    EXPECT_EQ(endless->failure().message(),
              QStringLiteral("The list holds more than 20000 orders; only those could be read."));
    EXPECT_EQ(orders.asked.size(), UserOrderTabsDataSourceImpl::kMaxPages);

    // Zero, an empty id, text and a negative number are all refused in the same words. The text is
    // compared to the letter, its "Exception: " prefix included.
    for (const char* bad : {"0", "", "ab", "-3"}) {
        EXPECT_EQ(runTask(source.getUserTrades({QString::fromLatin1(bad)}))->failure().message(),
                  QStringLiteral("Exception: Invalid profile id."))
            << bad;
    }
    orders.asked.clear();
    orders.pages = {ordersPage(0, 0, 3)};
    // Dates are left empty and page number and size are 0, so the source has to put in today, page
    // 1 and 100 rows. A page number of 0 passed on as it is would give the fake an index of -1.
    GetUserTradesParams params{QStringLiteral("5"), QStringLiteral("ann"), {}, {}, {}, 0, 0};
    auto trades = runTask(source.getUserTrades(params));
    ASSERT_TRUE(trades && trades->isOk());
    ASSERT_EQ(orders.asked.size(), 1);
    const QString today = DateFilterDefaults::apiDate(DateFilterDefaults::today());
    EXPECT_EQ(orders.asked.first().fromDate, today);
    EXPECT_EQ(orders.asked.first().toDate, today);
    EXPECT_EQ(orders.asked.first().pageSize, 100);
    EXPECT_EQ(orders.asked.first().pageNumber, 1);
    EXPECT_EQ(orders.asked.first().status, QStringLiteral("FILLED"));
    EXPECT_EQ(trades->value().totalRecords, 3); // no total: the rows read
}

// Orders pages of a profile with 300 pending orders, held until the test lets them go.
struct HeldOrdersPages : OrdersRepository {
    test::ReleaseGate gate;
    // Counted on entry, before the gate, so a test can wait for a read that has begun but has not
    // been answered.
    int asked = 0;
    QCoro::Task<Result<OrdersPage>> fetchOrders(GetOrdersParams params) override {
        ++asked;
        // Page 2 starts at id 101 and page 3 at 201. The page is built before the wait, so the
        // reply depends on what was asked and not on when it is let go.
        const OrdersPage page = ordersPage(params.pageNumber, 300, 100, 1 + qint64(params.pageNumber - 1) * 100);
        // The awaited object is a local, so it lives in the coroutine's frame for as long as the
        // read is suspended.
        auto passing = gate.pass();
        co_await passing;
        co_return page;
    }
    QCoro::Task<Result<QString>> updateOrder(qint64, std::optional<QString>, QString, QString, QString) override {
        co_return QString();
    }
    QCoro::Task<Result<QJsonObject>> cancelOrdersBulk(QList<qint64>) override { co_return QJsonObject(); }
    QCoro::Task<Result<QString>> deleteOrder(qint64, QString) override { co_return QString(); }
    QCoro::Task<Result<QString>> rejectOrder(qint64, QString) override { co_return QString(); }
};

// Pending orders and trades answered by the test, which can hold the replies.
struct FakeOrderTabsRepository : UserOrderTabsRepository, UserPositionRepository {
    // Pending orders and trades share this gate. The filter lists and positions do not pass it, so
    // holding it delays just those two reads.
    OrderTabsGate gate;
    QList<UserPendingOrder> pending;
    QList<Result<UserTradesPage>> pages; // taken in turn; the last repeats
    int pendingReads = 0;
    QList<GetUserTradesParams> tradeReads;

    QCoro::Task<Result<QList<UserPendingOrder>>> getUserPendingOrders(GetUserPendingOrdersParams) override {
        ++pendingReads;
        // The answer is copied before the wait: rows a test adds while a read is held reach the
        // next read and not this one.
        const QList<UserPendingOrder> answer = pending;
        auto passing = gate.pass();
        co_await passing;
        co_return answer;
    }
    QCoro::Task<Result<UserTradesPage>> getUserTrades(GetUserTradesParams params) override {
        tradeReads.append(params);
        // Needs at least one page set. The answer is chosen when the read begins, so reads held
        // together get their pages in the order they were asked, whichever finishes first.
        const Result<UserTradesPage> answer = pages.size() > 1 ? pages.takeFirst() : pages.first();
        auto passing = gate.pass();
        co_await passing;
        co_return answer;
    }
    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams) override {
        co_return UserPositionsResult{};
    }
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override { co_return QStringList{"NSE"}; }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString) override { co_return QStringList{"NIFTY"}; }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams) override {
        co_return TradeImportResult{};
    }
};

OrderStreamMessage orderMessage(OrderRecord record, OrderStreamEventKind kind = OrderStreamEventKind::updated) {
    OrderStreamMessage m;
    m.kind = kind;
    m.order = std::move(record);
    return m;
}

// Carries no order, just the request to read again, yet goes through the same handlers as an order
// message.
OrderStreamMessage gapRecovery() {
    OrderStreamMessage m;
    m.kind = OrderStreamEventKind::gapRecovery;
    m.refreshRequired = true;
    return m;
}

// A load whose tab was closed, or that a later load of the tab replaced, reads no page after the
// one it was waiting for: only the later load goes on through the pages.
TEST(UserPendingOrderReads, ALoadNoLongerWantedReadsNoFurtherPage) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "loaded again");
        HeldOrdersPages orders;
        // Holding from the start keeps the first load waiting on its first page until the second
        // load has begun. Without that it could read all its pages before being replaced.
        orders.gate.held = true;
        // The real data source is used here, since the page loop under test is in it. It takes the
        // repository by reference, so the repository is declared first and is destroyed after the
        // source and the blocs.
        auto source = std::make_shared<UserOrderTabsDataSourceImpl>(orders);
        auto filters = std::make_shared<FakeOrderTabsRepository>();
        const auto makeBloc = [&] {
            return std::make_unique<UserPendingOrderBloc>(std::make_shared<GetUserPendingOrders>(source),
                                                          std::make_shared<GetUserPositionFilterExchanges>(filters),
                                                          std::make_shared<GetUserPositionFilterSymbols>(filters));
        };
        const LoadUserPendingOrders load{{QStringLiteral("5")}};
        auto first = makeBloc();
        first->add(load);
        // The first read must have begun before the tab is closed or loaded again. Otherwise there
        // would be no waiting read to abandon, and the count at the end would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return orders.asked == 1; }));
        std::unique_ptr<UserPendingOrderBloc> later;
        if (closed) {
            // The bloc is destroyed while its read is still suspended, so the reply later arrives
            // for a tab that is gone.
            first.reset();
            later = makeBloc();
        }
        UserPendingOrderBloc& reading = later ? *later : *first;
        reading.add(load);
        ASSERT_TRUE(waitUntil([&] { return orders.asked == 2; }));
        // The gate is opened before the waiting reads are let go, so that pages 2 and 3 of the
        // remaining load pass straight through. A first load that wrongly went on would raise the
        // count above 4.
        orders.gate.held = false;
        orders.gate.release();
        ASSERT_TRUE(waitUntil([&] { return reading.state().status == LoadStatus::loaded; }));
        EXPECT_EQ(reading.state().orders.size(), 300);
        EXPECT_EQ(orders.asked, 4); // the first load's first page and the three of the one that stayed
    }
}

// Starts each test with two rows of profile 5 already loaded, a limit purchase on "NSE" and a stop
// sale on "nse". That load is the first counted read, so totals of reads in the tests begin at 1.
class UserPendingOrderBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserPendingOrder a = OrderToUserPendingOrderMapper::fromOrderRecord(orderRecord(1));
        UserPendingOrder b = OrderToUserPendingOrderMapper::fromOrderRecord(orderRecord(2, "SL", "SELL"));
        b.exchange = QStringLiteral("nse");
        repository->pending = {a, b};
        bloc = std::make_unique<UserPendingOrderBloc>(std::make_shared<GetUserPendingOrders>(repository),
                                                      std::make_shared<GetUserPositionFilterExchanges>(repository),
                                                      std::make_shared<GetUserPositionFilterSymbols>(repository));
        bloc->add(LoadUserPendingOrders{{QStringLiteral("5")}});
        ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr; }));
    }
    // Null unless the status is loaded, and otherwise a pointer to the bloc's own state. The tests
    // call it afresh after each event rather than keep the pointer.
    const UserPendingOrderState* loaded() const {
        return bloc->state().status == LoadStatus::loaded ? &bloc->state() : nullptr;
    }
    // The event carries the auth id and name of the viewed user but not the profile id, so the
    // bloc has to know that from its load.
    void deliverTwice(const OrderStreamMessage& message) {
        for (int i = 0; i < 2; ++i)
            bloc->add(HandleUserPendingOrderStreamMessageEvent{message, QStringLiteral("77"), QStringLiteral("ann")});
    }
    std::shared_ptr<FakeOrderTabsRepository> repository = std::make_shared<FakeOrderTabsRepository>();
    std::unique_ptr<UserPendingOrderBloc> bloc;
};

TEST_F(UserPendingOrderBlocTest, FiltersMatchExactlyAndLiveOrdersMergeOnceEach) {
    EXPECT_EQ(loaded()->metadata.orderTypes, UserPendingOrderBloc::orderTypes());
    bloc->add(FilterUserPendingOrders{QStringLiteral("NSE"), {}, {}, false});
    EXPECT_EQ(loaded()->filteredOrders.size(), 1); // "nse" is another exchange
    // The row's own type is "SELL - SL", so this spelling without the dash finds nothing.
    bloc->add(FilterUserPendingOrders{{}, {}, QStringLiteral("Sell SL"), false});
    EXPECT_TRUE(loaded()->filteredOrders.isEmpty());
    // An event with no choices clears the earlier filter and brings both rows back.
    bloc->add(FilterUserPendingOrders{});
    EXPECT_EQ(loaded()->filteredOrders.size(), 2);

    // A new order goes to the front. The second delivery has to find it by its id and not add a
    // fourth row.
    deliverTwice(orderMessage(orderRecord(30)));
    ASSERT_EQ(loaded()->orders.size(), 3);
    EXPECT_EQ(loaded()->orders.first().id, QStringLiteral("30"));
    // Order 1 is no longer pending, so it leaves the list: 3 - 1 = 2. Its second delivery finds
    // nothing to remove and must not put it back.
    OrderRecord filled = orderRecord(1);
    filled.status = QStringLiteral("FILLED");
    deliverTwice(orderMessage(filled, OrderStreamEventKind::filled));
    EXPECT_EQ(loaded()->orders.size(), 2);
    // Both the profile and the name are changed, since either of them could tie the order to the
    // viewed user.
    OrderRecord stranger = orderRecord(40);
    stranger.profileId = QStringLiteral("6");
    stranger.userName = QStringLiteral("bob");
    deliverTwice(orderMessage(stranger));
    EXPECT_EQ(loaded()->orders.size(), 2);
}

TEST_F(UserPendingOrderBlocTest, ARefreshingGapRecoveryDeliveredTwiceReloadsOnce) {
    for (int round = 0; round < 200; ++round) {
        const int before = repository->pendingReads;
        // The gate is held so that the second message arrives while the reload started by the
        // first is still waiting. It has to join that reload and not start its own.
        repository->gate.held = true;
        deliverTwice(gapRecovery());
        repository->gate.held = false;
        repository->gate.release();
        ASSERT_TRUE(waitUntil([&] { return loaded() && repository->pendingReads == before + 1; }));
        // Gives a second reload that was merely queued the chance to begin, so that the count
        // below would show it.
        QCoreApplication::processEvents();
        ASSERT_EQ(repository->pendingReads, before + 1) << "round " << round;
    }
    // A quiet reload keeps the rows on screen and the choices made, and filters the rows it brings.
    bloc->add(FilterUserPendingOrders{QStringLiteral("NSE"), {}, {}, false});
    repository->pending.append(OrderToUserPendingOrderMapper::fromOrderRecord(orderRecord(3)));
    repository->gate.held = true;
    deliverTwice(gapRecovery());
    // Opening the gate does not wake the read that already waits at it. The state can therefore be
    // checked in the middle of the reload, before the release further down.
    repository->gate.held = false;
    // One read from the setup, 200 from the rounds and this one.
    ASSERT_EQ(repository->pendingReads, 202);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(loaded()->filteredOrders.size(), 1);
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->orders.size() == 3; }));
    EXPECT_EQ(loaded()->selectedExchange, QStringLiteral("NSE"));
    // Orders 1 and 3 are on "NSE". Order 2 on "nse" is among the three rows but still fails the
    // filter that was kept.
    EXPECT_EQ(loaded()->filteredOrders.size(), 2);
}

UserTrade tradeRow(int id, const char* exchange = "NSE", const char* type = "Market") {
    UserTrade t;
    t.orderId = QString::number(id);
    t.exchange = QString::fromLatin1(exchange);
    t.tradeType = QString::fromLatin1(type);
    t.orderTime = QDateTime::currentDateTime();
    return t;
}

// As with the orders pages, the claimed total and the rows sent are set apart. The first id lets
// two pages overlap, to test that rows already held are not added again.
UserTradesPage tradesPage(int number, int total, int count, int firstId = 1) {
    UserTradesPage page;
    page.pageNumber = number;
    page.pageSize = 100;
    page.totalRecords = total;
    for (int i = 0; i < count; ++i)
        page.trades.append(tradeRow(firstId + i));
    return page;
}

// Nothing is loaded in the setup, because the fake needs a page before the first trade read. A
// test sets the pages and then calls load.
class UserTradesBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        bloc = std::make_unique<UserTradesBloc>(std::make_shared<GetUserTrades>(repository),
                                                std::make_shared<GetUserPositionFilterExchanges>(repository),
                                                std::make_shared<GetUserPositionFilterSymbols>(repository));
    }
    const UserTradesState* loaded() const {
        return bloc->state().status == LoadStatus::loaded ? &bloc->state() : nullptr;
    }
    // Views today, page 1, 100 rows. When it is called again in one test, the status must have
    // left loaded, or the new rows be in, by the time the event has been added, or the wait would
    // end on the old rows.
    bool load() {
        const QString today = DateFilterDefaults::apiDate(DateFilterDefaults::today());
        bloc->add(
            LoadUserTrades{{QStringLiteral("5"), QStringLiteral("ann"), QStringLiteral("77"), today, today, 1, 100}});
        return waitUntil([&] { return loaded() != nullptr; });
    }
    void deliverTwice(const OrderStreamMessage& message) {
        for (int i = 0; i < 2; ++i)
            bloc->add(HandleUserTradesStreamMessageEvent{message, QStringLiteral("77"), QStringLiteral("ann")});
    }
    // A finished order, by both its status and the message kind. One day ago puts it outside a
    // view of today; the day is shifted in local time before the time is written as UTC.
    static OrderStreamMessage fill(qint64 id, int daysAgo = 0) {
        OrderRecord r = orderRecord(id, "MARKET");
        r.status = QStringLiteral("FILLED");
        r.createdAt = QDateTime::currentDateTime().addDays(-daysAgo).toUTC().toString(Qt::ISODate);
        return orderMessage(r, OrderStreamEventKind::filled);
    }
    std::shared_ptr<FakeOrderTabsRepository> repository = std::make_shared<FakeOrderTabsRepository>();
    std::unique_ptr<UserTradesBloc> bloc;
};

TEST_F(UserTradesBlocTest, PagesFollowTheServersCountsAndAddOnlyNewOrders) {
    // A full page of 100 keeps the server's total of 250 and expects more. A short page is the
    // last one whatever the server claims, so the total becomes the rows held: 40, or 0 for an
    // empty page.
    struct Case {
        int rows, total, expectedTotal;
        bool more;
    } cases[] = {{100, 250, 250, true}, {40, 250, 40, false}, {0, 250, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        repository->pages = {tradesPage(1, c.total, c.rows)};
        ASSERT_TRUE(load());
        EXPECT_EQ(loaded()->totalRecords, c.expectedTotal);
        EXPECT_EQ(loaded()->hasNextPage, c.more);
    }
    repository->pages = {tradesPage(1, 250, 100), tradesPage(2, 250, 100, 51)};
    ASSERT_TRUE(load());
    bloc->add(LoadMoreUserTrades{});
    ASSERT_TRUE(waitUntil([&] { return loaded()->pageNumber == 2; }));
    EXPECT_EQ(loaded()->allTrades.size(), 150); // 51..100 were held already
    EXPECT_FALSE(loaded()->isLoadingMore);
    EXPECT_EQ(repository->tradeReads.last().pageNumber, 2);

    // A range picked and not viewed leaves the rows on the range they were read for: their next
    // page is of that range and joins them, and the bar keeps the pick.
    repository->pages = {tradesPage(1, 250, 100), tradesPage(2, 250, 100, 101)};
    ASSERT_TRUE(load());
    // Holding the next page leaves room to pick another range while it is being read.
    repository->gate.held = true;
    bloc->add(LoadMoreUserTrades{});
    const QDate today = DateFilterDefaults::today();
    const DateRange picked{today.addDays(-1), today};
    bloc->add(UpdateUserTradesFilters{picked, {}, {}, {}, false});
    repository->gate.held = false;
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return loaded()->pageNumber == 2; }));
    EXPECT_EQ(loaded()->allTrades.size(), 200);
    // The page was asked for today, the range of the rows already held, and not for the picked
    // range that starts yesterday. Mixing the two would put pages of different lists under each
    // other.
    EXPECT_EQ(repository->tradeReads.last().fromDate, DateFilterDefaults::apiDate(today));
    EXPECT_EQ(loaded()->selectedDateRange, picked);

    // A page that lands after another range was viewed is not this view's.
    repository->pages = {tradesPage(1, 250, 100), tradesPage(2, 250, 100, 101), tradesPage(1, 250, 100)};
    ASSERT_TRUE(load());
    repository->gate.held = true;
    // The order of these events matters: the next page takes the second answer, and viewing the
    // new range takes the third.
    bloc->add(LoadMoreUserTrades{});
    bloc->add(UpdateUserTradesFilters{picked, {}, {}, {}, false});
    bloc->add(ApplyUserTradesFilters{});
    repository->gate.held = false;
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return loaded()->viewedDateRange == picked; }));
    // Lets the abandoned page finish if it has not yet done so. Had it been added, there would be
    // 200 rows and the page number would be 2.
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded()->allTrades.size(), 100);
    EXPECT_EQ(loaded()->pageNumber, 1);
}

TEST_F(UserTradesBlocTest, ALiveFillOfTheRangeIsAddedAndCountedOnce) {
    repository->pages = {tradesPage(1, 3, 3)};
    ASSERT_TRUE(load());
    // Three rows become four, the new one first, and the total goes from 3 to 4. A second count
    // for the same order would show as 5.
    deliverTwice(fill(90));
    ASSERT_EQ(loaded()->allTrades.size(), 4);
    EXPECT_EQ(loaded()->allTrades.first().orderId, QStringLiteral("90"));
    EXPECT_EQ(loaded()->totalRecords, 4);
    deliverTwice(fill(91, 1)); // yesterday's, while today is shown
    EXPECT_EQ(loaded()->allTrades.size(), 4);
    // An order that is still pending is no trade, although it is the viewed user's and was created
    // today.
    OrderRecord pending = orderRecord(92);
    deliverTwice(orderMessage(pending));
    EXPECT_EQ(loaded()->allTrades.size(), 4);

    // Filters work on the rows held; a reset goes back to today and reads again.
    bloc->add(UpdateUserTradesFilters{{}, QStringLiteral("MCX"), {}, {}, false});
    EXPECT_TRUE(loaded()->filteredTrades.isEmpty());
    const int reads = int(repository->tradeReads.size());
    bloc->add(ResetUserTradesFilters{});
    ASSERT_TRUE(waitUntil([&] { return repository->tradeReads.size() == reads + 1; }));
    // The reset drops the exchange filter as well as the date range.
    EXPECT_FALSE(loaded()->selectedExchange.has_value());
    EXPECT_EQ(loaded()->selectedDateRange, DateFilterDefaults::todayRange());

    // A quiet reload that fails keeps the rows and shows no error.
    repository->pages = {ServerFailure(QStringLiteral("Failed to fetch orders."))};
    bloc->add(ApplyUserTradesFilters{});
    ASSERT_TRUE(waitUntil([&] { return repository->tradeReads.size() == reads + 2; }));
    QCoreApplication::processEvents();
    ASSERT_NE(loaded(), nullptr);
    // Three and not four: the reload after the reset brought the server's rows and replaced the
    // live order 90, and the failed reload then left those three alone.
    EXPECT_EQ(loaded()->allTrades.size(), 3);
}

TEST_F(UserTradesBlocTest, LiveRowsWaitOutANextPageAndAGapRecoveryReloadsOnce) {
    repository->pages = {tradesPage(1, 250, 100), tradesPage(2, 250, 100, 101)};
    ASSERT_TRUE(load());
    repository->gate.held = true;
    bloc->add(LoadMoreUserTrades{});
    // Arrives while page 2 is held. Adding it would shift the list that the page is about to join,
    // and the total of 200 rows shows that it was left out.
    deliverTwice(fill(900));
    repository->gate.held = false;
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return loaded()->pageNumber == 2; }));
    EXPECT_EQ(loaded()->allTrades.size(), 200); // the fill came while the page was read

    // The same check as for pending orders: the second message falls within the reload that the
    // first began.
    for (int round = 0; round < 200; ++round) {
        const qsizetype before = repository->tradeReads.size();
        repository->gate.held = true;
        deliverTwice(gapRecovery());
        repository->gate.held = false;
        repository->gate.release();
        ASSERT_TRUE(waitUntil([&] { return repository->tradeReads.size() == before + 1; }));
        QCoreApplication::processEvents();
        ASSERT_EQ(repository->tradeReads.size(), before + 1) << "round " << round;
        // Looks at what was asked and not at the state. The fake has just its last answer left,
        // which is numbered page 2, so the state's page number would not show where the reload
        // began.
        EXPECT_TRUE(repository->tradeReads.last().pageNumber == 1);
    }
}

// Two dialogs for two users: the page registry's slots belong to the later one, the earlier hears
// the broadcast only, and each tab takes its own user's messages once.
TEST(UserDetailsStreamBindingTest, TwoDialogsEachTakeTheirOwnUsersMessagesOnce) {
    OrdersStreamPageRegistry pages;
    AccountStreamBroadcasts broadcasts;
    // The binding is declared last and so is destroyed first, before the two blocs it is bound to.
    struct Tab {
        std::shared_ptr<FakeOrderTabsRepository> repository = std::make_shared<FakeOrderTabsRepository>();
        std::unique_ptr<UserPendingOrderBloc> pending;
        std::unique_ptr<UserTradesBloc> trades;
        std::unique_ptr<UserDetailsStreamBinding> binding;
    };
    const auto open = [&](const char* profile, const char* name) {
        auto tab = std::make_unique<Tab>();
        // An empty page is enough, but there must be one, as the trades load takes the first
        // answer of the list.
        tab->repository->pages = {UserTradesPage{}};
        tab->pending =
            std::make_unique<UserPendingOrderBloc>(std::make_shared<GetUserPendingOrders>(tab->repository),
                                                   std::make_shared<GetUserPositionFilterExchanges>(tab->repository),
                                                   std::make_shared<GetUserPositionFilterSymbols>(tab->repository));
        tab->trades =
            std::make_unique<UserTradesBloc>(std::make_shared<GetUserTrades>(tab->repository),
                                             std::make_shared<GetUserPositionFilterExchanges>(tab->repository),
                                             std::make_shared<GetUserPositionFilterSymbols>(tab->repository));
        tab->pending->add(LoadUserPendingOrders{{QString::fromLatin1(profile)}});
        tab->trades->add(LoadUserTrades{{QString::fromLatin1(profile), QString::fromLatin1(name)}});
        // No auth id is given, so messages have to be matched by profile id or name.
        tab->binding = std::make_unique<UserDetailsStreamBinding>(
            UserDetailsStreamUser{QString::fromLatin1(profile), QString(), QString::fromLatin1(name)}, &pages,
            &broadcasts);
        tab->binding->bindPendingOrders(*tab->pending);
        tab->binding->bindTrades(*tab->trades);
        return tab;
    };
    // The order of opening decides who holds the page slots: the second dialog takes them over
    // from the first.
    std::unique_ptr<Tab> a = open("5", "ann");
    std::unique_ptr<Tab> b = open("6", "bob");
    ASSERT_TRUE(waitUntil([&] {
        return a->pending->state().status == LoadStatus::loaded && b->trades->state().status == LoadStatus::loaded;
    }));
    // Sends a message both ways, so the later dialog hears it twice and the earlier one once. The
    // checks follow without a wait, so the handling has to be done when this returns.
    const auto deliver = [&](const OrderStreamMessage& message) {
        pages.dispatch(message);
        Q_EMIT broadcasts.orderMessages(message);
    };
    for (int round = 0; round < 200; ++round) {
        // The three groups of ids begin at 1000, 5000 and 9000 and grow by 200, so no message
        // repeats an earlier order.
        OrderRecord forA = orderRecord(1000 + round);
        OrderRecord forB = orderRecord(5000 + round);
        forB.profileId = QStringLiteral("6");
        deliver(orderMessage(forA));
        deliver(orderMessage(forB));
        OrderRecord fill = orderRecord(9000 + round, "MARKET");
        // Even rounds go to the first user and odd rounds to the second, which gives each of them
        // 100 of the 200 fills.
        fill.profileId = round % 2 ? QStringLiteral("6") : QStringLiteral("5");
        fill.status = QStringLiteral("FILLED");
        deliver(orderMessage(fill, OrderStreamEventKind::filled));
        const auto& pendingA = a->pending->state();
        const auto& pendingB = b->pending->state();
        // One row more per round. The fill was in neither pending list, so it changes nothing
        // here.
        ASSERT_EQ(pendingA.orders.size(), round + 1) << "round " << round;
        ASSERT_EQ(pendingB.orders.size(), round + 1) << "round " << round;
        ASSERT_EQ(pendingA.orders.first().id, QString::number(1000 + round));
        ASSERT_EQ(pendingB.orders.first().id, QString::number(5000 + round));
    }
    // Had the later dialog counted both deliveries, its total would be 200.
    EXPECT_EQ(a->trades->state().totalRecords, 100);
    EXPECT_EQ(b->trades->state().totalRecords, 100);

    // The earlier dialog closing leaves the later one's slots filled.
    a->binding.reset();
    EXPECT_TRUE(pages.userDetailsPendingOrdersHandler.isFilled());
    EXPECT_TRUE(pages.userDetailsTradesHandler.isFilled());
    // The holder of the slots is gone now, so they must be emptied, or a later message would be
    // handed to a binding that no longer exists.
    b->binding.reset();
    EXPECT_FALSE(pages.userDetailsPendingOrdersHandler.isFilled());
}

} // namespace
} // namespace brakenvale
