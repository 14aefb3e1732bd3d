/*
 * Drives the desktop order ticket in a real shown window with simulated keys and clicks, then
 * checks what it displays, what its bloc holds and which orders were sent. In-memory fakes supply
 * quotes, depth, wallet figures, positions and order answers, and the fixture wires them into one
 * OrderEntryServices. A test sets the fakes' fields, opens the ticket, and then turns the event
 * loop or waits on a condition, because clients, margins and positions arrive asynchronously. The
 * bloc and the fakes live as long as the fixture, so tickets opened one after another in a test
 * share them. The last test works the price and number fields on their own, without a ticket.
 */
#include "core/network/api_type.h"
#include "core/router/global_escape_shortcut.h"
#include "core/router/navigator.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/stepper_fields.h"
#include "features/order_entry/presentation/desktop/common_order_dialog.h"
#include "features/order_entry/presentation/desktop/order_depth_board.h"
#include "features/order_entry/presentation/desktop/order_result_dialogs.h"
#include "features/order_entry/presentation/desktop/trade_ticket_panels.h"
#include "tests/features/positions/net_position_source_fake.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/symbol_glyphs.h"
#include "tests/support/text_contrast.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace brakenvale {
namespace {

using test::waitUntil;

// A shown window of a fixed size with its own theme.
std::unique_ptr<QWidget> orderTestWindow(QSize size, bool dark = false) {
    // The caller owns the window, and widgets parented to it are destroyed with it. The theme is
    // chosen here once, so a test that wants the other theme builds a new window.
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    (new ThemeController(dark))->attachTo(window.get());
    // Focus, visibility and mouse checks in the tests depend on the window being shown.
    window->show();
    return window;
}

// A market whose contents the tests write by hand. Assigning value directly emits nothing, so that
// is done before a ticket opens; setAsk is the way to send a change to a ticket that is already
// up.
class FakeMarketFeed : public OrderMarketFeed {
public:
    // Returns a copy of the whole snapshot, so a reader has to call again after changed() to see
    // new prices.
    std::optional<TradeMarketSnapshot> snapshot() const override { return value; }
    void keepSubscribed(const QStringList& symbols) override { subscribed = symbols; }
    // Moves the ask and leaves bid and last as they were. It dereferences value, so a snapshot
    // must be present, which SetUp provides.
    void setAsk(double ask) {
        value->liveQuotesBySymbol[QStringLiteral("GOLD")].ask = ask;
        Q_EMIT changed();
    }
    std::optional<TradeMarketSnapshot> value;
    // Holds the latest list passed to keepSubscribed; an earlier list is replaced, not added to.
    QStringList subscribed;
};

// A depth session that logs its opens and closes in order, so a test can compare the exact
// sequence. Both methods change the state and the log before they emit changed(), so a listener
// already sees the new state.
class FakeDepthSession : public OrderDepthSession {
public:
    bool isOpen() const override { return openSymbol.has_value(); }
    QString exchange() const override { return QStringLiteral("MCX"); }
    QString symbol() const override { return openSymbol.value_or(QString()); }
    // The depth is returned whether or not a symbol is open, which lets a test fill it in before
    // the ticket opens the session.
    std::optional<OrderDepthData> data() const override { return depth; }
    // The exchange is ignored and the log entry carries the symbol alone, for example "open:GOLD".
    void open(const QString&, const QString& symbol) override {
        openSymbol = symbol;
        calls << QStringLiteral("open:") + symbol;
        Q_EMIT changed();
    }
    // A close is logged even when nothing was open, so a superfluous one would show up in the
    // comparison.
    void close() override {
        openSymbol.reset();
        calls << QStringLiteral("close");
        Q_EMIT changed();
    }
    // Doubles as the open flag: empty means closed. A test can set it beforehand to imitate a
    // session left open by something else.
    std::optional<QString> openSymbol;
    std::optional<OrderDepthData> depth;
    QStringList calls;
};

// Takes orders without a server. The coroutine never suspends, so its answer is ready as soon as
// it is called, and the tests read sent right after a key press or click without waiting.
class FakeOrders : public TradeOrderRepository {
public:
    QCoro::Task<Result<PlacedOrder>> placeOrder(PlaceOrderParams params) override {
        // Recorded before the outcome is decided, so refused orders count in sent as well.
        sent.append(params);
        // An empty failWith means success; any other text becomes the message of a ServerFailure.
        if (!failWith.isEmpty())
            co_return Failure(ServerFailure(QString(failWith)));
        // The lots and the price of the answer are fixed, whatever was ordered. A stop order sent
        // at 71252 is therefore confirmed at 71251.50, which shows that the success card quotes
        // the answer's price and not the ticket's.
        co_return PlacedOrder{.symbol = params.symbol,
                              .orderType = params.orderType,
                              .lots = QStringLiteral("250"),
                              .rawPrice = QStringLiteral("71251.5")};
    }
    QList<PlaceOrderParams> sent;
    QString failWith;
};

// Answers for one symbol, GOLD with a lot of 100, and keeps a record of how often and for which
// profile the context was asked.
class FakeWallet : public TradeWalletRepository {
public:
    QCoro::Task<Result<SymbolTradeContext>> getSymbolTradeContext(qint64 symbolId,
                                                                  std::optional<qint64> profileId) override {
        ++contextCalls;
        // An empty entry means the context was asked without a client, a filled one means it was
        // asked for that client's profile.
        contextProfiles.append(profileId);
        SymbolTradeContext c;
        c.symbolId = symbolId;
        c.symbol = QStringLiteral("GOLD");
        c.lotSize = 100;
        c.tickSize = tickSize;
        // With a profile the margin comes from freeMarginOf, and a profile missing there gets 0;
        // without one it is the session's own freeMargin.
        c.marginSummary.freeMargin = profileId ? freeMarginOf.value(*profileId) : freeMargin;
        // Five percent of the order's value is required: 100 units at 71250 are worth 7,125,000,
        // which needs 356,250.
        c.marginSettings = {.marginPct = 5, .marginPctEnabled = true};
        c.groupSymbol = {.type = QStringLiteral("LOT"), .breakUpLot = 10, .lotMax = 50};
        co_return c;
    }
    QCoro::Task<Result<MarginSummary>> getMarginSummary() override { co_return MarginSummary{}; }
    QCoro::Task<Result<WalletBalance>> getWalletBalance() override { co_return WalletBalance{}; }
    int contextCalls = 0;
    QList<std::optional<qint64>> contextProfiles;
    // Zero means that the server knows no tick size; a test sets another value before opening the
    // ticket, since the context is asked for then.
    double tickSize = 0;
    // The fraction and the seven digits let a test see both the two decimals and the Indian
    // grouping, 12,34,567.80.
    double freeMargin = 1234567.8;
    QHash<qint64, double> freeMarginOf; // a client's, by profile id
};

// A tree of two parents with two clients each, built to exercise the picker. It must list the
// clients and not the parents, sort them regardless of case, and treat " bob " as the same name as
// "Bob", which leaves alice, Bob and zed.
QCoro::Task<Result<QList<TradeClientNode>>> dialogClients() {
    TradeClientNode master{"3", "master", "MASTER", {{"6", "zed", "CLIENT", {}}, {"5", "Bob", "CLIENT", {}}}};
    TradeClientNode broker{"4", "broker", "BROKER", {{"7", "alice", "CLIENT", {}}, {"8", " bob ", "CLIENT", {}}}};
    co_return QList<TradeClientNode>{master, broker};
}

// The NSE row comes first on purpose: a ticket for MCX that simply took the first GOLD row would
// show 5 bought instead of 1,500 sold. A negative quantity is a sold position.
QList<NetPosition> dialogPositions() {
    return {test::netPositionRow("1", "NSE", "GOLD", "", 5, 10),
            test::netPositionRow("2", "MCX", "GOLD", "Gold", -1500, 71000.5)};
}

// Everything a ticket needs, wired once per test. Members are built in the order they are declared
// and destroyed in reverse, so the fakes stand above the objects that are given them.
class OrderDialogTest : public ::testing::Test {
protected:
    // Also called by reopenLimitTicket in the middle of a test. It renews the window, the market
    // and the position rows, but leaves the depth, the wallet, the sent orders and the bloc's
    // state as they are.
    void SetUp() override {
        window = orderTestWindow({1280, 800}, dark);
        // Starts from an empty snapshot, so quotes changed earlier do not carry over when SetUp
        // runs a second time.
        market.value = TradeMarketSnapshot{};
        MarketItem gold;
        gold.id = QStringLiteral("1");
        gold.exchange = QStringLiteral("MCX");
        gold.symbol = QStringLiteral("GOLD");
        gold.title = QStringLiteral("Gold");
        gold.symbolId = 1;
        gold.lotSize = 100;
        // Open, high and close are set but low is not, and the ticket's low then reads as a dash.
        gold.open = 71000;
        gold.high = 71400;
        gold.close = 70900;
        gold.netChange = 12.5;
        gold.netChangePercent = 0.8;
        market.value->items = {gold};
        market.value->records = {{1, "MCX", "GOLD", "Gold", "100", ""}};
        MarketQuoteTick quote;
        // Bid, ask and last all differ, so a test can tell which one a price came from: 71252 for
        // a buy, 71250 for a sell.
        quote.bid = 71250;
        quote.ask = 71252;
        quote.last = 71251;
        market.value->liveQuotesBySymbol.insert(QStringLiteral("GOLD"), quote);
        services.dialog = &dialogBloc;
        services.placement = &placement;
        services.orders = &orders;
        services.wallet = &wallet;
        services.market = &market;
        services.depth = &depth;
        // Reads the flag at each call instead of copying it, so a test can switch between client
        // and staff after SetUp, as long as it does so before the ticket opens.
        services.isClientSession = [this] { return clientSession; };
        services.sessionUserName = [] { return QStringLiteral("admin"); };
        services.clients = [] { return dialogClients(); };
        // The rows are in place but the source is not marked as loaded, so by default a client's
        // ticket has to read them.
        positions.rows = dialogPositions();
        services.netPositions = &positions;
    }
    // Dialogs are closed while their window still exists, and one turn of the loop lets their
    // closing run. The window goes here, before the fixture's members, so no widget outlives the
    // blocs and fakes it uses.
    void TearDown() override {
        CommonDialog::closeAll(window.get());
        QApplication::processEvents();
        window.reset();
    }
    // Opens a GOLD ticket on MCX, as a buy unless told otherwise, and returns the window's current
    // ticket, or null when there is none.
    CommonOrderDialog* open(bool sell = false) {
        if (sell)
            CommonOrderDialog::showSellOrder(window.get(), services, "MCX", std::nullopt, "GOLD", {.symbolId = 1});
        else
            CommonOrderDialog::showBuyOrder(window.get(), services, "MCX", std::nullopt, "GOLD", {.symbolId = 1});
        // Two turns of the loop: what the first turn queues gets its chance to run in the second.
        QApplication::processEvents();
        QApplication::processEvents();
        return CommonOrderDialog::current(window.get());
    }
    // The ticket opened again in the dark or light theme over a depth of five levels, for alice,
    // on Limit and ready to trade; nullptr when it is not.
    CommonOrderDialog* reopenLimitTicket(bool theme) {
        // The theme is fixed when the window is made, so changing it means tearing the window down
        // and setting it up again.
        TearDown();
        dark = theme;
        SetUp();
        // The bids add up to 1,750 and the asks to 900, so the bid side holds 1750 / 2650, about
        // 66 percent. The readability test relies on this split when it locates the bar's "B 66%"
        // and "34% S".
        depth.depth =
            OrderDepthData{{{71249, 300}, {71248, 1000}, {71247, 450}}, {{71253, 100}, {71254, 800}}, 100, 71251};
        CommonOrderDialog* dialog = open();
        if (!dialog)
            return nullptr;
        dialogBloc.add(UpdateClientNameEvent{"alice", 7});
        QTest::mouseClick(find<QAbstractButton>("order_type_limit"), Qt::LeftButton);
        // The trade context comes from the wallet asynchronously; without the wait a picture or a
        // text check could catch the ticket before its margin figures are there.
        if (!waitUntil([&] { return dialog->tradeContext().has_value(); })) {
            ADD_FAILURE() << "the ticket never knows what it trades";
            return nullptr;
        }
        QApplication::processEvents();
        return dialog;
    }
    template <class T>
    T* find(const char* name) {
        // Searches all descendants of the window and gives null when no widget has both the name
        // and the type.
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // The object names belong to the wrapping fields, so this goes from the wrapper to the line
    // edit inside it. Null when the wrapper does not exist.
    QLineEdit* input(const char* name) {
        auto* field = find<QWidget>(name);
        return field ? field->findChild<QLineEdit*>() : nullptr;
    }
    // The name of the ticket's control that has the keyboard: the nearest named one around the
    // focus widget.
    QString focusedControl() const {
        static const QStringList names{"order_side_buy",       "order_side_sell",  "order_client_picker",
                                       "order_type_market",    "order_type_limit", "order_type_stoploss",
                                       "order_quantity_input", "order_lot_input",  "order_price_input",
                                       "order_submit_button"};
        // The keyboard is often on an inner widget, such as the line edit within
        // order_price_input, hence the walk up through the parents until a known name turns up.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (names.contains(w->objectName()))
                return w->objectName();
        // With no known name around the focus, the class name is returned so that a failed
        // comparison tells where the keyboard went.
        return QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                           : QStringLiteral("none");
    }
    // Sends the key to whatever has the focus, or to the window when nothing has, and turns the
    // loop once so that a focus move or a commit is done on return.
    void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), key, modifiers);
        QApplication::processEvents();
    }
    // Needs a focus widget and does not turn the loop, unlike pressOnFocus.
    void typeOnFocus(const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text)); }
    // Closes the ticket and waits until it is gone (its removal is deferred).
    void closeTicket() {
        // The wait is bounded at 200 turns of 10 ms, about two seconds. The assertion ends this
        // helper and marks the test as failed, but the calling test goes on.
        CommonDialog::closeAll(window.get());
        for (int i = 0; i < 200 && CommonOrderDialog::current(window.get()); ++i)
            QTest::qWait(10);
        ASSERT_EQ(CommonOrderDialog::current(window.get()), nullptr);
    }

    // Read by SetUp alone, so changing it has no effect on a window that already exists.
    bool dark = false;
    // False is a staff session, whose ticket has a client picker; true is a client trading for
    // himself.
    bool clientSession = false;
    std::unique_ptr<QWidget> window;
    test::FakeNetPositionSource positions;
    FakeMarketFeed market;
    FakeDepthSession depth;
    FakeOrders orders;
    FakeWallet wallet;
    // One bloc for all tickets of a test. It outlives the dialog, so the state can still be
    // checked once the ticket has gone.
    OrderDialogBloc dialogBloc;
    // Built from orders, which is why orders has to be declared above it.
    PlaceOrderBloc placement{PlaceOrder(orders)};
    OrderEntryServices services;
};

