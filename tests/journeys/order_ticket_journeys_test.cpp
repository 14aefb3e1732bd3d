// The order ticket as a trader meets it right after an order: the result card beside the page
// never takes a click meant for the page, a cleared quantity is refused rather than sent as one
// unit, a lot size edited in Symbol Settings is the ticket's lot, also for a ticket open while it
// changes, Escape in a chart window keeps its chart, and a contract's expiry follows the
// sandbox's day. Over a link that loses answers: an order whose outcome is not known is asked
// again by the same ticket and told as that order, and a new ticket for the same order is a new
// order.
#include "tests/journeys/journey_harness.h"
#include "tests/journeys/lossy_link_journey.h"
#include "tests/journeys/role_journey.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

const QString kTicketGold = QStringLiteral("GOLD");
const QString kTicketSilver = QStringLiteral("SILVER");

class OrderTicketJourney : public JourneyTest {
protected:
    sandbox::TradingEngine& trading() { return *sandbox::TradingEngine::of(sandbox()); }
    qsizetype clientOrders() {
        return trading().orders(int(sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id)).size();
    }

    // The client's ticket for the symbol from its market watch row's menu, once it shows the
    // symbol's limits.
    void openTicketFor(const QString& symbol) {
        ASSERT_TRUE(openRowMenu(symbol));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Place Order")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("common_order_dialog"))) << "the order ticket opens";
        ASSERT_TRUE(waitUntil([&] {
            auto* maxLot = visibleNamedAs<QLabel>(QStringLiteral("margin_value_3"));
            return maxLot && maxLot->text() != QLatin1String("...") && maxLot->text() != QLatin1String("0");
        })) << "the ticket shows the symbol's limits";
    }

    QWidget* enabledPlaceButton() {
        QWidget* place = nullptr;
        waitUntil([&] {
            place = visibleNamed(QStringLiteral("order_submit_button"));
            return place && place->isEnabled() && place->accessibleName().contains(QLatin1String(" @ "));
        });
        return place;
    }
};

// Right after a Gold order, while its result card still shows, a click on Silver's row selects
// Silver and F1 opens a Silver ticket: nothing of the result covers the page.
TEST_F(OrderTicketJourney, TheResultCardNeverTakesAClickMeantForThePageUnderIt) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    QWidget* place = enabledPlaceButton();
    ASSERT_TRUE(place);
    click(place);
    QWidget* result = waitForNamed(QStringLiteral("order_success_dialog"));
    ASSERT_TRUE(result) << "the order is placed (toast: " << toastText().toStdString() << ")";
    ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }));

    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kTicketSilver, &row));
    QAbstractItemView* table = marketWatchTable();
    // The click fails naming the result card when the card lies over Silver's row.
    ASSERT_TRUE(clickCell(table, row, QStringLiteral("SYMBOL")));
    pressKey(Qt::Key_F1);
    QWidget* ticket = waitForNamed(QStringLiteral("common_order_dialog"));
    ASSERT_TRUE(ticket) << "F1 opens the ticket of the selected row";
    // The place button names the ticket's symbol ("Buy 30 SILVER @ ...").
    QWidget* silverPlace = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        silverPlace = visibleNamed(QStringLiteral("order_submit_button"), ticket);
        return silverPlace && silverPlace->accessibleName().contains(kTicketSilver, Qt::CaseInsensitive);
    })) << "for Silver, the row clicked: "
        << (silverPlace ? silverPlace->accessibleName().toStdString() : "no place button");
}

