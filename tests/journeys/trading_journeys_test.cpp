// The trading core's journeys as its users make them, as the client and as the broker's staff
// (administrator and master): every step a click, a key or typed text on the real window.
// What a journey needs to exist beforehand on the trading server (another user's position or
// resting order) is placed on the sandbox directly, as that user's own session would have left it.
#include "tests/journeys/journey_harness.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

const QString kGold = QStringLiteral("GOLD");
const QString kClient = QStringLiteral("client");

// A journey run once per role.
class RoleJourney : public JourneyTest, public ::testing::WithParamInterface<JourneyRole> {
protected:
    QString account() const { return QString::fromLatin1(GetParam().account); }
    bool staff() const { return GetParam().staff; }

    sandbox::TradingEngine& trading() { return *sandbox::TradingEngine::of(sandbox()); }

    // An order of the sandbox's client, as the client's own session would have placed it.
    void placeForClient(sandbox::EngineOrderSide side, sandbox::EngineOrderType type = sandbox::EngineOrderType::market,
                        double price = 0, double lots = 1) {
        sandbox::EngineOrderRequest request;
        request.profileId = sandbox::SandboxAccounts::byUserName(kClient)->id;
        request.symbol = kGold;
        request.side = side;
        request.type = type;
        request.lots = lots;
        request.price = price;
        const sandbox::EngineResult result = trading().place(request);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
    }

    // The order ticket of the symbol from the market watch row's menu, for the client (staff
    // choose the client in the ticket's user list).
    void openTicketFor(const QString& symbol, std::optional<bool> asStaff = std::nullopt) {
        ASSERT_TRUE(openRowMenu(symbol));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Place Order")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("common_order_dialog"))) << "the order ticket opens";
        if (asStaff.value_or(staff())) {
            QWidget* picker = waitForNamed(QStringLiteral("order_client_picker"));
            ASSERT_TRUE(picker) << "staff choose the client on the ticket";
            ASSERT_TRUE(chooseFromDropdown(picker, kClient));
        }
        // The ticket is filled in once the symbol's limits show (the group's maximum lot).
        ASSERT_TRUE(waitUntil([&] {
            auto* maxLot = visibleNamedAs<QLabel>(QStringLiteral("margin_value_3"));
            return maxLot && maxLot->text() != QLatin1String("...") && maxLot->text() != QLatin1String("0");
        })) << "the ticket shows the symbol's limits";
    }

    // The ticket's place button once it quotes a price; pressed.
    void placeFromTicket(const QString& side) {
        QWidget* place = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                place = visibleNamed(QStringLiteral("order_submit_button"));
                return place && place->isEnabled() && place->accessibleName().startsWith(side) &&
                       place->accessibleName().contains(QLatin1String(" @ "));
            },
            10s))
            << "the place button quotes the order: " << (place ? place->accessibleName().toStdString() : "none");
        click(place);
        QWidget* result = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                return (result = visibleNamed(QStringLiteral("order_success_dialog"))) ||
                       (result = visibleNamed(QStringLiteral("order_error_dialog")));
            },
            10s))
            << "the ticket answers (toast: " << toastText().toStdString() << ")";
        ASSERT_EQ(result->objectName(), QStringLiteral("order_success_dialog"));
        // The result card stays beside the page until its time is up; the ticket closes.
        EXPECT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("order_success_dialog")); }))
            << "the result card goes by itself";
        if (QWidget* close = visibleNamed(QStringLiteral("order_close_button")))
            click(close);
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }))
            << "the ticket closes";
    }

    // The Delete pill of a trade's action cell: 58 wide, centred alone, or first of two with a
    // gap of 6 when Reject is offered too (its centre then 32 left of the cell's). A click
    // beside a pill does nothing; the confirmation's title tells which pill was hit.
    ::testing::AssertionResult clickDeletePill(int row) {
        QAbstractItemView* view = pageTable();
        // The column shows once the signed-in user's trade switches have been read.
        waitUntil([&] { return tableHeader(view).contains(QStringLiteral("ACTION")); }, 5s);
        const QModelIndex index = view->model()->index(row, tableHeader(view).indexOf(QStringLiteral("ACTION")));
        if (!index.isValid())
            return ::testing::AssertionFailure() << "no ACTION column";
        const double width = view->visualRect(index).width();
        for (const double fraction : {(width / 2 - 32) / width, 0.5}) {
            if (auto clicked = clickCell(view, row, QStringLiteral("ACTION"), Qt::LeftButton, fraction); !clicked)
                return clicked;
            if (waitUntil([&] { return !dialogTitles().isEmpty(); }, 1s))
                break;
        }
        if (!waitForDialog(QStringLiteral("Delete Trade"), 1s))
            return ::testing::AssertionFailure()
                   << "no Delete pill (open: " << dialogTitles().join(u',').toStdString() << ")";
        return ::testing::AssertionSuccess();
    }

    QString windowTitles() const {
        QStringList titles;
        for (QWidget* w : QApplication::topLevelWidgets())
            titles << w->metaObject()->className() + QStringLiteral(":") + w->windowTitle() +
                          (w->isVisible() ? QString() : QStringLiteral("(hidden)"));
        return titles.join(u',');
    }

    // The page of a View menu entry, and its table once it shows a row with all of `cells`.
    int openBookAndFindRow(const QString& entry, const QStringList& cells, std::chrono::milliseconds limit = 10s) {
        EXPECT_TRUE(openMenu({QStringLiteral("View"), entry}));
        const int row = waitForRow(cells, limit);
        EXPECT_GE(row, 0) << entry.toStdString() << " shows no row with " << cells.join(u',').toStdString()
                          << "; header " << tableHeader(pageTable()).join(u'|').toStdString() << "; rows "
                          << tableRows(pageTable()).size()
                          << " (first: " << tableRows(pageTable()).value(0).join(u'|').toStdString() << ")";
        return row;
    }
};