TEST_F(OrderDialogTest, ArrowKeysStepByTickAndLotsFollowQuantities) {
    // Set before the ticket opens, because opening is what asks the wallet for the tick size.
    wallet.tickSize = 0.5;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The tick size is not in the market row here and arrives with the wallet's answer, so the
    // arrow steps cannot be tested until the bloc has it.
    ASSERT_TRUE(waitUntil([&] { return dialogBloc.state().tickSize == 0.5; }));
    EXPECT_EQ(dialogBloc.state().lotSize, 100);
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71252); // a market buy takes the ask
    QLineEdit* quantity = input("order_quantity_input");
    QLineEdit* lot = input("order_lot_input");
    ASSERT_TRUE(quantity && lot);
    EXPECT_EQ(quantity->text(), "100");
    // The arrow changes the quantity by a single unit, not by a lot: 100 becomes 101, and with a
    // lot of 100 the lot field follows to 1.01.
    QTest::keyClick(quantity, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(dialogBloc.state().quantity, 101);
    EXPECT_EQ(quantity->text(), "101");
    EXPECT_EQ(lot->text(), "1.01");
    // From 1.01 the step lands on two full lots, 200 units. The odd unit is dropped and not
    // carried along to 201.
    QTest::keyClick(lot, Qt::Key_Up); // one whole lot more
    QApplication::processEvents();
    EXPECT_EQ(dialogBloc.state().quantity, 200);
    quantity->setFocus();
    quantity->selectAll();
    QTest::keyClicks(quantity, "250x");
    EXPECT_EQ(quantity->text(), "250"); // letters are refused
    // Enter commits the typed text, and the lots are worked out from it: 250 / 100 = 2.5.
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(dialogBloc.state().quantity, 250);
    EXPECT_DOUBLE_EQ(dialogBloc.state().lot, 2.5);
    EXPECT_EQ(lot->text(), "2.5");

    ASSERT_NE(input("order_price_input"), nullptr);
    // The field already exists for a market order and is merely hidden, so the test checks both
    // that it is found and that it is not visible.
    EXPECT_FALSE(input("order_price_input")->isVisibleTo(window.get())); // no price field for a market order
    QTest::mouseClick(find<QAbstractButton>("order_type_limit"), Qt::LeftButton);
    QApplication::processEvents();
    QApplication::processEvents();
    // Looked up again after the switch to Limit, in case the field had been replaced.
    QLineEdit* price = input("order_price_input");
    ASSERT_NE(price, nullptr);
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71252); // the last market price starts the limit
    QTest::keyClick(price, Qt::Key_Down);
    QTest::keyClick(price, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71251); // two ticks of 0.5
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, "71240.255");
    EXPECT_EQ(price->text(), "71240.25"); // a third decimal is refused
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71240.25);
    // The price was typed as 71240.25 and must stay there although the ask jumps to 72000; a
    // market ticket would have moved.
    market.setAsk(72000); // a limit ticket does not follow the market
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71240.25);
    EXPECT_EQ(find<QWidget>("order_submit_button")->accessibleName(), "Buy 250 Gold @ 71240.25");
}

