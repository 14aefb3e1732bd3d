// The trading core's journeys as its users make them, as the client and as the broker's staff
// (administrator and master): every step a click, a key or typed text on the real window.
// What a journey needs to exist beforehand on the trading server (another user's position or
// resting order) is placed on the sandbox directly, as that user's own session would have left it.
#include "tests/journeys/journey_harness.h"

#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QGraphicsEffect>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

const QString kGold = QStringLiteral("GOLD");
const QString kClient = QStringLiteral("client");

std::optional<double> cellFigure(QAbstractItemView* view, int row, const QString& column);

// A journey run once per role.
class RoleJourney : public JourneyTest, public ::testing::WithParamInterface<JourneyRole> {
protected:
    QString account() const { return QString::fromLatin1(GetParam().account); }
    bool staff() const { return GetParam().staff; }

    sandbox::TradingEngine& trading() { return *sandbox::TradingEngine::of(sandbox()); }

    // An order of the sandbox's client, as the client's own session would have placed it.
    void placeForClient(sandbox::EngineOrderSide side, sandbox::EngineOrderType type = sandbox::EngineOrderType::market,
                        double price = 0, double lots = 1, const QString& symbol = kGold) {
        sandbox::EngineOrderRequest request;
        request.profileId = sandbox::SandboxAccounts::byUserName(kClient)->id;
        request.symbol = symbol;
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
// in Net Position. It is quoted and filled at the market watch's sell price, the feed's ask with
// the symbol's sell spread, rounded once: Gold held at 71,000.76 asks 71,014.96 on the feed,
// 71,192 with its 0.25 % in whole rupees (71,192.4974 rounded); Crude Oil held at 6,306.01 asks
// 6,307.27, 6,433.42 with its 2 % (6,433.4154 to the paisa). The watch, the ticket's place button
// and the fill all read that price, whether the ticket is opened from the row's menu or with the
// buy key (F1) of the row's market depth (F5), whose best ask is that same price. The staff's
// ticket for the client shows the client's own position and free margin: none while only another
// client ("demo", 3 lots) holds Gold, then the client's 100 with its free margin after the buys.
TEST_P(RoleJourney, AMarketOrderFromTheMarketWatchIsSeenInTradesAndNetPosition) {
    struct Case {
        const char* symbol;
        const char* shown; // the row's name on the watch
        double bid;
        double sellPrice;
        const char* quoted;
        bool fromDepth;
    };
    const Case cases[] = {{"GOLD", "Gold", 71'000.76, 71'192, " @ 71192", false},
                          {"CRUDEOIL", "Crude Oil", 6'306.01, 6'433.42, " @ 6433.42", true}};
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    for (const Case& c : cases)
        stream->hold(QString::fromLatin1(c.symbol), c.bid);
    sandbox::EngineOrderRequest other;
    other.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("demo"))->id;
    other.symbol = kGold;
    other.lots = 3;
    ASSERT_TRUE(trading().place(other).ok());
    // One round of the feed, with its five-level books, reaching the window.
    const auto tick = [&] {
        const int sent = stream->ticksSent();
        stream->step();
        EXPECT_TRUE(waitUntil([&] { return stream->ticksSent() > sent; }));
        settle();
    };
    ASSERT_TRUE(signIn(account()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        int row = -1;
        ASSERT_TRUE(waitForMarketRow(QString::fromLatin1(c.shown), &row));
        EXPECT_TRUE(waitUntil([&] {
            return cellFigure(marketWatchTable(), row, QStringLiteral("Sell Price")) == c.sellPrice;
        })) << "the watch's row: "
            << tableHeader(marketWatchTable()).join(u'|').toStdString() << " / "
            << tableRows(marketWatchTable()).value(row).join(u'|').toStdString();
        if (c.fromDepth) {
            ASSERT_TRUE(clickCell(marketWatchTable(), row, QStringLiteral("SYMBOL")));
            pressKey(Qt::Key_F5);
            ASSERT_TRUE(waitForNamed(QStringLiteral("market_depth_book"))) << "the row's market depth";
            tick();
            pressKey(Qt::Key_F1);
            ASSERT_TRUE(waitForNamed(QStringLiteral("common_order_dialog"))) << "the depth's buy key opens the ticket";
            if (staff()) {
                ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("order_client_picker")), kClient));
            }
        } else {
            openTicketFor(QString::fromLatin1(c.shown));
            if (staff() && symbol == kGold) {
                auto* held = visibleNamedAs<QLabel>(QStringLiteral("net_position_open"));
                EXPECT_TRUE(waitUntil([&] { return held && held->text() == QLatin1String("0"); }))
                    << "the client holds no Gold: " << (held ? held->text().toStdString() : "no summary");
            }
        }
        tick(); // the ticket's depth board fills
        QWidget* place = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            place = visibleNamed(QStringLiteral("order_submit_button"));
            return place && place->accessibleName().startsWith(QLatin1String("Buy")) &&
                   place->accessibleName().endsWith(QLatin1String(c.quoted));
        })) << "the ticket quotes "
            << (place ? place->accessibleName().toStdString() : "nothing");
        if (symbol == kGold) {
            const GalleryShots shots;
            EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_order_ticket_") + account()));
        }
        placeFromTicket(QStringLiteral("Buy"));
        const QList<sandbox::EngineOrder> booked = trading().orders(sandbox::SandboxAccounts::byUserName(kClient)->id);
        ASSERT_FALSE(booked.isEmpty());
        EXPECT_EQ(booked.last().symbol, symbol);
        EXPECT_EQ(booked.last().status, sandbox::EngineOrderStatus::filled);
        EXPECT_DOUBLE_EQ(booked.last().executionPrice, c.sellPrice) << "the fill is the price the ticket showed";
    }

    if (staff()) {
        openTicketFor(QStringLiteral("Gold"));
        auto* held = visibleNamedAs<QLabel>(QStringLiteral("net_position_open"));
        EXPECT_TRUE(waitUntil([&] { return held && held->text() == QLatin1String("100 BUY"); }))
            << "the client's own Gold: " << (held ? held->text().toStdString() : "no summary");
        const QString free = NumberFormatter::formatPrice(
            trading().wallet(sandbox::SandboxAccounts::byUserName(kClient)->id).freeMargin());
        auto* margin = visibleNamedAs<QLabel>(QStringLiteral("margin_value_0"));
        EXPECT_TRUE(waitUntil([&] { return margin && margin->text() == free; }))
            << "the client's free margin " << free.toStdString() << ", shown "
            << (margin ? margin->text().toStdString() : "nothing");
        click(waitForNamed(QStringLiteral("order_close_button")));
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }));
    }

    // The staff's trades name the client whose trade it is; their net position sums the users'.
    openBookAndFindRow(QStringLiteral("Trades"), staff() ? QStringList{kGold, kClient} : QStringList{kGold});
    // A fill that comes live while the book is shown lands on top of the newest-first list.
    const QString silver = QStringLiteral("SILVER");
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, silver);
    EXPECT_EQ(waitForRow({silver}), 0) << "the live fill is the first row: "
                                       << tableRows(pageTable()).value(0).join(u'|').toStdString();
    EXPECT_GT(findRow(pageTable(), {kGold}), 0) << "the earlier fill under it";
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
    // An order that comes to rest live while the book is shown lands on top.
    const QString silver = QStringLiteral("SILVER");
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1, silver);
    EXPECT_EQ(waitForRow({silver}), 0) << "the live order is the first row: "
                                       << tableRows(pageTable()).value(0).join(u'|').toStdString();
    EXPECT_GT(findRow(pageTable(), {kGold}), 0) << "the earlier order under it";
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
    // The tick column is the one with no title.
    if (cell(table(), row, QString()) != QStringLiteral("\u2611")) {
        ASSERT_TRUE(clickCell(table(), row, QString()));
    }
    EXPECT_EQ(cell(table(), row, QString()), QStringLiteral("\u2611"));
    // Tab and Shift+Tab go round the dialog's controls, never to the page behind it.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)})
        for (int i = 0; i < 12; ++i) {
            pressKey(modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_TRUE(focused && dialog->isAncestorOf(focused))
                << "Tab " << i + 1 << " went to " << (focused ? focused->metaObject()->className() : "nothing") << " "
                << (focused ? focused->objectName().toStdString() : std::string());
        }
    ASSERT_TRUE(clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("positionActionSubmit"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Confirm")));
    EXPECT_TRUE(showsText(QStringLiteral("Are you sure you want to square off selected positions?"), topDialog()));
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), topDialog()));
    EXPECT_TRUE(waitForText(QStringLiteral("1 position(s) processed successfully.")));
}

