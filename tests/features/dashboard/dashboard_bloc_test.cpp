/*
 * Drives DashboardBloc with events and checks both the state it publishes and the requests it
 * makes. Each use case it needs is a fake that records its parameters, computes its reply from a
 * replaceable function, and either returns it at once or parks it until the test lets it go. The
 * fixture shares ownership of the fakes with the bloc, so a test can change an answer or start
 * holding replies after the bloc is built. The usual path is build(), loadAndSettle(), some
 * events, a wait on the fakes' call counts together with settled(), then the checks.
 */
#include "features/dashboard/presentation/dashboard_bloc.h"
#include "tests/support/run_task.h"

#include <QCoroSignal>
#include <QObject>

#include <gtest/gtest.h>

#include <deque>

namespace brakenvale {
namespace {

using test::waitUntil;

// One reply a fake use case holds until the test releases it.
class HeldReply : public QObject {
    Q_OBJECT
public:
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

// A use case that records its parameters and answers either at once or when released.
template <class T, class P>
class FakeDashboardCall : public UseCase<T, P> {
public:
    QList<P> calls;
    bool hold = false;
    std::function<Result<T>(const P&)> answer = [](const P&) { return Result<T>(T{}); };
    std::deque<std::unique_ptr<HeldReply>> held;

    QCoro::Task<Result<T>> operator()(P params) override {
        calls.append(params);
        // The reply is settled before any wait. A held call thus keeps the result that `answer`
        // gave for its own parameters, even when the test swaps `answer` before releasing it.
        const Result<T> result = answer(params);
        if (!hold)
            co_return result;
        held.push_back(std::make_unique<HeldReply>());
        // The reply lives on the heap behind a unique_ptr, so this address stays good while later
        // calls push more entries. It must not be removed from `held` until its release has
        // resumed the coroutine.
        HeldReply* reply = held.back().get();
        auto waiting = qCoro(reply, &HeldReply::released);
        co_await waiting;
        co_return result;
    }
    // Releases the held call number `index` (from 0, in call order).
    void releaseAt(size_t index) { held.at(index)->release(); }
};

using FakeExchanges = FakeDashboardCall<QList<DashboardExchange>, NoParams>;
using FakeSymbols = FakeDashboardCall<QList<DashboardSymbolRecord>, GetDashboardSymbolReportParams>;
using FakeWeekly = FakeDashboardCall<WeeklyProgressSummary, GetDashboardWeeklyProgressParams>;
using FakeOrders = FakeDashboardCall<OrderStatusSummary, GetOrderStatusSummaryParams>;
using FakeTree = FakeDashboardCall<UserHierarchyTreeResult, GetUserHierarchyParams>;

UserHierarchyNode dashNode(const char* id, const char* name, QList<UserHierarchyNode> children = {}) {
    UserHierarchyNode node;
    node.user.id = QString::fromLatin1(id);
    node.user.userName = QString::fromLatin1(name);
    node.children = std::move(children);
    return node;
}

class DashboardBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        exchanges->answer = [](const NoParams&) {
            return Result<QList<DashboardExchange>>(
                QList<DashboardExchange>{{3, QStringLiteral("NSE")}, {7, QStringLiteral("MCX")}});
        };
        // The four children under admin cover the awkward cases: two users share the name zeta
        // with ids 12 and 13, and Beta has the id "x", which yields no profile number.
        tree->answer = [](const GetUserHierarchyParams&) {
            UserHierarchyTreeResult result;
            result.roots = {dashNode(
                "2", "admin",
                {dashNode("12", "zeta"), dashNode("x", "Beta"), dashNode("5", "DemoClient"), dashNode("13", "zeta")})};
            return Result<UserHierarchyTreeResult>(result);
        };
        orders->answer = [](const GetOrderStatusSummaryParams& p) {
            OrderStatusSummary summary;
            summary.buckets = {{p.period, 1, 2, 3}};
            return Result<OrderStatusSummary>(summary);
        };
    }
    // The bloc exists only after this call, so it comes before any event. The clock is pinned to
    // Wednesday 16 December 2026, which fixes the weekly range at the 14th to the 16th, and the
    // user named admin counts as the signed-in one.
    void build() {
        DashboardBloc::Dependencies deps{exchanges,
                                         symbols,
                                         weekly,
                                         orders,
                                         tree,
                                         [](const User& u) { return u.userName == u"admin"; },
                                         [] { return QDate(2026, 12, 16); }};
        bloc = std::make_unique<DashboardBloc>(std::move(deps));
    }
    // Gives null in any status but loaded, so tests dereference it after a wait has shown that the
    // load succeeded. It points into the bloc's own state.
    const DashboardState* loaded() const {
        return bloc->state().status == LoadStatus::loaded ? &bloc->state() : nullptr;
    }
    bool settled() const {
        const DashboardState* s = loaded();
        return s && !s->tradeReportsLoading && !s->symbolReportsLoading && !s->weeklyProgressLoading;
    }
    void loadAndSettle() {
        bloc->add(LoadDashboardEvent{});
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
    }

