/*
 * Checks the settlement statement from the server's JSON up to the state of the bloc that holds
 * it. The record tests feed small bodies to the readers and compare labels, row order, totals and
 * failure texts. The bloc tests send events to a holder built over two fakes, then look at its
 * state and at the requests the statements fake has recorded. Reports arrive later than the event,
 * so they are awaited with waitUntil, while choices and requests are checked right after add.
 */
#include "features/settlement_reports/presentation/settlement_report_bloc.h"
#include "tests/features/settlement_reports/settlement_report_fakes.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;
using test::settlementRow;

// Writes a row as name:total, such as my:-100, so one list comparison covers order, names and
// amounts together.
QStringList names(const QList<SettlementEntry>& rows) {
    QStringList out;
    for (const SettlementEntry& e : rows)
        out << e.username + QLatin1Char(':') + QString::number(e.total);
    return out;
}

TEST(SettlementStatementRecords, RolesSharesAndLabels) {
    // Case and outer spaces do not matter when a known role becomes its letter. An unknown role
    // keeps its own text, trimmed, and an empty one stays empty.
    const QList<std::pair<const char*, const char*>> roles = {
        {"master", "M"}, {"Client ", "C"}, {"BROKER", "B"}, {" dealer ", "dealer"}, {"", ""}};
    for (const auto& [in, out] : roles)
        EXPECT_EQ(settlementDisplayRole(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    // At most two decimals are kept and trailing zeros after the point go: 33.333 becomes 33.33,
    // while 10.0 becomes 10 and not 1.
    const QList<std::pair<double, const char*>> shares = {{7.0, "7"},     {12.5, "12.5"}, {33.333, "33.33"},
                                                          {-2.5, "-2.5"}, {0.1, "0.1"},   {10.0, "10"}};
    for (const auto& [in, out] : shares)
        EXPECT_EQ(SettlementEntry::formatSharePct(in), QString::fromLatin1(out)) << in;

    // With role null the type comes from userType and becomes C. A P&L sent as text is read as a
    // number, and percentageWise fills brokerFee.
    const SettlementEntry client = SettlementEntry::fromApiJson(
        jsonObject(R"({"userId": 101, "username": "c101", "role": null, "userType": " client ",
                          "pnl": "12.5", "brokerage": true, "percentageWise": 3, "pnlSharingPct": 9})"));
    EXPECT_EQ(client.profileId, QStringLiteral("101"));
    EXPECT_EQ(client.userType, QStringLiteral("C"));
    EXPECT_EQ(client.pnl, 12.5);
    EXPECT_EQ(client.brokerage, 0) << "a flag is no number";
    EXPECT_EQ(client.brokerFee, 3);
    EXPECT_EQ(client.pnlSharingPct, 9);
    // A text that reads as no finite figure is no amount, never an infinite P&L on the bill.
    const SettlementEntry unreadable =
        SettlementEntry::fromApiJson(jsonObject(R"({"userId": 102, "pnl": "inf", "brokerage": "-inf"})"));
    EXPECT_EQ(unreadable.pnl, 0);
    EXPECT_EQ(unreadable.brokerage, 0);
    // A master's label carries the share, as the M rows further down show, but a client's 9 stays
    // out. The second argument of displayUsername picks the brackets: round for false, square for
    // true.
    EXPECT_EQ(client.headerDisplayLabel(), QStringLiteral("c101 [C]"));
    EXPECT_EQ(client.displayUsername(true, false), QStringLiteral("c101 (C)"));
    EXPECT_EQ(client.displayUsername(true, true), QStringLiteral("c101 [C]"));
    const SettlementEntry master = settlementRow("7", "m7", "M", 0, 0, 0, 25);
    EXPECT_TRUE(master.isMaster());
    EXPECT_EQ(master.headerDisplayLabel(), QStringLiteral("m7 [M - 25]"));
    EXPECT_EQ(settlementRow("7", "plain", "", 0, 0, 0).displayUsername(true, false), QStringLiteral("plain"));
    // The type must be exactly M; a longer code that merely starts with it is no master.
    EXPECT_FALSE(settlementRow("8", "x", "M-01", 0, 0, 0).isMaster());
    EXPECT_EQ((SettlementDrillLevel{7, "m7", "M", 12.5}).headerLabel(), QStringLiteral("m7 [M - 12.5]"));
    // A level without a name has an empty label, not a bare [M - 12.5].
    EXPECT_EQ((SettlementDrillLevel{7, "", "M", 12.5}).headerLabel(), QString());
}

TEST(SettlementStatementRecords, AdminAndOurRowsTakeTheirPlaceAndTheTotals) {
    // One reply body with the rows expected on each side, in order. Our total is the P&L plus the
    // size of the brokerage, whatever its sign: -100 and -20 give -80, 50 and -20 give 70.
    struct Case {
        const char* body;
        QStringList profit;
        QStringList loss;
        double ourTotal;
    };
    // The bare 4 in the first loss list is no object and yields no row. In the third case the
    // block is present, so its zeros win over our_pnl 9; the fourth has no block and uses the
    // top-level 50 and -20.
    const QList<Case> cases = {
        // Our loss splits into a loss row and a brokerage row; the administrator's loss leads after ours.
        {R"({"profit": {"rows": [{"username": "p1", "total": 10}]},
             "loss": {"rows": [{"username": "l1", "total": -3}, 4]},
             "admin": {"pnl": -5, "total": -5}, "our": {"pnl": -100, "brokerage": -20}})",
         {"my:20", "p1:10"},
         {"my:-100", "admin:-5", "l1:-3"},
         -80},
        // Our profit with interest: one row, the interest outside its total; the administrator at 0 is a profit.
        {R"({"profit": {"rows": []}, "admin": {"total": 0}, "our": {"pnl": 50, "brokerage": 10, "interest": 3}})",
         {"my:60", "admin:0"},
         {},
         60},
        // All three of ours at 0: no row; the top-level figures stand in for a missing block.
        {R"({"profit": [], "our": {"pnl": 0, "brokerage": 0}, "our_pnl": 9})", {}, {}, 0},
        {R"({"our_pnl": 50, "our_brk": -20})", {}, {}, 70},
    };
    for (const Case& c : cases) {
        const SettlementReport r = SettlementReport::fromApiData(jsonObject(c.body));
        EXPECT_EQ(names(r.profitRows), c.profit) << c.body;
        EXPECT_EQ(names(r.lossRows), c.loss) << c.body;
        EXPECT_DOUBLE_EQ(r.ourTotal(), c.ourTotal) << c.body;
    }
    const SettlementReport first = SettlementReport::fromApiData(jsonObject(cases[0].body));
    // The inserted rows carry a word as their id. The drill test relies on this: a word is no
    // positive number, so such a row cannot be opened.
    EXPECT_EQ(first.lossRows.at(1).profileId, QStringLiteral("admin"));
    EXPECT_EQ(first.profitRows.at(0).profileId, QStringLiteral("our"));
    EXPECT_EQ(first.profitRows.at(0).brokerage, 20);
    // The inserted rows count in the totals: -100 - 5 - 3 = -108 for the losses, 20 + 10 = 30 for
    // the profits.
    EXPECT_DOUBLE_EQ(first.lossTotals.total, -108);
    EXPECT_DOUBLE_EQ(first.profitTotals.total, 30);
    // Totals are exact sums.
    SettlementReport tenths;
    // Adding 0.1 ten times in double gives 0.9999999999999999, and the comparison below allows no
    // tolerance, so a plain floating-point loop would fail here.
    for (int i = 0; i < 10; ++i)
        tenths.profitRows.append(settlementRow(QString::number(i), "u", "C", 0.1, 0, 0.1));
    EXPECT_EQ(SettlementTotalModel::fromRows(tenths.profitRows).total, 1.0);
}