// The figure of a cell of `view`'s row by its column title (grouping removed); none when the
// cell shows no number.
std::optional<double> cellFigure(QAbstractItemView* view, int row, const QString& column) {
    if (!view || row < 0)
        return std::nullopt;
    const int at = int(JourneyTest::tableHeader(view).indexOf(column));
    const QString text = JourneyTest::tableRows(view).value(row).value(at).remove(u',').trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A short position of the client in Gold, priced as the page prices it: at the sell price the
// market watch shows (the feed's ask with Gold's 0.25 % sell spread, in whole rupees, the price
// a buy fills at), so (entry - that price) x quantity, computed here from the trade and the feed.
class ShortPositionJourney : public RoleJourney {
protected:
    void SetUp() override {
        RoleJourney::SetUp();
        placeForClient(sandbox::EngineOrderSide::sell);
        const QList<sandbox::EngineOrder> orders = trading().orders(clientId());
        ASSERT_FALSE(orders.isEmpty());
        m_entry = orders.last().executionPrice;
        m_quantity = orders.last().quantity;
    }
    static int clientId() { return sandbox::SandboxAccounts::byUserName(kClient)->id; }
    // The feed stops and moves once more, so that every screen prices the same quote, until
    // `view` prices it: a tick sent while the window was still settling its subscriptions never
    // reached it, so the feed moves again (a few times at most).
    ::testing::AssertionResult holdTheFeedFor(const std::function<QAbstractItemView*()>& view, const QString& column) {
        sandbox::MarketStream* market = sandbox::MarketStream::of(sandbox());
        market->setTicking(false);
        for (int round = 0; round < 5; ++round) {
            market->step();
            if (waitForFigure(view, column, expectedM2m(), 2s))
                return ::testing::AssertionSuccess();
        }
        return waitForFigure(view, column, expectedM2m());
    }
    double expectedM2m() {
        const std::optional<sandbox::EngineQuote> quote = trading().quote(kGold);
        EXPECT_TRUE(quote.has_value());
        return (m_entry - quote.value_or(sandbox::EngineQuote{}).ask) * double(m_quantity);
    }
    // Waits until the cell of the table's Gold row reads `expected` to the paisa.
    ::testing::AssertionResult waitForFigure(const std::function<QAbstractItemView*()>& view, const QString& column,
                                             double expected, std::chrono::milliseconds limit = 10s) {
        std::optional<double> shown;
        if (waitUntil(
                [&] {
                    QAbstractItemView* v = view();
                    shown = cellFigure(v, findRow(v, {kGold}), column);
                    return shown && std::fabs(*shown - expected) < 0.006;
                },
                limit))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << column.toStdString() << " shows "
                                             << (shown ? QString::number(*shown, 'f', 2).toStdString() : "nothing")
                                             << ", expected " << QString::number(expected, 'f', 2).toStdString();
    }
    double m_entry = 0;
    qint64 m_quantity = 0;
};

// The Square Off dialog prices the client's short Gold as the page does, at the same instant:
// at the sell price, never at the buy price.
TEST_P(ShortPositionJourney, TheSquareOffDialogPricesAShortAtTheSellPriceAsThePageDoes) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    const QString m2m = staff() ? QStringLiteral("M2M AMT") : QStringLiteral("M2M");
    EXPECT_TRUE(holdTheFeedFor([&] { return pageTable(); }, m2m)) << "on the page";
    ASSERT_TRUE(clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("netPositionMarginFooter"))));
    if (staff()) {
        ASSERT_TRUE(waitForDialog(QStringLiteral("Select User")));
        ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("selectUserDropdown")), kClient));
    }
    ASSERT_TRUE(waitForDialog(QStringLiteral("Square Off")));
    QWidget* dialog = dialogTitled(QStringLiteral("Square Off"));
    const auto table = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(dialog);
        return views.isEmpty() ? nullptr : views.first();
    };
    ASSERT_GE(waitForRowIn(table, {kGold}), 0);
    EXPECT_TRUE(waitForFigure(table, QStringLiteral("M2M AMT"), expectedM2m())) << "in the Square Off dialog";
}

// The Open Position drill-down of the staff's Gold row follows the feed as the page does.
using ShortPositionStaffJourney = ShortPositionJourney;
TEST_P(ShortPositionStaffJourney, TheOpenPositionDrillDownFollowsLivePrices) {
    ASSERT_TRUE(signIn(account()));
    const int row = openBookAndFindRow(QStringLiteral("Net Position"), {kGold});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(holdTheFeedFor([&] { return pageTable(); }, QStringLiteral("M2M AMT")));
    ASSERT_TRUE(clickLinkCell(pageTable(), row, QStringLiteral("NET QTY"),
                              [&] { return dialogTitles().contains(QStringLiteral("Open Position - GOLD")); }));
    QWidget* dialog = dialogTitled(QStringLiteral("Open Position - GOLD"));
    const auto table = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(dialog);
        return views.isEmpty() ? nullptr : views.first();
    };
    ASSERT_GE(waitForRowIn(table, {kGold}), 0);
    EXPECT_TRUE(waitForFigure(table, QStringLiteral("M2M AMT"), expectedM2m())) << "when it opens";
    // The feed moves on (until Gold's sell price is another) and holds still again.
    const double before = expectedM2m();
    sandbox::MarketStream* market = sandbox::MarketStream::of(sandbox());
    for (int i = 0; i < 20 && std::fabs(expectedM2m() - before) < 0.5; ++i)
        market->step();
    ASSERT_GT(std::fabs(expectedM2m() - before), 0.5) << "the feed moved";
    EXPECT_TRUE(waitForFigure(table, QStringLiteral("M2M AMT"), expectedM2m())) << "in the drill-down";
}

