// The books' figures as the client and the broker's staff read them on the real window: every
// screen agrees with a hand computation from the trades book, the dashboard counts what the books
// hold, and a deleted trade leaves them.
#include "tests/journeys/role_journey.h"

#include "core/utils/decimal_amount.h"
#include "sandbox/market_stream.h"
#include "tests/support/gallery_shots.h"

#include <QGraphicsEffect>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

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

INSTANTIATE_TEST_SUITE_P(ClientAndAdministrator, BookFiguresJourney, ::testing::ValuesIn(kClientRole), journeyRoleName);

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