// The client, and the staff that act for the client.
const JourneyRole kEveryRole[] = {{"client", false}, {"admin", true}, {"master", true}};
const JourneyRole kStaffRoles[] = {{"admin", true}, {"master", true}};

// A market order placed from the market watch's row is a trade in Trades and an open position
// in Net Position.
TEST_P(RoleJourney, AMarketOrderFromTheMarketWatchIsSeenInTradesAndNetPosition) {
    ASSERT_TRUE(signIn(account()));
    openTicketFor(kGold);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_order_ticket_") + account()));
    placeFromTicket(QStringLiteral("Buy"));

    // The staff's trades name the client whose trade it is; their net position sums the users'.
    openBookAndFindRow(QStringLiteral("Trades"), staff() ? QStringList{kGold, kClient} : QStringList{kGold});
    openBookAndFindRow(QStringLiteral("Net Position"), {kGold});
}

// A limit order typed far under the market on the ticket rests in Pending Orders: the typed
// price is the one the place button quotes and sends.
using LimitOrderJourney = RoleJourney;
TEST_P(LimitOrderJourney, ALimitOrderFromTheMarketWatchRestsInPendingOrders) {
    ASSERT_TRUE(signIn(account()));
    openTicketFor(kGold);
    QWidget* limit = waitForNamed(QStringLiteral("order_type_limit"));
    ASSERT_TRUE(limit);
    click(limit);
    ASSERT_TRUE(waitForNamed(QStringLiteral("order_price_input")));
    // Far under the market: the order rests.
    ASSERT_TRUE(typeInto(QStringLiteral("order_price_input"), QStringLiteral("1000")));
    placeFromTicket(QStringLiteral("Buy"));
    // The client's book has no TYPE column; the staff's shows LIMIT.
    const QStringList cells = staff() ? QStringList{kGold, QStringLiteral("LIMIT")} : QStringList{kGold};
    EXPECT_GE(openBookAndFindRow(QStringLiteral("Pending Orders"), cells), 0) << "the order rests";
}