// The keys a trader reads on the shortcut card are the keys the market watch and the ticket
// answer: F2 ("Sell F2/-") opens a sell ticket of the selected row. On the ticket the keyboard
// goes from a priced order type to its price: Space on "Limit" leaves the focus on the limit
// price, and the next Tab reaches the place button.
TEST_F(OrderTicketJourney, TheTradingKeysAreTheShortcutCardsAndTheTicketsTabOrderReachesThePrice) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("Tools"), QStringLiteral("ShortCuts")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Short Cuts")));
    ASSERT_TRUE(waitForText(QStringLiteral("F2/-"), topDialog()));
    EXPECT_TRUE(showsText(QStringLiteral("Sell"), topDialog()));
    ASSERT_TRUE(closeTopDialog());

    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kTicketSilver, &row));
    ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
    pressKey(Qt::Key_F2);
    QWidget* ticket = waitForNamed(QStringLiteral("common_order_dialog"));
    ASSERT_TRUE(ticket) << "F2 opens the ticket of the selected row";
    QWidget* place = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        place = visibleNamed(QStringLiteral("order_submit_button"), ticket);
        return place && place->accessibleName().startsWith(QLatin1String("Sell "));
    })) << "a sell ticket, as the card says: "
        << (place ? place->accessibleName().toStdString() : "no place button");

    const auto tabTo = [&](const QString& name) {
        for (int i = 0; i < 20 && !focusName().contains(name); ++i)
            pressKey(Qt::Key_Tab);
        return focusName().contains(name);
    };
    ASSERT_TRUE(tabTo(QStringLiteral("order_type_limit"))) << focusName().toStdString();
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitForNamed(QStringLiteral("order_price_input"), ticket));
    EXPECT_TRUE(waitUntil([&] { return focusName().contains(QStringLiteral("order_price_input")); }))
        << "Space on Limit leaves the keyboard on the price: " << focusName().toStdString();
    pressKey(Qt::Key_Tab);
    EXPECT_TRUE(focusName().contains(QStringLiteral("order_submit_button"))) << focusName().toStdString();
}

// A click on Limit puts the caret in the price: the price typed next, with nothing clicked in
// between, and Enter place the order at that price, which rests far under the market (the
// pre-filled market price would have filled).
TEST_F(OrderTicketJourney, AClickOnLimitTakesTheTypedPriceToTheOrder) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    const qsizetype before = clientOrders();
    ASSERT_TRUE(enabledPlaceButton());
    click(waitForNamed(QStringLiteral("order_type_limit")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("order_price_input")));
    EXPECT_TRUE(waitUntil([&] { return focusName().contains(QStringLiteral("order_price_input")); }))
        << "the caret is in the price: " << focusName().toStdString();
    typeKeys(QStringLiteral("1000"));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return clientOrders() > before; })) << toastText().toStdString();
    const sandbox::EngineOrder booked =
        trading().orders(int(sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id)).last();
    EXPECT_DOUBLE_EQ(booked.price, 1000);
    EXPECT_EQ(booked.status, sandbox::EngineOrderStatus::pending) << "the order rests at the typed price";
}

// A cleared quantity, or 0, placed by Enter or by the place button, is refused with a message and
// nothing reaches the server; the ticket stays open.
TEST_F(OrderTicketJourney, AnEmptyOrZeroQuantityIsRefusedNotPlacedAsOneUnit) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    const qsizetype before = clientOrders();
    ASSERT_TRUE(enabledPlaceButton());
    auto* required = visibleNamedAs<QLabel>(QStringLiteral("margin_value_1"));
    ASSERT_TRUE(required);
    const QString marginOfOneLot = required->text();
    for (const QString& typed : {QString(), QStringLiteral("0")}) {
        SCOPED_TRACE(typed.toStdString());
        ASSERT_TRUE(typeInto(QStringLiteral("order_quantity_input"), typed));
        // A cleared field: the ticket reads no quantity, and no margin for it.
        if (typed.isEmpty()) {
            QWidget* caption = visibleNamed(QStringLiteral("order_submit_button"));
            ASSERT_TRUE(caption);
            EXPECT_TRUE(caption->accessibleName().startsWith(QLatin1String("Buy 0 ")))
                << caption->accessibleName().toStdString();
            if (QString(marginOfOneLot).remove(u',').toDouble() > 0) {
                EXPECT_NE(required->text(), marginOfOneLot) << "the margin of the last quantity stays";
            }
        }
        pressKey(Qt::Key_Return);
        EXPECT_TRUE(waitForToast(QStringLiteral("Enter a valid quantity.")));
        EXPECT_TRUE(visibleNamed(QStringLiteral("common_order_dialog"))) << "the ticket stays";
        QWidget* place = visibleNamed(QStringLiteral("order_submit_button"));
        ASSERT_TRUE(place);
        click(place);
        EXPECT_TRUE(waitForToast(QStringLiteral("Enter a valid quantity.")));
        EXPECT_FALSE(visibleNamed(QStringLiteral("order_success_dialog")));
    }
    EXPECT_EQ(clientOrders(), before) << "no order was sent";
}

