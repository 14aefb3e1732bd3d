// The pending, cancelled and rejected books and the net positions book offscreen against the
// sandbox: loads, live merges through the page registry, the pending orders' actions, the
// mends, and pictures of each book in both themes.
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_dialogs.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/presentation/net_position_book.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/book_replies.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include "sandbox/sandbox_server.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/widgets/desktop/table/view_data_table_model.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using test::makeWindow;
using test::runTask;
using test::waitUntil;

namespace {

// Builds one order as the server would list it, with everything but the status, user and symbol
// fixed or derived from the id. An odd id is a BUY and an even one a SELL, and the quantity is ten
// times the id, so order 5 is a BUY of "50" and order 6 a SELL of "60". The reject reason is
// filled for REJECTED alone, while rejected_by is set whatever the status.
QJsonObject orderJson(int id, const QString& status, const QString& user = QStringLiteral("ravi"),
                      const QString& symbol = QStringLiteral("GOLD")) {
    return QJsonObject{{"id", id},
                       {"status", status},
                       {"username", user},
                       {"parent_username", "master1"},
                       {"exchange_name", "MCX"},
                       {"symbol", symbol},
                       {"side", id % 2 ? "BUY" : "SELL"},
                       {"order_type", "LIMIT"},
                       {"quantity", QString::number(id * 10)},
                       {"lots", "1"},
                       {"price", "71250.5"},
                       {"placement_market_price", "71200"},
                       // Noon of the books' day on the machine's clock: that day in any zone.
                       {"created_at", QDateTime(QDate(2025, 4, 16), QTime(12, 0)).toUTC().toString(Qt::ISODate)},
                       {"reject_reason", status == u"REJECTED" ? "Insufficient margin" : ""},
                       {"rejected_by", "risk-desk"}};
}

sandbox::SandboxReply ordersPage(const QJsonArray& records) {
    return test::onlyPageReply(records, 50);
}

// Built on the first call and then shared, so the pictures of all the tests in one run go through
// the same object.
const test::GalleryShots& bookShots() {
    static const test::GalleryShots shots;
    return shots;
}

// Saves a picture of the window under the book's name and theme: "pending_orders" with dark set
// becomes "pending_orders_dark". A failed save is an EXPECT, so it is reported and the test goes
// on to its next picture.
void shootBook(QWidget* window, const QString& name, bool dark) {
    // Posted layout and paint events have to be handled first, or the picture could show the
    // window before its latest change.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bookShots().save(window, QStringLiteral("%1_%2").arg(name, dark ? "dark" : "light"),
                                 test::visibleChildAreas(window)));
}

// Gives the tests a signed-in session, the two data sources and one page registry. The books hold
// raw pointers and callbacks into this object, so they must die before it does; the tests see to
// that by parenting each book to a window local to the test body.
class OrderBooksTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        // The base set-up comes first because the sign-in and the data sources below work through
        // its request layer.
        signIn();
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(layer().apiType(), layer().api());
        positions = std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
        AppFonts::registerAll();
    }
    void TearDown() override {
        // Both sources were built on the request layer's API, so they go before the base class
        // takes that layer down.
        orders.reset();
        positions.reset();
        RequestLayerFixture::TearDown();
    }
    // Makes the context for an orders book. The quotes and the clock are read through callbacks
    // when the book asks, so a test that changes `quotes` or `clockMs` reaches a book already
    // built. `client` is copied into its callback instead and stays what it was at this call.
    OrderBooksContext context(bool client = false) {
        OrderBooksContext c;
        c.orders = orders.get();
        c.pages = &pages;
        c.isClient = [client] { return client; };
        c.quotes = [this] { return quotes; };
        c.nowMs = [this] { return clockMs; };
        // The same day as the created_at that orderJson writes, so the orders fall inside a book
        // that asks for today alone.
        c.today = [] { return QDate(2025, 4, 16); };
        c.choices.exchanges = {"MCX", "NSE"};
        c.choices.symbols = {"GOLD", "SILVER"};
        return c;
    }
    std::unique_ptr<OrdersRemoteDataSourceImpl> orders;
    std::unique_ptr<PositionsRemoteDataSourceImpl> positions;
    // Books fill their handler slots here when they are built, and tests play the live stream by
    // dispatching messages into it without a socket.
    OrdersStreamPageRegistry pages;
    // Changing a quote here reprices nothing by itself; a test calls quotesChanged() on the book
    // afterwards.
    PositionQuoteBook quotes;
    // A clock moved by hand, so a test can pass a waiting time at once. The starting value does
    // not matter, as the tests add to it.
    qint64 clockMs = 1000000;
};

} // namespace

