// Entering an order on the ticket: the keys that step prices and lots, the checks, the result card, the
// price field and the order fields' typing.
#include "tests/features/order_entry/order_dialog_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST_F(OrderDialogTest, ArrowKeysStepByTickAndLotsFollowQuantities) {
    wallet.tickSize = 0.5;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialogBloc.state().tickSize == 0.5; }));
    EXPECT_EQ(dialogBloc.state().lotSize, 100);
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71252); // a market buy takes the ask
    QLineEdit* quantity = input("order_quantity_input");
    QLineEdit* lot = input("order_lot_input");
    ASSERT_TRUE(quantity && lot);
    EXPECT_EQ(quantity->text(), "100");
    QTest::keyClick(quantity, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(dialogBloc.state().quantity, 101);
    EXPECT_EQ(quantity->text(), "101");
    EXPECT_EQ(lot->text(), "1.01");
    QTest::keyClick(lot, Qt::Key_Up); // one whole lot more
    QApplication::processEvents();
    EXPECT_EQ(dialogBloc.state().quantity, 200);
    quantity->setFocus();
    quantity->selectAll();
    QTest::keyClicks(quantity, "250x");
    EXPECT_EQ(quantity->text(), "250"); // letters are refused
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(dialogBloc.state().quantity, 250);
    EXPECT_DOUBLE_EQ(dialogBloc.state().lot, 2.5);
    EXPECT_EQ(lot->text(), "2.5");

    ASSERT_NE(input("order_price_input"), nullptr);
    EXPECT_FALSE(input("order_price_input")->isVisibleTo(window.get())); // no price field for a market order
    QTest::mouseClick(find<QAbstractButton>("order_type_limit"), Qt::LeftButton);
    QApplication::processEvents();
    QApplication::processEvents();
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
    market.setAsk(72000); // a limit ticket does not follow the market
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71240.25);
    EXPECT_EQ(find<QWidget>("order_submit_button")->accessibleName(), "Buy 250 Gold @ 71240.25");
}

// The Lot follows the Qty field as it is typed: an emptied Qty leaves the Lot empty, never the
// last lot, and a Qty typed again shows its lots.
TEST_F(OrderDialogTest, AnEmptiedQuantityLeavesTheLotEmpty) {
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialogBloc.state().lotSize == 100; }));
    QLineEdit* quantity = input("order_quantity_input");
    QLineEdit* lot = input("order_lot_input");
    ASSERT_TRUE(quantity && lot);
    EXPECT_EQ(lot->text(), "1");
    quantity->setFocus();
    quantity->selectAll();
    QTest::keyClick(quantity, Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_TRUE(quantity->text().isEmpty());
    EXPECT_TRUE(lot->text().isEmpty()) << "the Lot reads " << lot->text().toStdString();
    QTest::keyClicks(quantity, "300");
    QApplication::processEvents();
    EXPECT_EQ(lot->text(), "3");
}

TEST_F(OrderDialogTest, TheTickSizeIsAskedOncePerSymbol) {
    wallet.tickSize = 0; // the server has none either
    open();
    ASSERT_TRUE(waitUntil([&] { return wallet.contextCalls == 1; }));
    for (int i = 0; i < 200; ++i)
        market.setAsk(71252 + i); // every market change re-checks the sizes
    QApplication::processEvents();
    EXPECT_EQ(wallet.contextCalls, 1);
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71252 + 199); // the market ticket followed every change
    EXPECT_EQ(market.subscribed, QStringList{"GOLD"});
}

// A lot size changed on the server while the ticket is open reaches it when its window is active
// again: the ticket reads the symbol again and keeps one lot, now of the new size.
TEST_F(OrderDialogTest, TheWindowActiveAgainReadsTheSymbolsLotSizeAgain) {
    open();
    ASSERT_TRUE(waitUntil([&] { return wallet.contextCalls >= 1 && dialogBloc.state().lotSize == 100; }));
    const int before = wallet.contextCalls;
    wallet.serverLotSize = 10;
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(waitUntil([&] { return dialogBloc.state().lotSize == 10; }))
        << "read again: " << wallet.contextCalls - before;
    EXPECT_EQ(dialogBloc.state().quantity, 10);
    EXPECT_DOUBLE_EQ(dialogBloc.state().lot, 1);
    EXPECT_TRUE(find<QWidget>("order_submit_button")->accessibleName().startsWith("Buy 10 "));
}