// The staff square off the client's open position from the Net Position footer: the user
// chosen, the position ticked and confirmed; the client squares off their own the same way.
using SquareOffJourney = RoleJourney;
TEST_P(SquareOffJourney, AnOpenPositionIsSquaredOffFromNetPosition) {
    placeForClient(sandbox::EngineOrderSide::buy);
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    ASSERT_TRUE(clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("netPositionMarginFooter"))));
    if (staff()) {
        ASSERT_TRUE(waitForDialog(QStringLiteral("Select User")));
        QWidget* users = waitForNamed(QStringLiteral("selectUserDropdown"));
        ASSERT_TRUE(users);
        ASSERT_TRUE(chooseFromDropdown(users, kClient)) << "the staff's user list offers the client";
    }
    ASSERT_TRUE(waitForDialog(QStringLiteral("Square Off")));
    QWidget* dialog = dialogTitled(QStringLiteral("Square Off"));
    const auto table = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(dialog);
        return views.isEmpty() ? nullptr : views.first();
    };
    const int row = waitForRowIn(table, {kGold});
    ASSERT_GE(row, 0) << "the user's open positions are listed";
    // Every listed position comes ticked; an unticked one is ticked by its box.
    if (tableRows(table()).value(row).value(0) != QStringLiteral("\u2611")) {
        ASSERT_TRUE(clickCell(table(), row, QString()));
    }
    EXPECT_EQ(tableRows(table()).value(row).value(0), QStringLiteral("\u2611"));
    ASSERT_TRUE(clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("positionActionSubmit"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    EXPECT_TRUE(showsText(QStringLiteral("Are you sure you want to square off selected positions?"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    EXPECT_TRUE(waitForText(QStringLiteral("1 position(s) processed successfully.")));
}

// A resting order is modified from its row in Pending Orders (the new quantity shows there)
// and then cancelled (the row goes). A right click on a row opens its trade details for
// everyone (a left click does for the staff).
TEST_P(RoleJourney, APendingOrderIsModifiedAndCancelledFromItsRow) {
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1);
    ASSERT_TRUE(signIn(account()));
    int row = openBookAndFindRow(QStringLiteral("Pending Orders"), {kGold});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
    ASSERT_TRUE(clickButton(QStringLiteral("Modify Order"), dialogTitled(QStringLiteral("Trade Details"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Modify  Order")));
    QWidget* modify = dialogTitled(QStringLiteral("Modify  Order"));
    ASSERT_TRUE(typeInto(QStringLiteral("modifyQuantity"), QStringLiteral("200"), modify));
    // The order's own side places the change (its button reads "Buy Limit" over the live price).
    QWidget* buy = modify->findChild<QWidget*>(QStringLiteral("modifyBuy"));
    ASSERT_TRUE(buy && buy->isEnabled());
    click(buy);
    EXPECT_GE(waitForRow({kGold, QStringLiteral("200")}), 0) << "the modified quantity shows in the row";
    if (staff()) {
        // The live change keeps the row's user, and its modify time is the change's, not "-".
        const int changed = waitForRow({kGold, QStringLiteral("200"), kClient});
        EXPECT_GE(changed, 0) << "the row still names its user";
        const int at = int(tableHeader(pageTable()).indexOf(QStringLiteral("MODIFY ORDER D/T")));
        if (changed >= 0 && at >= 0)
            EXPECT_TRUE(waitUntil([&] {
                return tableRows(pageTable()).value(changed).value(at) != QLatin1String("-");
            })) << "MODIFY ORDER D/T shows the change";
    }

    // The staff cancel it from its trade details; the client through "Cancel All Orders".
    if (staff()) {
        row = waitForRow({kGold});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
        ASSERT_TRUE(clickButton(QStringLiteral("Cancel Order"), dialogTitled(QStringLiteral("Trade Details"))));
        ASSERT_TRUE(waitUntil([&] { return clickButton(QStringLiteral("Yes"), topDialog()); }));
    } else {
        ASSERT_TRUE(clickButton(QStringLiteral("Cancel All Orders")));
        ASSERT_TRUE(waitUntil([&] {
            QWidget* yes = visibleNamed(QStringLiteral("cancelAllYes"));
            return yes && yes->isEnabled();
        }));
        click(visibleNamed(QStringLiteral("cancelAllYes")));
        ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("cancelAllConfirmYes")) != nullptr; }));
        click(visibleNamed(QStringLiteral("cancelAllConfirmYes")));
    }
    EXPECT_TRUE(waitUntil([&] { return findRow(pageTable(), {kGold}) < 0; })) << "the cancelled order leaves the list";
}

// A deal made of a buy and the sell that closed it is listed in Deals; its duration link opens
// the deal's orders.
TEST_P(RoleJourney, ADealOfAClosedPositionOpensItsOrdersFromTheDurationLink) {
    placeForClient(sandbox::EngineOrderSide::buy);
    placeForClient(sandbox::EngineOrderSide::sell);
    ASSERT_TRUE(signIn(account()));
    const int row = openBookAndFindRow(QStringLiteral("Deals"), {kGold});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("ORDER DURATION"), [&] {
        return dialogTitles().contains(QStringLiteral("Order Duration"));
    })) << "the duration link opens the deal's orders";
    QWidget* dialog = dialogTitled(QStringLiteral("Order Duration"));
    const auto table = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(dialog);
        return views.isEmpty() ? nullptr : views.first();
    };
    EXPECT_TRUE(waitUntil([&] { return tableRows(table()).size() == 2; })) << "the opening and the closing order";
}