// Follows one pending book through repeated live messages, orders that leave it, and a burst of
// gaps. The reply is scripted before the book is built because the book starts its first load
// without being asked.
TEST_F(OrderBooksTest, PendingBookMergesLiveOrdersIdempotentlyAndReloadsOnGaps) {
    server().script("GET", "/api/v1/orders", ordersPage({orderJson(1, "PENDING"), orderJson(2, "PENDING")}));
    auto window = makeWindow({1200, 600});
    auto* book = new PendingOrdersBook(context(), window.get());
    book->setGeometry(window->rect());
    book->show();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    ASSERT_TRUE(pages.pendingOrdersHandler.isFilled());
    // context() was called without an argument, so the book registers as a staff book.
    EXPECT_FALSE(pages.pendingOrdersIsClient);

    // Order 3 is new on the first round and already known on the other 199, and order 1 goes from
    // PENDING to OPEN, which still belongs in this book. Two loaded orders and one created make 3
    // however often the pair is repeated.
    for (int repeat = 0; repeat < 200; ++repeat) {
        pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::created, orderJson(3, "PENDING")));
        pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::updated, orderJson(1, "OPEN")));
    }
    // Brings the figures up to date at once, so the count read next does not depend on when the
    // screen would have done it by itself.
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), 3) << "a message applied twice changes nothing";

    // The two orders leave in different ways: order 2 by an ordinary update whose status is
    // CANCELED, spelt with one L, and order 3 by a fill. Order 1 alone is left of the three.
    pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::updated, orderJson(2, "CANCELED")));
    pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::filled, orderJson(3, "FILLED")));
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), 1);

    // Counted before the gaps are sent, so that the wait further down can tell a new read from the
    // first load.
    const int before = int(server().captured("/api/v1/orders").size());
    OrderStreamMessage gap;
    gap.kind = OrderStreamEventKind::gapRecovery;
    gap.refreshRequired = true;
    // The clock stands still through all 50 messages. The first one reloads, as no gap reload came
    // before it, and the other 49 find no time gone by.
    for (int i = 0; i < 50; ++i)
        pages.dispatch(gap);
    EXPECT_EQ(book->gapReloads(), 1) << "at most one reload in five seconds";
    // Moves the clock by exactly the interval and not a millisecond more, which pins the edge: a
    // gap that comes when the full interval has passed may reload.
    clockMs += PendingOrdersBook::kGapReloadIntervalMs;
    pages.dispatch(gap);
    EXPECT_EQ(book->gapReloads(), 2);
    // Two reloads were started by now, but the test asks for at least one new request, as it does
    // not fix how many have reached the server at this moment.
    ASSERT_TRUE(waitUntil([&] { return int(server().captured("/api/v1/orders").size()) >= before + 1; }));

    // Deleting the book by hand is fine although the window is its parent: a QObject takes itself
    // off its parent's list of children, so the window will not delete it again.
    delete book;
    EXPECT_FALSE(pages.pendingOrdersHandler.isFilled()) << "the slot is released with the book";
}

// The server answers the bulk cancel with success as a whole and a separate outcome for each
// order, so the book must go by the results and not by the reply's own status. Order 7 was never
// sent and shows that the rest of the table is left alone.
TEST_F(OrderBooksTest, PartlyFailedBulkCancelRemovesOnlyTheCancelledOrders) {
    server().script("GET", "/api/v1/orders",
                    ordersPage({orderJson(5, "PENDING"), orderJson(6, "PENDING"), orderJson(7, "PENDING")}));
    server().script("POST", "/api/v1/orders/cancel/bulk",
                    sandbox::SandboxReply::ok(
                        QJsonObject{{"summary", QJsonObject{{"total", 2}, {"cancelled", 1}, {"failed", 1}}},
                                    {"results", QJsonArray{QJsonObject{{"order_id", 5}, {"status", "CANCELLED"}},
                                                           QJsonObject{{"order_id", 6},
                                                                       {"status", "FAILED"},
                                                                       {"error", "Order already filled"}}}}},
                        "1 of 2 cancelled"));
    auto window = makeWindow({1200, 600});
    auto* book = new PendingOrdersBook(context(), window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 3; }));
    const std::optional<Result<BulkCancelOrdersResult>> result = runTask(book->cancelOrders({5, 6}));
    // The optional is checked first, since reading the result of a task that gave none would be
    // undefined. A partly failed bulk cancel still counts as Ok, and the reason order 6 failed is
    // read from the value, not from an error.
    ASSERT_TRUE(result && result->isOk());
    EXPECT_EQ(result->value().displayErrorMessage(), "Order already filled");
    book->screen()->flushFigures();
    const LiveTableRows<PendingOrder>* rows = book->screen()->rows();
    // Rows are keyed by the order id written as text, so the number 5 sent to cancelOrders is
    // looked up here as "5".
    EXPECT_FALSE(rows->contains("5"));
    EXPECT_TRUE(rows->contains("6")) << "the order whose cancellation failed stays pending";
    EXPECT_TRUE(rows->contains("7"));
}