// A tick size of 0 leaves the ticket without one even after the answer. If it took that as a
// reason to ask again, every price tick would cause another request.
TEST_F(OrderDialogTest, TheTickSizeIsAskedOncePerSymbol) {
    wallet.tickSize = 0; // the server has none either
    open();
    // Waits for the first request before the ticks start, so that the later count can only grow
    // through a repeated one.
    ASSERT_TRUE(waitUntil([&] { return wallet.contextCalls == 1; }));
    for (int i = 0; i < 200; ++i)
        market.setAsk(71252 + i); // every market change re-checks the sizes
    QApplication::processEvents();
    EXPECT_EQ(wallet.contextCalls, 1);
    // The loop's last ask is 71252 + 199 = 71451, so no change was lost while the repeated request
    // was held back.
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71252 + 199); // the market ticket followed every change
    EXPECT_EQ(market.subscribed, QStringList{"GOLD"});
}

TEST_F(OrderDialogTest, SideKeysChecksSubmissionAndResults) {
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // F2 turns the ticket into a sell and the plus key turns it back into a buy; the price
    // switches to the other side of the quote with it.
    QTest::keyClick(dialog, Qt::Key_F2);
    EXPECT_TRUE(dialogBloc.state().isSell());
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71250); // a sell takes the bid
    QTest::keyClick(dialog, Qt::Key_Plus);
    EXPECT_FALSE(dialogBloc.state().isSell());

    QTest::keyClick(dialog, Qt::Key_Return); // no client chosen yet
    EXPECT_TRUE(orders.sent.isEmpty());
    auto* picker = find<OrderDialogClientDropdown>("order_client_picker");
    ASSERT_NE(picker, nullptr);
    // The picker loads its clients asynchronously, and choosing before the names are there would
    // find nobody.
    ASSERT_TRUE(waitUntil([&] { return !picker->names().isEmpty(); }));
    EXPECT_EQ(picker->names(), (QStringList{"alice", "Bob", "zed"}));
    // "All" stands for no particular client, so the profile stays empty.
    picker->choose(QStringLiteral("All"));
    EXPECT_FALSE(dialogBloc.state().clientProfileId);
    picker->choose(QStringLiteral("BOB")); // any case finds the client; the text chosen is reported
    // Both "Bob" with id 5 and " bob " with id 8 would match; the one kept in the list wins.
    EXPECT_EQ(dialogBloc.state().clientProfileId, 5);

    // The card must show just the readable middle of this message: the prefix up to the colon and
    // the code in brackets are both removed, leaving "Insufficient margin".
    orders.failWith = QStringLiteral("Validation failed: Insufficient margin (E42)");
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(orders.sent.size(), 1);
    EXPECT_EQ(orders.sent[0].profileId, 5);
    EXPECT_EQ(orders.sent[0].orderType, "MARKET");
    // A market order carries no price, although the ticket displays one.
    EXPECT_FALSE(orders.sent[0].price);
    auto* error = find<OrderResultDialog>("order_error_dialog");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->title(), "Order Failed");
    EXPECT_EQ(error->subtitle(), "Insufficient margin");
    EXPECT_EQ(error->details(), QStringList{"Client: BOB"});
    EXPECT_EQ(error->lifetime(), std::chrono::milliseconds(4000));
    EXPECT_NE(CommonOrderDialog::current(window.get()), nullptr); // the ticket stays
    error->dismiss();

    orders.failWith.clear();
    QTest::mouseClick(find<QAbstractButton>("order_type_stoploss"), Qt::LeftButton);
    QApplication::processEvents();
    // Sent straight to the bloc instead of being typed, since this part is about the order and its
    // result.
    dialogBloc.add(UpdateQuantityEvent{250});
    auto* place = find<OrderPlaceButton>("order_submit_button");
    ASSERT_NE(place, nullptr);
    QTest::mouseClick(place, Qt::LeftButton);
    ASSERT_EQ(orders.sent.size(), 2);
    EXPECT_EQ(orders.sent[1].orderType, "SL");
    EXPECT_DOUBLE_EQ(orders.sent[1].volume, 250);
    // A stop-loss order puts the ticket's price into stopPrice and leaves price empty. The value
    // is 71252, the ask the ticket started from.
    EXPECT_FALSE(orders.sent[1].price);
    EXPECT_DOUBLE_EQ(orders.sent[1].stopPrice.value_or(0), 71252);
    auto* success = find<OrderResultDialog>("order_success_dialog");
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->title(), "Order Placed Successfully");
    EXPECT_EQ(success->details(), (QStringList{"Side: Buy", "Qty: 250", "Price: 71251.50", "Client: BOB"}));
    // The state closes at once, while the widget is removed later, hence the wait on the next
    // line.
    EXPECT_FALSE(dialogBloc.state().isOpen());
    ASSERT_TRUE(waitUntil([&] { return CommonOrderDialog::current(window.get()) == nullptr; }));
}

// A cleared or zero quantity is refused with a message, by Enter in the field and by the place
// button alike: it is never sent as an order of one unit.
TEST_F(OrderDialogTest, AClearedOrZeroQuantityIsRefusedWithAMessage) {
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // With a client chosen, the quantity is the only thing left for the ticket to refuse.
    dialogBloc.add(UpdateClientNameEvent{"alice", 7});
    QApplication::processEvents();
    QLineEdit* quantity = input("order_quantity_input");
    ASSERT_NE(quantity, nullptr);
    // Gives an empty text when there is no toast or when it is of another class, so the comparison
    // below fails instead of crashing.
    const auto toast = [&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card ? card->options().message : QString();
    };
    for (const char* typed : {"", "0"}) {
        SCOPED_TRACE(typed);
        for (const bool byButton : {false, true}) {
            // Removes the toast of the round before; otherwise its identical message would satisfy
            // the check even if this round showed none.
            AppToast::dismiss(window.get());
            quantity->setFocus();
            quantity->selectAll();
            // Backspace over the selection empties the field first. For the empty case the next
            // line types nothing, so this key alone makes the entry.
            QTest::keyClick(quantity, Qt::Key_Backspace);
            QTest::keyClicks(quantity, QString::fromLatin1(typed));
            if (byButton)
                QTest::mouseClick(find<QWidget>("order_submit_button"), Qt::LeftButton);
            else
                QTest::keyClick(quantity, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(orders.sent.isEmpty()) << (byButton ? "by the button" : "by Enter");
            EXPECT_EQ(toast(), QStringLiteral("Enter a valid quantity."));
            EXPECT_EQ(quantity->text(), QString::fromLatin1(typed)) << "the entry stays as typed";
        }
    }
    quantity->setFocus();
    quantity->selectAll();
    // A valid quantity goes through on the same ticket, which shows that the refusals left it
    // usable. Seven is less than a lot of 100 and is sent as it is.
    QTest::keyClicks(quantity, QStringLiteral("7"));
    QTest::keyClick(quantity, Qt::Key_Return);
    ASSERT_EQ(orders.sent.size(), 1);
    EXPECT_DOUBLE_EQ(orders.sent[0].volume, 7);
}

// The result card takes the mouse only on its own box: a click anywhere else reaches the page.
TEST_F(OrderDialogTest, TheResultCardLeavesThePageUnderItClickable) {
    // A plain widget over the whole window plays the page. It is made before the card so that the
    // card lies above it.
    auto* page = new QWidget(window.get());
    page->setGeometry(window->rect());
    page->show();
    OrderResultDialog* card = OrderResultDialog::showSuccess(
        window.get(), {.clientName = "alice", .isSell = false, .price = 71251.5, .quantity = 100, .symbol = "GOLD"});
    ASSERT_NE(card, nullptr);
    QApplication::processEvents();
    // The card's widget may be larger than the box it draws, and the mask describes the part that
    // takes the mouse. Without it, childAt would report the card in the empty area too.
    const QRect box = card->mask().boundingRect();
    ASSERT_FALSE(box.isEmpty());
    // What is under a point of the window (the window is larger than the offscreen screen).
    EXPECT_EQ(window->childAt(card->mapTo(window.get(), box.center())), card);
    EXPECT_EQ(window->childAt(QPoint(20, 20)), page);
    // Eight pixels up and left of the box's corner, close enough to notice a mask that is too
    // generous.
    EXPECT_EQ(window->childAt(card->mapTo(window.get(), box.topLeft() - QPoint(8, 8))), page);
    QTest::mouseClick(card, Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(card->isVisible()) << "a click on the card itself does not close it";
    card->dismiss();
}

// A refusal's message is shown whole, wrapped to the card's width (the lost-answer messages are
// two sentences long); the card grows to hold it above the details, and a short one stays one line.
TEST_F(OrderDialogTest, TheResultCardShowsTheWholeMessageWrapped) {
    // These two messages are long enough to need more than one line; the check on the line count
    // below depends on that.
    for (const QString& message : {QString(ApiType::kNothingDoneMessage), QString(ApiType::kOutcomeUnknownMessage)}) {
        SCOPED_TRACE(message.toStdString());
        OrderResultDialog* card = OrderResultDialog::showError(window.get(), QStringLiteral("BOB"), message);
        ASSERT_NE(card, nullptr);
        QApplication::processEvents();
        const QStringList lines = card->subtitleLines();
        EXPECT_GT(lines.size(), 1);
        // Joined without a separator, the lines must give back the message exactly. So the spaces
        // at the breaks stay in the lines, and they are trimmed before a line's width is measured.
        EXPECT_EQ(lines.join(QString()), message);
        QFont font = card->font();
        // The widths and the line spacing below are measured with this size, so it has to agree
        // with the size in which the card draws its message.
        font.setPixelSize(12);
        const QFontMetrics metrics(font);
        const QRect box = card->mask().boundingRect();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), box.width() - 32) << line.toStdString();
        // A one-line card is the yardstick. The first card's box was measured before this one is
        // shown.
        OrderResultDialog* shortCard =
            OrderResultDialog::showError(window.get(), QStringLiteral("BOB"), QStringLiteral("Insufficient margin"));
        QApplication::processEvents();
        EXPECT_EQ(shortCard->subtitleLines(), QStringList{QStringLiteral("Insufficient margin")});
        // Each line beyond the first adds one line spacing to the box, so three lines make it two
        // spacings taller than the short card.
        EXPECT_EQ(box.height() - shortCard->mask().boundingRect().height(),
                  int(lines.size() - 1) * metrics.lineSpacing());
        shortCard->dismiss();
        card->dismiss();
    }
}

