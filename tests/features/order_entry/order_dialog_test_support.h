/*
 * Puts an order ticket into a shown window over in-memory fakes, so that tests can work it by
 * mouse and keyboard and then read what it asked for. The fakes are fixture members that the
 * ticket reaches through pointers in the services struct, so a test steers the ticket by changing
 * their fields. SetUp must run before open(), and the ticket and its window must be gone before
 * the fakes are.
 */
#pragma once

// The order ticket tests' fixture and its fake market, depth, orders and wallet.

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

using test::waitUntil;

// A shown window of a fixed size with its own theme.
inline std::unique_ptr<QWidget> orderTestWindow(QSize size, bool dark = false) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    (new ThemeController(dark))->attachTo(window.get());
    window->show();
    return window;
}

class FakeMarketFeed : public OrderMarketFeed {
public:
    std::optional<TradeMarketSnapshot> snapshot() const override { return value; }
    void keepSubscribed(const QStringList& symbols) override { subscribed = symbols; }
    // Needs a snapshot in value, which the fixture's SetUp provides. Only the ask moves: after
    // setAsk(71300) the quote still has bid 71250 and last 71251. Assigning value directly changes
    // the data without emitting changed().
    void setAsk(double ask) {
        value->liveQuotesBySymbol[QStringLiteral("GOLD")].ask = ask;
        Q_EMIT changed();
    }
    std::optional<TradeMarketSnapshot> value;
    QStringList subscribed;
};

// openSymbol alone decides whether the session is open. The depth is independent of it: data()
// returns whatever the test stored, before open() and after close() too. The calls list keeps the
// order of events, so opening GOLD and closing it leaves "open:GOLD", "close".
class FakeDepthSession : public OrderDepthSession {
public:
    bool isOpen() const override { return openSymbol.has_value(); }
    QString exchange() const override { return QStringLiteral("MCX"); }
    QString symbol() const override { return openSymbol.value_or(QString()); }
    std::optional<OrderDepthData> data() const override { return depth; }
    void open(const QString&, const QString& symbol) override {
        openSymbol = symbol;
        calls << QStringLiteral("open:") + symbol;
        Q_EMIT changed();
    }
    // Logs and signals even when nothing is open, so a needless close shows up in calls.
    void close() override {
        openSymbol.reset();
        calls << QStringLiteral("close");
        Q_EMIT changed();
    }
    std::optional<QString> openSymbol;
    std::optional<OrderDepthData> depth;
    QStringList calls;
};

class FakeOrders : public TradeOrderRepository {
public:
    QCoro::Task<Result<PlacedOrder>> placeOrder(PlaceOrderParams params) override {
        // Recorded before the failure check, so a refused order is counted in sent as well.
        sent.append(params);
        if (!failWith.isEmpty())
            co_return Failure(ServerFailure(QString(failWith)));
        // The lots and the price are fixed, whatever was asked: an order for 100 is still answered
        // with 250 at 71251.5. The failure text above stays in force for later orders until a test
        // empties it.
        co_return PlacedOrder{.symbol = params.symbol,
                              .orderType = params.orderType,
                              .lots = QStringLiteral("250"),
                              .rawPrice = QStringLiteral("71251.5")};
    }
    QList<PlaceOrderParams> sent;
    QString failWith;
};