TEST_F(OrderDialogTest, SideKeysChecksSubmissionAndResults) {
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_F2);
    EXPECT_TRUE(dialogBloc.state().isSell());
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71250); // a sell takes the bid
    QTest::keyClick(dialog, Qt::Key_Plus);
    EXPECT_FALSE(dialogBloc.state().isSell());

    QTest::keyClick(dialog, Qt::Key_Return); // no client chosen yet
    EXPECT_TRUE(orders.sent.isEmpty());
    auto* picker = find<OrderDialogClientDropdown>("order_client_picker");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !picker->names().isEmpty(); }));
    EXPECT_EQ(picker->names(), (QStringList{"alice", "Bob", "zed"}));
    picker->choose(QStringLiteral("All"));
    EXPECT_FALSE(dialogBloc.state().clientProfileId);
    picker->choose(QStringLiteral("BOB")); // any case finds the client; the text chosen is reported
    EXPECT_EQ(dialogBloc.state().clientProfileId, 5);

    orders.failWith = QStringLiteral("Validation failed: Insufficient margin (E42)");
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(orders.sent.size(), 1);
    EXPECT_EQ(orders.sent[0].profileId, 5);
    EXPECT_EQ(orders.sent[0].orderType, "MARKET");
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
    dialogBloc.add(UpdateQuantityEvent{250});
    auto* place = find<OrderPlaceButton>("order_submit_button");
    ASSERT_NE(place, nullptr);
    QTest::mouseClick(place, Qt::LeftButton);
    ASSERT_EQ(orders.sent.size(), 2);
    EXPECT_EQ(orders.sent[1].orderType, "SL");
    EXPECT_DOUBLE_EQ(orders.sent[1].volume, 250);
    EXPECT_FALSE(orders.sent[1].price);
    EXPECT_DOUBLE_EQ(orders.sent[1].stopPrice.value_or(0), 71252);
    auto* success = find<OrderResultDialog>("order_success_dialog");
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->title(), "Order Placed Successfully");
    EXPECT_EQ(success->details(), (QStringList{"Side: Buy", "Qty: 250", "Price: 71251.50", "Client: BOB"}));
    EXPECT_FALSE(dialogBloc.state().isOpen());
    ASSERT_TRUE(waitUntil([&] { return CommonOrderDialog::current(window.get()) == nullptr; }));
}

// A cleared or zero quantity is refused with a message, by Enter in the field and by the place
// button alike: it is never sent as an order of one unit.
TEST_F(OrderDialogTest, AClearedOrZeroQuantityIsRefusedWithAMessage) {
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialogBloc.add(UpdateClientNameEvent{"alice", 7});
    QApplication::processEvents();
    QLineEdit* quantity = input("order_quantity_input");
    ASSERT_NE(quantity, nullptr);
    const auto toast = [&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card ? card->options().message : QString();
    };
    for (const char* typed : {"", "0"}) {
        SCOPED_TRACE(typed);
        for (const bool byButton : {false, true}) {
            AppToast::dismiss(window.get());
            quantity->setFocus();
            quantity->selectAll();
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
    QTest::keyClicks(quantity, QStringLiteral("7"));
    QTest::keyClick(quantity, Qt::Key_Return);
    ASSERT_EQ(orders.sent.size(), 1);
    EXPECT_DOUBLE_EQ(orders.sent[0].volume, 7);
}

// A symbol the server says trades in whole lots only takes no part of one: the ticket says so
// before sending, keeps what was typed, and sends a whole number of lots.
TEST_F(OrderDialogTest, APartOfALotOnASymbolOfWholeLotsIsRefusedBeforeSending) {
    wallet.oddLot = false;
    ASSERT_NE(open(), nullptr);
    dialogBloc.add(UpdateClientNameEvent{"alice", 7});
    QApplication::processEvents();
    QLineEdit* quantity = input("order_quantity_input");
    ASSERT_NE(quantity, nullptr);
    const auto placeTyped = [&](const char* typed) {
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, QString::fromLatin1(typed));
        QTest::mouseClick(find<QWidget>("order_submit_button"), Qt::LeftButton);
        QApplication::processEvents();
    };
    placeTyped("150");
    ASSERT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().message ==
                           QStringLiteral("GOLD trades in whole lots only: enter a quantity in multiples of 100.");
    }));
    EXPECT_TRUE(orders.sent.isEmpty());
    EXPECT_EQ(quantity->text(), QStringLiteral("150"));
    placeTyped("200");
    ASSERT_TRUE(waitUntil([&] { return orders.sent.size() == 1; }));
    EXPECT_DOUBLE_EQ(orders.sent[0].volume, 200);
}