// The price field's own Enter and focus-out change the ticket (its price, whether it has one),
// and the dialog renders from inside that handler: the field is updated in place, so it and its
// input outlive every sequence, keep the typed text and the ticket takes it.
TEST_F(OrderDialogTest, ThePriceFieldOutlivesItsOwnEnterAndFocusOut) {
    struct Case {
        const char* name;
        bool priced;       // the market gives the ticket a price to start from
        const char* type;  // the order type tab
        const char* typed; // what replaces the field's text ("" clears it)
        bool enter;        // Enter, else the focus moves to the quantity
        double price;      // the ticket's price afterwards
    };
    const Case cases[] = {
        {"no price, limit, typed, Enter", false, "order_type_limit", "123", true, 123},
        {"no price, limit, typed, focus-out", false, "order_type_limit", "123", false, 123},
        {"no price, stop, typed, Enter", false, "order_type_stoploss", "98.5", true, 98.5},
        {"priced, limit, cleared, Enter", true, "order_type_limit", "", true, 0},
        {"priced, stop, cleared, focus-out", true, "order_type_stoploss", "", false, 0},
        {"priced, limit, retyped, Enter", true, "order_type_limit", "71000", true, 71000},
    };
    // The fixture's snapshot is copied once and both variants derive from it, because market.value
    // is overwritten in each case.
    const TradeMarketSnapshot priced = *market.value;
    TradeMarketSnapshot unpriced = priced;
    // Without a quote and with a close of 0 the ticket starts at price 0. Open and high are still
    // set, so this also shows that they do not serve as a price.
    unpriced.liveQuotesBySymbol.clear();
    unpriced.items[0].close = 0;
    // The cases run three times over the same bloc, so a case also starts from the state that a
    // different case left behind.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            market.value = c.priced ? priced : unpriced;
            ASSERT_NE(open(), nullptr);
            QTest::mouseClick(find<QAbstractButton>(c.type), Qt::LeftButton);
            QApplication::processEvents();
            QApplication::processEvents();
            // Makes sure that the case really starts with or without a price before the field is
            // touched.
            EXPECT_EQ(dialogBloc.state().price > 0, c.priced);
            // A QPointer turns null when its object is deleted, so a field destroyed inside its
            // own event is reported here instead of being read after its end.
            QPointer<QLineEdit> price = input("order_price_input");
            ASSERT_FALSE(price.isNull());
            // Two parents above the input; it is watched separately because the input and its
            // surrounding field could be replaced independently.
            QPointer<QWidget> field = price->parentWidget()->parentWidget();
            price->setFocus();
            price->selectAll();
            // Typing an empty string would leave the selected text in place, so clearing needs a
            // key of its own.
            if (*c.typed)
                QTest::keyClicks(price, c.typed);
            else
                QTest::keyClick(price, Qt::Key_Backspace);
            // Enter commits directly, while moving to the quantity commits through the loss of
            // focus. Both must end in the same price.
            if (c.enter)
                QTest::keyClick(price, Qt::Key_Return);
            else
                input("order_quantity_input")->setFocus();
            QApplication::processEvents();
            ASSERT_FALSE(price.isNull()) << "the input went with its own event";
            ASSERT_FALSE(field.isNull());
            // The name must still lead to the same object: a new field with the same text would
            // not do.
            EXPECT_EQ(input("order_price_input"), price.data());
            EXPECT_DOUBLE_EQ(dialogBloc.state().price, c.price);
            // An emptied field reads "0" after the commit and the ticket's price is 0; the price
            // from before is not brought back.
            EXPECT_EQ(price->text(), *c.typed ? QString::fromLatin1(c.typed) : QStringLiteral("0"));
            closeTicket();
        }
    }
}