// "View Chart" of a market watch row opens the symbol's chart window.
TEST_P(RoleJourney, ViewChartOfAMarketWatchRowOpensItsChartWindow) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(openRowMenu(kGold));
    ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("View Chart")));
    QWidget* chart = nullptr;
    const auto chartPanelOf = [](QWidget* window) -> QWidget* {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->inherits("brakenvale::CalyxoChartPanel") && w->isVisible())
                return w;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : otherWindows())
                if (chartPanelOf(w))
                    return (chart = w) != nullptr;
            return false;
        },
        20s))
        << "a window showing a chart; windows: " << windowTitles().toStdString()
        << "; toast: " << toastText().toStdString();
    EXPECT_TRUE(waitForText(kGold, chart)) << "of the row's symbol";
    EXPECT_EQ(otherWindows().size(), 1);
}

// BINARY chosen in a row's market depth (F5) opens the binary-trading window of its first symbol:
// the market watch's own lists hold no binary rows.
TEST_P(RoleJourney, BinaryChosenInTheMarketDepthOpensTheBinaryWindow) {
    ASSERT_TRUE(signIn(account()));
    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kGold, &row));
    ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
    pressKey(Qt::Key_F5);
    // The depth dialog's exchange list offers every trade exchange, BINARY among them.
    AppDropdown* exchanges = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QWidget* dialog = topDialog();
        for (AppDropdown* field : dialog ? dialog->findChildren<AppDropdown*>() : QList<AppDropdown*>{})
            if (field->isVisible() && field->options().items.contains(QStringLiteral("BINARY")))
                exchanges = field;
        return exchanges != nullptr;
    })) << "the market depth dialog with its exchange list";
    ASSERT_TRUE(chooseFromDropdown(exchanges, QStringLiteral("BINARY")));
    QWidget* binary = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* w : otherWindows())
                for (QObject* o : w->findChildren<QWidget*>())
                    if (o->inherits("brakenvale::binary::BinaryTradingWorkspace") &&
                        static_cast<QWidget*>(o)->isVisible())
                        return (binary = w) != nullptr;
            return false;
        },
        20s))
        << "a window with the binary workspace; windows: " << windowTitles().toStdString();
}

// The dashboard tab shows its cards.
TEST_P(RoleJourney, TheDashboardShowsItsCards) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(openMenu({QStringLiteral("Dashboard")}));
    ASSERT_TRUE(waitForNamed(QStringLiteral("dashboard_page")));
    for (const QString card : {"trade_reports_card", "symbol_wise_card", "weekly_progress_card"})
        EXPECT_TRUE(waitForNamed(card)) << card.toStdString();
    EXPECT_TRUE(waitForNamed(QStringLiteral("dashboard_kpi_tile"))) << "the figures' tiles";
    // The blocks' entrance has ended on its own once none of them is drawn through its effect.
    QWidget* page = visibleNamed(QStringLiteral("dashboard_page"));
    EXPECT_TRUE(waitUntil([&] {
        const QList<QWidget*> blocks = page->findChildren<QWidget*>();
        return std::none_of(blocks.begin(), blocks.end(), [](QWidget* w) {
            return w->graphicsEffect() && w->graphicsEffect()->inherits("brakenvale::DashboardEntranceEffect");
        });
    }));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_dashboard_") + account()));
}