TEST(SettlementStatementRecords, ReplyFailuresSayWhatWentWrong) {
    const auto outcome = [](const QJsonValue& body) {
        const Result<SettlementReport> read = readSettlementStatementReply(body);
        return read.isOk() ? std::string("ok") : read.failure().message().toStdString();
    };
    // An empty list is no object and counts as a missing payload, while the empty object further
    // down is accepted.
    EXPECT_EQ(outcome(jsonObject(R"({"success": true, "data": []})")),
              "Settlement statement response is missing payload.");
    // The server's message is trimmed and used, or else the one inside an error object. An error
    // sent as plain text is not shown; the general text replaces it.
    EXPECT_EQ(outcome(jsonObject(R"({"success": false, "message": " Not yours "})")), "Not yours");
    EXPECT_EQ(outcome(jsonObject(R"({"success": false, "error": {"message": "Denied"}})")), "Denied");
    EXPECT_EQ(outcome(jsonObject(R"({"success": false, "error": "socket closed"})")),
              "Failed to fetch settlement statement.");
    EXPECT_EQ(outcome(QJsonValue(QStringLiteral("<html>"))), "API must return a JSON object (got string).");
    EXPECT_EQ(outcome(jsonObject(R"({"success": true, "data": {}})")), "ok");

    // Amounts beyond what adds up exactly are refused, never counted as 0 or held at the edge.
    const std::string tooLarge =
        "The settlement statement holds an amount too large to add up exactly, so it is not shown.";
    EXPECT_EQ(
        outcome(jsonObject(R"({"success": true, "data": {"profit": {"rows": [{"total": 2e26}, {"total": 1}]}}})")),
        tooLarge);
    // Twice -6e25 adds up to -1.2e26, so the bound holds on the negative side too.
    EXPECT_EQ(outcome(jsonObject(R"({"success": true, "data": {"loss": {"rows": [{"pnl": -6e25}, {"pnl": -6e25}]}}})")),
              tooLarge);
    EXPECT_EQ(outcome(jsonObject(R"({"success": true, "data": {"our": {"pnl": 1e300}}})")), tooLarge);
    const Result<SettlementReport> large = readSettlementStatementReply(
        jsonObject(R"({"success": true, "data": {"profit": {"rows": [{"total": 4e25}, {"total": 1}]}}})"));
    ASSERT_TRUE(large.isOk());
    // A double cannot tell 4e25 + 1 from 4e25, so the expected value is 4e25 itself. What counts
    // is that the reply is accepted and its total is the nearest double.
    EXPECT_EQ(large.value().profitTotals.total, 4e25 + 1);
}

