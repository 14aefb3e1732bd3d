// The profit-and-loss figures and readers: the house's signs, brokerage by its absolute value,
// the sharing percentage rules of the position summaries, the row and summary readers.
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "features/pnl_reports/domain/pnl_live_figures.h"
#include "features/positions/domain/position_summary_live_pnl.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// Builds a row from the figures the calculation uses. The 999 in the stored figures would stand
// out in any result that read them.
ProfitAndLossReport pnlRow(double realised, double m2m, double brk, double pct, double upperPct, double ourBrk = 0,
                           double upperBrk = 0) {
    ProfitAndLossReport r;
    r.realisedPnl = realised;
    r.m2m = m2m;
    r.brk = brk;
    r.pnlSharingPct = pct;
    r.upperPnlSharingPct = upperPct;
    r.ourBrk = ourBrk;
    r.upperBrk = upperBrk;
    r.netPnl = 999; // stored figures are never shown
    r.ourPnl = 999;
    r.ourNet = 999;
    return r;
}

// A buy of one unit at 100, so its live result is simply the quoted price less 100.
ProfitAndLossOpenPosition pnlLeg(QString symbol, double pct, double unrealised) {
    ProfitAndLossOpenPosition leg;
    leg.symbol = std::move(symbol);
    leg.side = "BUY";
    leg.quantity = 1;
    leg.entryPrice = 100;
    leg.pnlSharingPct = pct;
    leg.unrealizedPnl = unrealised;
    return leg;
}

} // namespace

TEST(ProfitAndLossFigures, TheHouseSideOfAChildsResult) {
    // The first row in full: net is 100 - 40 - 10 = 50. Our share is 25 % of the 60 before
    // brokerage with the sign turned, -15, and our brokerage of 4 brings it to -11. The upper
    // level gets -6 and then -4 in the same way. In the second row the child's loss of 200 is our
    // gain of 100.
    const struct {
        ProfitAndLossReport row;
        double net, ourPnl, ourNet, upperPnl, upperNet;
    } cases[] = {
        {pnlRow(100, -40, 10, 25, 10, 4, 2), 50, -15, -11, -6, -4},
        {pnlRow(-200, 0, 20, 50, 0), -220, 100, 100, 0, 0},
        {pnlRow(0, 0, 0, 25, 10), 0, 0, 0, 0, 0},
    };
    // The rows have no open positions, so even with an empty quote book the M2M is the row's own.
    const PositionQuoteBook none;
    for (const auto& c : cases) {
        const ProfitAndLossFigures f = ProfitAndLossLivePnl::figures(c.row, none, false);
        EXPECT_DOUBLE_EQ(f.m2m, c.row.m2m);
        EXPECT_DOUBLE_EQ(f.netPnl, c.net);
        EXPECT_DOUBLE_EQ(f.ourPnl, c.ourPnl);
        EXPECT_DOUBLE_EQ(f.ourNet, c.ourNet);
        EXPECT_DOUBLE_EQ(f.upperPnl, c.upperPnl);
        EXPECT_DOUBLE_EQ(f.upperNet, c.upperNet);
    }
    // Totals add every row once.
    const QList<ProfitAndLossReport> rows{cases[0].row, cases[1].row};
    // 50 - 220 = -170 for the net, -11 + 100 = 89 for ours and -4 + 0 for the upper level.
    const ProfitAndLossLiveTotals t = ProfitAndLossLivePnl::liveTotals(rows, none, false);
    EXPECT_DOUBLE_EQ(t.netPnl, -170);
    EXPECT_DOUBLE_EQ(t.ourNet, 89);
    EXPECT_DOUBLE_EQ(t.upperNet, -4);
    EXPECT_DOUBLE_EQ(ProfitAndLossLivePnl::liveTotals({}, none, false).netPnl, 0);
}