// The client's Crude bought and sold again: its realised P&L, worked out here from the two
// trades' prices, is what Deals shows and what the Net Position's Realised P&L reads for the
// client and for the staff over the client. A live trade in Nifty afterwards shows its row with
// its own quantities and leaves the realised figure as it was.
TEST_P(RoleJourney, TheRealisedPnlOfAClosedPositionIsWhatItsTradesMake) {
    const QString crude = QStringLiteral("CRUDEOIL");
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, crude);
    sandbox::MarketStream* market = sandbox::MarketStream::of(sandbox());
    const double opened = trading().quote(crude)->bid;
    for (int i = 0; i < 20 && trading().quote(crude)->bid == opened; ++i)
        market->step();
    placeForClient(sandbox::EngineOrderSide::sell, sandbox::EngineOrderType::market, 0, 1, crude);
    const QList<sandbox::EngineOrder> trades = trading().orders(sandbox::SandboxAccounts::byUserName(kClient)->id);
    ASSERT_EQ(trades.size(), 2);
    // Each trade's price as the trades book shows it, in rupees and paise.
    for (const sandbox::EngineOrder& trade : trades)
        EXPECT_DOUBLE_EQ(std::round(trade.executionPrice * 100) / 100, trade.executionPrice) << "a price off the tick";
    const double realised = (trades.at(1).executionPrice - trades.at(0).executionPrice) * double(trades.at(0).quantity);
    const QString realisedText = QString::number(realised, 'f', 2);

    ASSERT_TRUE(signIn(account()));
    const int deal = openBookAndFindRow(QStringLiteral("Deals"), {crude});
    ASSERT_GE(deal, 0);
    const std::optional<double> dealPnl = cellFigure(pageTable(), deal, QStringLiteral("P/L"));
    EXPECT_TRUE(dealPnl && std::fabs(*dealPnl - realised) < 0.006)
        << "Deals P/L " << tableRows(pageTable()).value(deal).join(u'|').toStdString() << ", trades make "
        << realisedText.toStdString();

    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    const auto realisedShown = [&] {
        auto* bar = visibleNamedAs<NetPositionPnlFormulaBar>(QStringLiteral("netPositionPnlFormula"));
        return bar ? bar->valueTexts().value(0) : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return realisedShown() == realisedText; }))
        << "Realised P&L reads " << realisedShown().toStdString() << ", trades make " << realisedText.toStdString();
    // On a 1280 x 720 screen the sum stays readable beside the filters: its labels (12-point
    // text in 18-pixel lines) are drawn at least 15 pixels high.
    window().resize(1280, 720); // the person's screen
    settle();
    auto* formula = visibleNamedAs<NetPositionPnlFormulaBar>(QStringLiteral("netPositionPnlFormula"));
    ASSERT_TRUE(formula);
    EXPECT_TRUE(waitUntil([&] { return formula->labelRect(0).height() >= 15; }))
        << "labels drawn " << formula->labelRect(0).height() << " px high in a bar " << formula->width() << " wide";
    EXPECT_TRUE(formula->visibleRegion().boundingRect().width() >= int(formula->labelRect(4).right()) - 1)
        << "the whole sum shows";

    // A live trade: its row as the trade made it, the realised figure as it was.
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, QStringLiteral("NIFTY"));
    const int nifty = waitForRow({QStringLiteral("NIFTY")});
    ASSERT_GE(nifty, 0);
    EXPECT_TRUE(waitUntil([&] {
        const int row = findRow(pageTable(), {QStringLiteral("NIFTY")});
        return cellFigure(pageTable(), row, QStringLiteral("BUY QTY")) == 50.0 &&
               cellFigure(pageTable(), row, QStringLiteral("NET QTY")) == 50.0;
    })) << "the live row reads "
        << tableRows(pageTable()).value(findRow(pageTable(), {QStringLiteral("NIFTY")})).join(u'|').toStdString();
    settle();
    EXPECT_EQ(realisedShown(), realisedText) << "the live update keeps the realised P&L";
}

// Roll Over carries the client's Gold into the contract its roll-over mapping names (Silver):
// the Gold row goes and a Silver row of one lot comes. Without a mapping the server refuses
// and its words are shown, the position as it was.
TEST_P(RoleJourney, RollOverCarriesAPositionIntoItsNextContract) {
    placeForClient(sandbox::EngineOrderSide::buy);
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    // The dialog names the contract Gold is carried into ("—" while none is mapped).
    const auto rollOver = [&](const QString& target) -> ::testing::AssertionResult {
        if (auto opened =
                clickButton(QStringLiteral("Roll Over"), visibleNamed(QStringLiteral("netPositionMarginFooter")));
            !opened)
            return opened;
        if (staff()) {
            if (!waitForDialog(QStringLiteral("Select User")))
                return ::testing::AssertionFailure() << "no user choice";
            if (auto chosen = chooseFromDropdown(waitForNamed(QStringLiteral("selectUserDropdown")), kClient); !chosen)
                return chosen;
        }
        if (!waitForDialog(QStringLiteral("Roll Over")))
            return ::testing::AssertionFailure() << "no Roll Over dialog";
        QWidget* dialog = dialogTitled(QStringLiteral("Roll Over"));
        const auto table = [&]() -> QAbstractItemView* {
            const QList<QAbstractItemView*> views = visibleTables(dialog);
            return views.isEmpty() ? nullptr : views.first();
        };
        if (waitForRowIn(table, {kGold, target}) < 0)
            return ::testing::AssertionFailure()
                   << "Gold is not offered into " << target.toStdString() << ": "
                   << (table() ? tableRows(table()).value(0).join(u'|').toStdString() : "no table");
        if (auto pressed =
                clickButton(QStringLiteral("Roll Over"), visibleNamed(QStringLiteral("positionActionSubmit")));
            !pressed)
            return pressed;
        if (!waitForDialog(QStringLiteral("Confirm")))
            return ::testing::AssertionFailure() << "no confirmation";
        return clickButton(QStringLiteral("Yes"), topDialog());
    };
    ASSERT_TRUE(rollOver(QStringLiteral("—")));
    EXPECT_TRUE(waitForToast(QStringLiteral("No roll-over mapping for GOLD."))) << "the server's refusal";
    const int client = sandbox::SandboxAccounts::byUserName(kClient)->id;
    EXPECT_TRUE(trading().position(client, 1)->isOpen()) << "Gold stays";
    // Escape closes the dialog, which stayed open with the refusal.
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogTitles().contains(QStringLiteral("Roll Over")); }));

    // The administrator maps Gold to Silver; the roll goes through.
    sandbox::symbolSettingsDesk(sandbox())->rollovers.append(
        QJsonObject{{QStringLiteral("id"), 1},
                    {QStringLiteral("exchange_id"), 2},
                    {QStringLiteral("from_symbol"), kGold},
                    {QStringLiteral("to_symbol"), QStringLiteral("SILVER")},
                    {QStringLiteral("is_active"), true}});
    const QString silver = QStringLiteral("SILVER");
    // The client's dialog offers the rows its page read: the page is opened again to read them.
    if (!staff()) {
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
        ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    }
    ASSERT_TRUE(rollOver(silver));
    EXPECT_TRUE(waitForText(QStringLiteral("1 position(s) processed successfully.")));
    // The position's 100 units are carried, not its lot: Silver's lot is 30.
    EXPECT_TRUE(waitUntil([&] {
        const int row = findRow(pageTable(), {silver});
        return findRow(pageTable(), {kGold}) < 0 && cellFigure(pageTable(), row, QStringLiteral("NET QTY")) == 100.0;
    })) << "rows: "
        << tableRows(pageTable()).size() << " (first " << tableRows(pageTable()).value(0).join(u'|').toStdString()
        << ")";
    EXPECT_FALSE(trading().position(client, 1)->isOpen()) << "Gold is closed";
    EXPECT_TRUE(trading().position(client, 2) && trading().position(client, 2)->netQuantity == 100)
        << "Silver is open with Gold's quantity";
}

