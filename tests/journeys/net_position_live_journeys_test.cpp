// The staff keep Net Position on screen while the client trades: after every fill the rows, the
// TOTAL and the P&L formula's realised P&L and brokerage are what the sandbox's books hold, with
// Username "All" (one row per symbol) and with the client chosen; and a master's OUR % total
// counts what its client closed today.
#include "tests/journeys/role_journey.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/table/view_data_table_footer.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "sandbox/market_stream.h"
#include "sandbox/user_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace brakenvale::test {
namespace {

std::optional<DecimalAmount> shownAmountOf(QString text) {
    text.remove(u',').remove(u'+');
    text = text.trimmed();
    return text.isEmpty() ? std::nullopt : DecimalAmount::fromText(text);
}

class NetPositionLiveJourney : public RoleJourney {
protected:
    // The formula bar's texts: realised, M2M, brokerage, interest and the result.
    QStringList formula() {
        auto* bar = visibleNamedAs<NetPositionPnlFormulaBar>(QStringLiteral("netPositionPnlFormula"));
        return bar ? bar->valueTexts() : QStringList();
    }
    // What the table's totals bar shows under a column.
    QString total(const QString& column) {
        QAbstractItemView* table = pageTable();
        QWidget* page = table ? table->window() : nullptr;
        for (auto* footer : page ? page->findChildren<ViewDataTableFooter*>() : QList<ViewDataTableFooter*>{})
            if (footer->isVisible())
                return footer->options().values.value(column);
        return {};
    }
    int rowsOf(const QString& symbol) {
        const TableRows rows = tableRows(pageTable());
        return int(std::count_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r.contains(symbol); }));
    }
    QString shown() {
        QStringList lines{tableHeader(pageTable()).join(u'|')};
        for (const QStringList& row : tableRows(pageTable()))
            lines << row.join(u'|');
        lines << QStringLiteral("formula ") + formula().join(u' ');
        lines << QStringLiteral("TOTAL M2M ") + total(QStringLiteral("m2mAmount")) + QStringLiteral(", OUR % ") +
                     total(QStringLiteral("ourPercentage"));
        return lines.join(u'\n');
    }
    // The client's GOLD as the sandbox holds it, the page's GOLD row (none once squared off), its
    // M2M at the held bid as the TOTAL, and the client's realised P&L and brokerage in the formula.
    ::testing::AssertionResult agreesWithTheBooks(const QString& step) {
        const int client = sandbox::SandboxAccounts::byUserName(kClient)->id;
        const sandbox::EnginePosition gold = *trading().position(client, 1);
        const sandbox::EngineWallet wallet = trading().wallet(client);
        const DecimalAmount realised = DecimalAmount::fromReal(wallet.realisedPnl).value().rounded(2);
        const DecimalAmount brokerage = DecimalAmount::fromReal(wallet.brokerage).value().rounded(2);
        const bool agrees = waitUntil([&] {
            const QStringList f = formula();
            if (f.size() != 5 || shownAmountOf(f[0]) != realised || shownAmountOf(f[2]) != brokerage)
                return false;
            if (!gold.isOpen())
                return rowsOf(kGold) == 0;
            const int row = findRow(pageTable(), {kGold});
            const std::optional<DecimalAmount> m2m = shownAmountOf(cell(pageTable(), row, QStringLiteral("M2M AMT")));
            return rowsOf(kGold) == 1 &&
                   cellFigure(pageTable(), row, QStringLiteral("NET QTY")) == double(gold.netQuantity) && m2m &&
                   shownAmountOf(total(QStringLiteral("m2mAmount"))) == m2m;
        });
        if (agrees)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << step.toStdString() << ": the books hold GOLD " << gold.netQuantity
                                             << ", realised " << realised.toFixed(2).toStdString() << ", brokerage "
                                             << brokerage.toFixed(2).toStdString() << "; shown\n"
                                             << shown().toStdString();
    }
};