TEST(ProfitAndLossFigures, AmountsAtTheHalfPaisaRoundAwayFromZeroAndRowsAddUpAsShown) {
    // What a person reads for an amount: its decimal value rounded, not the binary double's.
    const struct {
        // 1.005 is stored as slightly less than itself, so rounding the binary value would give
        // 1.00. 0.125 is stored exactly and is a true tie, which goes away from zero. -0.0049
        // rounds to zero and must lose its minus sign.
        double amount;
        const char* shown;
    } halves[] = {
        {120.955, "120.96"}, {-120.955, "-120.96"},       {1.005, "1.01"},    {2.675, "2.68"},
        {0.125, "0.13"},     {-0.005, "-0.01"},           {0.0049, "0.00"},   {-0.0049, "0.00"},
        {116.715, "116.72"}, {1234567.125, "1234567.13"}, {120.95, "120.95"}, {0, "0.00"},
    };
    for (const auto& c : halves) {
        SCOPED_TRACE(c.amount);
        // The export and the table cell format amounts through different functions, which have to
        // agree on each amount.
        EXPECT_EQ(reportNumberText(c.amount), QString::fromLatin1(c.shown));
        EXPECT_EQ(numberCellText(c.amount, 2), QString::fromLatin1(c.shown));
    }

    // Our brokerage 4.235 and our P&L 116.715 show as 4.24 and 116.72: our net is their sum,
    // 120.96, not 120.955 read from the unrounded parts.
    const PositionQuoteBook none;
    // Half of -233.43 with the sign turned is 116.715. The shown parts give 116.72 + 4.24 =
    // 120.96, while the exact parts add up to 120.95.
    const ProfitAndLossFigures f = ProfitAndLossLivePnl::figures(pnlRow(-233.43, 0, 0, 50, 0, 4.235), none, false);
    EXPECT_EQ(reportNumberText(f.ourPnl), u"116.72");
    EXPECT_EQ(reportNumberText(f.ourNet), u"120.96");

    // The footer adds the rows as shown: three of 0.01 (each 0.005) make 0.03.
    const QList<ProfitAndLossReport> rows(3, pnlRow(0, 0, 0, 0, 0, 0.005));
    EXPECT_EQ(reportNumberText(ProfitAndLossLivePnl::figures(rows.first(), none, false).ourNet), u"0.01");
    // Adding first and rounding afterwards would give 0.015, shown as 0.02, and the footer would
    // not match the rows above it.
    EXPECT_EQ(reportNumberText(ProfitAndLossLivePnl::liveTotals(rows, none, false).ourNet), u"0.03");
}

TEST(ProfitAndLossFigures, OpenPositionsReplaceTheServersM2m) {
    // The 500 is the server's M2M. It must not appear in either result once the row has open
    // positions.
    ProfitAndLossReport row = pnlRow(0, 500, 0, 0, 0);
    row.openPositions = {pnlLeg("GOLD", 0, 30), pnlLeg("SILVER", 0, -5)};
    // No usable quote: each position's own unrealised P&L, never the server's M2M.
    EXPECT_DOUBLE_EQ(ProfitAndLossLivePnl::displayM2m(row, PositionQuoteBook{}, false), 25);
    PositionQuoteBook book;
    book.quotes.insert("GOLD", PositionQuote{.bid = 120, .ask = 121, .last = 120});
    // GOLD is now valued at 120 - 100 = 20 in place of its own 30; the ask would have given 21.
    // SILVER has no quote and keeps its -5, so quotes are applied position by position.
    EXPECT_DOUBLE_EQ(ProfitAndLossLivePnl::displayM2m(row, book, false), 20 - 5);
}

TEST(PositionSummaryLivePnl, SharingPercentagesAndBrokerageSign) {
    const QList<ProfitAndLossOpenPosition> none;
    const PositionQuoteBook book;
    // Brokerage of -50 and +50 both take 50 off the net.
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayNetPl(none, book, false, 10, -50, 100), 60);
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayNetPl(none, book, false, 10, 50, 100), 60);
    // Row percentage 20 and realised 1000: -200 whatever the server said.
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayOurPnl(none, 77, 20, 1000), -200);
    // No percentage anywhere: the server's figure unchanged.
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayOurPnl(none, 77, 0, 1000), 77);
    // A first position at -10 %: our P&L uses it, our M2M only positive position percentages.
    const QList<ProfitAndLossOpenPosition> legs{pnlLeg("GOLD", -10, 40)};
    // The position's -10 % wins over the row's 25 %: 1000 at -10 % with the sign turned is 100,
    // where the row's percentage would have given -250.
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayOurPnl(legs, 0, 25, 1000), 100);
    // Here the -10 % is passed over and the row's 25 % applies to the position's unrealised 40,
    // giving -10. The next line has no positions, so the 80 passed in is shared: -20.
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayOurM2m(legs, book, false, 0, 25), -10);
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayOurM2m(none, book, false, 80, 25), -20);
    // Our brokerage is never negative.
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayOurBrk(0, 100, -12), 12);
    EXPECT_DOUBLE_EQ(PositionSummaryLivePnl::displayOurBrk(10, -100, 3), 10);
    // Distinct trimmed symbols at their first occurrence, compared exactly.
    EXPECT_EQ(PositionSummaryLivePnl::collectSymbols(
                  {{pnlLeg(" GOLD ", 0, 0), pnlLeg("GOLD", 0, 0)}, {pnlLeg("gold", 0, 0), pnlLeg("", 0, 0)}}),
              (QStringList{"GOLD", "gold"}));
}