// Both actions send a PATCH to the same address and differ only in the body, so the bodies are
// what is checked.
TEST_F(OrderBooksTest, ModifyAndPendingToSuccessSendTheirBodies) {
    server().script("GET", "/api/v1/orders", ordersPage({orderJson(5, "PENDING")}));
    server().script("PATCH", "/api/v1/orders/5", sandbox::SandboxReply::ok(QJsonObject{}, "Order modified"));
    auto window = makeWindow({1200, 600});
    auto* book = new PendingOrdersBook(context(), window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
    const auto modified = runTask(book->modifyOrder(5, "20", "71000", ""));
    ASSERT_TRUE(modified && modified->isOk());
    EXPECT_EQ(modified->value(), "Order modified");
    QJsonObject sent = server().captured("/api/v1/orders/5").last().json();
    EXPECT_EQ(sent.value("quantity").toString(), "20");
    EXPECT_EQ(sent.value("price").toString(), "71000");
    // A plain modify must not carry this key: order_type with MARKET is what pendingToSuccess
    // sends below to have the order executed.
    EXPECT_FALSE(sent.contains("order_type"));
    const auto market = runTask(book->pendingToSuccess(5));
    ASSERT_TRUE(market && market->isOk());
    sent = server().captured("/api/v1/orders/5").last().json();
    // The whole object is compared, so a quantity or price left in the body would fail the test as
    // surely as a missing order_type.
    EXPECT_EQ(sent, (QJsonObject{{"order_type", "MARKET"}}));
}

// The user choices are built from the rows held, not from a list of users sent by the server. They
// come out sorted: the reply lists zoya before amit, and the live bina lands between them.
TEST_F(OrderBooksTest, RejectedUserChoicesFollowTheRowsShownLiveOnesIncluded) {
    server().script("GET", "/api/v1/orders",
                    sandbox::SandboxReply::ok(QJsonObject{
                        {"records", QJsonArray{orderJson(1, "REJECTED", "zoya"), orderJson(2, "REJECTED", "amit")}},
                        {"pageNumber", 1},
                        {"pageSize", 100},
                        {"totalRecordCount", 2}}));
    auto window = makeWindow({1200, 600});
    auto* book = new RejectedTradesBook(context(), window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    EXPECT_EQ(book->userOptions(), (QStringList{"amit", "zoya"}));
    // The choices are read straight after the dispatch with no flush between, so the new user has
    // to be there as soon as the message is taken.
    pages.dispatch(test::orderStreamMessage(OrderStreamEventKind::rejected, orderJson(3, "REJECTED", "bina")));
    EXPECT_EQ(book->userOptions(), (QStringList{"amit", "bina", "zoya"}));
    // The first book goes before the second is built, so the slot is seen empty in between and the
    // second book fills a free one.
    delete book;
    EXPECT_FALSE(pages.rejectedTradesHandler.isFilled());
    auto* again = new RejectedTradesBook(context(), window.get());
    // Read before anything waits for the new book's load. Its own rows have not arrived yet, so a
    // name found here could only be left over from the book before.
    EXPECT_TRUE(again->userOptions().isEmpty()) << "a new book (a new session) starts with no users";
}

// The loaded order is CANCELLED with two Ls and the live one CANCELED with one; both have to count
// as cancelled, which brings the book from 1 row to 2.
TEST_F(OrderBooksTest, CancelledBookTakesBothSpellingsLive) {
    server().script("GET", "/api/v1/orders", ordersPage({orderJson(1, "CANCELLED")}));
    auto window = makeWindow({1200, 600});
    BookScreen<CancelledOrder>* book = makeCancelledOrdersBook(context(), window.get());
    ASSERT_TRUE(waitUntil([&] { return book->recordCount() == 1; }));
    const QUrlQuery sent = server().captured("/api/v1/orders").last().query;
    EXPECT_EQ(sent.queryItemValue("status"), "cancelled");
    // The day comes from the context's `today`, not from the machine's clock, so the query is the
    // same on whatever day the test runs.
    EXPECT_EQ(sent.queryItemValue("date_from"), "2025-04-16");
    // Calls this one slot directly instead of going through dispatch, so the message reaches the
    // cancelled book's handler and no other.
    pages.rejectionLogOrderHandler.call(
        test::orderStreamMessage(OrderStreamEventKind::updated, orderJson(2, "CANCELED")));
    book->flushFigures();
    EXPECT_EQ(book->recordCount(), 2);
    const int reads = int(server().captured("/api/v1/orders").size());
    OrderStreamMessage gap;
    gap.kind = OrderStreamEventKind::gapRecovery;
    gap.refreshRequired = true;
    pages.dispatch(gap);
    // The count of requests never goes down, so waiting for exactly one more also fails if a
    // second extra read slips in before the check.
    ASSERT_TRUE(waitUntil([&] { return int(server().captured("/api/v1/orders").size()) == reads + 1; }))
        << "the cancelled book reads again on every gap";
}

// The P&L sum and the footer follow the rows held at the moment: a live fill counts at once,
// a wallet snapshot without the equity book's figures keeps its part, and under a filter chosen
// in the bar the sum is of the filtered rows alone; the bar offers no date and no order type.
TEST_F(OrderBooksTest, NetPositionSumFollowsFillsWalletsAndTheBarsFilter) {
    // The stored figures agree with each other: (71100 - 71000) x 2 is the 200 of unrealized_pnl.
    // Its own realised 100 and brokerage 10 differ from the account's totals below, so it shows
    // which of the two a sum was taken from.
    const QJsonObject gold{{"id", 11},
                           {"symbol", "GOLD"},
                           {"exchange_name", "MCX"},
                           {"side", "BUY"},
                           {"quantity", "2"},
                           {"entry_price", "71000"},
                           {"current_price", "71100"},
                           {"unrealized_pnl", "200"},
                           {"realized_pnl", "100"},
                           {"brokerage_realized", "10"},
                           {"status", "OPEN"}};
    const QJsonObject nifty{{"id", 12},
                            {"symbol", "NIFTY"},
                            {"exchange_name", "NSE"},
                            {"side", "SELL"},
                            {"quantity", "3"},
                            {"entry_price", "22000"},
                            {"current_price", "21900"},
                            {"unrealized_pnl", "300"},
                            {"realized_pnl", "-40"},
                            {"brokerage_realized", "5"},
                            {"status", "OPEN"}};
    // The brokerage of the account comes in two parts, 30 and the equity book's 20, which the sum
    // shows together as 50.
    server().script("GET", "/api/v1/positions",
                    sandbox::SandboxReply::ok(QJsonObject{
                        {"records", QJsonArray{gold, nifty}}, {"total_brokerage", 30}, {"equity_brokerage", 20}}));
    // No free margin is sent, so the book has to work it out from the credit, the P&L and the
    // margin used.
    server().script("GET", "/api/v1/positions/summary",
                    sandbox::SandboxReply::ok(QJsonObject{{"credit_balance", "100000"},
                                                          {"total_margin_used", "20000"},
                                                          {"total_realized_pnl", "500"},
                                                          {"equity_realized_pnl", "300"}}));
    NetPositionBookContext c;
    c.positions = positions.get();
    c.pages = &pages;
    c.isClient = [] { return true; };
    c.quotes = [this] { return quotes; };
    // The session's profile is 3, and the wallet snapshots below carry the same id so that the
    // book accepts them.
    c.sessionProfileId = [] { return std::optional<qint64>(3); };
    c.choices.exchanges = {"MCX", "NSE"};
    auto window = makeWindow({1400, 600});
    auto* book = new NetPositionBook(c, window.get());
    book->setGeometry(window->rect());
    book->show();
    // The client's boxes wait for the first read, then show its figures.
    const auto statValues = [book] {
        // Joins label and value, so one comparison covers the boxes' order, names and figures
        // together.
        QStringList out;
        for (const NetPositionMarginStat& stat : book->marginStats()->stats())
            out << stat.label + u'=' + stat.value;
        return out;
    };
    // Nothing has waited since the book was built, so no reply has been taken in yet and the boxes
    // still hold their dots.
    EXPECT_EQ(statValues(),
              (QStringList{"Equity=...", "Credit=...", "Used Margin=...", "Free Margin=...", "Margin=..."}));
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    // Equity 100000 + 1250; free margin 101250 - 20000 (leverage 1).
    EXPECT_EQ(statValues(), (QStringList{"Equity=1,01,250.00", "Credit=1,00,000.00", "Used Margin=20,000.00",
                                         "Free Margin=81,250.00", "Margin=1,01,250.00"}));
    ScreenFilterBar* bar = book->screen()->filterBar();
    EXPECT_EQ(bar->dates(), nullptr) << "what is open now has no date range";
    EXPECT_EQ(bar->field(QString::fromLatin1(book_filter::kOrderType)), nullptr) << "nor an order type";
    EXPECT_TRUE(bar->isAncestorOf(book->formulaBar())) << "the sum ends the filter bar";
    // Realised 500 + the equity book's 300; stored prices: (71100 - 71000) x 2 + (22000 - 21900) x 3.
    EXPECT_EQ(book->formulaBar()->valueTexts(), (QStringList{"800.00", "500.00", "50.00", "0.00", "1250.00"}));

    // A wallet snapshot without equity figures: realised 670 + the equity book's 300.
    WalletUpdatedStreamMessage wallet;
    wallet.profileId = 3;
    wallet.releasedPnl = "670";
    wallet.brokerage = "30";
    wallet.creditBalance = "100000";
    wallet.usedMargin = "20000";
    // Sent twice because a snapshot replaces the totals and does not add to them: the realised
    // stays 970 and does not become 1640. The brokerage likewise stays 50, the 30 of the wallet
    // and the equity book's 20, and 970 + 500 - 50 gives 1420.
    for (int i = 0; i < 2; ++i)
        pages.dispatchWalletUpdated(wallet);
    EXPECT_EQ(book->formulaBar()->valueTexts(), (QStringList{"970.00", "500.00", "50.00", "0.00", "1420.00"}));

    // A fill counts in the sum at once, before the table repaints: a short SILVER 1 at 88000
    // marked at 87900.
    PositionStreamMessage fill;
    fill.kind = PositionStreamEventKind::created;
    fill.netPosition.id = "13";
    fill.netPosition.symbol = "SILVER";
    fill.netPosition.exchange = "MCX";
    // A negative quantity is a short position, so it gains when the price falls: (88000 - 87900) x
    // 1 = 100 on top of the 500 already there.
    fill.netPosition.netQty = -1;
    fill.netPosition.netAvgPrice = 88000;
    fill.netPosition.cmp = 87900;
    fill.netPosition.m2mAmount = 100;
    fill.netPosition.status = "OPEN";
    fill.position.status = "OPEN";
    pages.dispatchPosition(fill);
    EXPECT_EQ(book->formulaBar()->valueTexts().value(1), "600.00");
    // The live quotes reprice it: SILVER's ask 87950 gives 50.
    quotes.quotes.insert("SILVER", PositionQuote{.bid = 87940, .ask = 87950, .last = 87945});
    book->quotesChanged();
    EXPECT_EQ(book->formulaBar()->valueTexts().value(1), "550.00");

    // MCX chosen in the bar and "View": the sum of GOLD alone, its own realised and brokerage.
    AppDropdown* exchange = bar->field(QString::fromLatin1(book_filter::kExchange));
    ASSERT_NE(exchange, nullptr);
    // Emitting the signal stands in for picking an item from the list. The choice takes effect
    // with the click on the view button that follows.
    Q_EMIT exchange->changed(QStringLiteral("MCX"));
    QTest::mouseClick(bar->buttons()->viewButton(), Qt::LeftButton);
    // Both conditions are needed: before the read starts nothing is loading but the old rows are
    // still there. The scripted reply lists GOLD and NIFTY whatever is asked, so NIFTY falls to
    // the filter on the screen's side, and the live SILVER is gone because the read replaced the
    // rows.
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->screen()->recordCount() == 1; }));
    // GOLD's own figures: 100 realised + 200 unrealised - 10 brokerage = 290.
    EXPECT_EQ(book->formulaBar()->valueTexts(), (QStringList{"100.00", "200.00", "10.00", "0.00", "290.00"}));
    pages.dispatchWalletUpdated(wallet);
    EXPECT_EQ(book->formulaBar()->valueTexts().value(4), "290.00") << "the account's totals stay out of a filter";
}