// The lot stepper as a trader types into it: every digit of "11" stays and a letter among them is
// refused, the quantity follows at Gold's lot of 100, Up steps one lot, and the order the sandbox
// books is the 12 lots the field shows.
TEST_F(OrderTicketJourney, TheLotSteppersTypedAndSteppedLotsAreTheOrdersLots) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    const qsizetype before = clientOrders();
    ASSERT_TRUE(enabledPlaceButton());
    ASSERT_TRUE(typeInto(QStringLiteral("order_lot_input"), QStringLiteral("1a1")));
    EXPECT_EQ(fieldText(QStringLiteral("order_lot_input")), QStringLiteral("11"));
    EXPECT_TRUE(focusName().contains(QStringLiteral("order_lot_input"))) << focusName().toStdString();
    EXPECT_TRUE(waitUntil([&] { return fieldText(QStringLiteral("order_quantity_input")) == u"1100"; }))
        << fieldText(QStringLiteral("order_quantity_input")).toStdString();
    pressKey(Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return fieldText(QStringLiteral("order_lot_input")).startsWith(u"12"); }))
        << fieldText(QStringLiteral("order_lot_input")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return fieldText(QStringLiteral("order_quantity_input")) == u"1200"; }))
        << fieldText(QStringLiteral("order_quantity_input")).toStdString();
    QWidget* place = enabledPlaceButton();
    ASSERT_TRUE(place);
    click(place);
    ASSERT_TRUE(waitUntil([&] { return clientOrders() > before; })) << toastText().toStdString();
    const sandbox::EngineOrder booked =
        trading().orders(int(sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id)).last();
    EXPECT_EQ(booked.lots, 12);
    EXPECT_EQ(booked.quantity, 1200);
}

// A fresh sandbox's contracts expire after the day it starts on: Gold's market watch row and its
// Symbol Info show the end of the sandbox's month, never a day already past.
TEST_F(OrderTicketJourney, AContractsExpiryIsTheEndOfTheSandboxsMonth) {
    const QString expiry =
        sandbox::catalogueMonthEnd(sandbox::catalogueTradingDay()).toString(QStringLiteral("dd/MM/yy"));
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kTicketGold, &row));
    const int column = int(tableHeader(marketWatchTable()).indexOf(QStringLiteral("Expiry")));
    ASSERT_GE(column, 0);
    EXPECT_EQ(tableRows(marketWatchTable()).value(row).value(column), expiry);
    ASSERT_TRUE(openRowMenu(kTicketGold));
    ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Symbol Info")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Symbol Info")));
    EXPECT_TRUE(waitForText(expiry, dialogTitled(QStringLiteral("Symbol Info"))));
    pressKey(Qt::Key_Escape);
}