// Two of the master's clients hold Nifty: the master's Net Position shows one Nifty row of both
// (USER 2, NET QTY 100), whose drill-down names each user; the user filter narrows it to one
// client, and All with View brings both back.
class MasterNetPositionJourney : public RoleJourney {};
TEST_P(MasterNetPositionJourney, ASymbolHeldByTwoUsersIsOneRowAndTheUserFilterComesBackToAll) {
    const QString nifty = QStringLiteral("NIFTY");
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, nifty);
    sandbox::EngineOrderRequest demo;
    demo.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("demo"))->id;
    demo.symbol = nifty;
    demo.lots = 1;
    ASSERT_TRUE(trading().place(demo).ok());
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {nifty}), 0);
    const auto niftyRows = [&] {
        const TableRows rows = tableRows(pageTable());
        return std::count_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r.contains(nifty); });
    };
    const auto netQty = [&] {
        return cellFigure(pageTable(), findRow(pageTable(), {nifty}), QStringLiteral("NET QTY")).value_or(0);
    };
    EXPECT_TRUE(waitUntil([&] { return niftyRows() == 1 && netQty() == 100.0; }))
        << niftyRows() << " Nifty rows; first " << tableRows(pageTable()).value(0).join(u'|').toStdString();
    EXPECT_EQ(cellFigure(pageTable(), findRow(pageTable(), {nifty}), QStringLiteral("USER")), 2.0);
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {nifty}), QStringLiteral("NET QTY"),
                              [&] { return dialogTitles().contains(QStringLiteral("Open Position - NIFTY")); }));
    QWidget* drill = dialogTitled(QStringLiteral("Open Position - NIFTY"));
    const auto children = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = visibleTables(drill);
        return views.isEmpty() ? nullptr : views.first();
    };
    EXPECT_GE(waitForRowIn(children, {kClient, nifty}), 0) << "the drill-down names the client";
    EXPECT_GE(waitForRowIn(children, {QStringLiteral("demo"), nifty}), 0) << "and the other user";
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogTitles().contains(QStringLiteral("Open Position - NIFTY")); }));

    QWidget* users = visibleNamed(QStringLiteral("filter_user"));
    ASSERT_TRUE(users);
    ASSERT_TRUE(chooseFromDropdown(users, kClient));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    EXPECT_TRUE(waitUntil([&] { return niftyRows() == 1 && netQty() == 50.0; })) << "the client's alone";
    ASSERT_TRUE(chooseFromDropdown(users, QStringLiteral("All")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    EXPECT_TRUE(waitUntil([&] { return niftyRows() == 1 && netQty() == 100.0; }))
        << "All shows " << tableRows(pageTable()).size() << " rows; first "
        << tableRows(pageTable()).value(0).join(u'|').toStdString();
}

// The master's share of each position in its Net Position: OUR % is, by hand from the trades
// book and the master's sharing settings (40 % of the P&L, 25 % of the brokerage), minus 40 % of
// the row's M2M plus 25 % of its brokerage; the rows' shares add up to the market watch's our-net
// figure (every position still open, so nothing realised).
TEST_F(JourneyTest, TheMastersNetPositionShowsItsShareOfEveryPositionAsTheOurNetFigureDoes) {
    const QString nifty = QStringLiteral("NIFTY");
    sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
    ASSERT_TRUE(directory);
    sandbox::DirectoryUser* master =
        directory->byId(sandbox::SandboxAccounts::byUserName(QStringLiteral("master"))->id);
    ASSERT_TRUE(master);
    master->plSharePct = 40;
    master->brokerageSharePct = 25;
    sandbox::TradingEngine& engine = *sandbox::TradingEngine::of(sandbox());
    for (const auto& [user, symbol] : {std::pair{kClient, kGold}, std::pair{QStringLiteral("demo"), nifty}}) {
        sandbox::EngineOrderRequest order;
        order.profileId = sandbox::SandboxAccounts::byUserName(user)->id;
        order.symbol = symbol;
        order.lots = 1;
        ASSERT_TRUE(engine.place(order).ok()) << user.toStdString();
    }
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    sandbox::MarketStream::of(sandbox())->hold(nifty, 22'000);
    ASSERT_TRUE(signIn(QStringLiteral("master")));

    // The trades book: each symbol's brokerage.
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    ASSERT_GE(waitForRow({kGold, kClient}), 0);
    ASSERT_GE(waitForRow({nifty, QStringLiteral("demo")}), 0);
    const auto brokerageOf = [&](const QString& symbol) {
        return cellFigure(pageTable(), findRow(pageTable(), {symbol}), QStringLiteral("BRK")).value_or(-1);
    };
    const double goldBrokerage = brokerageOf(kGold);
    const double niftyBrokerage = brokerageOf(nifty);
    ASSERT_GE(goldBrokerage, 0) << tableHeader(pageTable()).join(u'|').toStdString();
    ASSERT_GE(niftyBrokerage, 0);

    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    double total = 0;
    for (const auto& [symbol, brokerage] : {std::pair{kGold, goldBrokerage}, std::pair{nifty, niftyBrokerage}}) {
        SCOPED_TRACE(symbol.toStdString());
        ASSERT_GE(waitForRow({symbol}), 0);
        std::optional<double> m2m, share;
        EXPECT_TRUE(waitUntil([&] {
            const int row = findRow(pageTable(), {symbol});
            m2m = cellFigure(pageTable(), row, QStringLiteral("M2M AMT"));
            share = cellFigure(pageTable(), row, QStringLiteral("OUR %"));
            return m2m && share && *m2m != 0 && std::fabs(*share - (-*m2m * 0.40 + brokerage * 0.25)) < 0.011;
        })) << "OUR % "
            << share.value_or(-1) << " for M2M " << m2m.value_or(0) << " and brokerage " << brokerage << "; row "
            << tableRows(pageTable()).value(findRow(pageTable(), {symbol})).join(u'|').toStdString();
        total += share.value_or(0);
    }
    // The market watch's our-net figure is the same share of the same book.
    ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    QString ourNet;
    EXPECT_TRUE(waitUntil([&] {
        QWidget* figure = visibleNamed(QStringLiteral("admin_our_net"));
        for (QLabel* label : figure ? figure->findChildren<QLabel*>() : QList<QLabel*>{})
            if (label->text().startsWith(QStringLiteral("P/L : ")))
                ourNet = label->text();
        QString amount = ourNet.mid(6).remove(u',');
        bool ok = false;
        const double shown = amount.toDouble(&ok);
        return ok && std::fabs(shown - total) < 0.021;
    })) << "our-net "
        << ourNet.toStdString() << " against the rows' " << total;
}

// The trading dialogs read in both themes, the theme switched on the rail as a person does:
// every text of Trade Details, Modify Order and Symbol Info at 4.5:1 or better by the contrast
// measure, and the client's "Cancel All Orders" on the Pending Orders page.
TEST_P(RoleJourney, TheTradingDialogsReadInBothThemes) {
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1);
    ASSERT_TRUE(signIn(account()));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) {
            QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
            ASSERT_TRUE(toggle);
            click(toggle);
            settle();
        }
        const auto readable = [&](const QString& title) {
            ASSERT_TRUE(waitForDialog(title));
            QWidget* dialog = dialogTitled(title);
            ASSERT_TRUE(waitUntil([&] {
                auto* frame = qobject_cast<CommonDialog*>(dialog);
                return !frame || frame->entranceProgress() >= 1;
            }));
            settle();
            EXPECT_TRUE(allTextsReadable(&window(), dialog)) << title.toStdString();
        };
        ASSERT_TRUE(openRowMenu(kGold));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Symbol Info")));
        readable(QStringLiteral("Symbol Info"));
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));

        const int row = openBookAndFindRow(QStringLiteral("Pending Orders"), {kGold});
        ASSERT_GE(row, 0);
        if (!staff()) {
            QWidget* cancelAll = nullptr;
            for (QAbstractButton* b : window().findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text() == QStringLiteral("Cancel All Orders"))
                    cancelAll = b;
            ASSERT_TRUE(cancelAll);
            EXPECT_TRUE(allTextsReadable(&window(), cancelAll)) << "Cancel All Orders";
        }
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
        readable(QStringLiteral("Trade Details"));
        ASSERT_TRUE(clickButton(QStringLiteral("Modify Order"), dialogTitled(QStringLiteral("Trade Details"))));
        readable(QStringLiteral("Modify  Order"));
        for (int i = 0; i < 3 && !dialogTitles().isEmpty(); ++i) {
            pressKey(Qt::Key_Escape);
            settle();
        }
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
        ASSERT_TRUE(openMenu({QStringLiteral("Market Watch")}));
    }
}