class FakeWallet : public TradeWalletRepository {
public:
    QCoro::Task<Result<SymbolTradeContext>> getSymbolTradeContext(qint64 symbolId,
                                                                  std::optional<qint64> profileId) override {
        ++contextCalls;
        // Kept in step with contextCalls; a call without a profile adds an empty entry.
        contextProfiles.append(profileId);
        SymbolTradeContext c;
        c.symbolId = symbolId;
        c.symbol = QStringLiteral("GOLD");
        // With no serverLotSize the reply carries 100 but marks it as not given; with
        // serverLotSize 250 it carries 250, marked as given.
        c.lotSize = serverLotSize.value_or(100);
        c.lotSizeGiven = serverLotSize.has_value();
        c.oddLot = oddLot;
        c.tickSize = tickSize;
        // The test is whether a profile was named. With freeMarginOf holding {7: 500}, profile 7
        // gets 500, profile 8 gets 0 and a call without a profile gets freeMargin.
        c.marginSummary.freeMargin = profileId ? freeMarginOf.value(*profileId) : freeMargin;
        c.marginSettings = {.marginPct = 5, .marginPctEnabled = true};
        c.groupSymbol = {.type = QStringLiteral("LOT"), .breakUpLot = 10, .lotMax = 50};
        co_return c;
    }
    QCoro::Task<Result<MarginSummary>> getMarginSummary() override { co_return MarginSummary{}; }
    QCoro::Task<Result<WalletBalance>> getWalletBalance() override { co_return WalletBalance{}; }
    int contextCalls = 0;
    QList<std::optional<qint64>> contextProfiles;
    double tickSize = 0;
    std::optional<qint64> serverLotSize; // the lot size the reply names; none: the reply names none
    bool oddLot = true;                  // whether the symbol trades in parts of a lot
    double freeMargin = 1234567.8;
    QHash<qint64, double> freeMarginOf; // a client's, by profile id
};

// Four clients under two parents, out of name order and in mixed case; "Bob" and " bob " differ
// only by case and surrounding spaces.
inline QCoro::Task<Result<QList<TradeClientNode>>> dialogClients() {
    TradeClientNode master{"3", "master", "MASTER", {{"6", "zed", "CLIENT", {}}, {"5", "Bob", "CLIENT", {}}}};
    TradeClientNode broker{"4", "broker", "BROKER", {{"7", "alice", "CLIENT", {}}, {"8", " bob ", "CLIENT", {}}}};
    co_return QList<TradeClientNode>{master, broker};
}

// GOLD stands under two exchanges. The ticket is opened for MCX, so a lookup by symbol alone would
// meet the NSE row first.
inline QList<NetPosition> dialogPositions() {
    return {test::netPositionRow("1", "NSE", "GOLD", "", 5, 10),
            test::netPositionRow("2", "MCX", "GOLD", "Gold", -1500, 71000.5)};
}