// The administrators watch Net Position while the client buys, sells part, adds and squares off
// GOLD; first over every user ("All", one GOLD row), then with the client chosen.
TEST_P(NetPositionLiveJourney, TheStaffsNetPositionFollowsTheClientsFillsAsItsBooksHoldThem) {
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 2);
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    EXPECT_TRUE(agreesWithTheBooks(QStringLiteral("opened")));
    const struct Step {
        const char* what;
        sandbox::EngineOrderSide side;
        double lots;
    } steps[] = {{"the client sells a lot", sandbox::EngineOrderSide::sell, 1},
                 {"the client buys two", sandbox::EngineOrderSide::buy, 2},
                 {"the client squares off", sandbox::EngineOrderSide::sell, 3}};
    for (const Step& step : steps) {
        placeForClient(step.side, sandbox::EngineOrderType::market, 0, step.lots);
        EXPECT_TRUE(agreesWithTheBooks(QStringLiteral("All: ") + QLatin1String(step.what)));
    }

    QWidget* users = visibleNamed(QStringLiteral("filter_user"));
    ASSERT_TRUE(users);
    ASSERT_TRUE(chooseFromDropdown(users, kClient));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    EXPECT_TRUE(agreesWithTheBooks(QStringLiteral("the client chosen")));
    for (const Step& step : {Step{"the client buys two", sandbox::EngineOrderSide::buy, 2},
                             Step{"the client sells a lot", sandbox::EngineOrderSide::sell, 1},
                             Step{"the client squares off", sandbox::EngineOrderSide::sell, 1}}) {
        placeForClient(step.side, sandbox::EngineOrderType::market, 0, step.lots);
        EXPECT_TRUE(agreesWithTheBooks(QStringLiteral("client: ") + QLatin1String(step.what)));
    }
}

const JourneyRole kAdministrators[] = {{"admin", true}, {"superadmin", true}};
INSTANTIATE_TEST_SUITE_P(Administrators, NetPositionLiveJourney, ::testing::ValuesIn(kAdministrators), journeyRoleName);

// The master (keeping 40 % of its client's P&L and 25 % of its brokerage) reads OUR %: the client
// closed GOLD today and holds SILVER. The TOTAL is SILVER's row plus the house's side of GOLD,
// minus 40 % of what it realised plus 25 % of its two fills' brokerage, by hand from its fills.
using MasterOurShareJourney = NetPositionLiveJourney;
TEST_P(MasterOurShareJourney, TheOurShareTotalCountsWhatTheClientClosedToday) {
    sandbox::UserDirectory& directory = *sandbox::userDirectory(sandbox());
    sandbox::DirectoryUser* master = directory.byId(sandbox::SandboxAccounts::byUserName(account())->id);
    ASSERT_TRUE(master);
    master->plSharePct = 40;
    master->brokerageSharePct = 25;
    sandbox::MarketStream& market = *sandbox::MarketStream::of(sandbox());
    market.hold(kGold, 71'000);
    market.hold(QStringLiteral("SILVER"), 88'000);
    const int client = sandbox::SandboxAccounts::byUserName(kClient)->id;
    sandbox::EngineOrderRequest order;
    order.profileId = client;
    order.symbol = kGold;
    order.lots = 1;
    const sandbox::EngineResult bought = trading().place(order);
    market.hold(kGold, 71'400);
    order.side = sandbox::EngineOrderSide::sell;
    const sandbox::EngineResult sold = trading().place(order);
    ASSERT_TRUE(bought.ok() && sold.ok() && bought.order && sold.order);
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, QStringLiteral("SILVER"));
    const auto amount = [](double v) { return DecimalAmount::fromReal(v).value_or(DecimalAmount()); };
    const DecimalAmount realised = amount(trading().position(client, 1)->realisedPnl);
    ASSERT_FALSE(realised.isZero());
    const DecimalAmount closed =
        (-realised.times(40).value().dividedBy(100).value() +
         (amount(bought.order->brokerage) + amount(sold.order->brokerage)).times(25).value().dividedBy(100).value())
            .rounded(2);

    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {QStringLiteral("SILVER")}), 0);
    std::optional<DecimalAmount> silver, totalShown;
    EXPECT_TRUE(waitUntil([&] {
        silver =
            shownAmountOf(cell(pageTable(), findRow(pageTable(), {QStringLiteral("SILVER")}), QStringLiteral("OUR %")));
        totalShown = shownAmountOf(total(QStringLiteral("ourPercentage")));
        return rowsOf(kGold) == 0 && silver && totalShown && *totalShown == *silver + closed;
    })) << "OUR % total "
        << (totalShown ? totalShown->toText().toStdString() : "none") << " for SILVER's "
        << (silver ? silver->toText().toStdString() : "none") << " and GOLD's closed " << closed.toText().toStdString()
        << "\n"
        << shown().toStdString();
}

const JourneyRole kMaster[] = {{"master", true}};
INSTANTIATE_TEST_SUITE_P(Master, MasterOurShareJourney, ::testing::ValuesIn(kMaster), journeyRoleName);

} // namespace
} // namespace brakenvale::test