// The staff's TOTAL row is priced by the quotes of now, like the cells above it; the P&L sum
// prices the row as it stands after a live fill, not the open legs the read listed before it.
TEST_F(OrderBooksTest, StaffTotalRowAndSumFollowTheQuotesAndAFill) {
    // One open leg that matches the row it belongs to. It is there so that, after the fill, a sum
    // still taken from this leg would give a different figure from one taken from the row.
    const QJsonObject leg{{"position_id", 1},     {"symbol", "GOLD"},       {"side", "BUY"},        {"quantity", 2},
                          {"entry_price", 71000}, {"current_price", 71100}, {"unrealized_pnl", 200}};
    QJsonObject node{
        {"exchange_name", "MCX"}, {"symbol", "GOLD"}, {"username", "ravi"}, {"net_qty", 2},
        {"net_avg_price", 71000}, {"cmp", 71100},     {"m2m_amt", 200},     {"open_positions", QJsonArray{leg}}};
    server().script("GET", "/api/v1/positions/net-summary",
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{node}}}));
    NetPositionBookContext c;
    c.positions = positions.get();
    c.pages = &pages;
    c.isClient = [] { return false; };
    c.spreadAware = [] { return true; };
    c.quotes = [this] { return quotes; };
    auto window = makeWindow({1400, 600});
    auto* book = new NetPositionBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
    book->screen()->flushFigures();
    // No quote has been set yet, so the total is the row's stored M2M.
    EXPECT_EQ(book->screen()->totals().value("m2mAmount"), "200.00");
    // One bid above the entry price and one below, so the total has to move both ways: (71300 -
    // 71000) x 2 = 600 and (70900 - 71000) x 2 = -200.
    for (const double bid : {71300.0, 70900.0}) {
        quotes.quotes.insert("GOLD", PositionQuote{.bid = bid, .ask = bid + 10, .last = bid + 5});
        book->quotesChanged();
        EXPECT_EQ(book->screen()->totals().value("m2mAmount"), QString::number((bid - 71000) * 2, 'f', 2));
    }
    // A fill makes it a long 5 at 71100: marked at 71300, (71300 - 71100) x 5 = 1000, where the
    // listed leg alone would give (71300 - 71000) x 2 = 600.
    quotes.quotes.insert("GOLD", PositionQuote{.bid = 71300, .ask = 71310, .last = 71305});
    PositionStreamMessage fill;
    fill.kind = PositionStreamEventKind::updated;
    // The fill carries no id and no user, just the symbol and the exchange. The count of 1 checked
    // below shows that it was merged into the listed row and not added as a second one.
    fill.netPosition.symbol = "GOLD";
    fill.netPosition.exchange = "MCX";
    fill.netPosition.netQty = 5;
    fill.netPosition.netAvgPrice = 71100;
    fill.netPosition.cmp = 71100;
    fill.netPosition.status = "OPEN";
    fill.position.status = "OPEN";
    pages.dispatchPosition(fill);
    book->quotesChanged();
    EXPECT_EQ(book->screen()->recordCount(), 1);
    EXPECT_EQ(book->formulaBar()->valueTexts().value(1), "1000.00");
    EXPECT_EQ(book->screen()->totals().value("m2mAmount"), "1000.00");
}