// The super administrator edits Gold's lot size from 100 to 10 in Symbol Settings; its expiry
// (28/12/26) is as an earlier edit left it on the server. The client's market watch row shows the
// expiry, and its ticket offers one lot of 10 and places an order of 10.
TEST_F(OrderTicketJourney, ASymbolMasterEditReachesTheMarketWatchAndTheTicket) {
    sandbox::SymbolSettingsDesk* desk = sandbox::symbolSettingsDesk(sandbox());
    desk->edits[1].insert(QStringLiteral("expiry_date"), QStringLiteral("2026-12-28"));
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Symbol Settings")}));
    QWidget* exchange = waitForNamed(QStringLiteral("symbolSettingsExchange"));
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    ASSERT_TRUE(typeInto(QStringLiteral("symbolSettingsSearchEdit"), QStringLiteral("gold")));
    const auto cellOf = [&](int row, const QString& title) {
        const int c = int(tableHeader(pageTable()).indexOf(title));
        return c < 0 ? QString() : tableRows(pageTable()).value(row).value(c);
    };
    ASSERT_TRUE(waitUntil([&] {
        return tableRows(pageTable()).size() == 1 && cellOf(0, QStringLiteral("TRADING SYMBOL")) == kTicketGold;
    })) << "the search keeps Gold alone";
    ASSERT_TRUE(clickLinkCell(pageTable(), 0, QStringLiteral("ACTION"),
                              [&] { return dialogTitles().contains(QStringLiteral("Symbol Edit - GOLD")); }));
    QWidget* edit = topDialog();
    // The lot size takes the digits typed and none of the letters.
    ASSERT_TRUE(typeInto(QStringLiteral("symbolEditLotSizeEdit"), QStringLiteral("1x0"), edit));
    EXPECT_EQ(fieldText(QStringLiteral("symbolEditLotSizeEdit"), edit), QStringLiteral("10"));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), edit));
    ASSERT_TRUE(waitForToast(QStringLiteral("Symbol settings updated.")));
    ASSERT_TRUE(waitUntil([&] { return cellOf(0, QStringLiteral("LOT SIZE")) == u"10"; }))
        << "the list shows the saved lot size";
    EXPECT_EQ(desk->edits[1].value(QStringLiteral("lot_size")).toInt(), 10) << "the server holds the new lot size";
    // The fields nobody touched stay as they were: GOLD's blank size and its auto tick size off.
    EXPECT_FALSE(desk->edits[1].value(QStringLiteral("auto_tick_size")).toBool());
    EXPECT_FALSE(desk->edits[1].contains(QStringLiteral("tick_size")));
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(QStringLiteral("client")));
    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kTicketGold, &row));
    const QStringList header = tableHeader(marketWatchTable());
    const int expiry = int(header.indexOf(QStringLiteral("Expiry")));
    ASSERT_GE(expiry, 0) << header.join(u'|').toStdString();
    EXPECT_EQ(tableRows(marketWatchTable()).value(row).value(expiry), QStringLiteral("28/12/26"));
    openTicketFor(kTicketGold);
    QWidget* place = enabledPlaceButton();
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->accessibleName().startsWith(QStringLiteral("Buy 10 "))) << place->accessibleName().toStdString();
    // The order placed from that ticket is one lot of the new size.
    const qsizetype before = clientOrders();
    click(place);
    ASSERT_TRUE(waitForNamed(QStringLiteral("order_success_dialog")))
        << "the order is placed (toast: " << toastText().toStdString() << ")";
    ASSERT_TRUE(waitUntil([&] { return clientOrders() == before + 1; }));
    const auto orders = trading().orders(int(sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id));
    EXPECT_EQ(orders.last().quantity, 10);
}

