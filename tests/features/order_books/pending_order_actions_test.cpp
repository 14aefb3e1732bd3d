// The pending orders page's actions driven through its widgets against the sandbox's trading
// engine: a row opens its trade details, whose buttons modify, cancel or turn the order into a
// market order by role; "Cancel All Orders" cancels the ticked orders. A repeated press never
// sends a second request; a failure keeps its dialog and says what failed.
#include "core/widgets/common/animated_price_box.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/enter_presses_buttons.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_columns.h"
#include "features/order_books/presentation/pending_order_dialogs.h"
#include "features/order_entry/domain/order_depth.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/orders/domain/order_record_model.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/domain/position_reads.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/order_books/engine_order_relay.h"
#include "tests/support/table_columns.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;
using test::makeWindow;
using test::waitUntil;

namespace {

// The depth session as the market depth screens provide it, with what the test gives it.
class FakeOrderDepth final : public OrderDepthSession {
public:
    bool isOpen() const override { return m_open; }
    QString exchange() const override { return m_exchange; }
    QString symbol() const override { return m_symbol; }
    // Readable while open only. What was given is kept across a close and shows again at the next
    // open unless a test resets it.
    std::optional<OrderDepthData> data() const override { return m_open ? held : std::nullopt; }
    // Announces itself at once, so a dialog opening the session can already read data given
    // earlier.
    void open(const QString& exchange, const QString& symbol) override {
        m_open = true;
        m_exchange = exchange;
        m_symbol = symbol;
        Q_EMIT changed();
    }
    // Counts every call and sends no signal, so a test can tell that the dialog let the session go
    // exactly once.
    void close() override {
        m_open = false;
        ++closes;
    }
    // Data given while the session is closed is stored and signalled, but data() stays empty until
    // it is opened.
    void give(OrderDepthData data) {
        held = std::move(data);
        Q_EMIT changed();
    }
    std::optional<OrderDepthData> held;
    int closes = 0;

private:
    bool m_open = false;
    QString m_exchange, m_symbol;
};

class PendingOrderActionsTest : public test::SignedInEngineFixture {
protected:
    void SetUp() override {
        SignedInEngineFixture::SetUp();
        // Stops here when the base SetUp failed, since its fatal assertions do not end this
        // function.
        ASSERT_FALSE(HasFatalFailure());
        // Gold trades at about 71,000, so the buys at 60,000 and sells at 90,000 in these tests
        // rest on either side of the market.
        priceSymbolsAt(bids);
        // From here an order placed straight in the engine also reaches an open page, with no
        // reload. The test of held quotes depends on it.
        test::relayEngineOrders(*engine, relay, pages);
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(layer().apiType(), layer().api());
        // The two sides differ so that a test can tell which one a dialog shows: 71,010 for a buy,
        // the ask, and 71,000 in the bid box.
        quotes.quotes.insert("GOLD", PositionQuote{.bid = 71000, .ask = 71010, .last = 71005});
    }
    void TearDown() override {
        // Made from the layer's API, so it goes before the base fixture is taken down.
        orders.reset();
        SignedInEngineFixture::TearDown();
    }
    // Places a limit order of one lot for profile 5, whose user name reads "client" in the
    // dialogs. It goes to the engine directly, so no request is captured. Returns 0 with a
    // recorded failure when the engine refuses.
    qint64 place(sandbox::EngineOrderSide side, double price, const QString& symbol = QStringLiteral("GOLD")) {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = symbol;
        request.side = side;
        request.type = sandbox::EngineOrderType::limit;
        request.lots = 1;
        request.price = price;
        const sandbox::EngineResult result = engine->place(request);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        return result.order ? result.order->id : 0;
    }
    OrderBooksContext context() {
        OrderBooksContext c;
        c.orders = orders.get();
        c.pages = &pages;
        // The session's flags are read through closures on the fixture, not copied. Set them
        // before opening a page, as its columns and buttons follow them.
        c.isClient = [this] { return client; };
        c.isAdmin = [this] { return admin; };
        c.mayCancel = [this] { return mayCancel; };
        c.mayModify = [this] { return mayModify; };
        c.quotes = [this] { return quotes; };
        c.today = [] { return QDate::currentDate(); };
        c.depth = &depth;
        // Holds and releases are written to one list, so a test can check their order as well as
        // their symbols.
        c.holdQuotes = [this](const QStringList& symbols) { holds << "hold " + symbols.join(','); };
        c.releaseQuotes = [this](const QStringList& symbols) { holds << "release " + symbols.join(','); };
        return c;
    }
    // The page in a window, loaded with `rows` orders.
    PendingOrdersBook* open(int rows, QSize size = {1400, 800}, std::optional<OrderBooksContext> given = {}) {
        // Assigning the new window destroys the one of an earlier call along with its page.
        // Pointers kept from that page are dead after this line.
        window = makeWindow(size);
        auto* book = new PendingOrdersBook(given ? *given : context(), window.get());
        book->setGeometry(window->rect());
        book->show();
        // The count takes in every order resting in the engine, those of earlier rounds included.
        // If it is not reached, the test is marked failed but still gets the page back.
        EXPECT_TRUE(waitUntil([&] { return book->screen()->recordCount() == rows; }));
        return book;
    }
    // Gives the row as displayed, which sorting and filters decide, so it has to be looked up
    // again after the rows change. An order that is not shown gives -1.
    static int displayRowOf(PendingOrdersBook* book, qint64 id) {
        const ShownRows<PendingOrder> rows = book->screen()->shownRows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].id == QString::number(id))
                return i;
        return -1;
    }
    // Clicks the middle of the cell in column 1. The assertion on the row ends this helper and not
    // the calling test, which then fails at its next look for a dialog.
    static void clickRow(PendingOrdersBook* book, qint64 id, Qt::MouseButton button = Qt::LeftButton) {
        ViewDataTable* table = book->screen()->table();
        const int row = displayRowOf(book, id);
        ASSERT_GE(row, 0);
        const QRect cell = table->view().visualRect(table->model().index(row, 1));
        QTest::mouseClick(table->view().viewport(), button, {}, cell.center());
    }
    // Dialogs are told apart by the name of a widget inside them, since titles repeat: "Cancel
    // Order" heads both the single cancel and the cancel-all list. Null when no open dialog has
    // such a child.
    CommonDialog* dialogWith(const QString& childName) const {
        for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
            if (d->findChild<QWidget*>(childName))
                return d;
        return nullptr;
    }
    // Searches all open dialogs, so a button of the trade details is found while a confirmation
    // lies over them. Null means the button is not offered or its dialog has closed.
    QPushButton* button(const QString& name) const {
        for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
            if (auto* b = d->findChild<QPushButton*>(name))
                return b;
        return nullptr;
    }
    void press(const QString& name) const {
        QPushButton* b = button(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Empty while no toast is shown, which is what the tests wait to see change.
    QString toastText() const {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card ? card->options().message : QString();
    }
    // Success is told by a notification of its own, not by the toast that carries the failures
    // here.
    bool successShown() const { return window->findChild<QWidget*>(QStringLiteral("successNotification")) != nullptr; }
    // The server's captures are filtered by path alone, so the method is compared here.
    int requests(const QString& method, const QString& path) {
        int n = 0;
        for (const sandbox::SandboxRequest& r : server().captured(path))
            n += r.method == method ? 1 : 0;
        return n;
    }

    QHash<QString, double> bids{{"GOLD", 71000}};
    QObject relay;
    OrdersStreamPageRegistry pages;
    std::unique_ptr<OrdersRemoteDataSourceImpl> orders;
    // The live prices the page and its dialogs show. The engine fills orders by its own price
    // source, so a test can clear these without disturbing the orders.
    PositionQuoteBook quotes;
    FakeOrderDepth depth;
    QStringList holds;
    // Declared after the lists and sessions the page reports to. Members are destroyed in reverse
    // order, so a page still open at the end can release its quotes into `holds`.
    std::unique_ptr<QWidget> window;
    bool client = false;
    // By default an administrator's session with both actions allowed. Tests switch the flags to
    // become a client or a master.
    bool admin = true;
    bool mayCancel = true;
    bool mayModify = true;
};

} // namespace

