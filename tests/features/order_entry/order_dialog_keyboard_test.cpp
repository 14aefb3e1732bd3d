// The order ticket from the keyboard: Tab order, the focus ring, Escape and Enter, and a price typed
// while the ticket changes.
#include "tests/features/order_entry/order_dialog_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Tab goes round every control of the ticket top to bottom and then the market depth's header
// beside it, Shift+Tab back; the stops follow what the ticket shows (the client picker for the
// staff, the price for a limit).
TEST_F(OrderDialogTest, TabReachesEveryControlInOrder) {
    struct Case {
        const char* name;
        bool client;
        const char* type;  // the order type tab chosen first, none for the market ticket
        QStringList stops; // from the place button, which has the keyboard once the ticket is open
    };
    const QStringList sides{"order_depth_header", "order_side_buy", "order_side_sell"};
    const QStringList types{"order_type_market", "order_type_limit", "order_type_stoploss"};
    const QStringList sizes{"order_quantity_input", "order_lot_input"};
    const QStringList last{"order_submit_button"};
    const Case cases[] = {
        {"client, market", true, nullptr, sides + types + sizes + last},
        {"client, limit", true, "order_type_limit", sides + types + sizes + QStringList{"order_price_input"} + last},
        {"staff, market", false, nullptr, sides + QStringList{"order_client_picker"} + types + sizes + last},
        {"staff, stop loss", false, "order_type_stoploss",
         sides + QStringList{"order_client_picker"} + types + sizes + QStringList{"order_price_input"} + last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clientSession = c.client;
        ASSERT_NE(open(), nullptr);
        if (c.type) {
            QTest::mouseClick(find<QAbstractButton>(c.type), Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_TRUE(waitUntil([&] { return focusedControl() == "order_price_input"; }));
            pressOnFocus(Qt::Key_Tab);
        }
        ASSERT_TRUE(waitUntil([&] { return focusedControl() == "order_submit_button"; }));
        QStringList forward;
        for (int i = 0; i < c.stops.size(); ++i) {
            pressOnFocus(Qt::Key_Tab);
            forward << focusedControl();
        }
        EXPECT_EQ(forward, c.stops) << "Tab from the place button goes round once";
        QStringList back;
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
    const QColor ring = ThemePalette::of(place).role(VisualRole::focus);
    const auto ringPixels = [&] {
        const QImage picture = place->grab().toImage();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (QColor(picture.pixel(x, y)) == ring)
                    ++count;
        return count;
    };
    QTest::mouseClick(find<QAbstractButton>("order_side_sell"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return place->hasFocus(); }));
    const int clicked = ringPixels(); // the bar's own fill may share the ring's colour
    pressOnFocus(Qt::Key_Backtab);
    pressOnFocus(Qt::Key_Tab);
    ASSERT_TRUE(place->hasFocus());
    EXPECT_GT(ringPixels(), clicked + 2 * place->width()) << "a ring all round the bar once tabbed to";
    QTest::mouseClick(find<QAbstractButton>("order_side_buy"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return place->hasFocus(); }));
    EXPECT_LT(ringPixels(), clicked + place->width()) << "none after a click again";
}

// Escape closes the innermost open thing: the client list first, then the ticket, whose state
// closes with it; from any control of the ticket.
TEST_F(OrderDialogTest, EscapeClosesTheListThenTheTicket) {
    Navigator navigator{window.get()};
    GlobalEscapeShortcut escape{window.get(), navigator};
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
        for (int i = 0; i < 12 && focusedControl() != c.focus; ++i)
            pressOnFocus(Qt::Key_Tab);
        ASSERT_EQ(focusedControl(), c.focus);
        if (focusedControl() == "order_client_picker") {
            auto* picker = find<OrderDialogClientDropdown>("order_client_picker");
            ASSERT_TRUE(waitUntil([&] { return !picker->isLoading() && !picker->names().isEmpty(); }));
            pressOnFocus(Qt::Key_Return);
            ASSERT_TRUE(picker->dropdown()->isOpen()) << "Enter opens the list while no client is chosen";
            pressOnFocus(Qt::Key_Escape);
            EXPECT_FALSE(picker->dropdown()->isOpen()) << "the list closes first";
            EXPECT_NE(CommonOrderDialog::current(window.get()), nullptr) << "the ticket stays";
            EXPECT_TRUE(dialogBloc.state().isOpen());
        }
        pressOnFocus(Qt::Key_Escape);
        EXPECT_FALSE(dialogBloc.state().isOpen()) << "the ticket's state closes";
        EXPECT_TRUE(waitUntil([&] { return CommonOrderDialog::current(window.get()) == nullptr; }))
            << "the ticket closes";
        EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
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
        picker->dropdown()->setFocus(Qt::TabFocusReason);
        pressOnFocus(Qt::Key_Return);
        ASSERT_TRUE(picker->dropdown()->isOpen());
        typeOnFocus("alice");
        pressOnFocus(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return dialogBloc.state().clientProfileId == 7; }));
        ASSERT_TRUE(waitUntil([&] { return picker->dropdown()->hasFocus(); })) << "the field has the keyboard again";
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
        orders.sent.clear();
        ASSERT_NE(open(), nullptr);
        if (!c.client && c.places)
            dialogBloc.add(UpdateClientNameEvent{QStringLiteral("alice"), 7});
        if (c.type) {
            QTest::mouseClick(find<QAbstractButton>(c.type), Qt::LeftButton);
            QApplication::processEvents();
        }
        ASSERT_TRUE(
            waitUntil([&] { return focusedControl() == (c.type ? "order_price_input" : "order_submit_button"); }));
        for (int i = 0; i < 12 && focusedControl() != c.focus; ++i)
            pressOnFocus(Qt::Key_Tab);
        ASSERT_EQ(focusedControl(), c.focus);
        if (c.typed) {
            if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                edit->selectAll();
            typeOnFocus(c.typed);
        }
        pressOnFocus(Qt::Key_Return);
        ASSERT_EQ(orders.sent.size(), c.places ? 1 : 0);
        if (c.places && c.price > 0) {
            EXPECT_DOUBLE_EQ(orders.sent[0].price.value_or(orders.sent[0].stopPrice.value_or(0)), c.price);
        }
        if (c.places && QString::fromLatin1(c.focus) == "order_quantity_input") {
            EXPECT_DOUBLE_EQ(orders.sent[0].volume, 300);
        }
        closeTicket();
    }
}