// GOLDM beside GOLD: the ticket of each opens with its own row (title, lot size), whatever
// comes first; a symbol that is only in a watchlist tab is found there.
TEST_F(OrderDialogTest, EachSymbolOpensWithItsOwnRowAndLotSize) {
    // Copied from GOLD, so the two rows differ in nothing but the fields set below. The symbol
    // GOLD is also the beginning of GOLDM, which a loose match would confuse.
    MarketItem mini = market.value->items[0];
    mini.id = QStringLiteral("9");
    mini.symbol = QStringLiteral("GOLDM");
    mini.title = QStringLiteral("Gold Mini");
    // The ids and the records are taken away and no symbol id is passed on opening, so the row has
    // to be found by its symbol.
    mini.symbolId = std::nullopt;
    mini.lotSize = 10;
    MarketItem gold = market.value->items[0];
    gold.symbolId = std::nullopt;
    market.value->records.clear();
    MarketItem zinc = gold;
    zinc.id = QStringLiteral("12");
    zinc.symbol = QStringLiteral("ZINC");
    zinc.title = QStringLiteral("Zinc");
    zinc.lotSize = 5000;
    struct Case {
        const char* symbol;
        QList<MarketItem> rows;
        // Watchlist rows by tab number. ZINC appears in tab 2 and nowhere in the main rows.
        QMap<int, QList<MarketItem>> tabs;
        qint64 lotSize;
        const char* title;
    };
    const Case cases[] = {
        {"GOLDM", {gold, mini}, {}, 10, "Gold Mini"},
        {"GOLDM", {mini, gold}, {}, 10, "Gold Mini"},
        {"GOLD", {mini, gold}, {}, 100, "Gold"},
        {"ZINC", {gold}, {{2, {zinc}}}, 5000, "Zinc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        market.value->items = c.rows;
        // Both row lists get the same contents, so the order in which the rows stand is the same
        // whichever list is searched.
        market.value->filteredItems = c.rows;
        market.value->watchlistData = c.tabs;
        CommonOrderDialog::showBuyOrder(window.get(), services, "MCX", std::nullopt, QString::fromLatin1(c.symbol));
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_NE(CommonOrderDialog::current(window.get()), nullptr);
        EXPECT_EQ(dialogBloc.state().lotSize, c.lotSize);
        // The lot size decides the starting quantity: 10 for GOLDM, 100 for GOLD and 5000 for
        // ZINC. A wrong row would offer a wrong order size.
        EXPECT_EQ(dialogBloc.state().quantity, c.lotSize); // one lot
        EXPECT_EQ(find<QLabel>("order_title")->text(), QString::fromLatin1(c.title));
        closeTicket();
    }
}

TEST_F(OrderDialogTest, ClientSessionsHaveNoPickerAndOpenShowsTheFigures) {
    // Has to be set before the ticket opens, since it decides whether there is a client picker.
    clientSession = true;
    CommonOrderDialog* dialog = open(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(find<QWidget>("order_client_picker"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->tradeContext().has_value(); }));
    auto* margin = find<TradeMarginStatsRow>("trade_margin_stats_row");
    ASSERT_NE(margin, nullptr);
    EXPECT_EQ(margin->valueText(0), "12,34,567.80");
    EXPECT_EQ(margin->caption(2), "Breakup Lot");
    // The third and fourth tiles show the breakup lot and the largest lot, which the wallet's
    // group settings give as 10 and 50.
    EXPECT_EQ(margin->valueText(3), "50");
    // 100 units at the bid of 71250, 5 %.
    EXPECT_EQ(margin->valueText(1), "3,56,250.00");
    auto* summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    // The summary shows a dash until the positions have been read; comparing earlier would see the
    // dash.
    ASSERT_TRUE(waitUntil([&] { return summary->openText() != QStringLiteral("—"); }));
    EXPECT_EQ(summary->openText(), "1,500 SELL"); // the ticket's exchange first
    EXPECT_EQ(summary->averageText(), "71,000.50");
    EXPECT_EQ(find<QLabel>("order_title")->text(), "Gold");
    EXPECT_EQ(find<QLabel>("order_quote_open")->text(), "Open\n71,000.00");
    // No low was set for the row, and a missing figure is drawn as a dash and not as 0.00.
    EXPECT_EQ(find<QLabel>("order_quote_low")->text(), QStringLiteral("Low\n—"));
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(orders.sent.size(), 1);
    EXPECT_FALSE(orders.sent[0].profileId); // a client trades for himself
    EXPECT_TRUE(orders.sent[0].isSell);
}

TEST_F(OrderDialogTest, TheNetPositionSummaryFollowsTheSessionsPositions) {
    clientSession = true;
    CommonOrderDialog* dialog = open(true);
    ASSERT_NE(dialog, nullptr);
    auto* summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    ASSERT_NE(summary, nullptr);
    // The first figures come from a read, so they have to be awaited; the later ones are compared
    // at once.
    ASSERT_TRUE(waitUntil([&] { return summary->openText() == QStringLiteral("1,500 SELL"); }));
    EXPECT_EQ(positions.reads, 1) << "nothing was read in the session yet";
    // The source counts its followers, which lets the end of the test check that the ticket lets
    // go.
    EXPECT_EQ(positions.held, 1) << "the ticket follows the positions while open";

    // Fills, a close and a sign-out reach the open ticket; a position of another exchange
    // stands in only when the ticket's exchange has none.
    struct Case {
        const char* what;
        QList<NetPosition> rows;
        // False calls empty() on the source instead of set(), as after a sign-out; this differs
        // from a loaded list that has no rows.
        bool loaded;
        const char* open;
        const char* average;
    };
    // Kept apart because it serves twice: beside an MCX row, where it must be ignored, and alone,
    // where it is shown.
    const NetPosition nse = test::netPositionRow("1", "NSE", "GOLD", "", 5, 10);
    // Besides the choice of row, the cases fix the number format: whole quantities have no
    // decimals, 2.5 reads 2.50, large ones are grouped as 12,34,567, and a flat position shows 0
    // for the average as well.
    const Case cases[] = {
        {"a fill turns it long",
         {nse, test::netPositionRow("2", "MCX", "GOLD", "Gold", 2.5, 71250)},
         true,
         "2.50 BUY",
         "71,250.00"},
        {"Indian grouping",
         {test::netPositionRow("2", "MCX", "GOLD", "Gold", 1234567, 71250)},
         true,
         "12,34,567 BUY",
         "71,250.00"},
        {"flat", {test::netPositionRow("2", "MCX", "GOLD", "Gold", 0, 0)}, true, "0", "0"},
        {"closed on MCX, open on NSE", {nse}, true, "5 BUY", "10.00"},
        {"every position closed", {}, true, "0", "0"},
        {"signed out", {}, false, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.loaded)
            positions.set(c.rows);
        else
            positions.empty();
        // No turn of the loop in between: the summary must be up to date by the time the source
        // has announced its change.
        EXPECT_EQ(summary->openText(), c.open);
        EXPECT_EQ(summary->averageText(), c.average);
    }
    EXPECT_EQ(positions.reads, 1) << "live changes need no read";

    CommonDialog::closeAll(window.get());
    ASSERT_TRUE(waitUntil([&] { return positions.held == 0; })) << "closing the ticket ends its follow";
}

// The ticket staff fill in for a client shows that client's position and free margin, never a
// row of the staff's own book (another user's, or the sum of several) nor the staff's margin:
// nothing before a client is chosen, and the new client's figures when another is chosen.
TEST_F(OrderDialogTest, AStaffTicketShowsTheChosenClientsPositionAndFreeMargin) {
    // Each client's own positions by profile id. Client 6 holds SILVER and no GOLD, so his GOLD
    // ticket has to read 0.
    QHash<qint64, QList<NetPosition>> own{
        {7, {test::netPositionRow("70", "MCX", "GOLD", "Gold", 200, 71100)}},
        {6, {test::netPositionRow("60", "MCX", "SILVER", "Silver", 30, 88000)}},
    };
    QList<qint64> read;
    // The read goes through a coroutine lambda that refers to two locals of this test. Its
    // captures live in the lambda object and not in the coroutine; it finishes without suspending,
    // so they are used while that object exists.
    services.clientPositions = [&own, &read](qint64 profileId) -> QCoro::Task<Result<QList<NetPosition>>> {
        read.append(profileId);
        co_return own.value(profileId);
    };
    // Client 6 has a free margin of exactly 0, which must replace the 2,50,000.00 of the client
    // before him.
    wallet.freeMarginOf = {{7, 250000}, {6, 0}};
    positions.loaded = true; // the staff's book holds another client's Gold (1,500 SELL)
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    auto* summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    auto* margin = find<TradeMarginStatsRow>("trade_margin_stats_row");
    // Once the context is there, a figure from the staff's own book would have had its chance to
    // appear, so "0" means that it is left out deliberately.
    ASSERT_TRUE(waitUntil([&] { return dialog->tradeContext().has_value(); }));
    EXPECT_EQ(summary->openText(), "0") << "no client chosen yet";
    EXPECT_EQ(summary->averageText(), "0");

    struct Case {
        const char* client;
        qint64 profileId;
        const char* open;
        const char* average;
        const char* freeMargin;
    };
    // The order matters: zed comes after alice, so any figure of hers left standing would show up
    // in his case.
    const Case cases[] = {{"alice", 7, "200 BUY", "71,100.00", "2,50,000.00"}, {"zed", 6, "0", "0", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        dialogBloc.add(UpdateClientNameEvent{QString::fromLatin1(c.client), c.profileId});
        // Position and margin come from two separate reads that may finish in either order, so the
        // wait covers both together.
        ASSERT_TRUE(waitUntil([&] {
            return summary->openText() == QLatin1String(c.open) && margin->valueText(0) == QLatin1String(c.freeMargin);
        })) << summary->openText().toStdString()
            << " / " << margin->valueText(0).toStdString();
        EXPECT_EQ(summary->averageText(), c.average);
        // The last read of positions and the last request for a context must both be for the
        // client just chosen.
        EXPECT_EQ(read.last(), c.profileId);
        EXPECT_EQ(wallet.contextProfiles.last(), std::optional<qint64>(c.profileId));
    }
}

TEST_F(OrderDialogTest, ALoadedSourceIsReadWithoutAFetchAndAFailedReadShowsNoPosition) {
    clientSession = true;
    positions.loaded = true;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    auto* summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    // Compared right after opening, without a wait, because a loaded source can be shown
    // immediately.
    EXPECT_EQ(summary->openText(), "1,500 SELL");
    EXPECT_EQ(positions.reads, 0);
    CommonDialog::closeAll(window.get());
    ASSERT_TRUE(waitUntil([&] { return positions.held == 0; }));
    // The second ticket must not be opened while the first is still the current one, or the
    // look-ups by name could find the old widgets.
    ASSERT_TRUE(waitUntil([&] { return CommonOrderDialog::current(window.get()) == nullptr; }));

    positions.loaded = false;
    positions.failWith = QStringLiteral("Failed to fetch net positions: offline");
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    // Waits for the end of the loading and not for a text, so that the "0" below is the outcome of
    // the failed read.
    ASSERT_TRUE(waitUntil([&] { return !summary->isLoading(); }));
    EXPECT_EQ(summary->openText(), "0") << "a failed read shows no error and no position";
    EXPECT_EQ(summary->averageText(), "0");
}

TEST_F(OrderDialogTest, TheFourFiguresShareTheRowEquallyAndALongOneIsCut) {
    // A crore of free margin in the program's first window size.
    window->resize(1344, 756);
    // A crore is 10,000,000, written 1,00,00,000.00, a figure wide enough to press against its
    // share of the row.
    wallet.freeMargin = 10000000;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->tradeContext().has_value(); }));
    auto* margin = find<TradeMarginStatsRow>("trade_margin_stats_row");
    ASSERT_NE(margin, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(margin->valueText(0), "1,00,00,000.00") << "the whole text is kept";
    // If the row asked for more width than it has, the long figure would widen the whole ticket.
    EXPECT_LE(margin->minimumSizeHint().width(), margin->width()) << "the row fits the ticket";
    QList<int> widths;
    for (int i = 0; i < 4; ++i) {
        auto* value = margin->findChild<QLabel*>(QStringLiteral("margin_value_%1").arg(i));
        ASSERT_NE(value, nullptr);
        QWidget* tile = value->parentWidget();
        widths << tile->width();
        EXPECT_GE(tile->geometry().left(), 0);
        // QRect's right() is the last pixel inside, left + width - 1, hence the comparison with
        // the row's width less one.
        EXPECT_LE(tile->geometry().right(), margin->width() - 1) << "tile " << i << " inside the row";
        EXPECT_LE(value->width(), tile->width()) << "value " << i << " inside its tile";
    }
    // One pixel of difference is allowed because the row's width need not divide by four: 1002
    // pixels make tiles of 250 and 251.
    EXPECT_LE(*std::max_element(widths.begin(), widths.end()) - *std::min_element(widths.begin(), widths.end()), 1)
        << "tiles of one width";
}