TEST_F(PendingOrderActionsTest, ARowOpensTradeDetailsWhoseCancelOrderCancelsIt) {
    const qint64 buy = place(sandbox::EngineOrderSide::buy, 60000);
    const qint64 other = place(sandbox::EngineOrderSide::sell, 90000);
    PendingOrdersBook* book = open(2);
    clickRow(book, buy);
    CommonDialog* details = dialogWith("tradeDetailsSymbol");
    ASSERT_NE(details, nullptr) << "a staff session's click opens the trade details";
    EXPECT_EQ(details->title(), "Trade Details");
    EXPECT_EQ(details->findChild<QLabel*>("tradeDetailsQuantity")->text(),
              "Q." + QString::number(book->screen()->shownRows()[displayRowOf(book, buy)].qty, 'f', 0))
        << "a whole quantity, no decimals";
    EXPECT_EQ(details->findChild<QLabel*>("tradeDetailsUser")->text(), "client");
    EXPECT_EQ(details->findChild<AnimatedPriceBox*>("pendingBid")->text(), "71,000.00");
    EXPECT_EQ(details->findChild<AnimatedPriceBox*>("pendingAsk")->text(), "71,010.00");

    // Another row replaces the details shown.
    clickRow(book, other);
    // One dialog, not two: the details of the row clicked before are gone.
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).size() == 1; }));
    // Back to the buy, so the cancel below proves that the action follows the row clicked last and
    // not the sell shown in between.
    clickRow(book, buy);
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).size() == 1; }));

    press("tradeDetailsCancel");
    ASSERT_NE(dialogWith("cancelOrderYes"), nullptr);
    EXPECT_EQ(dialogWith("cancelOrderYes")->title(), "Cancel Order");
    press("cancelOrderYes");
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }))
        << "the confirmation and the trade details close";
    EXPECT_EQ(engine->order(buy)->status, sandbox::EngineOrderStatus::cancelled);
    EXPECT_TRUE(successShown());
    // Brings the screen's rows up to date before they are read, so the check does not hang on when
    // it would do so by itself.
    book->screen()->flushFigures();
    EXPECT_FALSE(book->screen()->rows()->contains(QString::number(buy)));
    EXPECT_TRUE(book->screen()->rows()->contains(QString::number(other)));
    // A single cancel goes through the bulk route too, as one request.
    EXPECT_EQ(requests("POST", "/api/v1/orders/cancel/bulk"), 1);
}

TEST_F(PendingOrderActionsTest, AFailedCancelKeepsTheConfirmationAndSaysWhatFailed) {
    const qint64 buy = place(sandbox::EngineOrderSide::buy, 60000);
    // The last argument limits this reply to one request. The second press therefore reaches the
    // engine and succeeds.
    server().script("POST", "/api/v1/orders/cancel/bulk", sandbox::SandboxReply::error(503, "Cancels are paused."), 1);
    PendingOrdersBook* book = open(1);
    clickRow(book, buy);
    press("tradeDetailsCancel");
    press("cancelOrderYes");
    // Read straight after the press, with the reply still to come: the button changes its text as
    // soon as the request starts.
    EXPECT_EQ(button("cancelOrderYes")->text(), "Cancelling...");
    ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), "Cancels are paused.");
    ASSERT_NE(button("cancelOrderYes"), nullptr) << "the confirmation stays for another try";
    EXPECT_EQ(button("cancelOrderYes")->text(), "Yes");
    // The trade details and the confirmation over them: a failure closes neither.
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 2);
    // The scripted reply answered in the engine's place, so the order was not touched.
    EXPECT_EQ(engine->order(buy)->status, sandbox::EngineOrderStatus::pending);
    press("cancelOrderYes");
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
    EXPECT_EQ(engine->order(buy)->status, sandbox::EngineOrderStatus::cancelled);
}

TEST_F(PendingOrderActionsTest, ModifyWithATypedLotSendsItsQuantityAndPrice) {
    const qint64 sell = place(sandbox::EngineOrderSide::sell, 90000);
    PendingOrdersBook* book = open(1);
    const PendingOrder row = book->screen()->shownRows()[0];
    // Worked out from the row's quantity and lots, so the expectations below hold for whatever lot
    // size the sandbox gives Gold.
    const qint64 lotSize = PendingOrderModifyValues::orderLotSize(row);
    ASSERT_GE(lotSize, 1);
    clickRow(book, sell);
    press("tradeDetailsModify");
    CommonDialog* modify = dialogWith("modifyLot");
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(modify->title(), "Modify  Order");
    EXPECT_FALSE(button("modifyBuy")->isEnabled()) << "a sell order is changed from its own side only";
    EXPECT_TRUE(button("modifySell")->isEnabled());
    EXPECT_TRUE(modify->findChild<QLabel*>("modifyTabLimit")->isEnabled());
    // The order is a limit order, and the tab of the other kind cannot be chosen.
    EXPECT_FALSE(modify->findChild<QLabel*>("modifyTabSl")->isEnabled());

    auto* lot = modify->findChild<QLineEdit*>("modifyLot");
    auto* quantity = modify->findChild<QLineEdit*>("modifyQuantity");
    auto* price = modify->findChild<QLineEdit*>("modifyPrice");
    lot->setFocus();
    // Typing then replaces the text. Without the selection the 3 would be added to the lot already
    // there.
    lot->selectAll();
    QTest::keyClicks(lot, "x3");
    EXPECT_EQ(lot->text(), "3") << "only a number is taken";
    EXPECT_EQ(quantity->text(), QString::number(3 * lotSize)) << "the quantity follows the lot";
    QTest::keyClick(lot, Qt::Key_Up);
    // With Gold's 100 to a lot the quantity goes 300, 400 and back to 300 through these keys.
    EXPECT_EQ(quantity->text(), QString::number(4 * lotSize)) << "the up arrow adds a lot";
    QTest::keyClick(lot, Qt::Key_Down);
    EXPECT_EQ(lot->text(), "3") << "lots read as in every book: whole without places";
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, "91500");
    // The arrow steps from what was typed: 91500 and 0.5 give 91500.5.
    QTest::keyClick(price, Qt::Key_Up);
    EXPECT_EQ(price->text(), "91500.5") << "the price steps by 0.5";
    press("modifySell");
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }))
        << "the modify dialog and its trade details close";
    // Quantity and price travel as strings. The price is written with two places, "91500.50",
    // though the field reads 91500.5.
    const QJsonObject sent = server().captured("/api/v1/orders/" + QString::number(sell)).last().json();
    EXPECT_EQ(sent.value("quantity").toString(), QString::number(3 * lotSize));
    EXPECT_EQ(sent.value("price").toString(), "91500.50");
    // The engine counts units and not lots, so three typed lots are booked as three times the lot
    // size.
    EXPECT_EQ(engine->order(sell)->quantity, 3 * lotSize);
    EXPECT_DOUBLE_EQ(engine->order(sell)->price, 91500.5);
    EXPECT_TRUE(successShown());
}