// The staff's TOTAL row and the P&L sum add the rows' M2M as the rows show it, to the paisa:
// three currency rows of half a paisa each read 0.01 apiece, so 0.03 in all, not 0.015's 0.02.
TEST_F(OrderBooksTest, StaffTotalRowAddsTheRowsAsShown) {
    QJsonArray nodes;
    // Each row is a long 1 that has gained 83.4550 - 83.4500 = 0.005. No quotes are set, so the
    // rows keep this stored figure.
    for (const char* symbol : {"USDINR", "EURINR", "GBPINR"})
        nodes.append(QJsonObject{{"exchange_name", "CDS"},
                                 {"symbol", symbol},
                                 {"username", "ravi"},
                                 {"net_qty", 1},
                                 {"net_avg_price", "83.4500"},
                                 {"cmp", "83.4550"},
                                 {"m2m_amt", "0.005"}});
    server().script("GET", "/api/v1/positions/net-summary", sandbox::SandboxReply::ok(QJsonObject{{"records", nodes}}));
    NetPositionBookContext c;
    c.positions = positions.get();
    c.pages = &pages;
    c.isClient = [] { return false; };
    c.quotes = [this] { return quotes; };
    auto window = makeWindow({1400, 600});
    auto* book = new NetPositionBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 3; }));
    book->screen()->flushFigures();
    ViewDataTableModel& model = book->screen()->table()->model();
    // The column is looked up by its id, so a change in the order of the columns does not break
    // the test.
    int m2mColumn = -1;
    for (int i = 0; i < model.columns().size(); ++i)
        if (model.columns()[i].id == u"m2mAmount")
            m2mColumn = i;
    // Stops here if no column has that id, since the loop below would otherwise read with an index
    // of -1.
    ASSERT_GE(m2mColumn, 0);
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(model.data(model.index(r, m2mColumn)).toString(), "0.01") << r;
    EXPECT_EQ(book->screen()->totals().value("m2mAmount"), "0.03");
    EXPECT_EQ(book->formulaBar()->valueTexts().value(1), "0.03");
}