// Holds the fakes that a test's blocs share, so replies can be steered after a bloc is built. A
// test that swaps statements must do so before makeBloc, which reads the member at that moment.
class SettlementReportBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        periods = std::make_shared<test::FakeSettlementPeriods>();
        periods->periods = {{5, "2025-01-01", "2025-01-07", "CLOSED"},
                            {3, "2025-01-08", "2025-01-14", "OPEN"},
                            {7, "2025-01-15", "2025-01-21", "CLOSED"},
                            {4, "2025-01-22", "2025-01-28", "open"}};
        statements = std::make_shared<test::FakeSettlementStatements>();
        // Each answer names its own request: period 7 without a profile gives for-7-0, with
        // profile 12 it gives for-7-12. The row on show thus tells which reply was taken.
        statements->answer = [](const GetSettlementReportParams& p) {
            SettlementReport r;
            r.profitRows.append(settlementRow(
                "1", QStringLiteral("for-%1-%2").arg(p.settlementPeriodId).arg(p.profileId.value_or(0)), "C", 1, 0, 1));
            return Result<SettlementReport>(r);
        };
    }
    // A holder gone while its statement was on the way leaves that call waiting on the fake:
    // let every call answer before the fakes go.
    void TearDown() override {
        EXPECT_TRUE(test::waitUntil([&] {
            return statements->answered == statements->asked.size() && periods->answered == periods->calls;
        })) << "a call to the fakes never answered";
    }
    std::unique_ptr<SettlementReportBloc> makeBloc() {
        return std::make_unique<SettlementReportBloc>(statements, periods);
    }
    // Gives an empty text when there is no report or no profit row, so a comparison fails plainly
    // instead of reading a row that is not there.
    QString shownName(const SettlementReportBloc& bloc) const {
        const auto& r = bloc.state().report;
        return r && !r->profitRows.isEmpty() ? r->profitRows.first().username : QString();
    }
    std::shared_ptr<test::FakeSettlementPeriods> periods;
    std::shared_ptr<test::FakeSettlementStatements> statements;
};