// Gold's lot size is changed on the server from 100 to 10 while the client's ticket is open on one
// lot of 100. Place reads the symbol again first: the ticket takes the lot of 10 and says so, and
// nothing is sent; the next Place books one lot of 10, never 100 units read as ten lots.
TEST_F(OrderTicketJourney, ALotSizeChangedWhileTheTicketIsOpenIsTakenBeforeTheOrderGoes) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    QWidget* place = enabledPlaceButton();
    ASSERT_TRUE(place);
    ASSERT_TRUE(place->accessibleName().startsWith(QStringLiteral("Buy 100 ")))
        << place->accessibleName().toStdString();
    // Another user's edit, as the symbol settings' save leaves it on the server.
    sandbox::symbolSettingsDesk(sandbox())->edits[1].insert(QStringLiteral("lot_size"), 10);
    const qsizetype before = clientOrders();
    click(place);
    EXPECT_TRUE(
        waitForToast(QStringLiteral("The lot size of GOLD is now 10. Check the quantity and place the order again.")));
    EXPECT_TRUE(waitUntil([&] { return fieldText(QStringLiteral("order_quantity_input")) == u"10"; }))
        << fieldText(QStringLiteral("order_quantity_input")).toStdString();
    EXPECT_TRUE(fieldText(QStringLiteral("order_lot_input")).startsWith(u'1'))
        << fieldText(QStringLiteral("order_lot_input")).toStdString();
    place = enabledPlaceButton();
    ASSERT_TRUE(place);
    EXPECT_TRUE(place->accessibleName().startsWith(QStringLiteral("Buy 10 "))) << place->accessibleName().toStdString();
    EXPECT_EQ(clientOrders(), before) << "nothing was sent at the old lot size";
    click(place);
    ASSERT_TRUE(waitForNamed(QStringLiteral("order_success_dialog")))
        << "the order is placed (toast: " << toastText().toStdString() << ")";
    ASSERT_TRUE(waitUntil([&] { return clientOrders() == before + 1; }));
    const sandbox::EngineOrder booked =
        trading().orders(int(sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id)).last();
    EXPECT_EQ(booked.quantity, 10);
    EXPECT_EQ(booked.lots, 1);
}

// Gold trades in whole lots only, and the client holds 150 units of it, booked before. Its sell
// ticket of 150 closes the position: the whole-lot rule keeps no part of a lot that only closes
// from the market, while a buy of 150, which adds, is still refused before sending.
TEST_F(OrderTicketJourney, APartOfALotThatOnlyClosesThePositionIsPlaced) {
    const int client = int(sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id);
    sandbox::EngineOrder held;
    held.profileId = client;
    held.symbol = kTicketGold;
    held.side = sandbox::EngineOrderSide::buy;
    held.quantity = 150;
    held.executionPrice = trading().quote(kTicketGold).value_or(sandbox::EngineQuote{}).ask;
    held.filledAt = trading().currentTime();
    ASSERT_TRUE(trading().book(held, false).ok());
    ASSERT_FALSE(trading().oddLotAllowed(1)) << "MCX trades in whole lots";

    ASSERT_TRUE(signIn(QStringLiteral("client")));
    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kTicketGold, &row));
    ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
    pressKey(Qt::Key_F2);
    QWidget* ticket = waitForNamed(QStringLiteral("common_order_dialog"));
    ASSERT_TRUE(ticket);
    ASSERT_TRUE(waitForText(QStringLiteral("150 BUY"), ticket)) << "the ticket shows the open position";
    ASSERT_TRUE(typeInto(QStringLiteral("order_quantity_input"), QStringLiteral("150")));
    QWidget* place = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        place = visibleNamed(QStringLiteral("order_submit_button"), ticket);
        return place && place->isEnabled() && place->accessibleName().startsWith(QLatin1String("Sell 150 "));
    })) << (place ? place->accessibleName().toStdString() : "no place button");
    click(place);
    ASSERT_TRUE(waitForNamed(QStringLiteral("order_success_dialog")))
        << "the close is placed (toast: " << toastText().toStdString() << ")";
    EXPECT_EQ(trading().position(client, 1)->netQuantity, 0);

    openTicketFor(kTicketGold);
    ASSERT_TRUE(typeInto(QStringLiteral("order_quantity_input"), QStringLiteral("150")));
    const qsizetype before = clientOrders();
    place = enabledPlaceButton();
    ASSERT_TRUE(place);
    click(place);
    EXPECT_TRUE(waitForToast(QStringLiteral("GOLD trades in whole lots only: enter a quantity in multiples of 100.")));
    EXPECT_EQ(clientOrders(), before) << "a part of a lot that adds is not sent";
}