TEST_F(OrderDialogTest, TheDepthBoardOpensClosesAndDraws) {
    // The session already belongs to another symbol, so the expected log starts with a close
    // before GOLD is opened, each exactly once.
    depth.openSymbol = QStringLiteral("SILVER"); // a session open before the ticket: the ticket ends it
    depth.depth = OrderDepthData{{{71249, 300}, {71248, 1000}}, {{71253, 100}}, 100, 71251};
    CommonOrderDialog::showBuyOrder(window.get(), services, "MCX", std::nullopt, "GOLD",
                                    {.symbolId = 1, .preferMarketDepthTarget = false});
    ASSERT_TRUE(waitUntil([&] { return depth.calls.contains(QStringLiteral("open:GOLD")); }));
    EXPECT_EQ(depth.calls, (QStringList{"close", "open:GOLD"}));
    // The quote's ask is 71252 and the depth's is 71253; the depth has priority while its board is
    // open.
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71253); // the open depth's best ask
    auto* board = find<OrderPlaceDepthBoard>("order_depth_board");
    ASSERT_NE(board, nullptr);
    // Folding the board ends the session and unfolding it starts it again, so a folded board holds
    // no subscription. The log is checked without waiting, as both take effect at once.
    board->setExpanded(false);
    board->setExpanded(true);
    EXPECT_EQ(depth.calls, (QStringList{"close", "open:GOLD", "close", "open:GOLD"}));

    // Whole prices have no decimals, other prices above 1 have two and a small one such as 0.05
    // has four. Zero means no price and becomes a dash.
    EXPECT_EQ(orderDepthPriceText(25), "25");
    EXPECT_EQ(orderDepthPriceText(25.5), "25.50");
    EXPECT_EQ(orderDepthPriceText(0.05), "0.0500");
    EXPECT_EQ(orderDepthPriceText(0), QStringLiteral("—"));
    // The depth's quantities are grouped in threes, unlike the margin figures with their
    // 12,34,567.
    EXPECT_EQ(orderDepthQuantityText(1234567), "1,234,567");
    EXPECT_EQ(orderDepthQuantityText(-2500), "-2,500");
    // Without data the bar is split in the middle. With data it is the bids' share of the total,
    // 300 / (300 + 100) = 75 percent, and with no bids it is 0.
    EXPECT_EQ(orderDepthBidPercent(std::nullopt), 50);
    EXPECT_EQ(orderDepthBidPercent(OrderDepthData{{{1, 300}}, {{2, 100}}}), 75);
    EXPECT_EQ(orderDepthBidPercent(OrderDepthData{{}, {{2, 50}}}), 0);
}

TEST_F(OrderDialogTest, ScreenshotsInBothThemes) {
    const test::GalleryShots shots;
    // Each round builds a new window in its theme and saves two pictures: the limit ticket first,
    // then the same ticket under the success card.
    for (bool theme : {false, true}) {
        CommonOrderDialog* dialog = reopenLimitTicket(theme);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(shots.save(window.get(),
                               theme ? QStringLiteral("order_dialog_dark") : QStringLiteral("order_dialog_light")));
        OrderResultDialog::showSuccess(
            window.get(),
            {.clientName = "alice", .isSell = false, .price = 71251.5, .quantity = 100, .symbol = "GOLD"});
        QApplication::processEvents();
        EXPECT_TRUE(shots.save(window.get(),
                               theme ? QStringLiteral("order_success_dark") : QStringLiteral("order_success_light")));
    }
}

// Tab goes round every control of the ticket top to bottom, Shift+Tab back; the stops
// follow what the ticket shows (the client picker for the staff, the price for a limit).
TEST_F(OrderDialogTest, TabReachesEveryControlInOrder) {
    struct Case {
        const char* name;
        bool client;
        const char* type;  // the order type tab chosen first, none for the market ticket
        QStringList stops; // from the place button, which has the keyboard once the ticket is open
    };
    const QStringList sides{"order_side_buy", "order_side_sell"};
    const QStringList types{"order_type_market", "order_type_limit", "order_type_stoploss"};
    const QStringList sizes{"order_quantity_input", "order_lot_input"};
    // The expected stops are put together from groups, so the differences stand out: the picker
    // comes between the sides and the types for staff, and the price field comes before the button
    // for limit and stop orders.
    const Case cases[] = {
        {"client, market", true, nullptr, sides + types + sizes + QStringList{"order_submit_button"}},
        {"client, limit", true, "order_type_limit",
         sides + types + sizes + QStringList{"order_price_input", "order_submit_button"}},
        {"staff, market", false, nullptr,
         sides + QStringList{"order_client_picker"} + types + sizes + QStringList{"order_submit_button"}},
        {"staff, stop loss", false, "order_type_stoploss",
         sides + QStringList{"order_client_picker"} + types + sizes +
             QStringList{"order_price_input", "order_submit_button"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clientSession = c.client;
        ASSERT_NE(open(), nullptr);
        if (c.type) {
            QTest::mouseClick(find<QAbstractButton>(c.type), Qt::LeftButton);
            QApplication::processEvents();
        }
        // The button receives the keyboard some time after opening or after a click on a tab, so
        // the count of Tab presses must not begin earlier.
        ASSERT_TRUE(waitUntil([&] { return focusedControl() == "order_submit_button"; }));
        QStringList forward;
        // As many presses as there are stops. The last one has to arrive at the place button
        // again, which proves that the round is closed and has no extra stop.
        for (int i = 0; i < c.stops.size(); ++i) {
            pressOnFocus(Qt::Key_Tab);
            forward << focusedControl();
        }
        EXPECT_EQ(forward, c.stops) << "Tab from the place button goes round once";
        QStringList back;
        // Here the stop is noted before the key is pressed and put at the front. Beginning with
        // the place button and walking backwards, the list ends up in the same order as forward.
        for (int i = 0; i < c.stops.size(); ++i) {
            back.prepend(focusedControl());
            pressOnFocus(Qt::Key_Backtab);
        }
        EXPECT_EQ(back, c.stops) << "Shift+Tab walks the same stops backwards";
        closeTicket();
    }
}

// Reached by Tab, the place button wears the theme's focus ring; focused by the ticket itself
// after a click, it wears none.
TEST_F(OrderDialogTest, ThePlaceButtonShowsItsFocusRingWhenTabbedTo) {
    clientSession = true;
    ASSERT_NE(open(), nullptr);
    auto* place = find<OrderPlaceButton>("order_submit_button");
    ASSERT_NE(place, nullptr);
    // Taken from the button's own theme, so the test does not depend on a particular colour.
    const QColor ring = ThemePalette::of(place).role(VisualRole::focus);
    // Draws the button into a picture and counts the pixels that match the ring's colour exactly;
    // blended edge pixels are not counted.
    const auto ringPixels = [&] {
        const QImage picture = place->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (QColor(picture.pixel(x, y)) == ring)
                    ++count;
        return count;
    };
    // Clicking a type tab makes the ticket hand the keyboard back to the button, which is the
    // focus without a ring.
    QTest::mouseClick(find<QAbstractButton>("order_type_limit"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return place->hasFocus(); }));
    const int clicked = ringPixels(); // the bar's own fill may share the ring's colour
    // Back and forth by keyboard returns to the same button, this time with Tab as the reason for
    // its focus.
    pressOnFocus(Qt::Key_Backtab);
    pressOnFocus(Qt::Key_Tab);
    ASSERT_TRUE(place->hasFocus());
    // The top and the bottom edge of a ring come to about twice the button's width in pixels, so
    // this margin cannot be reached by a partial mark. The last check allows less than one width.
    EXPECT_GT(ringPixels(), clicked + 2 * place->width()) << "a ring all round the bar once tabbed to";
    QTest::mouseClick(find<QAbstractButton>("order_type_market"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return place->hasFocus(); }));
    EXPECT_LT(ringPixels(), clicked + place->width()) << "none after a click again";
}

// Escape closes the innermost open thing: the client list first, then the ticket, whose state
// closes with it; from any control of the ticket.
TEST_F(OrderDialogTest, EscapeClosesTheListThenTheTicket) {
    // Both are locals and so end before TearDown destroys the window they refer to.
    Navigator navigator{window.get()};
    GlobalEscapeShortcut escape{window.get(), navigator};
    // Keyboard focus and shortcuts in Qt depend on the active window, which showing alone may not
    // settle.
    QApplication::setActiveWindow(window.get());
    struct Case {
        const char* name;
        bool client;
        const char* focus; // the control focused before Escape; the picker's list opens on it
    };
    const Case cases[] = {
        {"staff, the client list open", false, "order_client_picker"},
        {"staff, quantity", false, "order_quantity_input"},
        {"client, lot", true, "order_lot_input"},
        {"client, place button", true, "order_submit_button"},
        {"client, a type tab", true, "order_type_limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clientSession = c.client;
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return focusedControl() == "order_submit_button"; }));
        // Walks by Tab as a user would. Twelve presses are more than one full round of the ticket,
        // so a control that cannot be reached ends the loop and fails below.
        for (int i = 0; i < 12 && focusedControl() != c.focus; ++i)
            pressOnFocus(Qt::Key_Tab);
        ASSERT_EQ(focusedControl(), c.focus);
        if (focusedControl() == "order_client_picker") {
            auto* picker = find<OrderDialogClientDropdown>("order_client_picker");
            // The list can be opened usefully only when its names have arrived.
            ASSERT_TRUE(waitUntil([&] { return !picker->isLoading() && !picker->names().isEmpty(); }));
            pressOnFocus(Qt::Key_Return);
            ASSERT_TRUE(picker->dropdown()->isOpen()) << "Enter opens the list while no client is chosen";
            // The first Escape is used up by the list. The ticket and its state must both be
            // untouched before the next Escape is sent.
            pressOnFocus(Qt::Key_Escape);
            EXPECT_FALSE(picker->dropdown()->isOpen()) << "the list closes first";
            EXPECT_NE(CommonOrderDialog::current(window.get()), nullptr) << "the ticket stays";
            EXPECT_TRUE(dialogBloc.state().isOpen());
        }
        // For the picker this is the second Escape, for the other controls the first.
        pressOnFocus(Qt::Key_Escape);
        EXPECT_FALSE(dialogBloc.state().isOpen()) << "the ticket's state closes";
        EXPECT_TRUE(waitUntil([&] { return CommonOrderDialog::current(window.get()) == nullptr; }))
            << "the ticket closes";
        EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
        // Has nothing left to close when Escape worked; after a failed expectation it clears the
        // ticket away for the next case.
        closeTicket();
    }
}