// The open list of a book filter on screen: its card and its painted rows.
QWidget* shownFilterCard(QWidget& window) {
    for (auto* list : window.findChildren<AppDropdownList*>(QStringLiteral("AppDropdown-items")))
        if (list->isVisible() && list->isEnabled())
            for (QWidget* up = list->parentWidget(); up; up = up->parentWidget())
                if (up->objectName() == QLatin1String("AppDropdown-overlay"))
                    return up;
    return nullptr;
}
QStringList shownFilterRows(QWidget& window) {
    QWidget* card = shownFilterCard(window);
    auto* list = card ? card->findChild<AppDropdownList*>(QStringLiteral("AppDropdown-items")) : nullptr;
    return list ? list->paintedRowTexts() : QStringList{};
}

// A book's Username filter takes typed letters: opened, the letters narrow its list to the users
// holding them, and Enter chooses the first; every book's filter bar does so (Trades and
// Pending Orders here).
TEST_F(JourneyTest, ABookFiltersUserListNarrowsToTypedLettersAndEnterChoosesTheFirst) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    for (const QString book : {"Trades", "Pending Orders"}) {
        SCOPED_TRACE(book.toStdString());
        ASSERT_TRUE(openMenu({QStringLiteral("View"), book}));
        auto* users = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_user")));
        ASSERT_TRUE(users);
        ASSERT_TRUE(waitUntil([&] { return users->options().items.contains(kClient); })) << "the users are listed";
        click(users);
        ASSERT_TRUE(waitUntil([&] { return shownFilterCard(window()) != nullptr; })) << "the list opens";
        typeKeys(QStringLiteral("clie"));
        EXPECT_TRUE(waitUntil([&] {
            const QStringList rows = shownFilterRows(window());
            return rows.contains(kClient) && std::all_of(rows.begin(), rows.end(), [](const QString& row) {
                       return row == u"All" || row.contains(QStringLiteral("clie"), Qt::CaseInsensitive);
                   });
        })) << "rows: "
            << shownFilterRows(window()).join(u',').toStdString() << "; focus " << focusName().toStdString();
        // Enter takes the first match; so does Down from the typed text and then Enter (the
        // first Down lands on the first match, not past it).
        if (book == u"Pending Orders")
            pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return users->displayText() == kClient; }))
            << "the field shows " << users->displayText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return shownFilterCard(window()) == nullptr; })) << "the list closes";
    }
}

// The Username filter's open list reads at 4.5:1 or better in both themes, its painted rows too.
TEST_F(JourneyTest, ABookFiltersUserListReadsInBothThemes) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) {
            QWidget* toggle = visibleNamed(QStringLiteral("theme_toggle_button"));
            ASSERT_TRUE(toggle);
            click(toggle);
            settle();
        }
        auto* users = qobject_cast<AppDropdown*>(waitForNamed(QStringLiteral("filter_user")));
        ASSERT_TRUE(users);
        ASSERT_TRUE(waitUntil([&] { return users->options().items.contains(kClient); }));
        click(users);
        QWidget* card = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (card = shownFilterCard(window())) != nullptr; }));
        waitForStill();
        EXPECT_GE(shownFilterRows(window()).size(), 2);
        EXPECT_TRUE(allTextsReadable(&window(), card));
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return shownFilterCard(window()) == nullptr; }));
    }
}