// A type placed at a price, chosen by a click or from the keyboard, puts the caret in the price
// field with the starting price selected: what is typed next is the price, and Enter places the
// order at it, never at the pre-filled one.
TEST_F(OrderDialogTest, ChoosingAPricedTypePutsTheCaretInThePrice) {
    clientSession = true;
    struct Case {
        const char* name;
        const char* type;
        bool keyboard; // Tab to the tab and Space, else a click
        const char* typed;
        double price;
    };
    const Case cases[] = {
        {"limit by a click", "order_type_limit", false, "1000", 1000},
        {"limit from the keyboard", "order_type_limit", true, "1000", 1000},
        {"stop loss by a click", "order_type_stoploss", false, "80000", 80000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders.sent.clear();
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return focusedControl() == "order_submit_button"; }));
        if (c.keyboard) {
            for (int i = 0; i < 12 && focusedControl() != c.type; ++i)
                pressOnFocus(Qt::Key_Tab);
            ASSERT_EQ(focusedControl(), c.type);
            pressOnFocus(Qt::Key_Space);
        } else {
            QTest::mouseClick(find<QAbstractButton>(c.type), Qt::LeftButton);
            QApplication::processEvents();
        }
        ASSERT_TRUE(waitUntil([&] { return focusedControl() == "order_price_input"; }))
            << focusedControl().toStdString();
        QLineEdit* price = input("order_price_input");
        ASSERT_TRUE(price);
        EXPECT_GT(dialogBloc.state().price, 0) << "a starting price is there to be typed over";
        EXPECT_EQ(price->selectedText(), price->text());
        typeOnFocus(c.typed);
        pressOnFocus(Qt::Key_Return);
        ASSERT_EQ(orders.sent.size(), 1);
        EXPECT_DOUBLE_EQ(orders.sent[0].price.value_or(orders.sent[0].stopPrice.value_or(0)), c.price);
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
    EXPECT_EQ(place->accessibleName(), "Sell 100 Gold @ 71250");
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, "72100");
    EXPECT_EQ(place->accessibleName(), "Sell 100 Gold @ 72100");
    EXPECT_EQ(place->text(), "Sell 100 Gold @ 72100");
    market.setAsk(72500); // a tick while typing
    EXPECT_EQ(place->accessibleName(), "Sell 100 Gold @ 72100");
    QTest::keyClicks(price, ".5");
    EXPECT_EQ(place->accessibleName(), "Sell 100 Gold @ 72100.50");
    QTest::mouseClick(place, Qt::LeftButton);
    ASSERT_EQ(orders.sent.size(), 1);
    EXPECT_DOUBLE_EQ(orders.sent[0].price.value_or(0), 72100.5) << "the quoted price is the one sent";
}

// The starting limit price is set with the switch itself: a price typed right after the click,
// before the event loop turned, stays (it used to be overwritten by the live price a turn later).
TEST_F(OrderDialogTest, APriceTypedRightAfterTheSwitchToLimitStays) {
    clientSession = true;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(open(), nullptr);
        QTest::mouseClick(find<QAbstractButton>("order_type_limit"), Qt::LeftButton);
        QLineEdit* price = input("order_price_input");
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, "1000");
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        market.setAsk(71300 + round); // a live tick does not move a limit price either
        EXPECT_EQ(price->text(), "1000");
        QTest::mouseClick(find<QWidget>("order_submit_button"), Qt::LeftButton);
        ASSERT_FALSE(orders.sent.isEmpty());
        EXPECT_DOUBLE_EQ(orders.sent.last().price.value_or(0), 1000);
        closeTicket();
    }
}

} // namespace
} // namespace brakenvale