// Enter places the order from every control once the ticket is valid, the price being typed
// included; the staff's Enter on the chosen client places it instead of opening the list again.
TEST_F(OrderDialogTest, EnterPlacesFromAnyControlOnceTheTicketIsValid) {
    {
        SCOPED_TRACE("staff choose the client by keyboard, then Enter");
        ASSERT_NE(open(), nullptr);
        auto* picker = find<OrderDialogClientDropdown>("order_client_picker");
        ASSERT_TRUE(waitUntil([&] { return !picker->isLoading() && !picker->names().isEmpty(); }));
        // Focused with Tab as the reason, to start from the same state as a user who arrived by
        // keyboard.
        picker->dropdown()->setFocus(Qt::TabFocusReason);
        pressOnFocus(Qt::Key_Return);
        ASSERT_TRUE(picker->dropdown()->isOpen());
        // Typed into the open list to narrow it to one name, which the following Enter then
        // chooses.
        typeOnFocus("alice");
        pressOnFocus(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return dialogBloc.state().clientProfileId == 7; }));
        ASSERT_TRUE(waitUntil([&] { return picker->dropdown()->hasFocus(); })) << "the field has the keyboard again";
        // The same key on the same control now does something else: with a client chosen it places
        // the order, where before it opened the list.
        pressOnFocus(Qt::Key_Return);
        EXPECT_FALSE(picker->dropdown()->isOpen()) << "the list does not open again";
        ASSERT_EQ(orders.sent.size(), 1) << "Enter placed the order";
        EXPECT_EQ(orders.sent[0].profileId, 7);
        closeTicket();
    }
    struct Case {
        const char* name;
        bool client;
        const char* type;  // order type tab, none for market
        const char* focus; // the control Enter is pressed on
        const char* typed; // typed over its text first, none to leave it
        bool places;
        double price; // the limit or stop price sent
    };
    // The cases cover a field, a tab and a price still being typed, and end with a ticket that
    // must not be sent because staff chose no client. A price of 0 in the table means that the
    // price is not checked.
    const Case cases[] = {
        {"quantity", true, nullptr, "order_quantity_input", "300", true, 0},
        {"lot", true, nullptr, "order_lot_input", nullptr, true, 0},
        {"a side tab", true, nullptr, "order_side_sell", nullptr, true, 0},
        {"a type tab", true, "order_type_limit", "order_type_stoploss", nullptr, true, 71252},
        {"the limit price being typed", true, "order_type_limit", "order_price_input", "1000", true, 1000},
        {"the stop price being typed", false, "order_type_stoploss", "order_price_input", "70000.5", true, 70000.5},
        {"staff without a client", false, nullptr, "order_quantity_input", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clientSession = c.client;
        // The fake keeps its orders across cases, and the check expects exactly one, or none, from
        // each.
        orders.sent.clear();
        ASSERT_NE(open(), nullptr);
        // A staff ticket that is expected to go through needs a client; the last case leaves him
        // out on purpose.
        if (!c.client && c.places)
            dialogBloc.add(UpdateClientNameEvent{QStringLiteral("alice"), 7});
        if (c.type) {
            QTest::mouseClick(find<QAbstractButton>(c.type), Qt::LeftButton);
            QApplication::processEvents();
        }
        ASSERT_TRUE(waitUntil([&] { return focusedControl() == "order_submit_button"; }));
        for (int i = 0; i < 12 && focusedControl() != c.focus; ++i)
            pressOnFocus(Qt::Key_Tab);
        ASSERT_EQ(focusedControl(), c.focus);
        if (c.typed) {
            // Typing has to replace the old text and not extend it: without the selection, "300"
            // would be added to the "100" already there.
            if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                edit->selectAll();
            typeOnFocus(c.typed);
        }
        pressOnFocus(Qt::Key_Return);
        ASSERT_EQ(orders.sent.size(), c.places ? 1 : 0);
        // A limit order carries its price in price and a stop order in stopPrice, so whichever is
        // filled is compared.
        if (c.places && c.price > 0) {
            EXPECT_DOUBLE_EQ(orders.sent[0].price.value_or(orders.sent[0].stopPrice.value_or(0)), c.price);
        }
        if (c.places && QString::fromLatin1(c.focus) == "order_quantity_input") {
            EXPECT_DOUBLE_EQ(orders.sent[0].volume, 300);
        }
        closeTicket();
    }
}

// The place button quotes the price that a press sends: the one being typed, over live ticks.
TEST_F(OrderDialogTest, ThePlaceButtonQuotesThePriceBeingTyped) {
    clientSession = true;
    ASSERT_NE(open(true), nullptr);
    QTest::mouseClick(find<QAbstractButton>("order_type_limit"), Qt::LeftButton);
    QApplication::processEvents();
    auto* place = find<OrderPlaceButton>("order_submit_button");
    QLineEdit* price = input("order_price_input");
    ASSERT_TRUE(place && price);
    // A sell starts its limit at the bid, 71250. A whole price is quoted without decimals, while
    // 72100.5 appears further down as 72100.50.
    EXPECT_EQ(place->accessibleName(), "Sell 100 Gold @ 71250");
    price->setFocus();
    price->selectAll();
    // Nothing is committed here: no Enter and no change of focus. The button must follow the text
    // as it is typed.
    QTest::keyClicks(price, "72100");
    EXPECT_EQ(place->accessibleName(), "Sell 100 Gold @ 72100");
    EXPECT_EQ(place->text(), "Sell 100 Gold @ 72100");
    market.setAsk(72500); // a tick while typing
    EXPECT_EQ(place->accessibleName(), "Sell 100 Gold @ 72100");
    // Carries on from the text in the field, so the tick in between must not have touched the text
    // or the cursor.
    QTest::keyClicks(price, ".5");
    EXPECT_EQ(place->accessibleName(), "Sell 100 Gold @ 72100.50");
    // The click takes the price as it stands, without an Enter in the field first.
    QTest::mouseClick(place, Qt::LeftButton);
    ASSERT_EQ(orders.sent.size(), 1);
    EXPECT_DOUBLE_EQ(orders.sent[0].price.value_or(0), 72100.5) << "the quoted price is the one sent";
}

// The starting limit price is set with the switch itself: a price typed right after the click,
// before the event loop turned, stays (it used to be overwritten by the live price a turn later).
TEST_F(OrderDialogTest, APriceTypedRightAfterTheSwitchToLimitStays) {
    clientSession = true;
    // Whether a late update overwrites the text is a matter of timing, so the sequence is repeated
    // to give it many chances.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(open(), nullptr);
        QTest::mouseClick(find<QAbstractButton>("order_type_limit"), Qt::LeftButton);
        // The loop is deliberately not turned between the click and the typing; doing so would let
        // queued work finish first and hide what is tested.
        QLineEdit* price = input("order_price_input");
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, "1000");
        // Several turns, so that anything queued by the switch has run before the text is
        // compared.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        market.setAsk(71300 + round); // a live tick does not move a limit price either
        EXPECT_EQ(price->text(), "1000");
        QTest::mouseClick(find<QWidget>("order_submit_button"), Qt::LeftButton);
        ASSERT_FALSE(orders.sent.isEmpty());
        // The orders of all rounds pile up in the fake, so this round's order is the last one.
        EXPECT_DOUBLE_EQ(orders.sent.last().price.value_or(0), 1000);
        closeTicket();
    }
}