// The market watch's EXPIRY of a symbol is the symbol master's, as Symbol Info shows it, and stays
// so through ticks, a trade in the symbol (its position updates) and a fresh sign-in.
TEST_F(JourneyTest, TheMarketWatchKeepsEachSymbolsExpiryThroughTicksTradesAndSignIns) {
    sandbox::seedSymbolSettingsDesk(sandbox());
    const QString silver = QStringLiteral("SILVER");
    const sandbox::CatalogueSymbol* symbol = sandbox::catalogueSymbolByName(silver);
    ASSERT_TRUE(symbol);
    const QDate expiry = QDate::fromString(
        sandbox::symbolSettingsDesk(sandbox())->record(symbol->id).value(QStringLiteral("expiry_date")).toString(),
        Qt::ISODate);
    ASSERT_TRUE(expiry.isValid());
    const QString shown = expiry.toString(QStringLiteral("dd/MM/yy"));
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    // A column of the quote table by its title, which its header shows in capitals.
    const auto cellOf = [&](int row, const QString& title) {
        const QStringList header = tableHeader(marketWatchTable());
        for (int at = 0; at < header.size(); ++at)
            if (header.at(at).compare(title, Qt::CaseInsensitive) == 0)
                return tableRows(marketWatchTable()).value(row).value(at);
        return QString();
    };
    const auto expiryShown = [&] {
        int row = -1;
        if (!waitForMarketRow(silver, &row))
            return QString();
        return cellOf(row, QStringLiteral("EXPIRY"));
    };
    for (int signIns = 0; signIns < 2; ++signIns) {
        SCOPED_TRACE(signIns == 0 ? "first sign-in" : "fresh sign-in");
        ASSERT_TRUE(signIn(kClient));
        EXPECT_TRUE(waitUntil([&] { return expiryShown() == shown; }))
            << expiryShown().toStdString() << " against " << shown.toStdString() << "; header "
            << tableHeader(marketWatchTable()).join(u'|').toStdString();
        ASSERT_TRUE(openRowMenu(silver));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Symbol Info")));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Symbol Info")));
        EXPECT_TRUE(waitForText(shown, dialogTitled(QStringLiteral("Symbol Info")))) << "Symbol Info says the same";
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
        for (int round = 0; round < 5; ++round) {
            const int sent = stream->ticksSent();
            stream->step();
            ASSERT_TRUE(waitUntil([&] { return stream->ticksSent() > sent; }));
            settle();
        }
        EXPECT_EQ(expiryShown(), shown) << "after ticks";
        sandbox::EngineOrderRequest order;
        order.profileId = sandbox::SandboxAccounts::byUserName(kClient)->id;
        order.symbol = silver;
        order.lots = 1;
        ASSERT_TRUE(sandbox::TradingEngine::of(sandbox())->place(order).ok());
        int row = -1;
        ASSERT_TRUE(waitForMarketRow(silver, &row));
        EXPECT_TRUE(waitUntil([&] {
            const QString held = cellOf(row, QStringLiteral("OPEN POSITION"));
            return !held.isEmpty() && held != QLatin1String("0");
        })) << "the trade reaches the row";
        stream->step();
        settle();
        EXPECT_EQ(expiryShown(), shown) << "after the position's update";
        ASSERT_TRUE(signOut());
    }
}

// The client, the administrator and the master see one quote of a pending order in its Trade
// Details at the same price of the feed: the order carries its symbol's spread, which the
// administrator's quote applies and the others' market watch quotes apply themselves.
TEST_F(JourneyTest, TradeDetailsQuoteOneBidAndAskToEveryRole) {
    const QString gold = QStringLiteral("GOLD");
    sandbox::EngineOrderRequest order;
    order.profileId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    order.symbol = gold;
    order.type = sandbox::EngineOrderType::limit;
    order.price = 1000;
    order.lots = 1;
    ASSERT_TRUE(sandbox::TradingEngine::of(sandbox())->place(order).ok());
    sandbox::MarketStream::of(sandbox())->hold(gold, 71'000);
    QStringList quotes;
    for (const QString account : {"client", "admin", "master"}) {
        SCOPED_TRACE(account.toStdString());
        ASSERT_TRUE(signIn(account));
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Pending Orders")}));
        const int row = waitForRow({gold});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
        QWidget* dialog = dialogTitled(QStringLiteral("Trade Details"));
        QString quote;
        // Live once the boxes show the feed's prices rather than the order's price.
        EXPECT_TRUE(waitUntil([&] {
            QWidget* bid = visibleNamed(QStringLiteral("pendingBid"), dialog);
            QWidget* ask = visibleNamed(QStringLiteral("pendingAsk"), dialog);
            quote = bid && ask ? bid->accessibleName() + QStringLiteral(" / ") + ask->accessibleName() : QString();
            return bid && ask && bid->accessibleName().startsWith(QStringLiteral("71,")) &&
                   ask->accessibleName().startsWith(QStringLiteral("71,"));
        })) << quote.toStdString();
        quotes << quote;
        pressKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return dialogTitles().isEmpty(); }));
        ASSERT_TRUE(signOut());
    }
    EXPECT_EQ(quotes.value(1), quotes.value(0)) << "the administrator's quote is the client's";
    EXPECT_EQ(quotes.value(2), quotes.value(0)) << "the master's quote is the client's";
}