// Takes one book through a change of role: the client's two reads first, then the staff's net
// summary, then quotes, wallets and live positions on the row that came from it.
TEST_F(OrderBooksTest, NetPositionsDecideClientOrStaffAtEveryLoad) {
    QJsonObject position{
        {"id", 11},         {"symbol", "GOLD"},       {"exchange_name", "MCX"},   {"side", "BUY"},
        {"quantity", "2"},  {"entry_price", "71000"}, {"current_price", "71100"}, {"unrealized_pnl", "200"},
        {"status", "OPEN"}, {"username", "ravi"}};
    server().script("GET", "/api/v1/positions",
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{position}}, {"total_brokerage", 50}}));
    server().script("GET", "/api/v1/positions/summary",
                    sandbox::SandboxReply::ok(QJsonObject{{"credit_balance", "100000"},
                                                          {"total_margin_used", "20000"},
                                                          {"free_margin", "80000"},
                                                          {"total_realized_pnl", "500"}}));
    // The node has no id of its own, so the row's key has to be made from its exchange and symbol,
    // which is the "MCX|GOLD" checked below.
    QJsonObject node{{"exchange_name", "MCX"}, {"symbol", "GOLD"}, {"username", "ravi"}, {"net_qty", 2},
                     {"net_avg_price", 71000}, {"cmp", 71100},     {"m2m_amt", 200}};
    server().script("GET", "/api/v1/positions/net-summary",
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{node}}}));
    bool client = true;
    NetPositionBookContext c;
    c.positions = positions.get();
    c.pages = &pages;
    // Captured by reference, unlike in context(), so that changing the local variable later
    // changes the answer the book gets at its next load.
    c.isClient = [&client] { return client; };
    c.quotes = [this] { return quotes; };
    c.sessionProfileId = [] { return std::optional<qint64>(3); };
    c.today = [] { return QDate(2025, 4, 16); };
    auto window = makeWindow({1200, 600});
    auto* book = new NetPositionBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
    // A client's load must not touch the staff's address. The row's id is then that of the
    // position itself, 11, and not a key made from the exchange and symbol.
    EXPECT_TRUE(server().captured("/api/v1/positions/net-summary").isEmpty());
    EXPECT_EQ(book->screen()->rows()->row(0).id, "11");

    client = false; // the same book after the session became an administrator's
    // Loads the book again and waits for it. If the task gives no result, value_or turns that into
    // false, so a load that never ends fails the test as well.
    ASSERT_TRUE(runTask(book->screen()->view()).value_or(false));
    EXPECT_EQ(server().captured("/api/v1/positions/net-summary").size(), 1);
    EXPECT_EQ(book->screen()->shownRows()[0].id, "MCX|GOLD");

    // Live prices: a bid of 71300 marks the long 2 at +600, in the footer and in the row.
    ViewDataTableModel& model = book->screen()->table()->model();
    int cmpColumn = -1;
    for (int i = 0; i < model.columns().size(); ++i)
        if (model.columns()[i].id == u"cmp")
            cmpColumn = i;
    ASSERT_GE(cmpColumn, 0);
    // Copied as text before the quote is set, because the same cell is read again afterwards and
    // must have changed.
    const QString cmpBefore = model.data(model.index(0, cmpColumn)).toString(); // shown before the quote
    quotes.quotes.insert("GOLD", PositionQuote{.bid = 71300, .ask = 71310, .last = 71305});
    book->quotesChanged();
    // The model gathers changes to its cells; the flush applies them now, so that the cell read
    // next is the repriced one.
    model.flushPendingChanges();
    QString cmpAfter = model.data(model.index(0, cmpColumn)).toString();
    EXPECT_NE(cmpAfter, cmpBefore) << "the row's CMP follows the live price";
    // The cell groups its digits, so the commas are taken out before looking for 71300. The
    // removal changes cmpAfter itself, which is why the comparison with the old text comes first.
    EXPECT_TRUE(cmpAfter.remove(QLatin1Char(',')).contains(QStringLiteral("71300"))) << cmpAfter.toStdString();
    EXPECT_EQ(book->formulaBar()->valueTexts(), (QStringList{"500.00", "600.00", "50.00", "0.00", "1050.00"}))
        << "500 realised + 600 - 50 brokerage";
    ASSERT_FALSE(book->marginStats()->stats().isEmpty());
    // The credit of 100000 plus the P&L sum of 1050 gives the equity of 101050.
    EXPECT_EQ(book->marginStats()->stats()[0], (NetPositionMarginStat{"Equity", "1,01,050.00"}));

    // The wallet snapshot of another profile is not this session's; our own replaces the totals.
    WalletUpdatedStreamMessage wallet;
    // The credit of "1" is far from the real one, so a snapshot wrongly accepted would show at
    // once in the summary.
    wallet.profileId = 9;
    wallet.creditBalance = "1";
    pages.dispatchWalletUpdated(wallet);
    EXPECT_EQ(book->summary()->creditBalance, "100000");
    wallet.profileId = 3;
    wallet.creditBalance = "200000";
    wallet.usedMargin = "1000";
    for (int i = 0; i < 2; ++i)
        pages.dispatchWalletUpdated(wallet);
    EXPECT_EQ(book->summary()->creditBalance, "200000");

    // A live position update merges into the shown row; a close removes it.
    PositionStreamMessage live;
    // The message carries the row's own key but no user, so the name has to survive from the
    // loaded row. The quantity replaces the old one: after 200 repeats it is 5, not 2 plus 200
    // times 5.
    live.kind = PositionStreamEventKind::updated;
    live.netPosition.id = "MCX|GOLD";
    live.netPosition.symbol = "GOLD";
    live.netPosition.exchange = "MCX";
    live.netPosition.netQty = 5;
    live.netPosition.status = "OPEN";
    live.position.status = "OPEN";
    for (int i = 0; i < 200; ++i)
        pages.dispatchPosition(live);
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), 1);
    EXPECT_EQ(book->shownPositions()[0].netQty, 5);
    EXPECT_EQ(book->shownPositions()[0].userName, "ravi") << "the known row's user is kept";
    // Only the kind is changed and both statuses still say OPEN, so it is the kind of the message
    // that takes the row out.
    live.kind = PositionStreamEventKind::closed;
    pages.dispatchPosition(live);
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), 0);
}