// The ticket fills the window and follows it when it shrinks, the place button in view and
// never under a warning toast; the margin figures read in full.
TEST_F(OrderDialogTest, TheTicketFollowsTheWindowAndKeepsThePlaceButtonInView) {
    wallet.freeMargin = 10000000; // a crore
    window->resize(1920, 1080);
    QApplication::processEvents();
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->tradeContext().has_value(); }));
    // At 71252 the order is worth 7,125,200,000 and five percent of it is 356,260,000, written
    // 35,62,60,000.00, a wider figure than the free margin beside it.
    dialogBloc.add(UpdateQuantityEvent{100000}); // a required margin in crores too
    // The same open ticket goes through all sizes, mostly shrinking but growing once, from 1280 to
    // 1366 pixels wide, so following in both directions is covered.
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(1366, 768), QSize(900, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->resize(size);
        QApplication::processEvents();
        QApplication::processEvents();
        const QRect inWindow(QPoint(0, 0), window->size());
        // Mapped into the window's coordinates, so that the ticket, the button and the window can
        // be compared directly.
        const QRect ticket(dialog->mapTo(window.get(), QPoint(0, 0)), dialog->size());
        EXPECT_TRUE(inWindow.contains(ticket));
        // Two pixels are allowed in each direction, one for the frame's line on either side.
        EXPECT_GE(ticket.width(), size.width() - 2) << "the ticket fills the window inside its frame's line";
        EXPECT_GE(ticket.height(), size.height() - 2);
        auto* place = find<OrderPlaceButton>("order_submit_button");
        const QRect button(place->mapTo(window.get(), QPoint(0, 0)), place->size());
        EXPECT_TRUE(inWindow.contains(button)) << "the place button is inside the window";
        // Lying inside the window is not enough: the region is empty when a widget is clipped away
        // or wholly covered.
        EXPECT_FALSE(place->visibleRegion().isEmpty()) << "and drawn";
        EXPECT_GE(place->height(), 48);

        auto* margin = find<TradeMarginStatsRow>("trade_margin_stats_row");
        EXPECT_EQ(margin->valueText(0), "1,00,00,000.00");
        // These two are the money amounts, free and required margin, and so the widest figures.
        // They are measured with the label's own font against the room inside it.
        for (int i : {0, 1}) {
            auto* value = margin->findChild<QLabel*>(QStringLiteral("margin_value_%1").arg(i));
            EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), value->contentsRect().width())
                << "figure " << i << " (" << value->text().toStdString() << ") shows whole";
        }

        // Takes away the warning from the previous size, so the toast measured below was placed
        // for this one.
        AppToast::dismiss(window.get());
        dialogBloc.add(UpdateClientNameEvent{}); // no client: Enter warns
        QTest::keyClick(dialog, Qt::Key_Return);
        QApplication::processEvents();
        QWidget* toast = AppToast::current(window.get());
        ASSERT_NE(toast, nullptr);
        // A toast over the button would stop the user from pressing it just after correcting what
        // the warning was about.
        EXPECT_FALSE(toast->geometry().intersects(button)) << "the warning leaves the place button free";
        EXPECT_TRUE(inWindow.contains(toast->geometry()));
    }
}

TEST_F(OrderDialogTest, EveryTextOfTheTicketReadsInBothThemes) {
    for (bool theme : {false, true}) {
        SCOPED_TRACE(theme ? "dark" : "light");
        CommonOrderDialog* dialog = reopenLimitTicket(theme);
        ASSERT_NE(dialog, nullptr);
        // The depth board paints its texts: below its 34 px header the side titles (20 px), the
        // column heads (24 px), five levels of 30 px, then the split bar, 6 px lower and 20 high,
        // whose "B 66%" and "34% S" are white on the two side fills.
        auto* board = find<OrderPlaceDepthBoard>("order_depth_board");
        ASSERT_NE(board, nullptr);
        // A folded board would not paint the levels and the bar, and the areas would lie on
        // something else.
        ASSERT_TRUE(board->isExpanded());
        // The board keeps 12 pixels free on each side, so a board 424 wide has 400 to share out,
        // 200 for each half and 264 for the bid part of the bar.
        const int half = (board->width() - 24) / 2;
        const int splitTop = 34 + 20 + 24 + 5 * 30 + 6;
        const int bidWidth = (board->width() - 24) * 66 / 100;
        // Turns an area given in the board's own coordinates into one of the window, which is what
        // the check works on.
        const auto inWindow = [&](const QString& name, const QRect& area) {
            return test::TextArea{name, QRect(board->mapTo(window.get(), area.topLeft()), area.size())};
        };
        const QList<test::TextArea> painted{
            inWindow("Bid (Buy)", QRect(12, 34, 70, 20)), inWindow("Ask (Sell)", QRect(12 + 2 * half - 70, 34, 70, 20)),
            inWindow("B 66%", QRect(14, splitTop + 2, 40, 16)),
            inWindow("34% S", QRect(12 + bidWidth + 2 + (board->width() - 24 - bidWidth) - 44, splitTop + 2, 40, 16))};
        EXPECT_TRUE(test::allTextsReadable(window.get(), dialog, painted));
    }
}

// The close button, the day's rise mark and the depth board's fold mark are glyphs of the
// shipped icon font: nothing on the ticket needs a symbol font the machine may lack.
TEST_F(OrderDialogTest, TheTicketDrawsNoSymbolThatNeedsAFontOfItsOwn) {
    depth.depth = OrderDepthData{{{71249, 300}}, {{71253, 100}}, 100, 71251};
    // A positive change is needed for the rise mark to be drawn at all; the fixture's quote has no
    // change of its own.
    market.value->liveQuotesBySymbol[QStringLiteral("GOLD")].change = 351;
    market.value->liveQuotesBySymbol[QStringLiteral("GOLD")].changePercent = 0.49;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The label may not exist yet, so it is looked up on each attempt and tested for null before
    // its visibility is asked.
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("order_change") && find<QLabel>("order_change")->isVisible(); }));
    ASSERT_NE(find<QLabel>("order_change_arrow"), nullptr);
    EXPECT_FALSE(find<QLabel>("order_change_arrow")->text().isEmpty()) << "the rise is marked";
    EXPECT_TRUE(test::drawsNoSymbolGlyph(dialog));
}

// Works the two entry fields by themselves, so their rules on typing, limits and reporting are
// checked without the bloc or the ticket around them.
TEST(OrderFields, TypingCommittingAndStepping) {
    // Before the window: a focused field commits once more when the window goes.
    QList<double> reported;
    QList<qint64> numbers;
    auto window = orderTestWindow({400, 200});
    auto* price = new OrderPriceField({.label = "Limit price",
                                       .value = 12.5,
                                       .step = 1,
                                       .decimals = 2,
                                       .onChanged = [&reported](double v) { reported.append(v); }},
                                      window.get());
    price->show();
    // The later checks depend on the input really having the focus, since a focused field treats
    // new values differently.
    QApplication::setActiveWindow(window.get());
    EXPECT_EQ(price->input()->text(), "12.5");
    EXPECT_EQ(price->format(13.0), "13");
    // One step down from the starting value: 12.5 - 1 = 11.5, reported at once without an Enter.
    QTest::keyClick(price->input(), Qt::Key_Down);
    EXPECT_EQ(price->input()->text(), "11.5");
    price->input()->setFocus();
    price->input()->clear();
    QTest::keyClick(price->input(), Qt::Key_Return); // empty commits 0
    EXPECT_EQ(price->input()->text(), "0");
    price->input()->clear();
    // A point is allowed while typing because a decimal may follow, but it is no number by itself.
    // Nothing is reported for it.
    QTest::keyClicks(price->input(), ".");
    QTest::keyClick(price->input(), Qt::Key_Return); // a point alone restores the value
    EXPECT_EQ(price->input()->text(), "0");
    price->input()->clear();
    // One more than the upper limit of 999,999,999, to which the commit cuts it down.
    QTest::keyClicks(price->input(), "1000000000");
    QTest::keyClick(price->input(), Qt::Key_Return);
    EXPECT_EQ(price->input()->text(), "999999999");
    // Three reports for the four commits and steps above: the lone point is missing, and clearing
    // the text from code reports nothing either.
    EXPECT_EQ(reported, (QList<double>{11.5, 0, 999'999'999}));
    // A value from outside must not overwrite what the user is typing, so it stays out of the text
    // while the field is focused.
    price->setValue(3); // while focused the typed text stays
    EXPECT_EQ(price->input()->text(), "999999999");

    auto* zeros = new OrderPriceField({.value = 0.5, .decimals = 2, .keepTrailingZeros = true}, window.get());
    EXPECT_EQ(zeros->input()->text(), "0.50");
    auto* whole = new OrderPriceField({.value = 2.5, .decimals = 0}, window.get());
    // With no decimals the half is rounded up, not to the even neighbour, which would be 2.
    EXPECT_EQ(whole->normalize(2.5), 3);

    // With liveUpdate the field can report while the user types, so the test looks at the last
    // report and not at the whole list.
    auto* qty = new OrderNumberField(
        {.value = 1, .min = 1, .liveUpdate = true, .onChanged = [&numbers](qint64 v) { numbers.append(v); }},
        window.get());
    qty->show();
    QTest::keyClick(qty->input(), Qt::Key_Down); // at the minimum it stays there
    EXPECT_EQ(qty->input()->text(), "1");
    qty->input()->setFocus();
    qty->input()->clear();
    QTest::keyClicks(qty->input(), "123456789012");
    EXPECT_EQ(qty->input()->text(), "1234567890"); // an 11th digit cannot be typed
    qty->input()->clear();
    // Zero may be typed although the minimum is 1; the Enter raises it to the minimum, and that is
    // the value reported last.
    QTest::keyClicks(qty->input(), "0");
    QTest::keyClick(qty->input(), Qt::Key_Return);
    EXPECT_EQ(qty->input()->text(), "1");
    EXPECT_EQ(numbers.last(), 1);
}

} // namespace
} // namespace brakenvale