// A resting order is modified from its row in Pending Orders (the new quantity shows there)
// and then cancelled (the row goes). A right click on a row opens its trade details for
// everyone (a left click does for the staff).
TEST_P(RoleJourney, APendingOrderIsModifiedAndCancelledFromItsRow) {
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit, 1000, 1);
    sandbox::MarketStream* stream = sandbox::MarketStream::of(sandbox());
    stream->hold(kGold, 71'000.76);
    ASSERT_TRUE(signIn(account()));
    int row = openBookAndFindRow(QStringLiteral("Pending Orders"), {kGold});
    ASSERT_GE(row, 0);
    ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
    {
        QStringList quantities;
        for (auto* label : dialogTitled(QStringLiteral("Trade Details"))->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(QLatin1String("Q.")))
                quantities << label->text();
        EXPECT_EQ(quantities, QStringList{QStringLiteral("Q.100")}) << "the order's quantity as a number of units";
    }
    // Every button of the way is reached by Tab and pressed with Enter.
    ASSERT_TRUE(pressWithEnter(QStringLiteral("Modify Order"), dialogTitled(QStringLiteral("Trade Details"))));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Modify  Order")));
    QWidget* modify = dialogTitled(QStringLiteral("Modify  Order"));
    // Its Bid and Ask are its own depth's best rows, the market watch's quote of Gold held at
    // 71,000.76: bid 71,001 and ask 71,192 in whole rupees with the 0.25 % sell spread.
    const int sent = stream->ticksSent();
    stream->step();
    ASSERT_TRUE(waitUntil([&] { return stream->ticksSent() > sent; }));
    const auto figure = [&](const char* name, bool box) {
        QWidget* w = modify->findChild<QWidget*>(QString::fromLatin1(name));
        QString text = !w ? QString() : box ? w->accessibleName() : static_cast<QLabel*>(w)->text();
        return text.remove(u',').trimmed().toDouble();
    };
    EXPECT_TRUE(waitUntil([&] {
        return figure("pendingBid", true) == 71'001 && figure("depthBidPrice0", false) == 71'001 &&
               figure("pendingAsk", true) == 71'192 && figure("depthAskPrice0", false) == 71'192;
    })) << "Bid "
        << figure("pendingBid", true) << " / depth " << figure("depthBidPrice0", false) << ", Ask "
        << figure("pendingAsk", true) << " / depth " << figure("depthAskPrice0", false);
    ASSERT_TRUE(typeInto(QStringLiteral("modifyQuantity"), QStringLiteral("200"), modify));
    // The order's own side places the change (its button reads "Buy Limit" over the live price):
    // the staff press it, the client presses Enter in the field.
    QWidget* buy = modify->findChild<QWidget*>(QStringLiteral("modifyBuy"));
    ASSERT_TRUE(buy && buy->isEnabled());
    if (staff())
        click(buy);
    else
        pressKey(Qt::Key_Return);
    EXPECT_GE(waitForRow({kGold, QStringLiteral("200")}), 0) << "the modified quantity shows in the row";
    if (staff()) {
        // The live change keeps the row's user, and its modify time is the change's, not "-".
        const int changed = waitForRow({kGold, QStringLiteral("200"), kClient});
        EXPECT_GE(changed, 0) << "the row still names its user";
        const int at = int(tableHeader(pageTable()).indexOf(QStringLiteral("MODIFY ORDER D/T")));
        if (changed >= 0 && at >= 0) {
            EXPECT_TRUE(waitUntil([&] {
                return tableRows(pageTable()).value(changed).value(at) != QLatin1String("-");
            })) << "MODIFY ORDER D/T shows the change";
        }
    }

    // The staff cancel it from its trade details; the client through "Cancel All Orders".
    if (staff()) {
        row = waitForRow({kGold});
        ASSERT_GE(row, 0);
        ASSERT_TRUE(clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Trade Details")));
        ASSERT_TRUE(pressWithEnter(QStringLiteral("Cancel Order"), dialogTitled(QStringLiteral("Trade Details"))));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Cancel Order")));
        ASSERT_TRUE(pressWithEnter(QStringLiteral("Yes"), dialogTitled(QStringLiteral("Cancel Order"))));
    } else {
        ASSERT_TRUE(pressWithEnter(QStringLiteral("Cancel All Orders")));
        ASSERT_TRUE(waitUntil([&] {
            QWidget* yes = visibleNamed(QStringLiteral("cancelAllYes"));
            return yes && yes->isEnabled();
        }));
        ASSERT_TRUE(
            pressWithEnter(QStringLiteral("Yes"), visibleNamed(QStringLiteral("cancelAllYes"))->parentWidget()));
        ASSERT_TRUE(waitForDialog(QStringLiteral("Want to Delete Orders ?")));
        ASSERT_TRUE(pressWithEnter(QStringLiteral("Yes"), dialogTitled(QStringLiteral("Want to Delete Orders ?"))));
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

// A row's market depth (F5) leaves the market watch's filter bar as it was, also when another
// exchange and symbol are chosen in it, and the rows stay. BINARY chosen there opens the
// binary-trading window of its first symbol: the market watch's own lists hold no binary rows.
TEST_P(RoleJourney, BinaryChosenInTheMarketDepthOpensTheBinaryWindow) {
    ASSERT_TRUE(signIn(account()));
    int row = -1;
    ASSERT_TRUE(waitForMarketRow(kGold, &row));
    // What the filter bar shows: each field's label and shown text.
    const auto filterBar = [] {
        QStringList shown;
        QWidget* bar = visibleNamed(QStringLiteral("MarketFilters"));
        for (AppDropdown* field : bar ? bar->findChildren<AppDropdown*>() : QList<AppDropdown*>{})
            if (field->isVisible())
                shown << field->options().label.value_or(QString()) + u'=' + field->displayText();
        return shown.join(QStringLiteral("; "));
    };
    const QString barBefore = filterBar();
    ASSERT_FALSE(barBefore.isEmpty()) << "the filter bar";
    const int rowsBefore = marketWatchTable()->model()->rowCount();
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
    EXPECT_EQ(exchanges->displayText(), QStringLiteral("MCX")) << "the depth opens on the row's exchange";
    EXPECT_EQ(filterBar(), barBefore) << "opening the depth";
    // Another exchange and one of its symbols, chosen in the depth: its own picker offers them.
    ASSERT_TRUE(chooseFromDropdown(exchanges, QStringLiteral("NSE")));
    AppDropdown* symbols = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (AppDropdown* field : topDialog()->findChildren<AppDropdown*>())
            if (field != exchanges && field->isVisible() && !field->options().items.isEmpty())
                symbols = field;
        return symbols != nullptr;
    })) << "the depth's symbol list of NSE";
    const QString nseSymbol = symbols->options().items.first();
    ASSERT_TRUE(chooseFromDropdown(symbols, nseSymbol));
    EXPECT_EQ(symbols->displayText(), nseSymbol);
    EXPECT_EQ(filterBar(), barBefore) << "choosing NSE and " << nseSymbol.toStdString() << " in the depth";
    EXPECT_EQ(marketWatchTable()->model()->rowCount(), rowsBefore) << "the market watch's rows";
    EXPECT_GE(findRow(marketWatchTable(), {kGold}), 0) << "the GOLD row is still listed";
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
// against the average of the two bought (the sell's P/L in the book; the buys' is 0), the lot
// still held is marked at the bid the feed stops on, and each fill is charged the client's 30 a
// lot. The net position, the administrator's P&L report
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
    const int plAt = int(header.indexOf(QStringLiteral("P/L")));
    ASSERT_GE(priceAt, 0) << header.join(u'|').toStdString();
    ASSERT_GE(sideAt, 0) << header.join(u'|').toStdString();
    ASSERT_GE(plAt, 0) << header.join(u'|').toStdString();
    DecimalAmount bought, sold, soldPl;
    int buys = 0;
    for (const QStringList& row : tableRows(pageTable())) {
        const std::optional<DecimalAmount> price = amountOf(row.value(priceAt));
        const std::optional<DecimalAmount> pl = amountOf(row.value(plAt));
        ASSERT_TRUE(price && pl) << row.join(u'|').toStdString();
        EXPECT_EQ(amountOf(row.value(brokerageAt)), d(30)) << "a lot's charge: " << row.join(u'|').toStdString();
        if (row.value(sideAt).startsWith(u'B')) {
            bought += *price;
            ++buys;
            EXPECT_TRUE(pl->isZero()) << "a buy opens: " << row.join(u'|').toStdString();
        } else {
            sold += *price;
            soldPl = *pl;
        }
    }
    ASSERT_EQ(buys, 2);
    // By hand: 100 units sold against the average of the two lots bought; 100 held at that average.
    const DecimalAmount cost = *bought.times(50); // 100 units at the average
    const DecimalAmount realised = *sold.times(100) - cost;
    EXPECT_EQ(soldPl, realised.rounded(2)) << "the sell's P/L in the trades book";
    const DecimalAmount m2m = *bid.times(100) - cost;
    const DecimalAmount brokerage = d(90);
    const DecimalAmount net = realised + m2m - brokerage;

    // Net position: one lot held at the average, marked at the bid.
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    const QStringList positionHeader = tableHeader(pageTable());
    const int m2mAt = int(positionHeader.indexOf(QStringLiteral("M2M AMT")));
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

// The master's dashboard counts and sums what its books hold: the client bought GOLD twice and
// sold once, an administrator deleted one of the buys, and a limit order was cancelled. By hand
// from the Trades book: two trades, the P&L of the sold lot against the bought one less both
// fills' brokerage; the deleted trade and the cancelled order are the two stopped ones.
TEST_P(BookFiguresJourney, TheMastersDashboardCountsAndSumsItsBooks) {
    const auto amountOf = [](QString text) {
        text.remove(QLatin1Char(',')).remove(QLatin1Char('+')).remove(QStringLiteral("\u20b9"));
        return DecimalAmount::fromText(text.trimmed());
    };
    placeForClient(sandbox::EngineOrderSide::buy);
    sandbox::EngineOrderRequest extra;
    extra.profileId = sandbox::SandboxAccounts::byUserName(kClient)->id;
    extra.symbol = kGold;
    extra.lots = 1;
    const sandbox::EngineResult deleted = trading().place(extra);
    ASSERT_TRUE(deleted.ok() && deleted.order);
    placeForClient(sandbox::EngineOrderSide::sell);
    ASSERT_TRUE(
        trading().deleteFilled(deleted.order->id, QStringLiteral("Entered twice"), QStringLiteral("admin")).ok());
    extra.type = sandbox::EngineOrderType::limit;
    extra.price = 1000;
    const sandbox::EngineResult resting = trading().place(extra);
    ASSERT_TRUE(resting.ok() && resting.order);
    ASSERT_TRUE(trading().cancel(resting.order->id, QStringLiteral("client")).ok());

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Trades"), {kGold, kClient}), 0);
    EXPECT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == 2; }))
        << "rows: " << tableRows(pageTable()).size();
    const QStringList header = tableHeader(pageTable());
    const int sideAt = int(header.indexOf(QStringLiteral("B/S")));
    const int priceAt = int(header.indexOf(QStringLiteral("T. PRICE")));
    const int brokerageAt = int(header.indexOf(QStringLiteral("BRK")));
    ASSERT_TRUE(sideAt >= 0 && priceAt >= 0 && brokerageAt >= 0) << header.join(u'|').toStdString();
    DecimalAmount net;
    const TableRows trades = tableRows(pageTable());
    for (const QStringList& row : trades) {
        const std::optional<DecimalAmount> price = amountOf(row.value(priceAt));
        const std::optional<DecimalAmount> brokerage = amountOf(row.value(brokerageAt));
        ASSERT_TRUE(price && brokerage) << row.join(u'|').toStdString();
        const DecimalAmount value = *price->times(100);
        net = (row.value(sideAt).startsWith(u'B') ? net - value : net + value) - *brokerage;
    }

    ASSERT_TRUE(openMenu({QStringLiteral("Dashboard")}));
    const auto tile = [&](const QString& name) {
        for (QWidget* w : window().findChildren<QWidget*>(QStringLiteral("dashboard_kpi_tile")))
            if (w->isVisible() && w->accessibleName().startsWith(name + u' '))
                return w->accessibleName().mid(name.size() + 1);
        return QString();
    };
    EXPECT_TRUE(
        waitUntil([&] { return tile(QStringLiteral("Success Trades")) == QString::number(trades.size()); }, 15s))
        << "Success Trades " << tile(QStringLiteral("Success Trades")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return tile(QStringLiteral("Cancelled / Deleted")) == QStringLiteral("2"); }))
        << "Cancelled / Deleted " << tile(QStringLiteral("Cancelled / Deleted")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return amountOf(tile(QStringLiteral("Symbol P&L"))) == net.rounded(2); }))
        << "Symbol P&L " << tile(QStringLiteral("Symbol P&L")).toStdString() << " by hand "
        << net.toFixed(2).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryRole, RoleJourney, ::testing::ValuesIn(kEveryRole), journeyRoleName);