// Escape in a chart window closes nothing of its chart: the chart stays on show.
TEST_F(OrderTicketJourney, EscapeInAChartWindowKeepsTheChart) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openRowMenu(kTicketGold));
    ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("View Chart")));
    const auto chartPanelOf = [](QWidget* window) -> QWidget* {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->inherits("brakenvale::CalyxoChartPanel") && w->isVisible())
                return w;
        return nullptr;
    };
    QWidget* chartWindow = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : otherWindows())
                if (chartPanelOf(w))
                    return (chartWindow = w) != nullptr;
            return false;
        },
        20s))
        << "a chart window opens";
    click(chartPanelOf(chartWindow));
    ASSERT_EQ(QApplication::activeWindow(), chartWindow) << "the keys go to the chart window";
    for (int press = 0; press < 2; ++press)
        pressKey(Qt::Key_Escape);
    EXPECT_TRUE(chartPanelOf(chartWindow)) << "the chart stays in its window";
    EXPECT_FALSE(showsText(QStringLiteral("This page is not available yet."), chartWindow));
}

// A click on the ticket's title closes it, as its close button does, and places nothing.
TEST_F(OrderTicketJourney, AClickOnTheTitleClosesTheTicket) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    const qsizetype before = clientOrders();
    QWidget* title = visibleNamed(QStringLiteral("order_title"));
    ASSERT_TRUE(title);
    click(title);
    EXPECT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); })) << "the ticket closes";
    EXPECT_EQ(clientOrders(), before);
}

class OrderTicketJourneyOverALossyLink : public OverALossyLink<OrderTicketJourney> {
protected:
    // Place pressed on the open ticket with the order's answer and the look-up of its outcome
    // lost: the ticket says it is not known and stays open.
    void placeWithTheAnswerLost() {
        link->dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"));
        // Twice: the transport asks a look-up again once when its kept-alive connection closes.
        link->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        QWidget* place = enabledPlaceButton();
        ASSERT_TRUE(place);
        click(place);
        QWidget* card = waitForNamed(QStringLiteral("order_error_dialog"));
        ASSERT_TRUE(card) << "the ticket answers (toast: " << toastText().toStdString() << ")";
        EXPECT_TRUE(card->accessibleName().contains(QLatin1String("is not known")))
            << card->accessibleName().toStdString();
        EXPECT_TRUE(visibleNamed(QStringLiteral("common_order_dialog"))) << "the ticket stays open";
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("order_error_dialog")); }));
        link->clearDrops();
    }

    // The result card of the next Place, once it shows.
    QString placeAndReadTheCard() {
        QWidget* place = enabledPlaceButton();
        if (!place)
            return QStringLiteral("no place button");
        click(place);
        QWidget* card = nullptr;
        waitUntil([&] {
            return (card = visibleNamed(QStringLiteral("order_success_dialog"))) ||
                   (card = visibleNamed(QStringLiteral("order_error_dialog")));
        });
        return card ? card->accessibleName() : QStringLiteral("no result card");
    }
};

// The program's files may grow no further, as on a full disk, from before the sign-in on: what
// the session saves is not kept, but it answers from memory, so the market watch shows its
// prices, the client's ticket is a client's (no client picker) with the day's figures, and the
// window says what is not being kept.
class OrderTicketJourneyOnAFullDisk : public OrderTicketJourney {
protected:
    void TearDown() override {
        if (m_capped) {
            ::setrlimit(RLIMIT_FSIZE, &m_before);
            std::signal(SIGXFSZ, m_previousSignal);
        }
        OrderTicketJourney::TearDown();
    }
    void fillTheDisk() {
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &m_before), 0);
        m_previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = m_before;
        capped.rlim_cur = 1;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
        m_capped = true;
    }

private:
    rlimit m_before{};
    void (*m_previousSignal)(int) = SIG_DFL;
    bool m_capped = false;
};