// Pictures three books, once in light and once in dark. Each book lives in its own block, so its
// window is destroyed and its registry slot released before the next book is built.
TEST_F(OrderBooksTest, BooksInBothThemes) {
    quotes.quotes.insert("GOLD", PositionQuote{.bid = 71240, .ask = 71262.5, .last = 71250});
    quotes.quotes.insert("SILVER", PositionQuote{.bid = 88210, .ask = 88230, .last = 88220});
    // The users alternate and every third order is in SILVER, so the picture shows a mix: order 3
    // is ravi's SILVER buy and order 6 zoya's SILVER sell.
    QJsonArray pending;
    for (int i = 1; i <= 6; ++i)
        pending.append(orderJson(i, "PENDING", i % 2 ? "ravi" : "zoya", i % 3 ? "GOLD" : "SILVER"));
    QJsonArray rejected;
    for (int i = 11; i <= 14; ++i)
        rejected.append(orderJson(i, "REJECTED", "amit"));
    QJsonObject position{
        {"id", 11},         {"symbol", "GOLD"},       {"exchange_name", "MCX"},   {"side", "BUY"},
        {"quantity", "2"},  {"entry_price", "71000"}, {"current_price", "71100"}, {"unrealized_pnl", "200"},
        {"status", "OPEN"}, {"username", "ravi"}};
    // A copy with four fields changed. Its current_price is still GOLD's, which does not show in
    // the sum because SILVER has a quote that prices the row instead.
    QJsonObject shortPosition = position;
    shortPosition["id"] = 12;
    shortPosition["symbol"] = "SILVER";
    shortPosition["side"] = "SELL";
    shortPosition["entry_price"] = "88500";
    server().script("GET", "/api/v1/positions",
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{position, shortPosition}}}));
    server().script(
        "GET", "/api/v1/positions/summary",
        sandbox::SandboxReply::ok(QJsonObject{{"credit_balance", "100000"}, {"total_margin_used", "20000"}}));
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        {
            // Replies scripted for the book before must not answer this one's requests, so each
            // block starts from an empty server.
            server().clearScripts();
            server().script("GET", "/api/v1/orders", ordersPage(pending));
            auto window = makeWindow({1280, 520}, dark);
            auto* book = new PendingOrdersBook(context(), window.get());
            book->setGeometry(window->rect());
            book->show();
            ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 6; }));
            shootBook(window.get(), "pending_orders", dark);
        }
        {
            server().clearScripts();
            server().script("GET", "/api/v1/orders",
                            sandbox::SandboxReply::ok(QJsonObject{{"records", rejected}, {"totalRecordCount", 4}}));
            auto window = makeWindow({1280, 420}, dark);
            auto* book = new RejectedTradesBook(context(), window.get());
            book->setGeometry(window->rect());
            book->show();
            ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 4; }));
            shootBook(window.get(), "rejected_trades", dark);
        }
        {
            server().clearScripts();
            server().script("GET", "/api/v1/positions",
                            sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{position, shortPosition}}}));
            server().script(
                "GET", "/api/v1/positions/summary",
                sandbox::SandboxReply::ok(QJsonObject{{"credit_balance", "100000"}, {"total_margin_used", "20000"}}));
            // The role is left unset here, and the book then reads the positions and their
            // summary, the two replies scripted above.
            NetPositionBookContext c;
            c.positions = positions.get();
            c.pages = &pages;
            c.quotes = [this] { return quotes; };
            c.today = [] { return QDate(2025, 4, 16); };
            auto window = makeWindow({1280, 420}, dark);
            auto* book = new NetPositionBook(c, window.get());
            book->setGeometry(window->rect());
            book->show();
            ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
            book->quotesChanged();
            // The long 2 gives (71240 - 71000) x 2 = 480 and the short 2 gives (88500 - 88230) x 2
            // = 540.
            EXPECT_EQ(book->formulaBar()->valueTexts().value(1), "1020.00")
                << "the long 2 at the bid (+480), the short 2 at the ask (+540)";
            shootBook(window.get(), "net_positions", dark);
        }
    }
}