const JourneyRole kClientRole[] = {{"client", false}};
INSTANTIATE_TEST_SUITE_P(Client, SquareOffJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, SquareOffJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);

INSTANTIATE_TEST_SUITE_P(EveryRole, ShortPositionJourney, ::testing::ValuesIn(kEveryRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, MasterNetPositionJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, ShortPositionStaffJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);

INSTANTIATE_TEST_SUITE_P(ClientAndAdministrator, BookFiguresJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Client, LimitOrderJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, LimitOrderJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);

// The administrators delete trades: the deleted trade leaves Trades, is listed in Deleted Trade
// and no longer counts in the client's position (two bought lots of Gold, one deleted: 100).
using StaffJourney = RoleJourney;
TEST_P(StaffJourney, ADeletedTradeLeavesTradesAndIsFoundInDeletedTrade) {
    placeForClient(sandbox::EngineOrderSide::buy);
    placeForClient(sandbox::EngineOrderSide::buy);
    ASSERT_TRUE(signIn(account()));
    const auto goldTrades = [&] {
        const TableRows rows = tableRows(pageTable());
        return std::count_if(rows.begin(), rows.end(), [](const QStringList& r) { return r.contains(kGold); });
    };
    const int row = openBookAndFindRow(QStringLiteral("Trades"), {kGold});
    ASSERT_GE(row, 0);
    const QStringList before = tableRows(pageTable()).value(row);
    ASSERT_TRUE(clickDeletePill(row));
    QWidget* reason = waitForNamed(QStringLiteral("tradeActionReason"));
    if (reason) {
        ASSERT_TRUE(typeInto(reason, QStringLiteral("Entered for the wrong client")));
    }
    ASSERT_TRUE(clickButton(QStringLiteral("Yes"), visibleNamed(QStringLiteral("tradeActionConfirm"))));
    EXPECT_TRUE(waitUntil([&] { return goldTrades() == 1; })) << "the trade leaves the book";
    openBookAndFindRow(QStringLiteral("Deleted Trade"), {kGold});
    const int position = openBookAndFindRow(QStringLiteral("Net Position"), {kGold});
    EXPECT_TRUE(waitUntil([&] {
        return cellFigure(pageTable(), findRow(pageTable(), {kGold}), QStringLiteral("NET QTY")) == 100.0;
    })) << "NET QTY reads "
        << tableRows(pageTable()).value(position).join(u'|').toStdString();
}

const JourneyRole kDeletingRoles[] = {{"superadmin", true}, {"admin", true}};
INSTANTIATE_TEST_SUITE_P(Administrators, StaffJourney, ::testing::ValuesIn(kDeletingRoles), journeyRoleName);

} // namespace
} // namespace brakenvale::test