TEST_F(OrderTicketJourneyOnAFullDisk, TheWatchAndTheClientsTicketWorkFromMemoryAndTheWindowSaysWhatIsNotKept) {
    fillTheDisk();
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    EXPECT_TRUE(waitUntil([&] { return toastText().contains(QLatin1String("is not kept after Brakenvale closes")); }))
        << "the notice of what is not kept: " << toastText().toStdString();
    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kTicketGold, &row));
    EXPECT_TRUE(waitUntil([&] {
        return cellFigure(marketWatchTable(), row, QStringLiteral("Sell Price")).value_or(0) > 0;
    })) << "Gold's row: "
        << tableRows(marketWatchTable()).value(row).join(u'|').toStdString();
    openTicketFor(kTicketGold);
    EXPECT_FALSE(visibleNamed(QStringLiteral("order_client_picker"))) << "a client's ticket picks no client";
    auto* open = visibleNamedAs<QLabel>(QStringLiteral("order_quote_open"));
    ASSERT_TRUE(open);
    EXPECT_TRUE(waitUntil([&] { return !open->text().contains(QStringLiteral("—")); }))
        << "the day's open: " << open->text().toStdString();
}

// The answer and the look-up are lost; the trader checks the book (the order is there), closes the
// ticket and buys another lot on purpose from a new ticket: a new order, booked and told as new.
TEST_F(OrderTicketJourneyOverALossyLink, ANewTicketAfterAnOutcomeNotKnownPlacesANewOrder) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    const qsizetype before = clientOrders();
    placeWithTheAnswerLost();
    ASSERT_EQ(clientOrders(), before + 1) << "the first order was booked";
    QWidget* close = visibleNamed(QStringLiteral("order_close_button"));
    ASSERT_TRUE(close);
    click(close);
    ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }));

    openTicketFor(kTicketGold);
    const QString told = placeAndReadTheCard();
    EXPECT_TRUE(told.startsWith(QLatin1String("Order Placed Successfully"))) << told.toStdString();
    EXPECT_EQ(clientOrders(), before + 2) << "the new ticket's order is booked";
}

// The answer and the look-up are lost; Place pressed again in the same ticket asks under the
// first press's key: nothing more is booked, and the card tells the order placed before, at its
// own time.
TEST_F(OrderTicketJourneyOverALossyLink, PlacePressedAgainInTheSameTicketIsToldAsTheOrderPlacedBefore) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    const qsizetype before = clientOrders();
    placeWithTheAnswerLost();
    ASSERT_EQ(clientOrders(), before + 1);
    const sandbox::EngineOrder first =
        trading().orders(int(sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id)).last();

    const QString told = placeAndReadTheCard();
    EXPECT_TRUE(told.startsWith(QLatin1String("Order Already Placed"))) << told.toStdString();
    EXPECT_TRUE(told.contains(first.createdAt.toLocalTime().toString(QStringLiteral("hh:mm:ss AP"))))
        << "at the first order's time: " << told.toStdString();
    EXPECT_EQ(clientOrders(), before + 1) << "one booking";
}

// The answer and the look-up are lost; the trader types another quantity, thinks again and types
// the first one back, and places: what was typed since is a new order, booked and told as new, not
// answered as the order of the earlier press.
TEST_F(OrderTicketJourneyOverALossyLink, AQuantityTypedAgainAfterAnOutcomeNotKnownPlacesANewOrder) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    openTicketFor(kTicketGold);
    const qsizetype before = clientOrders();
    const QString lots = fieldText(QStringLiteral("order_quantity_input"));
    placeWithTheAnswerLost();
    ASSERT_EQ(clientOrders(), before + 1) << "the first order was booked";

    ASSERT_TRUE(typeInto(QStringLiteral("order_quantity_input"), lots + QLatin1Char('0')));
    ASSERT_TRUE(typeInto(QStringLiteral("order_quantity_input"), lots));
    const QString told = placeAndReadTheCard();
    EXPECT_TRUE(told.startsWith(QLatin1String("Order Placed Successfully"))) << told.toStdString();
    EXPECT_EQ(clientOrders(), before + 2) << "the typed order is booked";
}

} // namespace
} // namespace brakenvale::test