// The result card takes the mouse only on its own box: a click anywhere else reaches the page.
TEST_F(OrderDialogTest, TheResultCardLeavesThePageUnderItClickable) {
    auto* page = new QWidget(window.get());
    page->setGeometry(window->rect());
    page->show();
    OrderResultDialog* card = OrderResultDialog::showSuccess(
        window.get(), {.clientName = "alice", .isSell = false, .price = 71251.5, .quantity = 100, .symbol = "GOLD"});
    ASSERT_NE(card, nullptr);
    QApplication::processEvents();
    const QRect box = card->mask().boundingRect();
    ASSERT_FALSE(box.isEmpty());
    // What is under a point of the window (the window is larger than the offscreen screen).
    EXPECT_EQ(window->childAt(card->mapTo(window.get(), box.center())), card);
    EXPECT_EQ(window->childAt(QPoint(20, 20)), page);
    EXPECT_EQ(window->childAt(card->mapTo(window.get(), box.topLeft() - QPoint(8, 8))), page);
    QTest::mouseClick(card, Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(card->isVisible()) << "a click on the card itself does not close it";
    card->dismiss();
}

// A refusal's message is shown whole, wrapped to the card's width (the lost-answer messages are
// two sentences long); the card grows to hold it above the details, and a short one stays one line.
TEST_F(OrderDialogTest, TheResultCardShowsTheWholeMessageWrapped) {
    for (const QString& message : {QString(ApiType::kNothingDoneMessage), QString(ApiType::kOutcomeUnknownMessage)}) {
        SCOPED_TRACE(message.toStdString());
        OrderResultDialog* card = OrderResultDialog::showError(window.get(), QStringLiteral("BOB"), message);
        ASSERT_NE(card, nullptr);
        QApplication::processEvents();
        const QStringList lines = card->subtitleLines();
        EXPECT_GT(lines.size(), 1);
        EXPECT_EQ(lines.join(QString()), message);
        QFont font = card->font();
        font.setPixelSize(12);
        const QFontMetrics metrics(font);
        const QRect box = card->mask().boundingRect();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), box.width() - 32) << line.toStdString();
        OrderResultDialog* shortCard =
            OrderResultDialog::showError(window.get(), QStringLiteral("BOB"), QStringLiteral("Insufficient margin"));
        QApplication::processEvents();
        EXPECT_EQ(shortCard->subtitleLines(), QStringList{QStringLiteral("Insufficient margin")});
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
    const TradeMarketSnapshot priced = *market.value;
    TradeMarketSnapshot unpriced = priced;
    unpriced.liveQuotesBySymbol.clear();
    unpriced.items[0].close = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            market.value = c.priced ? priced : unpriced;
            ASSERT_NE(open(), nullptr);
            QTest::mouseClick(find<QAbstractButton>(c.type), Qt::LeftButton);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(dialogBloc.state().price > 0, c.priced);
            QPointer<QLineEdit> price = input("order_price_input");
            ASSERT_FALSE(price.isNull());
            QPointer<QWidget> field = price->parentWidget()->parentWidget();
            price->setFocus();
            price->selectAll();
            if (*c.typed)
                QTest::keyClicks(price, c.typed);
            else
                QTest::keyClick(price, Qt::Key_Backspace);
            if (c.enter)
                QTest::keyClick(price, Qt::Key_Return);
            else
                input("order_quantity_input")->setFocus();
            QApplication::processEvents();
            ASSERT_FALSE(price.isNull()) << "the input went with its own event";
            ASSERT_FALSE(field.isNull());
            EXPECT_EQ(input("order_price_input"), price.data());
            EXPECT_DOUBLE_EQ(dialogBloc.state().price, c.price);
            EXPECT_EQ(price->text(), *c.typed ? QString::fromLatin1(c.typed) : QStringLiteral("0"));
            closeTicket();
        }
    }
}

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
    QApplication::setActiveWindow(window.get());
    EXPECT_EQ(price->input()->text(), "12.5");
    EXPECT_EQ(price->format(13.0), "13");
    QTest::keyClick(price->input(), Qt::Key_Down);
    EXPECT_EQ(price->input()->text(), "11.5");
    price->input()->setFocus();
    price->input()->clear();
    QTest::keyClick(price->input(), Qt::Key_Return); // empty commits 0
    EXPECT_EQ(price->input()->text(), "0");
    price->input()->clear();
    QTest::keyClicks(price->input(), ".");
    QTest::keyClick(price->input(), Qt::Key_Return); // a point alone restores the value
    EXPECT_EQ(price->input()->text(), "0");
    price->input()->clear();
    QTest::keyClicks(price->input(), "1000000000");
    QTest::keyClick(price->input(), Qt::Key_Return);
    EXPECT_EQ(price->input()->text(), "999999999");
    EXPECT_EQ(reported, (QList<double>{11.5, 0, 999'999'999}));
    price->setValue(3); // while focused the typed text stays
    EXPECT_EQ(price->input()->text(), "999999999");

    auto* zeros = new OrderPriceField({.value = 0.5, .decimals = 2, .keepTrailingZeros = true}, window.get());
    EXPECT_EQ(zeros->input()->text(), "0.50");
    auto* whole = new OrderPriceField({.value = 2.5, .decimals = 0}, window.get());
    EXPECT_EQ(whole->normalize(2.5), 3);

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
    QTest::keyClicks(qty->input(), "0");
    QTest::keyClick(qty->input(), Qt::Key_Return);
    EXPECT_EQ(qty->input()->text(), "1");
    EXPECT_EQ(numbers.last(), 1);
}

} // namespace
} // namespace brakenvale