TEST_F(SettlementReportBlocTest, OpenPeriodsComeFirstAndTheFirstLoadsAtOnceAndOnlyOnce) {
    auto bloc = makeBloc();
    bloc->add(LoadSettlementPeriods{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().report.has_value(); }));
    QList<qint64> order;
    for (const SettlementPeriod& p : bloc->state().periods)
        order << p.settlementPeriodId;
    // Open weeks lead whatever the case of their status, and within each group the later week
    // comes first: 4 and 3 are open, 7 and 5 closed.
    EXPECT_EQ(order, (QList<qint64>{4, 3, 7, 5}));
    EXPECT_EQ(bloc->state().selectedPeriodId, 4);
    ASSERT_EQ(statements->asked.size(), 1);
    EXPECT_EQ(statements->asked.first(), (GetSettlementReportParams{4, std::nullopt}));

    // Choosing a period, or Reset, empties the statement without asking for one.
    bloc->add(SelectSettlementPeriod{7});
    EXPECT_FALSE(bloc->state().report);
    EXPECT_EQ(bloc->state().selectedPeriodId, 7);
    // Reset goes back to the head of the sorted list, 4, and not to the period chosen last.
    bloc->add(ResetSettlementReport{});
    EXPECT_EQ(bloc->state().selectedPeriodId, 4);
    bloc->add(LoadSettlementPeriods{});
    // The condition is never met, so this is a plain pause of 10 ms that gives an unwanted second
    // request time to show in the counts.
    test::waitUntil([] { return false; }, milliseconds(10));
    EXPECT_EQ(periods->calls, 1);
    EXPECT_EQ(statements->asked.size(), 1);

    // A failed list is said and tried again on the next request.
    auto failing = std::make_unique<SettlementReportBloc>(statements, periods);
    // This second holder shares the fakes but has no periods of its own yet, so its load does
    // reach the failing source.
    periods->failure = QStringLiteral("No periods today");
    failing->add(LoadSettlementPeriods{});
    ASSERT_TRUE(test::waitUntil([&] { return failing->state().periodsError.has_value(); }));
    EXPECT_EQ(*failing->state().periodsError, QStringLiteral("No periods today"));
    periods->failure.reset();
    failing->add(LoadSettlementPeriods{});
    ASSERT_TRUE(test::waitUntil([&] { return !failing->state().periods.isEmpty(); }));
}