// The price typed in Modify is the price the server books: a pair's four places, a tick of
// 0.0025 above 1, a commodity's odd paisa, never rounded to the two places a price cell shows.
TEST_F(PendingOrderActionsTest, ModifySendsThePriceAsTyped) {
    // Far above every price typed below, so each changed buy stays under the market and rests.
    // With Gold near 71,000, a buy moved to 71,250.5 could fill at once and the pending check
    // would fail.
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{900000, 900010}; });
    const struct {
        const char* typed;
        const char* sent;
        double booked;
    } cases[] = {{"0.8567", "0.8567", 0.8567},     {"1.0853", "1.0853", 1.0853},    {"83.4525", "83.4525", 83.4525},
                 {"71250.5", "71250.50", 71250.5}, {"250.456", "250.456", 250.456}, {"71250", "71250", 71250}};
    // Every round leaves its order resting, so the page opens with one row more each time, from 1
    // to 6.
    int rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const qint64 buy = place(sandbox::EngineOrderSide::buy, 60000);
        PendingOrdersBook* book = open(++rows);
        clickRow(book, buy);
        press("tradeDetailsModify");
        CommonDialog* modify = dialogWith("modifyPrice");
        ASSERT_NE(modify, nullptr);
        auto* price = modify->findChild<QLineEdit*>("modifyPrice");
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, c.typed);
        // The field keeps the text as typed. Writing a half as "71250.50" happens in the request
        // only, and a whole 71250 is sent without places.
        EXPECT_EQ(price->text(), QString(c.typed));
        press("modifyBuy");
        ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
        // The path holds the order's id, so the last capture belongs to this round's order.
        const QJsonObject sent = server().captured("/api/v1/orders/" + QString::number(buy)).last().json();
        EXPECT_EQ(sent.value("price").toString(), QString(c.sent));
        EXPECT_EQ(engine->order(buy)->status, sandbox::EngineOrderStatus::pending);
        EXPECT_DOUBLE_EQ(engine->order(buy)->price, c.booked);
    }
}

TEST_F(PendingOrderActionsTest, AFailedModifyKeepsTheDialogAndSaysWhatFailed) {
    const qint64 sell = place(sandbox::EngineOrderSide::sell, 90000);
    const QString path = "/api/v1/orders/" + QString::number(sell);
    server().script("PATCH", path, sandbox::SandboxReply::error(422, "Limit price is required."), 1);
    PendingOrdersBook* book = open(1);
    clickRow(book, sell);
    press("tradeDetailsModify");
    // Nothing was edited, so the change is sent with the order's own values. What matters here is
    // the refusal.
    press("modifySell");
    EXPECT_FALSE(button("modifySell")->isEnabled()) << "no second press while the change is sent";
    ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), "Limit price is required.");
    ASSERT_NE(dialogWith("modifyLot"), nullptr);
    EXPECT_TRUE(button("modifySell")->isEnabled());
    press("modifySell");
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
    // The refused change and the one that went through: each press sent exactly one request.
    EXPECT_EQ(requests("PATCH", path), 2);
}

// A change the server refuses (its market closed since the order rested) is told in the server's
// words; the dialog stays with what was typed, and the order rests as it was. A press once the
// market trades again books what was typed.
TEST_F(PendingOrderActionsTest, ARefusedModifyKeepsWhatWasTypedAndSaysTheServersReason) {
    const qint64 sell = place(sandbox::EngineOrderSide::sell, 90000);
    PendingOrdersBook* book = open(1);
    const qint64 lotSize = PendingOrderModifyValues::orderLotSize(book->screen()->shownRows()[0]);
    ASSERT_GE(lotSize, 1);
    // Opens or closes the MCX market through the sandbox's own test route. The assertion inside
    // returns from the closure only.
    const auto marketOpen = [this](bool open) {
        const ApiResponse reply = *test::runTask(api().postApi(
            url(QStringLiteral("/api/v1/test/market-status?exchange=MCX&open=%1").arg(open ? "true" : "false")),
            QJsonValue(QJsonObject())));
        ASSERT_EQ(reply.status(), 200);
    };
    // Closed after the order was placed and the page loaded, so the order was accepted while the
    // market traded and only its change is refused.
    marketOpen(false);
    clickRow(book, sell);
    press("tradeDetailsModify");
    CommonDialog* modify = dialogWith("modifyLot");
    ASSERT_NE(modify, nullptr);
    auto* lot = modify->findChild<QLineEdit*>("modifyLot");
    auto* quantity = modify->findChild<QLineEdit*>("modifyQuantity");
    auto* price = modify->findChild<QLineEdit*>("modifyPrice");
    lot->setFocus();
    lot->selectAll();
    QTest::keyClicks(lot, "2");
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, "90500");
    press("modifySell");
    ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), "MCX is closed.");
    // The very same dialog and not a new one with equal fields, so the field pointers taken above
    // are still good to read.
    ASSERT_EQ(dialogWith("modifyLot"), modify) << "the dialog stays open";
    EXPECT_EQ(lot->text(), "2");
    EXPECT_EQ(quantity->text(), QString::number(2 * lotSize));
    EXPECT_EQ(price->text(), "90500");
    EXPECT_FALSE(successShown());
    EXPECT_EQ(engine->order(sell)->quantity, lotSize) << "the order rests as it was";
    EXPECT_DOUBLE_EQ(engine->order(sell)->price, 90000);

    marketOpen(true);
    // The refusal must free the button again, as a press on a disabled one would send nothing and
    // the wait below would run out.
    ASSERT_TRUE(button("modifySell")->isEnabled());
    press("modifySell");
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
    EXPECT_EQ(engine->order(sell)->quantity, 2 * lotSize);
    EXPECT_DOUBLE_EQ(engine->order(sell)->price, 90500);
}