    std::shared_ptr<FakeExchanges> exchanges = std::make_shared<FakeExchanges>();
    std::shared_ptr<FakeSymbols> symbols = std::make_shared<FakeSymbols>();
    std::shared_ptr<FakeWeekly> weekly = std::make_shared<FakeWeekly>();
    std::shared_ptr<FakeOrders> orders = std::make_shared<FakeOrders>();
    std::shared_ptr<FakeTree> tree = std::make_shared<FakeTree>();
    std::unique_ptr<DashboardBloc> bloc;
};

TEST_F(DashboardBlocTest, LoadBuildsClientsWithoutTheSignedInUserAndFetchesEachCard) {
    build();
    bloc->add(FilterTradeReportsByPeriodEvent{QStringLiteral("Week")}); // before the load: ignored
    EXPECT_EQ(bloc->state().status, LoadStatus::initial);
    loadAndSettle();
    const DashboardState& s = *loaded();
    EXPECT_EQ(s.clientOptions,
              (QStringList{QStringLiteral("Beta"), QStringLiteral("DemoClient"), QStringLiteral("zeta")}));
    EXPECT_EQ(s.profileIdByUserName.value(QStringLiteral("democlient")), 5);
    // For a shared name the first user in the tree wins: 12, not 13.
    EXPECT_EQ(s.profileIdByUserName.value(QStringLiteral("zeta")), 12);
    EXPECT_FALSE(s.profileIdByUserName.contains(QStringLiteral("Beta")));
    EXPECT_EQ(s.exchangeOptions, (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX")}));
    // The row lists its counts the other way round from the bucket: success 1, cancelled 2 and
    // deleted 3 arrive in that order and are stored as 3, 2, 1.
    EXPECT_EQ(s.tradeReports, (QList<TradeReportData>{{QStringLiteral("day"), 3, 2, 1}}));
    ASSERT_EQ(orders->calls.size(), 1);
    EXPECT_EQ(orders->calls[0],
              (GetOrderStatusSummaryParams{QStringLiteral("day"), QStringLiteral("3,7"), std::nullopt}));
    EXPECT_EQ(weekly->calls[0],
              (GetDashboardWeeklyProgressParams{QStringLiteral("2026-12-14"), QStringLiteral("2026-12-16"),
                                                QStringLiteral("3,7"), std::nullopt}));
    EXPECT_EQ(symbols->calls[0], (GetDashboardSymbolReportParams{QStringLiteral("3,7"), 10, std::nullopt}));

    // A client sends its profile only once chosen; clearing it sends none.
    bloc->add(FilterSymbolReportsByClientEvent{QStringLiteral("NewOne"), 44});
    // settled() alone might still be true from before the event, so the call count is awaited with
    // it.
    ASSERT_TRUE(waitUntil([&] { return symbols->calls.size() == 2 && settled(); }));
    EXPECT_EQ(symbols->calls[1].profileId, 44);
    // NewOne was not in the tree; choosing it with its id adds it to the lookup, under the
    // lower-case name.
    EXPECT_EQ(loaded()->profileIdByUserName.value(QStringLiteral("newone")), 44);
    bloc->add(FilterSymbolReportsByClientEvent{QString(), std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return symbols->calls.size() == 3 && settled(); }));
    EXPECT_EQ(symbols->calls[2].profileId, std::nullopt);
    EXPECT_EQ(loaded()->symbolReportClientId, std::nullopt);
    EXPECT_EQ(orders->calls.size(), 1);
    EXPECT_EQ(weekly->calls.size(), 1);
}

TEST_F(DashboardBlocTest, AnEmptySelectionSendsNothingAndExchangeFailureShowsTheError) {
    build();
    loadAndSettle();
    bloc->add(ToggleTradeReportExchangeEvent{QStringLiteral("NSE")});
    bloc->add(ToggleTradeReportExchangeEvent{QStringLiteral("MCX")});
    // From both exchanges, the first toggle leaves MCX and sends request two; the second leaves
    // nothing and sends none, so the count stays at 2.
    ASSERT_TRUE(waitUntil([&] { return orders->calls.size() == 2 && settled(); }));
    EXPECT_TRUE(loaded()->tradeReports.isEmpty());
    EXPECT_TRUE(loaded()->tradeReportSelectedExchanges.isEmpty());
    EXPECT_EQ(loaded()->symbolReportSelectedExchanges.size(), 2); // the other cards' own sets
    bloc->add(ToggleTradeReportExchangeEvent{QStringLiteral("MCX")});
    ASSERT_TRUE(waitUntil([&] { return orders->calls.size() == 3 && settled(); }));
    EXPECT_EQ(orders->calls[2].exchangeIds, QStringLiteral("7"));

    exchanges->answer = [](const NoParams&) {
        return Result<QList<DashboardExchange>>(Failure(ServerFailure(QStringLiteral("Failed to fetch exchanges."))));
    };
    // A failed exchange read fails the whole dashboard, unlike a card's own failure, which is kept
    // beside a loaded state.
    bloc->add(LoadDashboardEvent{});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("Failed to fetch exchanges."));
}

TEST_F(DashboardBlocTest, CardsStayIndependentAndAStaleReplyIsDroppedInALoop) {
    build();
    loadAndSettle();
    orders->hold = true;
    symbols->hold = true;
    // The label carries the exchange ids of the request, so the row in the state tells which reply
    // was accepted.
    orders->answer = [](const GetOrderStatusSummaryParams& p) {
        OrderStatusSummary summary;
        summary.buckets.append(OrderStatusBucket{p.exchangeIds.value_or(QString()), 0, 0, 0});
        return Result<OrderStatusSummary>(summary);
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // By now the replies of the last round have been released, so dropping them strands no
        // waiting call, and indices start from 0 again.
        orders->held.clear();
        symbols->held.clear();
        // Two quick toggles of the trade card; meanwhile the symbol card changes its top count.
        bloc->add(ToggleTradeReportExchangeEvent{QStringLiteral("NSE")});
        bloc->add(ToggleTradeReportExchangeEvent{QStringLiteral("NSE")});
        bloc->add(ChangeSymbolReportTopCountEvent{round % 2 ? 5 : 15});
        // Checked straight after add() with no turn of the event loop, so the events must have
        // reached the fakes synchronously.
        ASSERT_EQ(orders->held.size(), 2u);
        ASSERT_EQ(symbols->held.size(), 1u);
        // The newer trade reply first, then the older one: the older is dropped.
        orders->releaseAt(1);
        orders->releaseAt(0);
        ASSERT_TRUE(waitUntil([&] { return !loaded()->tradeReportsLoading; }));
        // Gives the older reply a chance to arrive, so that the checks below would catch it if it
        // were applied.
        QCoreApplication::processEvents();
        // Switching NSE off and on again moves it behind MCX: the first request asks for "7", the
        // second for "7,3", and the second must win.
        EXPECT_EQ(loaded()->tradeReports.first().label, QStringLiteral("7,3"));
        EXPECT_EQ(loaded()->tradeReportSelectedExchanges, (QStringList{QStringLiteral("MCX"), QStringLiteral("NSE")}));
        // The symbol card's change survived the trade card's replies, and still loads.
        EXPECT_EQ(loaded()->symbolReportTopCount, round % 2 ? 5 : 15);
        EXPECT_TRUE(loaded()->symbolReportsLoading);
        symbols->releaseAt(0);
        // The symbol reply has to be taken in before the next round clears the list it waits in.
        ASSERT_TRUE(waitUntil([&] { return settled(); }));
    }
}

TEST_F(DashboardBlocTest, AReplyOfTheDashboardBeingReplacedIsDropped) {
    build();
    loadAndSettle();
    symbols->hold = true;
    // The record is named after the count asked for, so TOP5 and TOP10 tell the two replies apart.
    symbols->answer = [](const GetDashboardSymbolReportParams& p) {
        return Result<QList<DashboardSymbolRecord>>(
            QList<DashboardSymbolRecord>{{QStringLiteral("TOP%1").arg(p.top), QString(), 1}});
    };
    bloc->add(ChangeSymbolReportTopCountEvent{5});
    ASSERT_EQ(symbols->held.size(), 1u);
    bloc->add(LoadDashboardEvent{}); // every card back to its defaults
    ASSERT_TRUE(waitUntil([&] { return symbols->held.size() == 2; }));
    symbols->releaseAt(1);
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    symbols->releaseAt(0); // the old dashboard's reply
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded()->symbolReportTopCount, 10);
    ASSERT_EQ(loaded()->symbolReports.size(), 1);
    EXPECT_EQ(loaded()->symbolReports.first().name, QStringLiteral("TOP10"));
}

