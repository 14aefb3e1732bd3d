// Open positions as the client and the broker's staff (administrator and master) handle them on the
// real window: squared off, priced live, realised, rolled over and shared in the master's Net
// Position.
#include "tests/journeys/role_journey.h"

#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "sandbox/market_stream.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/user_directory.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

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
// at the sell price, never at the buy price; and writes its net average as the page's row does,
// grouped.
TEST_P(ShortPositionJourney, TheSquareOffDialogPricesAShortAtTheSellPriceAsThePageDoes) {
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    const QString m2m = staff() ? QStringLiteral("M2M AMT") : QStringLiteral("M2M");
    EXPECT_TRUE(holdTheFeedFor([&] { return pageTable(); }, m2m)) << "on the page";
    const auto shown = [](QAbstractItemView* view, const QString& column) {
        return tableRows(view).value(findRow(view, {kGold})).value(int(tableHeader(view).indexOf(column)));
    };
    const QString average =
        shown(pageTable(), staff() ? QStringLiteral("NET AVG PRICE") : QStringLiteral("NET AVG.PRICE"));
    EXPECT_TRUE(m_entry < 1000 || average.contains(u',')) << average.toStdString();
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
    EXPECT_EQ(shown(table(), QStringLiteral("NET A. P.")), average);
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
    // Its prices read as the page's row writes them, grouped: the one client's Gold at its entry
    // price, marked at the same held quote.
    const auto shown = [](QAbstractItemView* view, const QString& column) {
        return tableRows(view).value(findRow(view, {kGold})).value(int(tableHeader(view).indexOf(column)));
    };
    for (const QString& column : {QStringLiteral("NET AVG PRICE"), QStringLiteral("CMP")}) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(shown(table(), column), shown(pageTable(), column));
        EXPECT_TRUE(m_entry < 1000 || shown(table(), column).contains(u',')) << shown(table(), column).toStdString();
    }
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
// the Gold row goes and a Silver row of one lot comes. A position without a mapping starts
// unticked; ticked alone the server refuses it and its words are shown, the position as it was;
// ticked beside one that rolls, the message counts the one rolled and the one refused.
TEST_P(RoleJourney, RollOverCarriesAPositionIntoItsNextContract) {
    const QString crude = QStringLiteral("CRUDEOIL");
    placeForClient(sandbox::EngineOrderSide::buy);
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, crude);
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    // The dialog names the contract Gold is carried into ("—" while none is mapped); the rows of
    // `tick`, which start unticked, are ticked before the roll.
    const auto rollOver = [&](const QString& target, const QStringList& tick) -> ::testing::AssertionResult {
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
        for (const QString& symbol : tick) {
            const int row = findRow(table(), {symbol, QStringLiteral("—")});
            if (row < 0)
                return ::testing::AssertionFailure() << symbol.toStdString() << " is not offered without a target";
            if (auto ticked = clickIndex(table(), table()->model()->index(row, 0)); !ticked)
                return ticked;
        }
        if (auto pressed =
                clickButton(QStringLiteral("Roll Over"), visibleNamed(QStringLiteral("positionActionSubmit")));
            !pressed)
            return pressed;
        if (!waitForDialog(QStringLiteral("Confirm")))
            return ::testing::AssertionFailure() << "no confirmation";
        return clickButton(QStringLiteral("Yes"), topDialog());
    };
    ASSERT_TRUE(rollOver(QStringLiteral("—"), {kGold}));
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
    ASSERT_TRUE(rollOver(silver, {crude}));
    EXPECT_TRUE(waitForText(
        QStringLiteral("1 position(s) processed successfully. 1 refused: No roll-over mapping for CRUDEOIL.")));
    // The position's lot is carried, not its 100 units: Silver's lot is 30.
    EXPECT_TRUE(waitUntil([&] {
        const int row = findRow(pageTable(), {silver});
        return findRow(pageTable(), {kGold}) < 0 && cellFigure(pageTable(), row, QStringLiteral("NET QTY")) == 30.0;
    })) << "rows: "
        << tableRows(pageTable()).size() << " (first " << tableRows(pageTable()).value(0).join(u'|').toStdString()
        << ")";
    EXPECT_FALSE(trading().position(client, 1)->isOpen()) << "Gold is closed";
    EXPECT_TRUE(trading().position(client, 2) && trading().position(client, 2)->netQuantity == 30)
        << "Silver is open with Gold's one lot";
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

INSTANTIATE_TEST_SUITE_P(Client, SquareOffJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, SquareOffJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);

INSTANTIATE_TEST_SUITE_P(EveryRole, ShortPositionJourney, ::testing::ValuesIn(kEveryRole), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, MasterNetPositionJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);
INSTANTIATE_TEST_SUITE_P(Staff, ShortPositionStaffJourney, ::testing::ValuesIn(kStaffRoles), journeyRoleName);

} // namespace
} // namespace brakenvale::test