TEST_F(PendingOrderActionsTest, ModifyShowsTheOrdersDepthWhileOpen) {
    quotes.quotes.clear(); // no live quote: the side buttons fall back on the depth
    const qint64 buy = place(sandbox::EngineOrderSide::buy, 60000);
    PendingOrdersBook* book = open(1);
    clickRow(book, buy);
    press("tradeDetailsModify");
    CommonDialog* modify = dialogWith("modifyLot");
    ASSERT_NE(modify, nullptr);
    // Opening Modify opens the depth session for the order's own exchange and symbol.
    EXPECT_TRUE(depth.isOpen());
    EXPECT_EQ(depth.exchange(), "MCX");
    EXPECT_EQ(depth.symbol(), "GOLD");
    const auto text = [&](const char* name) { return modify->findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(text("depthBidPrice0"), "-") << "no depth yet: five empty levels";
    EXPECT_EQ(text("depthAskTotal"), "-");
    OrderDepthData d;
    // Seven bid levels from 71000 down to 70994, each with 2. Five are shown, the last being
    // 70996, while the total of 14 adds up all seven.
    for (int i = 0; i < 7; ++i)
        d.bidRows << OrderDepthRow{71000.0 - i, 2};
    d.askRows << OrderDepthRow{71010.5, 3};
    d.ltp = 71005;
    d.volume = 125000;
    d.upperCkt = 78000;
    depth.give(d);
    // In the depth's rows a whole price reads plain, 71000, and one with a fraction is grouped
    // with two places, 71,010.50. The cards below group whole figures as well: 1,25,000 and
    // 78,000.
    EXPECT_EQ(text("depthBidPrice0"), "71000");
    EXPECT_EQ(text("depthBidPrice4"), "70996") << "cut to five levels";
    EXPECT_EQ(text("depthBidTotal"), "14") << "every level the feed sent";
    EXPECT_EQ(text("depthAskPrice0"), "71,010.50");
    // A single ask row was given, so the second level already reads as empty.
    EXPECT_EQ(text("depthAskOrders1"), "-") << "padded to five levels";
    EXPECT_EQ(text("depthCard_Volume"), "1,25,000");
    EXPECT_EQ(text("depthCard_U.CRKT"), "78,000");
    EXPECT_EQ(button("modifyBuy")->text(), "Buy Limit\n71,010.50") << "the first ask row without a live ask";
    CommonDialog::closeDialogs({modify});
    EXPECT_TRUE(waitUntil([&] { return depth.closes == 1; })) << "the depth closes with the dialog";
}

// The open position line is the user's position in the symbol, whatever the order and its typed
// price: the client holds 2 lots of Gold (200) bought at 71,010, and its resting sell of 1 lot is
// modified. The line reads the client's position for the staff and for the client alike, and at
// 1280 by 720 the dialog fits the window and its body scrolls to the depth's last totals.
TEST_F(PendingOrderActionsTest, ModifyShowsTheUsersOpenPositionAndFitsASmallWindow) {
    // Side and type are left at the request's defaults, which buy at the market. The position is
    // therefore 200 at the ask set below.
    sandbox::EngineOrderRequest bought;
    bought.profileId = 5;
    bought.symbol = QStringLiteral("GOLD");
    bought.lots = 2;
    // Fixes the ask at exactly 71,010, the average the dialog must show.
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{71000, 71010}; });
    ASSERT_TRUE(engine->place(bought).ok());
    // Differs from the position in side, size and price, so the line cannot pass by reading the
    // order: that would give 100, sell and 90,000.
    const qint64 sell = place(sandbox::EngineOrderSide::sell, 90000);
    PositionsRemoteDataSourceImpl positions(layer().apiType(), layer().api());
    // The deleter does nothing because the object lives on the stack. The shared pointer only
    // satisfies the reader's interface.
    std::shared_ptr<PositionReads> reads(&positions, [](PositionReads*) {});
    QStringList asked;
    for (const bool clientSession : {false, true}) {
        SCOPED_TRACE(clientSession ? "the client's session" : "the staff's session");
        client = clientSession;
        if (clientSession)
            signIn(QStringLiteral("client"));
        OrderBooksContext c = context();
        // Records whose positions were asked for before passing the question on to the real read.
        c.userPositions = [reads, &asked](QString userName) {
            asked << userName;
            return readOpenPositionsOf(reads, std::nullopt, userName);
        };
        PendingOrdersBook* book = open(1, {1280, 720}, c);
        clickRow(book, sell, Qt::RightButton); // the trade details, for every role
        press("tradeDetailsModify");
        CommonDialog* modify = dialogWith("modifyLot");
        ASSERT_NE(modify, nullptr);
        const auto text = [&](const char* name) { return modify->findChild<QLabel*>(name)->text(); };
        // The dash stands until the positions arrive, so the text is waited for before it is
        // compared.
        ASSERT_TRUE(waitUntil([&] { return text("modifyOpenPosition") != QStringLiteral("Open Position: —"); }));
        EXPECT_EQ(text("modifyOpenPosition"), "Open Position: 200 BUY");
        EXPECT_EQ(text("modifyAverage"), "AVG: 71,010");
        // Staff ask by the name of the order's user. A client's session asks with an empty name,
        // which reads the signed-in user's own positions.
        EXPECT_EQ(asked.last(), clientSession ? QString() : QStringLiteral("client"));
        auto* price = modify->findChild<QLineEdit*>("modifyPrice");
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, "91500");
        EXPECT_EQ(text("modifyAverage"), "AVG: 71,010") << "the average is the position's, not the typed price";

        // The dialog's geometry is in the window's coordinates, so its bottom edge compares
        // directly with the window's height.
        EXPECT_LE(modify->geometry().bottom(), window->height()) << "the dialog stays inside the window";
        auto* scroll = modify->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << "the body scrolls";
        QLabel* last = modify->findChild<QLabel*>("depthAskTotal");
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        // The label's box is moved into the viewport's coordinates, and the check asks for all of
        // it to be visible, not just a part.
        const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << "the depth's totals are reached: " << shown.y() << " in " << scroll->viewport()->height();
        // Closed before the next round, so that its lookups by name cannot find this round's
        // dialog.
        CommonDialog::closeAll(window.get());
        QApplication::processEvents();
    }
}