TEST(ProfitAndLossRecords, RowsSummaryAndBadges) {
    // The reader has to survive wrong types: a summary sent as an array becomes an empty summary,
    // and the 5 among the records and the 4 among the positions are skipped. No total is sent, so
    // the two rows read are counted.
    const ProfitAndLossReportResult result = ProfitAndLossReportResult::fromApi(jsonObject(R"({
        "profile_id": "7",
        "summary": [1, 2],
        "records": [
            {"child_profile_id": 41, "username": " ana ", "child_role": "master", "realised_pnl": "12.5",
             "upperBrokerage": 3,
             "open_positions": [{"symbol": " GOLD ", "username": " ana ", "parent_username": " m1 "}, 4]},
            5,
            {"child_profile_id": "x", "child_role": " MASTER", "upper_brk": 2, "upperBrokerage": 9}
        ]})"));
    EXPECT_EQ(result.profileId, 7);
    EXPECT_EQ(result.summary, ProfitAndLossReportSummary{});
    ASSERT_EQ(result.records.size(), 2);
    EXPECT_EQ(result.totalRecordCount, 2);
    const ProfitAndLossReport& first = result.records[0];
    EXPECT_EQ(first.childProfileId, "41");
    // The row's own user name keeps its spaces, unlike the names inside its open positions.
    EXPECT_EQ(first.username, " ana ");
    EXPECT_TRUE(first.isMaster());
    EXPECT_DOUBLE_EQ(first.realisedPnl, 12.5);
    EXPECT_DOUBLE_EQ(first.upperBrk, 3);
    ASSERT_EQ(first.openPositions.size(), 1);
    EXPECT_EQ(first.openPositions[0].username, u"ana") << "names are trimmed";
    EXPECT_EQ(first.openPositions[0].parentUsername, u"m1");
    EXPECT_EQ(first.openPositions[0].symbol, u" GOLD ") << "the symbol is kept as sent";
    // isMaster ignores case but not spaces, so " MASTER" is no master, whereas the badge below
    // does trim the role.
    EXPECT_FALSE(result.records[1].isMaster());
    // upper_brk comes before upperBrokerage when both are sent; the first row has only the latter.
    EXPECT_DOUBLE_EQ(result.records[1].upperBrk, 2);

    EXPECT_EQ(ProfitAndLossLivePnl::roleBadgeFromRole(" Master "), "M");
    EXPECT_EQ(ProfitAndLossLivePnl::roleBadgeFromRole("manager"), "M");
    EXPECT_EQ(ProfitAndLossLivePnl::roleBadgeFromRole(""), "C");
    // A blank name leaves the badge alone, with no space in front of it.
    EXPECT_EQ(ProfitAndLossLivePnl::userNameWithRoleBadge("  ", "M"), "(M)");
    EXPECT_EQ(ProfitAndLossLivePnl::userNameWithRoleBadge(" ana ", "C"), "ana (C)");
    EXPECT_FALSE(ProfitAndLossLivePnl::showUpLevelForSession("admin"));
    EXPECT_FALSE(ProfitAndLossLivePnl::showUpLevelForSession("superadmin"));
    // The second argument turns the upper level on for a role that would not see it otherwise.
    EXPECT_TRUE(ProfitAndLossLivePnl::showUpLevelForSession("admin", true));
    EXPECT_TRUE(ProfitAndLossLivePnl::showUpLevelForSession("master"));
}