TEST_F(DashboardBlocTest, TopSymbolsRankByTheCountCurrentOnArrival) {
    // S1 to S20 carry totals of 1 to 20 with the even ones negative, so S20 at -20 comes first
    // only if the ranking ignores the sign. The 21 records are cut to the default 10.
    symbols->answer = [](const GetDashboardSymbolReportParams&) {
        QList<DashboardSymbolRecord> records;
        for (int i = 1; i <= 20; ++i)
            records.append({QStringLiteral("S%1").arg(i), QString(), double(i % 2 ? i : -i)});
        records.append({QStringLiteral("ZERO"), QString(), 0});
        return Result<QList<DashboardSymbolRecord>>(records);
    };
    build();
    loadAndSettle();
    ASSERT_EQ(loaded()->symbolReports.size(), 10);
    EXPECT_EQ(loaded()->symbolReports.first().name, QStringLiteral("S20"));
    EXPECT_EQ(loaded()->symbolReports.first().value, -20);
    symbols->answer = [](const GetDashboardSymbolReportParams&) {
        return Result<QList<DashboardSymbolRecord>>(Failure(ServerFailure(QStringLiteral("nope"))));
    };
    bloc->add(FilterSymbolReportsByPeriodEvent{QStringLiteral("Week")});
    ASSERT_TRUE(waitUntil([&] { return symbols->calls.size() == 2 && settled(); }));
    EXPECT_EQ(symbols->calls[1], symbols->calls[0]); // the period is not sent
    // A card's failure empties that card and sets the message, while the status stays loaded.
    EXPECT_TRUE(loaded()->symbolReports.isEmpty());
    EXPECT_EQ(loaded()->cardErrorMessage, QStringLiteral("nope"));
    bloc->add(FilterTradeReportsByPeriodEvent{QStringLiteral("Month")});
    ASSERT_TRUE(waitUntil([&] { return orders->calls.size() == 2 && settled(); }));
    EXPECT_EQ(orders->calls[1].period, QStringLiteral("month"));
    // A later card load that succeeds clears the message, even though another card had set it.
    EXPECT_EQ(loaded()->cardErrorMessage, std::nullopt);
}

} // namespace
} // namespace brakenvale

#include "dashboard_bloc_test.moc"