TEST(PendingOrderModifyValuesTest, LotsQuantitiesAndRefusals) {
    PendingOrder order;
    order.id = "12";
    order.qty = 100;
    order.lot = 2;
    order.triggerPrice = 71000;
    order.orderType = "LIMIT";
    PendingOrderModifyValues values(order);
    // The order's quantity over its lots: 100 / 2 = 50.
    EXPECT_EQ(values.lotSize(), 50);
    EXPECT_EQ(values.quantity(), 100);
    values.setLot(3);
    // 3 lots of 50 make 150. The other way round, a quantity of 75 makes 75 / 50 = 1.5 lots.
    EXPECT_EQ(values.quantity(), 150);
    values.setQuantity(75);
    EXPECT_DOUBLE_EQ(values.lot(), 1.5);
    // Taking one lot from 1.4 would leave 0.4. Instead of that the value falls to the smallest
    // lot, a single unit: 1 / 50 = 0.02.
    values.setLot(1.4);
    values.lotMinus();
    EXPECT_DOUBLE_EQ(values.lot(), 0.02) << "below one lot: the smallest lot";
    EXPECT_EQ(values.quantity(), 1);
    // Up from 0.02 goes to one whole lot: the quantity is 50, where adding a lot to the fraction
    // would give 51.
    values.lotPlus();
    EXPECT_EQ(values.quantity(), 50);
    // Zero stands for a cleared field. The request below then falls back on the order's own 71000.
    values.setPrice(0);
    values.adoptLotSize(10);
    EXPECT_EQ(values.lotSize(), 50) << "the order's own lot size stands";
    ASSERT_TRUE(values.request().isOk());
    // The id as a number, then quantity, price and stop price as text. The stop price stays empty
    // for a limit order.
    EXPECT_EQ(values.request().value(), (PendingOrderModification{12, "50", "71000", ""}))
        << "a cleared price sends the order's own";

    PendingOrder unlotted = order;
    // Without lots there is nothing to divide by, so the lot size starts at 1. Once the symbol's
    // 25 is learnt, 75 units read as 3 lots.
    unlotted.qty = 75;
    unlotted.lot = 0;
    PendingOrderModifyValues learnt(unlotted);
    EXPECT_EQ(learnt.lotSize(), 1);
    learnt.adoptLotSize(25);
    EXPECT_EQ(learnt.quantity(), 75) << "the quantity stays";
    EXPECT_DOUBLE_EQ(learnt.lot(), 3) << "the lot follows the symbol's lot size";

    struct Case {
        const char* name;
        const char* id;
        const char* type;
        double trigger;
        const char* expected; // a refusal, or "" with `sent` sent
        // The price expected in the request. It goes to the price or the stop price, depending on
        // the order's type.
        const char* sent = "";
    };
    const Case cases[] = {
        {"an id that is no number", "abc", "LIMIT", 100, "Invalid order id."},
        {"no price anywhere", "7", "LIMIT", 0, "Enter a valid price."},
        {"a stop order sends its own stop price with its places", "7", "SL-M", -250.456, "", "250.456"},
        {"a pair's price keeps its four places", "7", "LIMIT", 0.8567, "", "0.8567"},
        {"a fraction keeps two places at least", "7", "LIMIT", 71250.5, "", "71250.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingOrder o;
        o.id = c.id;
        o.qty = 10;
        o.orderType = c.type;
        o.triggerPrice = c.trigger;
        const Result<PendingOrderModification> r = PendingOrderModifyValues(o).request();
        // An empty expectation means the request must be accepted, and any other text is the exact
        // refusal.
        if (QString(c.expected).isEmpty()) {
            ASSERT_TRUE(r.isOk());
            // A stop order fills the stop price and leaves the price empty, other types do the
            // reverse. The case of -250.456 also shows that the sign is dropped.
            const bool stop = PendingOrderModifyValues::isStopType(o);
            EXPECT_EQ(r.value().price, QString(stop ? "" : c.sent));
            EXPECT_EQ(r.value().stopPrice, QString(stop ? c.sent : ""));
        } else {
            ASSERT_FALSE(r.isOk());
            EXPECT_EQ(r.failure().message(), c.expected);
        }
    }
}

TEST_F(PendingOrderActionsTest, AClientTurnsAnOrderIntoAMarketOrderFromARightClick) {
    client = true;
    admin = false;
    const qint64 buy = place(sandbox::EngineOrderSide::buy, 60000);
    PendingOrdersBook* book = open(1);
    clickRow(book, buy);
    // Gives a dialog that might open late the chance to appear before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty()) << "a client's left click only selects";
    clickRow(book, buy, Qt::RightButton);
    ASSERT_NE(dialogWith("tradeDetailsSymbol"), nullptr);
    // Cancelling is allowed in this session, yet a client's book does not offer it in the trade
    // details. Nor does it show the line with the user's name.
    EXPECT_EQ(button("tradeDetailsCancel"), nullptr);
    EXPECT_EQ(dialogWith("tradeDetailsUser"), nullptr);
    press("tradeDetailsPendingToSuccess");
    CommonDialog* question = dialogWith("pendingToSuccessYes");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->title(), "Pending to Success");
    EXPECT_EQ(question->findChild<QLabel*>("pendingToSuccessKind")->text(), "BUY - LIMIT") << "side and type once";
    EXPECT_EQ(question->findChild<AnimatedPriceBox*>("pendingToSuccessPrice")->text(), "71,010.00")
        << "a buy at the live ask";
    press("pendingToSuccessYes");
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
    // The limit of 60,000 is far under the market and would not fill by itself, so the fill comes
    // from the change to a market order.
    EXPECT_EQ(engine->order(buy)->status, sandbox::EngineOrderStatus::filled);
    EXPECT_TRUE(successShown());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 0; })) << "the book is read again";
}

TEST_F(PendingOrderActionsTest, CancelAllCancelsTheTickedOrdersOfTheChosenUser) {
    const qint64 first = place(sandbox::EngineOrderSide::buy, 60000);
    const qint64 second = place(sandbox::EngineOrderSide::buy, 61000);
    const qint64 third = place(sandbox::EngineOrderSide::sell, 90000);
    PendingOrdersBook* book = open(3);
    ASSERT_NE(book->cancelAllButton(), nullptr);
    // "No" leaves for the trade details of the first order listed.
    QTest::mouseClick(book->cancelAllButton(), Qt::LeftButton);
    press("cancelAllNo");
    ASSERT_TRUE(waitUntil([&] { return dialogWith("tradeDetailsSymbol") != nullptr; }));
    EXPECT_EQ(dialogWith("cancelAllTable"), nullptr);
    CommonDialog::closeAll(window.get());

    QTest::mouseClick(book->cancelAllButton(), Qt::LeftButton);
    CommonDialog* dialog = dialogWith("cancelAllTable");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Cancel Order");
    auto* table = dialog->findChild<ViewDataTable*>("cancelAllTable");
    // All three resting orders are listed, and all start ticked, as the ids sent at the end
    // confirm.
    ASSERT_EQ(table->model().rowCount(), 3);
    EXPECT_NE(dialog->findChild<AppDropdown*>("cancelAllUser"), nullptr) << "staff narrow the list to a user";
    // Untick the second order.
    int row = -1;
    // The table may show its rows in another order than the model holds them, so each displayed
    // row is mapped to its source row before its key is compared.
    for (int i = 0; i < table->model().rowCount(); ++i)
        if (table->model().rowKey(table->model().sourceRow(i)) == QString::number(second))
            row = i;
    ASSERT_GE(row, 0);
    // Column 0 holds the ticks, so this click takes the second order out of the selection.
    QTest::mouseClick(table->view().viewport(), Qt::LeftButton, {},
                      table->view().visualRect(table->model().index(row, 0)).center());
    press("cancelAllYes");
    ASSERT_NE(dialogWith("cancelAllConfirmYes"), nullptr);
    EXPECT_EQ(dialogWith("cancelAllConfirmYes")->title(), "Want to Delete Orders ?");
    // Two of the three listed: the question counts them rather than saying all.
    QStringList texts;
    // The question's label is found by its text, so the texts of all labels in the dialog are
    // gathered first.
    for (QLabel* label : dialogWith("cancelAllConfirmYes")->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Are You Sure you want to Delete 2 Orders?")) << texts.join(u'|').toStdString();
    press("cancelAllConfirmYes");
    ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
    // Waited for separately, as the dialogs may be gone before the toast is shown.
    ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_EQ(toastText(), "2 order(s) cancelled successfully.");
    EXPECT_EQ(engine->order(first)->status, sandbox::EngineOrderStatus::cancelled);
    EXPECT_EQ(engine->order(second)->status, sandbox::EngineOrderStatus::pending);
    EXPECT_EQ(engine->order(third)->status, sandbox::EngineOrderStatus::cancelled);
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), 1);
    QList<qint64> sent;
    // The ids travel as JSON numbers, which Qt reads as doubles, and are turned back to integers
    // for the comparison.
    for (const QJsonValue& id :
         server().captured("/api/v1/orders/cancel/bulk").last().json().value("order_ids").toArray())
        sent << qint64(id.toDouble());
    EXPECT_EQ(sent, (QList<qint64>{third, first}))
        << "the ticked ids in the order they were ticked (all at first, newest first)";
}