// Opens three dialogs on one book and confirms the middle one. Which of them close is decided by
// the order they belong to, so a dialog opened later for other orders has to stay.
TEST_F(OrderBooksTest, PendingToSuccessClosesItsOwnDialogsAndKeepsNewerOnes) {
    server().script("GET", "/api/v1/orders", ordersPage({orderJson(5, "PENDING"), orderJson(6, "PENDING")}));
    server().script("PATCH", "/api/v1/orders/5", sandbox::SandboxReply::ok(QJsonObject{}, "Order executed"));
    auto window = makeWindow({1200, 700});
    auto* book = new PendingOrdersBook(context(), window.get());
    book->setGeometry(window->rect());
    book->show();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    const LiveTableRows<PendingOrder>* rows = book->screen()->rows();
    // The row is copied, not referred to, so the dialogs can be opened from it whatever happens to
    // the table later.
    const PendingOrder five = rows->row(rows->slotOfKey("5"));
    const PendingOrder six = rows->row(rows->slotOfKey("6"));

    // A QPointer turns null when its dialog is deleted, and that is how the test sees that one has
    // closed.
    QPointer<CommonDialog> details = PendingOrderDialogs::openTradeDetails(book, five);
    ASSERT_NE(details, nullptr);
    // The details dialog is handed over so that it can be closed together with this one once the
    // order goes through.
    QPointer<CommonDialog> confirm = PendingOrderDialogs::openPendingToSuccess(book, five, details);
    QPointer<CommonDialog> newer = PendingOrderDialogs::openCancelAll(book, {six});
    ASSERT_EQ(CommonDialog::openDialogs(book).size(), 3);

    QPushButton* yes = confirm->findChild<QPushButton*>("pendingToSuccessYes");
    ASSERT_NE(yes, nullptr);
    yes->click();
    // The dialog stays until the server has answered, so the test waits for it to go and checks
    // the other two after that.
    ASSERT_TRUE(waitUntil([&] { return !confirm; }));
    EXPECT_FALSE(details) << "the trade details of the order closed with it";
    ASSERT_TRUE(newer) << "a dialog opened later stays open";
    EXPECT_EQ(CommonDialog::openDialogs(book), (QList<CommonDialog*>{newer.data()}));
    EXPECT_EQ(server().captured("/api/v1/orders/5").last().json(), (QJsonObject{{"order_type", "MARKET"}}));
    // Clears the dialog that was meant to stay, so that the picture below shows the trade details
    // alone.
    CommonDialog::closeAll(book);
    QPointer<CommonDialog> shown = PendingOrderDialogs::openTradeDetails(book, six);
    // Ends the opening animation at once; a picture taken during it would differ from run to run.
    shown->finishEntrance();
    shootBook(window.get(), "pending_trade_details", false);
}

// Clicks the same button twice: the first try is refused and the second accepted. What was typed
// must outlive the refusal, and the two dialogs close after the success alone.
TEST_F(OrderBooksTest, AFailedModifyKeepsTheDialogForAnotherTry) {
    server().script("GET", "/api/v1/orders", ordersPage({orderJson(5, "PENDING")}));
    // The count of 1 makes this refusal answer a single request, so the second click gets the
    // success scripted after it.
    server().script("PATCH", "/api/v1/orders/5", sandbox::SandboxReply::error(422, "Limit price is required."), 1);
    server().script("PATCH", "/api/v1/orders/5", sandbox::SandboxReply::ok(QJsonObject{}, "Order updated"));
    auto window = makeWindow({1200, 800});
    auto* book = new PendingOrdersBook(context(), window.get());
    book->setGeometry(window->rect());
    book->show();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
    const PendingOrder five = book->screen()->rows()->row(0);
    QPointer<CommonDialog> details = PendingOrderDialogs::openTradeDetails(book, five);
    QPointer<CommonDialog> modify = PendingOrderDialogs::openModify(book, five, details);
    auto* price = modify->findChild<QLineEdit*>("modifyPrice");
    price->setText("70500");
    // setText does not emit textEdited, which Qt keeps for changes made by the user, so the signal
    // is sent by hand to make the new price count as typed.
    Q_EMIT price->textEdited("70500");
    modify->findChild<QPushButton*>("modifyBuy")->click();
    // The failure is told in a toast once the reply is in; the dialog is ready again then.
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(window.get()) != nullptr; }));
    ASSERT_TRUE(modify) << "a failure leaves the dialog open";
    modify->finishEntrance();
    shootBook(window.get(), "pending_modify_order", false);
    // The price is not entered again before this click, so the 70500 in the last request shows
    // that the dialog kept it through the failure.
    modify->findChild<QPushButton*>("modifyBuy")->click();
    ASSERT_TRUE(waitUntil([&] { return !modify; }));
    // The details dialog was passed to openModify and closes with it when the change succeeds.
    EXPECT_FALSE(details);
    EXPECT_EQ(server().captured("/api/v1/orders/5").last().json().value("price").toString(), "70500");
}

// Pictures the cancel-all dialog in both themes over a book with two users, so that its list has
// more than one name in it.
TEST_F(OrderBooksTest, PendingOrderDialogsInBothThemes) {
    quotes.quotes.insert("GOLD", PositionQuote{.bid = 71240, .ask = 71262.5, .last = 71250});
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        server().clearScripts();
        server().script(
            "GET", "/api/v1/orders",
            ordersPage({orderJson(5, "PENDING"), orderJson(6, "PENDING", "zoya"), orderJson(7, "PENDING")}));
        auto window = makeWindow({1280, 760}, dark);
        auto* book = new PendingOrdersBook(context(), window.get());
        book->setGeometry(window->rect());
        book->show();
        ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 3; }));
        // Takes the rows in the order the table shows them, so the dialog is opened with what the
        // user would see behind it.
        QList<PendingOrder> shown;
        for (int i = 0; i < book->screen()->shownRows().size(); ++i)
            shown << book->screen()->shownRows()[i];
        QPointer<CommonDialog> all = PendingOrderDialogs::openCancelAll(book, shown);
        all->finishEntrance();
        shootBook(window.get(), "pending_cancel_all", dark);
        // Closed before the next dialog opens, or both would be in the following picture.
        CommonDialog::closeAll(book);
        // The trade details are taken in dark alone here, because the test of pendingToSuccess
        // already saves the light picture under the same name.
        if (dark) {
            QPointer<CommonDialog> details = PendingOrderDialogs::openTradeDetails(book, shown.first());
            details->finishEntrance();
            shootBook(window.get(), "pending_trade_details", dark);
        }
    }
}