// The figures of one book agree to the paisa on every screen with a hand computation from its
// trades: the client buys a lot of GOLD from the ticket, the administrator buys another for the
// client and sells one back. The trades book gives the three prices; by hand the sold lot realises
// against the average of the two bought, the lot still held is marked at the bid the feed stops on,
// and each fill is charged the client's 30 a lot. The net position, the administrator's P&L report
// and dashboard and the client's wallet show the same figures.
using BookFiguresJourney = RoleJourney;
TEST_P(BookFiguresJourney, EveryScreenAgreesWithTheTradesBookToThePaisa) {
    const auto amountOf = [](QString text) {
        text.remove(QLatin1Char(',')).remove(QLatin1Char('+')).remove(QStringLiteral("\u20b9"));
        return DecimalAmount::fromText(text.trimmed());
    };
    const auto d = [](qint64 whole) { return DecimalAmount::fromInteger(whole); };

    ASSERT_TRUE(signIn(kClient));
    openTicketFor(kGold, false);
    placeFromTicket(QStringLiteral("Buy"));
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    openTicketFor(kGold, true);
    placeFromTicket(QStringLiteral("Buy"));
    openTicketFor(kGold, true);
    click(waitForNamed(QStringLiteral("order_side_sell")));
    placeFromTicket(QStringLiteral("Sell"));
    // The feed holds GOLD at 71,000.00: every screen marks the open lot at that bid.
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    const DecimalAmount bid = d(71'000);

    // The trades book: three GOLD fills of the client, a lot (100) each.
    const int first = openBookAndFindRow(QStringLiteral("Trades"), {kGold, kClient});
    ASSERT_GE(first, 0);
    const QStringList header = tableHeader(pageTable());
    EXPECT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 3; }))
        << "rows: " << tableRows(pageTable()).size() << "; header " << header.join(u'|').toStdString();
    const int sideAt = int(header.indexOf(QStringLiteral("B/S")));
    const int priceAt = int(header.indexOf(QStringLiteral("T. PRICE")));
    const int brokerageAt = int(header.indexOf(QStringLiteral("BRK")));
    ASSERT_GE(priceAt, 0) << header.join(u'|').toStdString();
    ASSERT_GE(sideAt, 0) << header.join(u'|').toStdString();
    DecimalAmount bought, sold;
    int buys = 0;
    for (const QStringList& row : tableRows(pageTable())) {
        const std::optional<DecimalAmount> price = amountOf(row.value(priceAt));
        ASSERT_TRUE(price) << row.join(u'|').toStdString();
        EXPECT_EQ(amountOf(row.value(brokerageAt)), d(30)) << "a lot's charge: " << row.join(u'|').toStdString();
        if (row.value(sideAt).startsWith(u'B')) {
            bought += *price;
            ++buys;
        } else {
            sold += *price;
        }
    }
    ASSERT_EQ(buys, 2);
    // By hand: 100 units sold against the average of the two lots bought; 100 held at that average.
    const DecimalAmount cost = *bought.times(50); // 100 units at the average
    const DecimalAmount realised = *sold.times(100) - cost;
    const DecimalAmount m2m = *bid.times(100) - cost;
    const DecimalAmount brokerage = d(90);
    const DecimalAmount net = realised + m2m - brokerage;

    // Net position: one lot held at the average, marked at the bid.
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    const QStringList positionHeader = tableHeader(pageTable());
    const int m2mAt = int(positionHeader.indexOf(QStringLiteral("M2M AMT")));
    const int averageAt = int(positionHeader.indexOf(QStringLiteral("NET AVG PRICE")));
    ASSERT_GE(m2mAt, 0) << positionHeader.join(u'|').toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const int row = findRow(pageTable(), {kGold});
        return row >= 0 && amountOf(tableRows(pageTable()).value(row).value(m2mAt)) == m2m.rounded(2);
    })) << "M2M by hand "
        << m2m.toFixed(2).toStdString() << "; row "
        << tableRows(pageTable()).value(findRow(pageTable(), {kGold})).join(u'|').toStdString();

    // The P&L report: the master's row is its client's book.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    const int master = waitForRow({QStringLiteral("master (M)")});
    ASSERT_GE(master, 0);
    const QStringList pnlHeader = tableHeader(pageTable());
    const auto pnlCell = [&](const char* title) {
        const int at = int(pnlHeader.indexOf(QString::fromLatin1(title)));
        return amountOf(tableRows(pageTable()).value(findRow(pageTable(), {QStringLiteral("master (M)")})).value(at));
    };
    EXPECT_EQ(pnlCell("RELEASE P/L"), realised.rounded(2)) << pnlHeader.join(u'|').toStdString();
    EXPECT_EQ(pnlCell("M2M"), m2m.rounded(2));
    EXPECT_EQ(pnlCell("NET P/L"), net.rounded(2));

    // The dashboard: three trades and the symbol's net.
    ASSERT_TRUE(openMenu({QStringLiteral("Dashboard")}));
    EXPECT_TRUE(waitForText(QStringLiteral("Success Trades 3"), nullptr, 15s));
    const QString signedNet = (net.isNegative() ? QString() : QStringLiteral("+")) + net.toFixed(2);
    EXPECT_TRUE(waitUntil([&] {
        for (QWidget* w : window().findChildren<QWidget*>(QStringLiteral("dashboard_kpi_tile")))
            if (w->isVisible() && w->accessibleName().startsWith(QStringLiteral("Symbol P&L")) &&
                amountOf(w->accessibleName().mid(11)) == net.rounded(2))
                return true;
        return false;
    })) << "Symbol P&L by hand "
        << signedNet.toStdString();

    // The client's wallet: the credit moved by the book's net.
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(kClient));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    const DecimalAmount credit = d(4'995'000);
    EXPECT_TRUE(waitUntil([&] {
        QWidget* stats = visibleNamed(QStringLiteral("netPositionMarginStats"));
        if (!stats)
            return false;
        for (const QString& stat : stats->accessibleName().split(QStringLiteral("; "))) {
            if (stat.startsWith(QStringLiteral("Equity: ")))
                return amountOf(stat.mid(8)) == (credit + net).rounded(2);
        }
        return false;
    })) << "equity by hand "
        << (credit + net).toFixed(2).toStdString() << "; shown "
        << (visibleNamed(QStringLiteral("netPositionMarginStats"))
                ? visibleNamed(QStringLiteral("netPositionMarginStats"))->accessibleName().toStdString()
                : std::string("nothing"));
    const sandbox::EngineWallet wallet = trading().wallet(sandbox::SandboxAccounts::byUserName(kClient)->id);
    EXPECT_EQ(DecimalAmount::fromReal(wallet.equity())->rounded(2), (credit + net).rounded(2));
}