// The cancel-all dialog and its question each open with the keyboard on "Yes", for the staff (whose
// dialog starts with a user list) and for a client: Enter, and Enter again, cancel every order
// listed.
TEST_F(PendingOrderActionsTest, CancelAllIsAnsweredWithEnterOnEachYes) {
    // A QPushButton by itself takes Enter only when it is a default or auto-default button. This
    // installs the application's rule, under which Enter presses the button with the focus.
    installEnterPressesButtons();
    for (const bool asClient : {false, true}) {
        SCOPED_TRACE(asClient ? "client" : "staff");
        client = asClient;
        admin = !asClient;
        // Placed anew in each round, since the round before cancelled its own two. The page
        // therefore opens with exactly two rows both times.
        const qint64 buy = place(sandbox::EngineOrderSide::buy, 60000);
        const qint64 sell = place(sandbox::EngineOrderSide::sell, 90000);
        PendingOrdersBook* book = open(2);
        ASSERT_NE(book->cancelAllButton(), nullptr);
        QTest::mouseClick(book->cancelAllButton(), Qt::LeftButton);
        ASSERT_NE(dialogWith("cancelAllTable"), nullptr);
        // Asked of the window and not of the application, so the answer holds even if the test's
        // window is not the active one.
        QWidget* key = window->focusWidget();
        ASSERT_EQ(key, button("cancelAllYes")) << "the keyboard is on " << (key ? key->objectName().toStdString() : "");
        QTest::keyClick(key, Qt::Key_Return);
        ASSERT_NE(dialogWith("cancelAllConfirmYes"), nullptr) << "Enter asks the question";
        // Read again, because the question is a dialog of its own and must have taken the keyboard
        // from the first.
        key = window->focusWidget();
        ASSERT_EQ(key, button("cancelAllConfirmYes"))
            << "the keyboard is on " << (key ? key->objectName().toStdString() : "");
        QTest::keyClick(key, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
        EXPECT_EQ(engine->order(buy)->status, sandbox::EngineOrderStatus::cancelled);
        EXPECT_EQ(engine->order(sell)->status, sandbox::EngineOrderStatus::cancelled);
    }
}

// Columns, the bar and the buttons by role, as the session's flags give them.
TEST_F(PendingOrderActionsTest, ColumnsBarAndButtonsByRole) {
    place(sandbox::EngineOrderSide::buy, 60000);
    struct Case {
        const char* name;
        // What the session reports. The lists below are what the page must make of these flags.
        bool client, admin, cancel, modify;
        QStringList columns;
        QStringList buttons;
    };
    const QStringList clientColumns{
        "exchange", "symbol", "buySell", "qty", "lot", "triggerPrice", "orderDateTime", "modifyOrderDateTime", "cmp"};
    // The staff's sixteen columns. An administrator's list adds one more, "city", between the
    // device and the address.
    const QStringList staffColumns{"userId",    "upline", "exchange",     "symbol",        "buySell",
                                   "qty",       "lot",    "triggerPrice", "orderDateTime", "modifyOrderDateTime",
                                   "orderType", "cmp",    "rPrice",       "deviceId",      "device",
                                   "ipAddress"};
    const QStringList administratorColumns{
        "userId",    "upline",   "exchange",     "symbol",        "buySell",
        "qty",       "lot",      "triggerPrice", "orderDateTime", "modifyOrderDateTime",
        "orderType", "cmp",      "rPrice",       "deviceId",      "device",
        "city",      "ipAddress"};
    const Case cases[] = {
        {"client", true, false, true, true, clientColumns, {"tradeDetailsModify", "tradeDetailsPendingToSuccess"}},
        {"client without modify", true, false, false, false, clientColumns, {"tradeDetailsPendingToSuccess"}},
        {"master", false, false, true, true, staffColumns, {"tradeDetailsModify", "tradeDetailsCancel"}},
        {"administrator", false, true, true, true, administratorColumns, {"tradeDetailsModify", "tradeDetailsCancel"}},
        {"administrator with both actions off", false, true, false, false, administratorColumns, {}},
    };
    // The buttons are collected in this order, so the lists in the cases have to be written in the
    // same one.
    const QStringList all{"tradeDetailsModify", "tradeDetailsCancel", "tradeDetailsPendingToSuccess"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = c.client;
        admin = c.admin;
        mayCancel = c.cancel;
        mayModify = c.modify;
        PendingOrdersBook* book = open(1);
        const QList<ViewTableColumn> columns = book->screen()->table()->columnState().activeColumns;
        // The ids are compared in order, so a column that moved fails as well as one that is
        // absent.
        ASSERT_EQ(test::columnIdsOf(columns), c.columns);
        if (c.client) {
            EXPECT_TRUE(test::columnLabelsOf(columns).contains("MODIFY ORDER"));
            EXPECT_EQ(columns.last().id, "cmp");
            EXPECT_EQ(book->screen()->filterBar(), nullptr) << "a client's book has no filters";
        } else {
            EXPECT_TRUE(test::columnLabelsOf(columns).contains("TYPE"));
            EXPECT_EQ(columns.last().label, "IP ADDRESS");
            EXPECT_EQ(std::any_of(columns.begin(), columns.end(), [](const auto& k) { return k.label == "LOCATION"; }),
                      c.admin);
            ScreenFilterBar* bar = book->screen()->filterBar();
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->dates(), nullptr) << "no dates on the pending bar";
            AppDropdown* type = bar->field("orderType");
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(type->options().hint, "Type");
            EXPECT_EQ(type->options().items, PendingOrdersBook::orderTypes());
        }
        // The button for cancelling all follows the right to cancel alone. A client with that
        // right has it, though the trade details of the same book offer no cancel.
        EXPECT_EQ(book->cancelAllButton() != nullptr, c.cancel);
        // The right button opens the trade details for every role, whereas a client's left click
        // would only select the row.
        clickRow(book, book->screen()->shownRows()[0].id.toLongLong(), Qt::RightButton);
        ASSERT_NE(dialogWith("tradeDetailsSymbol"), nullptr);
        QStringList shown;
        for (const QString& name : all)
            if (button(name))
                shown << name;
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(dialogWith("tradeDetailsUser") != nullptr, !c.client);
        CommonDialog::closeAll(window.get());
        // The page goes before the flags change for the next case, so no page lives through a
        // change of role.
        window.reset();
    }
}

