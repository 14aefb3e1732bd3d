// One trading day of the client, read by the four roles one after another: what Trades, Net
// Position (its rows, the P&L formula and the margin footer), Deals, the dashboard, the P&L
// report, the statement, the bill summary and a bill show is recomputed by hand, in exact
// decimals, from the trades book the sandbox holds (the fills, their quantities over the
// symbols' lot sizes and their charges) and the sharing an administrator saved, and compared to
// the paisa, before and after a settlement run from the Settlement Progress wizard and in the
// next period.
#include "tests/journeys/reconciliation_journey.h"

#include "core/utils/decimal_amount.h"
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/user_directory.h"

#include <QAbstractItemView>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// The day: the client buys GOLD from its ticket, adds a lot with a limit order, closes one lot
// (a partial close), sells two (through zero to a short lot); buys SILVER (another lot size)
// twice, one of them deleted by the administrator, and sells it flat; the administrator buys the
// client's short GOLD lot back from the staff ticket, rolls a SILVER lot of the client into
// CRUDEOIL and squares it off from the Net Position dialogs, and the client buys one more GOLD
// lot, left open and marked at the held bid (the fixture's playTheDay).

// Every role reads the day as it stands: the administrator edits the master's sharing in its
// edit wizard, and the master's and the super administrator's shares follow it.
TEST_F(ReconciliationJourney, EveryRoleReadsTheDaysFiguresAsTheTradesBookMakesThem) {
    ASSERT_NO_FATAL_FAILURE(playTheDay());
    // The administrator: the client's trades and their charges; the client's open GOLD lot; the
    // P&L report's master row is its client's day.
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    EXPECT_TRUE(waitUntil([&] {
        const TableRows rows = tableRows(pageTable());
        return std::count_if(rows.begin(), rows.end(), [](const QStringList& r) { return r.contains(kClient); }) ==
               hand.trades;
    })) << shownRows().toStdString();
    {
        const QStringList header = tableHeader(pageTable());
        const int brkAt = int(header.indexOf(QStringLiteral("BRK")));
        ASSERT_GE(brkAt, 0) << header.join(u'|').toStdString();
        DecimalAmount shown;
        for (const QStringList& row : tableRows(pageTable()))
            if (row.contains(kClient))
                shown += amountOf(row.value(brkAt)).value_or(DecimalAmount());
        EXPECT_EQ(money(shown), money(hand.brokerage)) << shownRows().toStdString();
    }
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    EXPECT_TRUE(waitUntil([&] { return cellAmount({kGold}, QStringLiteral("M2M AMT")) == money(m2m); }))
        << "M2M by hand " << m2m.toFixed(2).toStdString() << "\n"
        << shownRows().toStdString();
    expectChosenUsersFormula(hand);
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] {
        return pnlCell(QStringLiteral("master"), QStringLiteral("RELEASE P/L")) == money(treeRealised);
    })) << "realised by hand "
        << hand.realised.toFixed(2).toStdString() << "\n"
        << shownRows().toStdString();
    EXPECT_EQ(pnlCell(QStringLiteral("master"), QStringLiteral("M2M")), money(m2m)) << shownRows().toStdString();
    EXPECT_EQ(pnlCell(QStringLiteral("master"), QStringLiteral("NET P/L")), money(treeNet))
        << shownRows().toStdString();
    // The administrator sets the master's sharing to 30 % and 25 % from its edit wizard.
    editMastersSharing(QStringLiteral("30"), QStringLiteral("25"));
    // Its statement names the master by its new share; it keeps nothing itself, and what it passes
    // to the super administrator is what the master passed on.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    EXPECT_TRUE(waitUntil([&] {
        return statementRows(QStringLiteral("master [M - 30]")) == pair(treePnlNow, hand.brokerage + other.brokerage);
    })) << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("my")), std::nullopt) << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("admin")), pair(treeShares.passedPnl, treeShares.passedBrk))
        << statementShown().toStdString();
    ASSERT_TRUE(signOut());

    // The client: its deals (each close of the day, its P&L against the average it closed), its
    // dashboard, its position, the formula and the equity over its credit.
    ASSERT_TRUE(signIn(kClient));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Deals")}));
    EXPECT_TRUE(waitUntil([&] { return dealsPnl() == money(hand.realised); }))
        << "realised by hand " << hand.realised.toFixed(2).toStdString() << "\n"
        << shownRows().toStdString();
    expectDashboard(hand.trades, 1, net);
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    EXPECT_TRUE(waitUntil([&] { return cellAmount({kGold}, QStringLiteral("M2M")) == money(m2m); }))
        << shownRows().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const QStringList f = formulaTexts();
        return f.size() == 5 && amountOf(f[0]) == money(hand.realised) && amountOf(f[1]) == money(m2m) &&
               amountOf(f[2]) == money(hand.brokerage) && amountOf(f[4]) == money(net);
    })) << "by hand "
        << hand.realised.toFixed(2).toStdString() << " + " << m2m.toFixed(2).toStdString() << " - "
        << hand.brokerage.toFixed(2).toStdString() << "; shown " << formulaTexts().join(u' ').toStdString();
    const DecimalAmount credit = exact(trading().wallet(clientId()).creditBalance);
    EXPECT_TRUE(waitUntil([&] { return amountOf(marginStat(QStringLiteral("Equity"))) == money(credit + net); }))
        << "equity by hand " << (credit + net).toFixed(2).toStdString() << "; shown "
        << marginStat(QStringLiteral("Equity")).toStdString();
    // A filter to an exchange the client did not trade empties the formula, never the account's
    // equity and free margin.
    const QString freeMargin = marginStat(QStringLiteral("Free Margin"));
    ASSERT_FALSE(freeMargin.isEmpty())
        << visibleNamed(QStringLiteral("netPositionMarginStats"))->accessibleName().toStdString();
    QWidget* exchanges = visibleNamed(QStringLiteral("filter_exchange"));
    ASSERT_TRUE(exchanges);
    ASSERT_TRUE(chooseFromDropdown(exchanges, QStringLiteral("NSE")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    EXPECT_TRUE(waitUntil([&] {
        return findRow(pageTable(), {kGold}) < 0 && formulaTexts().value(4) == QStringLiteral("0.00");
    })) << shownRows().toStdString()
        << "\n"
        << formulaTexts().join(u' ').toStdString();
    EXPECT_EQ(amountOf(marginStat(QStringLiteral("Equity"))), money(credit + net));
    EXPECT_EQ(marginStat(QStringLiteral("Free Margin")), freeMargin);
    ASSERT_TRUE(signOut());

    // The master: its client's day in Net Position and in the P&L report. Its Deals, unfiltered,
    // are the tree's closes of the day and nothing else: their P/L is the tree's realised P&L.
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Deals")}));
    EXPECT_TRUE(waitUntil([&] { return dealsPnl() == money(treeRealised); }))
        << "realised by hand " << treeRealised.toFixed(2).toStdString() << "\n"
        << shownRows().toStdString();
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    ASSERT_GE(waitForRow({kGold}), 0) << shownRows().toStdString();
    // Unfiltered, the master's formula is its tree's day: both users' realised P&L and charges.
    EXPECT_TRUE(waitUntil([&] {
        const QStringList f = formulaTexts();
        return f.size() == 5 && amountOf(f[0]) == money(treeRealised) &&
               amountOf(f[2]) == money(hand.brokerage + other.brokerage);
    })) << "by hand "
        << treeRealised.toFixed(2).toStdString() << " and "
        << (hand.brokerage + other.brokerage).toFixed(2).toStdString() << "; shown "
        << formulaTexts().join(u' ').toStdString();
    expectChosenUsersFormula(hand);
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] { return pnlCell(kClient, QStringLiteral("RELEASE P/L")) == money(hand.realised); }))
        << shownRows().toStdString();
    EXPECT_EQ(pnlCell(kClient, QStringLiteral("NET P/L")), money(net)) << shownRows().toStdString();
    // Its shares of the client's day follow the edited sharing.
    EXPECT_EQ(pnlCell(kClient, QStringLiteral("OUR PNL")), clientShares.keptPnl) << shownRows().toStdString();
    EXPECT_EQ(pnlCell(kClient, QStringLiteral("OUR BRK")), clientShares.keptBrk) << shownRows().toStdString();
    // The open period's statement: the client's row, what the master keeps ("my") and what it
    // passes to the administrator, by the edited sharing.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    EXPECT_TRUE(waitUntil([&] { return statementRows(kClient) == pair(hand.realised + m2m, hand.brokerage); }))
        << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("my")), pair(treeShares.keptPnl, treeShares.keptBrk))
        << "kept by hand " << treeShares.keptPnl.toFixed(2).toStdString() << " and "
        << treeShares.keptBrk.toFixed(2).toStdString() << "\n"
        << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("admin")), pair(treeShares.passedPnl, treeShares.passedBrk))
        << statementShown().toStdString();
    expectDashboard(hand.trades + other.trades, 1, treeNet);
    ASSERT_TRUE(signOut());

    // The super admin: its administrator's row holds the same day.
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] {
        return pnlCell(QStringLiteral("admin"), QStringLiteral("RELEASE P/L")) == money(treeRealised);
    })) << shownRows().toStdString();
    EXPECT_EQ(pnlCell(QStringLiteral("admin"), QStringLiteral("NET P/L")), money(treeNet)) << shownRows().toStdString();
    // The top keeps all that reaches it: what the master passed on.
    EXPECT_EQ(pnlCell(QStringLiteral("admin"), QStringLiteral("OUR PNL")), treeShares.passedPnl)
        << shownRows().toStdString();
    EXPECT_EQ(pnlCell(QStringLiteral("admin"), QStringLiteral("OUR BRK")), treeShares.passedBrk)
        << shownRows().toStdString();
    // Its statement: the administrator's tree's result, and what the top keeps of it ("my").
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement")}));
    EXPECT_TRUE(waitUntil([&] {
        return statementRows(QStringLiteral("admin")) == pair(treePnlNow, hand.brokerage + other.brokerage);
    })) << statementShown().toStdString();
    EXPECT_EQ(statementRows(QStringLiteral("my")), pair(treeShares.passedPnl, treeShares.passedBrk))
        << statementShown().toStdString();
    ASSERT_TRUE(signOut());
}