INSTANTIATE_TEST_SUITE_P(EveryRole, RoleJourney, ::testing::ValuesIn(kEveryRole), journeyRoleName);

const JourneyRole kClientRole[] = {{"client", false}};
INSTANTIATE_TEST_SUITE_P(Client, SquareOffJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, SquareOffJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);

INSTANTIATE_TEST_SUITE_P(ClientAndAdministrator, BookFiguresJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Client, LimitOrderJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, LimitOrderJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);

// The administrators delete trades: the deleted trade leaves Trades and is listed in Deleted Trade.
using StaffJourney = RoleJourney;
TEST_P(StaffJourney, ADeletedTradeLeavesTradesAndIsFoundInDeletedTrade) {
    placeForClient(sandbox::EngineOrderSide::buy);
    ASSERT_TRUE(signIn(account()));
    const int row = openBookAndFindRow(QStringLiteral("Trades"), {kGold});
    ASSERT_GE(row, 0);
    const QStringList before = tableRows(pageTable()).value(row);
    ASSERT_TRUE(clickDeletePill(row));
    QWidget* reason = waitForNamed(QStringLiteral("tradeActionReason"));
    if (reason) {
        ASSERT_TRUE(typeInto(reason, QStringLiteral("Entered for the wrong client")));
    }
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), visibleNamed(QStringLiteral("tradeActionConfirm"))));
    EXPECT_TRUE(waitUntil([&] { return findRow(pageTable(), {kGold}) < 0; })) << "the trade leaves the book";
    openBookAndFindRow(QStringLiteral("Deleted Trade"), {kGold});
}

const JourneyRole kDeletingRoles[] = {{"superadmin", true}, {"admin", true}};
INSTANTIATE_TEST_SUITE_P(Administrators, StaffJourney, ::testing::ValuesIn(kDeletingRoles), journeyRoleName);

} // namespace
} // namespace brakenvale::test