TEST_F(PendingOrderActionsTest, TheShownSymbolsAreHeldForQuotesWhileThePageShowsThem) {
    place(sandbox::EngineOrderSide::buy, 60000);
    PendingOrdersBook* book = open(1);
    ASSERT_TRUE(waitUntil([&] { return !holds.isEmpty(); }));
    EXPECT_EQ(holds, QStringList{"hold GOLD"});
    // A second Gold order changes the rows but not the set of symbols.
    place(sandbox::EngineOrderSide::buy, 61000);
    QCoreApplication::processEvents();
    EXPECT_EQ(holds, QStringList{"hold GOLD"}) << "the same symbols: nothing sent again";
    const qint64 silver = place(sandbox::EngineOrderSide::sell, 99000, QStringLiteral("SILVER"));
    ASSERT_NE(silver, 0);
    // Three entries in all: the first hold, then a release and a new hold. A changed set is not
    // sent as a difference: the old list is let go whole and the new one held whole, so Gold is in
    // both.
    ASSERT_TRUE(waitUntil([&] { return holds.size() == 3; }));
    // In the rows' order: the live Silver order on top.
    EXPECT_EQ(holds, (QStringList{"hold GOLD", "release GOLD", "hold SILVER,GOLD"}));
    (void)book;
    // Destroying the window destroys its page, and `holds` outlives both to record the last
    // release.
    window.reset();
    EXPECT_EQ(holds.last(), "release SILVER,GOLD") << "let go with the page";
}

TEST_F(PendingOrderActionsTest, TheTypeFilterKeepsThePendingTypeChosen) {
    place(sandbox::EngineOrderSide::buy, 60000);
    const qint64 sell = place(sandbox::EngineOrderSide::sell, 90000);
    PendingOrdersBook* book = open(2);
    ScreenFilterBar* bar = book->screen()->filterBar();
    ASSERT_NE(bar, nullptr);
    // The value is set and its signal sent by hand, standing in for a pick from the list. The
    // filter is then applied by the bar's view request.
    bar->field("orderType")->setValue(QStringLiteral("Sell Limit"));
    Q_EMIT bar->field("orderType")->changed(QStringLiteral("Sell Limit"));
    Q_EMIT bar->viewRequested();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
    // Both orders are limit orders, so it is the side within the chosen type that drops the buy.
    EXPECT_EQ(book->screen()->shownRows()[0].id, QString::number(sell));
}

// An action's button pressed twice in a row sends one request: the cancel, the modify and the
// pending to success in turn, 200 rounds. (The second press is also sent to the handler directly, as a
// disabled button would swallow it: the action's own state refuses it.)
TEST_F(PendingOrderActionsTest, APressRepeatedWhileTheRequestRunsSendsNothing) {
    // With no limit on its use, this reply serves every read of the book. Order 77 exists in this
    // script alone and not in the engine, so both sessions find the same single row.
    server().script("GET", "/api/v1/orders",
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray{QJsonObject{{"id", 77},
                                                                                             {"status", "PENDING"},
                                                                                             {"username", "ravi"},
                                                                                             {"exchange_name", "MCX"},
                                                                                             {"symbol", "GOLD"},
                                                                                             {"side", "BUY"},
                                                                                             {"order_type", "LIMIT"},
                                                                                             {"quantity", "100"},
                                                                                             {"lots", "1"},
                                                                                             {"price", "60000"}}}},
                                                          {"hasNextPage", false}}));
    // Every action is refused, so the order stays pending and the same buttons can be pressed
    // again in the next round.
    sandbox::SandboxReply refused = sandbox::SandboxReply::error(409, "Try again.");
    // The short delay keeps the request running while the second press arrives.
    refused.delayMs = 5;
    server().script("POST", "/api/v1/orders/cancel/bulk", refused);
    server().script("PATCH", "/api/v1/orders/77", refused);
    struct Action {
        const char* opener;
        const char* yes;
        const char* ready; // the text of `yes` once it takes a press again
    };
    // A staff session cancels and modifies, a client's modifies and turns to market.
    const Action staff[] = {{"tradeDetailsCancel", "cancelOrderYes", "Yes"},
                            {"tradeDetailsModify", "modifyBuy", "Buy"}};
    const Action clients[] = {{"tradeDetailsPendingToSuccess", "pendingToSuccessYes", "Yes"},
                              {"tradeDetailsModify", "modifyBuy", "Buy"}};
    int sent = 0;
    for (const bool asClient : {false, true}) {
        client = asClient;
        PendingOrdersBook* book = open(1);
        const Action* actions = asClient ? clients : staff;
        // A hundred rounds for each of the two sessions, taking its two actions in turn.
        for (int round = 0; round < 100; ++round) {
            const Action& a = actions[round % 2];
            // The trade details stay open from one round to the next, so the row is clicked again
            // only if they are gone.
            if (!dialogWith("tradeDetailsSymbol"))
                clickRow(book, 77, Qt::RightButton);
            press(a.opener);
            QPushButton* yes = button(a.yes);
            ASSERT_NE(yes, nullptr);
            // Two presses as fast as a hand gives them; the second one lands on a running action.
            QTest::mouseClick(yes, Qt::LeftButton);
            Q_EMIT yes->clicked(false);
            // Raised once for the two presses, and so is what the server must have counted.
            ++sent;
            ASSERT_TRUE(waitUntil([&] {
                // Looked up again at each poll instead of using the earlier pointer, so a dialog
                // that closed shows as a missing button and not as a dead pointer. The text is
                // compared by its beginning because a price follows "Buy".
                QPushButton* b = button(a.yes);
                return b && b->isEnabled() && b->text().startsWith(a.ready);
            })) << "round "
                << round;
            // The sum covers both routes the actions use, so a second request on either one would
            // show.
            EXPECT_EQ(requests("POST", "/api/v1/orders/cancel/bulk") + requests("PATCH", "/api/v1/orders/77"), sent)
                << "round " << round;
            // The action's own dialog goes; the trade details stay.
            for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
                if (!d->findChild<QWidget*>("tradeDetailsSymbol"))
                    CommonDialog::closeDialogs({d});
        }
        CommonDialog::closeAll(window.get());
        window.reset();
    }
}