class OrderDialogTest : public ::testing::Test {
protected:
    // Also run a second time by reopenLimitTicket. The window, market snapshot and positions are
    // then made anew, while the blocs and the fakes' logs, such as sent and calls, carry over.
    void SetUp() override {
        window = orderTestWindow({1280, 800}, dark);
        market.value = TradeMarketSnapshot{};
        MarketItem gold;
        gold.id = QStringLiteral("1");
        gold.exchange = QStringLiteral("MCX");
        gold.symbol = QStringLiteral("GOLD");
        gold.title = QStringLiteral("Gold");
        gold.symbolId = 1;
        gold.lotSize = 100;
        gold.open = 71000;
        gold.high = 71400;
        gold.close = 70900;
        gold.netChange = 12.5;
        gold.netChangePercent = 0.8;
        market.value->items = {gold};
        market.value->records = {{1, "MCX", "GOLD", "Gold", "100", ""}};
        MarketQuoteTick quote;
        quote.bid = 71250;
        quote.ask = 71252;
        quote.last = 71251;
        // Keyed by the symbol alone, the same key setAsk writes to.
        market.value->liveQuotesBySymbol.insert(QStringLiteral("GOLD"), quote);
        services.dialog = &dialogBloc;
        services.placement = &placement;
        services.orders = &orders;
        services.wallet = &wallet;
        services.market = &market;
        services.depth = &depth;
        // Reads the field at each call, so a test may switch clientSession after SetUp.
        services.isClientSession = [this] { return clientSession; };
        services.sessionUserName = [] { return QStringLiteral("admin"); };
        services.clients = [] { return dialogClients(); };
        positions.rows = dialogPositions();
        services.netPositions = &positions;
    }
    void TearDown() override {
        CommonDialog::closeAll(window.get());
        QApplication::processEvents();
        // Members are destroyed in reverse order of declaration, so without this reset the window
        // would outlive the fakes declared below it.
        window.reset();
    }
    CommonOrderDialog* open(bool sell = false) {
        if (sell)
            CommonOrderDialog::showSellOrder(window.get(), services, "MCX", std::nullopt, "GOLD", {.symbolId = 1});
        else
            CommonOrderDialog::showBuyOrder(window.get(), services, "MCX", std::nullopt, "GOLD", {.symbolId = 1});
        // Two turns of the event loop, so that work queued during the first gets its turn before
        // the ticket is looked up. The trade context may still be on its way; a test that needs it
        // has to wait for it.
        QApplication::processEvents();
        QApplication::processEvents();
        return CommonOrderDialog::current(window.get());
    }
    // The ticket opened again in the dark or light theme over a depth of five levels, for alice,
    // on Limit and ready to trade; nullptr when it is not.
    CommonOrderDialog* reopenLimitTicket(bool theme) {
        TearDown();
        // Must precede SetUp, which builds the window's theme from this field.
        dark = theme;
        SetUp();
        // Stored before open(), because assigning the field emits no changed() to tell a ticket
        // already shown.
        depth.depth =
            OrderDepthData{{{71249, 300}, {71248, 1000}, {71247, 450}}, {{71253, 100}, {71254, 800}}, 100, 71251};
        CommonOrderDialog* dialog = open();
        if (!dialog)
            return nullptr;
        // The client is set through the bloc, not the picker; 7 is alice's id in dialogClients().
        dialogBloc.add(UpdateClientNameEvent{"alice", 7});
        QTest::mouseClick(find<QAbstractButton>("order_type_limit"), Qt::LeftButton);
        if (!waitUntil([&] { return dialog->tradeContext().has_value(); })) {
            // ADD_FAILURE, because the ASSERT macros return without a value and so cannot be used
            // in a function that returns a pointer.
            ADD_FAILURE() << "the ticket never knows what it trades";
            return nullptr;
        }
        QApplication::processEvents();
        return dialog;
    }
    template <class T>
    T* find(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Looks for the line edit inside the named widget; findChild does not consider the widget
    // itself. Gives nullptr when either is absent.
    QLineEdit* input(const char* name) {
        auto* field = find<QWidget>(name);
        return field ? field->findChild<QLineEdit*>() : nullptr;
    }
    // The name of the ticket's control that has the keyboard: the nearest named one around the
    // focus widget.
    QString focusedControl() const {
        static const QStringList names{"order_side_buy",       "order_side_sell",   "order_client_picker",
                                       "order_type_market",    "order_type_limit",  "order_type_stoploss",
                                       "order_quantity_input", "order_lot_input",   "order_price_input",
                                       "order_submit_button",  "order_depth_header"};
        // Names outside the list do not stop the climb, so a line edit within order_price_input is
        // reported as order_price_input.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (names.contains(w->objectName()))
                return w->objectName();
        // Focus elsewhere gives the widget's class name, so a failed comparison shows where the
        // keyboard went.
        return QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                           : QStringLiteral("none");
    }
    // With nothing focused the key goes to the window itself.
    void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), key, modifiers);
        QApplication::processEvents();
    }
    // Needs a focused widget: there is no fallback to the window here.
    void typeOnFocus(const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text)); }
    // Closes the ticket and waits until it is gone (its removal is deferred).
    void closeTicket() {
        CommonDialog::closeAll(window.get());
        // Waits at most 200 times 10 ms, about two seconds, and stops as soon as the ticket is
        // gone.
        for (int i = 0; i < 200 && CommonOrderDialog::current(window.get()); ++i)
            QTest::qWait(10);
        ASSERT_EQ(CommonOrderDialog::current(window.get()), nullptr);
    }

    bool dark = false;
    bool clientSession = false;
    std::unique_ptr<QWidget> window;
    test::FakeNetPositionSource positions;
    FakeMarketFeed market;
    FakeDepthSession depth;
    FakeOrders orders;
    FakeWallet wallet;
    OrderDialogBloc dialogBloc;
    // Built from orders, which therefore has to stay declared above it.
    PlaceOrderBloc placement{PlaceOrder(orders)};
    OrderEntryServices services;
};

} // namespace brakenvale