// The day settles through the Settlement Progress wizard, the master's sharing saved at 30 % and
// 25 % as its edit wizard saves it: the bills, the bill summary and the next period.
TEST_F(ReconciliationJourney, TheSettledDaysBillsAndTheNextPeriodAreTheDayByHand) {
    ASSERT_NO_FATAL_FAILURE(playTheDay());
    ASSERT_TRUE(signOut());
    {
        sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
        sandbox::DirectoryUser* master = directory->byId(idOf(QStringLiteral("master")));
        ASSERT_TRUE(master);
        if (master->sections.isEmpty())
            master->sections = sandbox::directoryDefaultSections(*master, directory->byId(master->parentId));
        QJsonObject sharing = master->sections.value(u"profit_loss_sharing").toObject();
        sharing.insert(QStringLiteral("pl_share_pct"), 30);
        sharing.insert(QStringLiteral("brokerage_share_pct"), 25);
        master->sections.insert(QStringLiteral("profit_loss_sharing"), sharing);
    }
    const DecimalAmount credit = exact(trading().wallet(clientId()).creditBalance);
    // The period settles at 71,000.00 through the Settlement Progress wizard, the open GOLD lot
    // carried into the next period at it. The client's bill is the day by hand (its open lot
    // closed at the settlement price), booked into its credit; the next period starts with
    // nothing realised or charged.
    qint64 open = 0;
    QString openStart, settledLabel;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(sandbox()))
        if (period.status == u"OPEN") {
            open = period.id;
            openStart = period.start;
            settledLabel = period.start + QStringLiteral(" \u2192 ") + period.end + QStringLiteral("  (CLOSED)");
        }
    ASSERT_GT(open, 0);
    sandbox::loadBhavCopyPrices(sandbox(), QStringLiteral("MCX"), openStart);
    settleMcxThroughTheWizard();
    if (HasFatalFailure())
        return;
    const QList<sandbox::LedgerBill> bills = sandbox::ledgerSettlements(sandbox()).periods.value(open).bills;
    const auto billOf = [&](int profile) {
        for (const sandbox::LedgerBill& bill : bills)
            if (bill.profileId == profile)
                return bill;
        return sandbox::LedgerBill{};
    };
    EXPECT_EQ(billOf(clientId()).pnl, hand.realised + m2m);
    EXPECT_EQ(billOf(clientId()).brokerage, hand.brokerage);
    // The administrator reads the settled period's bills: the client's row of the bill summary
    // and the master's bill with its shares, by the edited sharing.
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User's Bill Summary")}));
    ASSERT_TRUE(waitForDialog(QStringLiteral("User's Bill Summary")));
    {
        QWidget* dialog = topDialog();
        const auto table = [&]() -> QAbstractItemView* { return visibleTables(dialog).value(0); };
        const int row = waitForRowIn(table, {kClient});
        ASSERT_GE(row, 0);
        const auto figure = [&](const QString& column) { return amountOf(cell(table(), row, column)); };
        EXPECT_EQ(figure(QStringLiteral("P&L")), money(hand.realised + m2m))
            << tableRows(table()).value(row).join(u'|').toStdString();
        EXPECT_EQ(figure(QStringLiteral("BRK")), money(hand.brokerage));
        EXPECT_EQ(figure(QStringLiteral("NET P/L")), money(net));
        ASSERT_TRUE(closeTopDialog());
    }
    const QString masterBill = generatedBill(QStringLiteral("master"), true, settledLabel);
    ASSERT_FALSE(masterBill.isEmpty()) << "no bill of the master (toast: " << toastText().toStdString() << ")";
    EXPECT_EQ(billLine(masterBill, QString(), 0), money(treePnlNow)) << masterBill.toStdString();
    EXPECT_EQ(billLine(masterBill, QString(), 1), money(hand.brokerage + other.brokerage));
    EXPECT_EQ(billLine(masterBill, QString(), 2), money(treePnlNow - hand.brokerage - other.brokerage));
    EXPECT_EQ(billLine(masterBill, QStringLiteral("Our P&L share")), treeShares.keptPnl) << masterBill.toStdString();
    EXPECT_EQ(billLine(masterBill, QStringLiteral("Our brokerage share")), treeShares.keptBrk);
    EXPECT_EQ(billLine(masterBill, QStringLiteral("Passed up")), treeShares.passedPnl + treeShares.passedBrk);
    ASSERT_TRUE(signOut());
    const DecimalAmount booked = credit + net;
    ASSERT_TRUE(signIn(kClient));
    // The client's own bill of the settled period: its day by hand.
    const QString clientBill = generatedBill(kClient, false, settledLabel);
    ASSERT_FALSE(clientBill.isEmpty()) << "no bill of the client (toast: " << toastText().toStdString() << ")";
    EXPECT_EQ(billLine(clientBill, QString(), 0), money(hand.realised + m2m)) << clientBill.toStdString();
    EXPECT_EQ(billLine(clientBill, QString(), 1), money(hand.brokerage));
    EXPECT_EQ(billLine(clientBill, QString(), 2), money(net));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    ASSERT_GE(waitForRow({kGold}), 0) << shownRows().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const QStringList f = formulaTexts();
        return f.size() == 5 && f[0] == QStringLiteral("0.00") && f[1] == QStringLiteral("0.00") &&
               f[2] == QStringLiteral("0.00");
    })) << "the next period from nothing; shown "
        << formulaTexts().join(u' ').toStdString();
    EXPECT_TRUE(waitUntil([&] { return amountOf(marginStat(QStringLiteral("Credit"))) == money(booked); }))
        << "credit by hand " << booked.toFixed(2).toStdString() << "; shown "
        << marginStat(QStringLiteral("Credit")).toStdString();
    EXPECT_EQ(amountOf(marginStat(QStringLiteral("Equity"))), money(booked));
    // The next period: the carried lot marked at a new bid of 71,500.00.
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'500);
    const DecimalAmount nextM2m = DecimalAmount::fromInteger(500 * 100);
    EXPECT_TRUE(waitUntil([&] { return cellAmount({kGold}, QStringLiteral("M2M")) == money(nextM2m); }))
        << shownRows().toStdString();
    EXPECT_TRUE(waitUntil([&] { return amountOf(marginStat(QStringLiteral("Equity"))) == money(booked + nextM2m); }))
        << "equity by hand " << (booked + nextM2m).toFixed(2).toStdString() << "; shown "
        << marginStat(QStringLiteral("Equity")).toStdString();
}

} // namespace
} // namespace brakenvale::test