// Another screen's details of one order, without a book: every action the role allows is offered
// (cancel beside modify, pending to success for a client), and the screen is told once per change
// that went through, never for one that failed.
TEST_F(PendingOrderActionsTest, DetailsWithoutABookOfferEveryActionAndTellTheScreenOncePerChange) {
    const qint64 buy = place(sandbox::EngineOrderSide::buy, 60000);
    window = makeWindow({1000, 700});
    // Built by hand in place of a book's row, with the id of an order that really rests in the
    // engine so that the cancel at the end can go through.
    PendingOrder order;
    order.id = QString::number(buy);
    order.userId = "client";
    order.exchange = "MCX";
    order.symbol = "GOLD";
    order.symbolCode = "GOLD";
    order.buySell = "BUY - LIMIT";
    order.orderType = "LIMIT";
    order.qty = 100;
    order.lot = 1;
    order.triggerPrice = 60000;
    struct Case {
        // Unlike in the pending book, a client with the right to cancel is offered the cancel
        // button here, beside the change to a market order.
        bool client;
        bool mayCancel;
        QStringList buttons;
    };
    for (const Case& c :
         {Case{false, true, {"tradeDetailsModify", "tradeDetailsCancel"}},
          Case{true, true, {"tradeDetailsModify", "tradeDetailsCancel", "tradeDetailsPendingToSuccess"}},
          Case{true, false, {"tradeDetailsModify", "tradeDetailsPendingToSuccess"}}}) {
        SCOPED_TRACE(c.buttons.join(',').toStdString());
        client = c.client;
        mayCancel = c.mayCancel;
        // Made after the flags are set for the case, then shared with the host, which may keep it
        // for as long as its dialogs need it.
        auto books = std::make_shared<const OrderBooksContext>(context());
        // A screen has one host, and asking again returns it. It is deleted at the end of each
        // case, or the next one would work with this case's context.
        PendingOrderDetailsHost* host = PendingOrderDetailsHost::of(window.get(), books, {});
        PendingOrderDialogs::openTradeDetails(host, order);
        QStringList shown;
        for (const char* name : {"tradeDetailsModify", "tradeDetailsCancel", "tradeDetailsPendingToSuccess"})
            if (button(QString::fromLatin1(name)))
                shown << QString::fromLatin1(name);
        EXPECT_EQ(shown, c.buttons);
        CommonDialog::closeAll(window.get());
        delete host; // the next case brings its own context
    }

    client = false;
    mayCancel = true;
    int changes = 0;
    auto books = std::make_shared<const OrderBooksContext>(context());
    PendingOrderDetailsHost* host = PendingOrderDetailsHost::of(window.get(), books, [&] { ++changes; });
    // A second request with a callback of its own must not add a listener: the count below would
    // then reach 2 for one cancel.
    EXPECT_EQ(PendingOrderDetailsHost::of(window.get(), books, [&] { ++changes; }), host) << "one host per screen";
    // Fails once. The second press of the same button goes to the engine, so one dialog shows both
    // outcomes.
    server().script("POST", "/api/v1/orders/cancel/bulk", sandbox::SandboxReply::error(503, "Cancels are paused."), 1);
    PendingOrderDialogs::openTradeDetails(host, order);
    press("tradeDetailsCancel");
    press("cancelOrderYes");
    ASSERT_TRUE(waitUntil([&] { return toastText() == u"Cancels are paused."; }));
    EXPECT_EQ(changes, 0) << "a failed cancel changed nothing";
    press("cancelOrderYes");
    ASSERT_TRUE(waitUntil([&] { return engine->order(buy)->status == sandbox::EngineOrderStatus::cancelled; }));
    // The engine has cancelled before its reply is back in the dialog, so the notice to the screen
    // is waited for on its own.
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    // Leaves time for a second notice to arrive, which the check above, met by the first one,
    // would miss.
    QTest::qWait(50);
    EXPECT_EQ(changes, 1);
}

// A pending buy's live price reads in the dialogs over it as in the book's CMP: the trade
// details' Ask, Modify's Buy and Pending to Success's price. A pair's 0.8567 keeps its four
// places, a commodity is grouped, and an order with no price reads "-" everywhere.
TEST_F(PendingOrderActionsTest, TheDialogsWriteAnOrdersPriceAsTheBooksCmp) {
    struct Case {
        const char* name;
        const char* exchange;
        const char* symbol;
        // Bid, ask and last all differ, so a dialog that took the wrong one for a buy would show
        // 0.8563 or 0.8565 in place of 0.8567.
        std::optional<PositionQuote> quote;
        const char* cmp;
    };
    const Case cases[] = {
        {"a currency pair", "FOREX", "EURUSD", PositionQuote{.bid = 0.8563, .ask = 0.8567, .last = 0.8565}, "0.8567"},
        {"a commodity", "MCX", "GOLD", PositionQuote{.bid = 71240, .ask = 71250.5, .last = 71245}, "71,250.50"},
        {"no price at all", "MCX", "SILVER", std::nullopt, "-"},
    };
    window = makeWindow({1400, 900});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quotes.quotes.clear();
        // The session's data outlives its close, and the ask of an earlier case would otherwise
        // stand in for the missing live price in the last one.
        depth.held.reset(); // no depth the last case was given
        if (c.quote)
            quotes.quotes.insert(QString::fromLatin1(c.symbol), *c.quote);
        PendingOrder order;
        order.id = "41";
        order.userId = "client";
        order.exchange = QString::fromLatin1(c.exchange);
        order.symbol = order.symbolCode = QString::fromLatin1(c.symbol);
        order.buySell = "BUY - LIMIT";
        order.orderType = "LIMIT";
        order.qty = 100;
        order.lot = 1;
        order.triggerPrice = 0; // nothing of the order's own to fall back on

        const TableColumnDescriptions<PendingOrder> columns =
            pendingOrderColumns({.client = false, .quotes = [this] { return quotes; }});
        // Taken from the same column description the book's table uses, then held against every
        // dialog, so a change of format in one place alone is caught.
        const QString cmp = columns.cell(order, columns.find("cmp")->column).displayText();
        EXPECT_EQ(cmp, QString::fromLatin1(c.cmp));

        auto books = std::make_shared<const OrderBooksContext>(context());
        PendingOrderDetailsHost* host = PendingOrderDetailsHost::of(window.get(), books, {});
        CommonDialog* details = PendingOrderDialogs::openTradeDetails(host, order);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->findChild<AnimatedPriceBox*>("pendingAsk")->text(), cmp);
        CommonDialog::closeAll(window.get());

        PendingOrderDialogs::openModify(host, order);
        ASSERT_NE(button("modifyBuy"), nullptr);
        // The second line of the button is the price as the book writes it, down to the bare "-"
        // when there is none.
        EXPECT_EQ(button("modifyBuy")->text(), QString("Buy Limit\n" + cmp));
        EXPECT_EQ(dialogWith("modifyLot")->findChild<AnimatedPriceBox*>("pendingAsk")->text(), cmp);
        // Left out for the order without a price: a depth's first ask would serve as its price and
        // the "-" would no longer be tested.
        if (c.quote) {
            OrderDepthData d;
            d.askRows << OrderDepthRow{c.quote->ask, 1};
            depth.give(d);
            EXPECT_EQ(dialogWith("modifyLot")->findChild<QLabel*>("depthAskPrice0")->text(), cmp)
                << "the depth's best ask";
        }
        CommonDialog::closeAll(window.get());

        CommonDialog* question = PendingOrderDialogs::openPendingToSuccess(host, order);
        ASSERT_NE(question, nullptr);
        // The same order again, now as a change to a market order: a buy is priced at the ask here
        // too.
        EXPECT_EQ(question->findChild<AnimatedPriceBox*>("pendingToSuccessPrice")->text(), cmp);
        CommonDialog::closeAll(window.get());
        delete host; // the next case brings its own quotes
    }
}