TEST_F(SettlementReportBlocTest, OnlyTheLatestOfTwoQuickLoadsIsShown) {
    const std::function<Result<SettlementReport>(const GetSettlementReportParams&)> answer = statements->answer;
    for (int round = 0; round < 20; ++round) {
        // Fresh fakes each round: a reply still on its way from a closed holder counts nowhere.
        statements = std::make_shared<test::FakeSettlementStatements>();
        statements->answer = answer;
        auto bloc = makeBloc();
        // The first request takes 8 ms and the second 1 ms, so the replies come back in reverse
        // order and the older one arrives last.
        statements->delay = [](const GetSettlementReportParams& p) {
            return milliseconds(p.settlementPeriodId == 5 ? 8 : 1);
        };
        bloc->add(LoadSettlementReport{5, std::nullopt, std::nullopt, QString(), 0});
        bloc->add(LoadSettlementReport{7, std::nullopt, std::nullopt, QString(), 0});
        // Both answers are awaited, because a check after the quick one would pass before the late
        // one had its chance to replace the report.
        ASSERT_TRUE(test::waitUntil([&] { return statements->answered == 2; }));
        EXPECT_EQ(shownName(*bloc), QStringLiteral("for-7-0")) << "round " << round;
        EXPECT_FALSE(bloc->state().isLoadingReport);
        // A reply arriving after the period was changed does not fill the emptied statement.
        bloc->add(LoadSettlementReport{5, std::nullopt, std::nullopt, QString(), 0});
        bloc->add(SelectSettlementPeriod{3});
        ASSERT_TRUE(test::waitUntil([&] { return statements->answered == 3; })) << "round " << round;
        EXPECT_FALSE(bloc->state().report);
    }
    statements = std::make_shared<test::FakeSettlementStatements>();
    auto bloc = makeBloc();
    // Without a period the error is set during add itself and no request leaves.
    bloc->add(LoadSettlementReport{});
    EXPECT_EQ(bloc->state().reportError, QStringLiteral("Please select a settlement period."));
    EXPECT_TRUE(statements->asked.isEmpty());
}

TEST_F(SettlementReportBlocTest, TheDrillStackGrowsReplacesAndShrinks) {
    auto bloc = makeBloc();
    bloc->add(SelectSettlementPeriod{7});
    // The id must read as a number above 0. The word our and the 0 both fail that, so neither adds
    // a level.
    bloc->add(SelectUserForDetail{QStringLiteral("our"), "my", "", 0});
    bloc->add(SelectUserForDetail{QStringLiteral("0"), "zero", "M", 0});
    EXPECT_TRUE(statements->asked.isEmpty()) << "no positive profile id: nothing happens";
    bloc->add(SelectUserForDetail{QStringLiteral("12"), "m12", "M", 25});
    ASSERT_EQ(bloc->state().drillStack.size(), 1);
    EXPECT_EQ(bloc->state().selectedUserHeaderLabel(), QStringLiteral("m12 [M - 25]"));
    EXPECT_EQ(statements->asked.last(), (GetSettlementReportParams{7, 12}));
    bloc->add(SelectUserForDetail{QStringLiteral("12"), "again", "M", 25});
    EXPECT_EQ(statements->asked.size(), 1) << "the user on top is not asked for twice";
    // The same user with a blank name keeps the level; with a name it is relabelled.
    bloc->add(LoadSettlementReport{7, 12, QStringLiteral(" "), QString(), 0});
    EXPECT_EQ(bloc->state().selectedUserName(), QStringLiteral("m12"));
    // The event brings an empty role and a share of 0, yet the level keeps M and 25 from its first
    // selection; just the name changes.
    bloc->add(LoadSettlementReport{7, 12, QStringLiteral("m12b"), QString(), 0});
    EXPECT_EQ(bloc->state().selectedUserHeaderLabel(), QStringLiteral("m12b [M - 25]"));
    bloc->add(SelectUserForDetail{QStringLiteral("13"), "m13", "M", 10});
    EXPECT_EQ(bloc->state().drillStack.size(), 2);
    // Leaving a level asks again for the one beneath it: from 13 back to 12, then to the statement
    // without a profile.
    bloc->add(ClearSelectedUser{});
    EXPECT_EQ(bloc->state().selectedProfileId(), 12);
    EXPECT_EQ(statements->asked.last(), (GetSettlementReportParams{7, 12}));
    bloc->add(ClearSelectedUser{});
    EXPECT_TRUE(bloc->state().drillStack.isEmpty());
    EXPECT_EQ(statements->asked.last(), (GetSettlementReportParams{7, std::nullopt}));
    // Several requests went out with no wait between them; the report on show belongs to the last,
    // the one without a profile.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().report.has_value(); }));
    EXPECT_EQ(shownName(*bloc), QStringLiteral("for-7-0"));
}

} // namespace
} // namespace brakenvale
