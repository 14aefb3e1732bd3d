// The trades state holder over a repository the test answers: latest page 1 wins, live rows by
// id, single and bulk actions with their texts.
#include "features/trades/presentation/filled_trade_action_bloc.h"
#include "features/trades/presentation/trades_bloc.h"
#include "tests/features/trades/trades_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using test::GatedOrdersRepository;

namespace {

// Drives the trades state holders against a fake orders repository whose fetch answers the test
// releases by hand, so that races between requests can be staged in an exact order. The fixture
// rebuilds the list's bloc for each test on a fixed day. A test starts a task, replies to the
// fetch it has just issued, runs the task to its end and then reads the bloc's state. Rows come
// from small builders whose defaults describe a filled trade of that same day, and a test changes
// just the field it is about.
OrderRecord blocRecord(qint64 id, const char* user = "ravi", const char* kind = "") {
    OrderRecord r;
    r.id = id;
    r.userName = QString::fromUtf8(user);
    r.status = QStringLiteral("FILLED");
    r.side = QStringLiteral("BUY");
    r.quantity = QStringLiteral("1");
    r.exchangeName = QStringLiteral("MCX");
    r.marketKind = QString::fromUtf8(kind);
    // Noon of the book's day on the machine's clock, sent as the server sends it (UTC).
    r.createdAt = QDateTime(QDate(2025, 4, 1), QTime(12, 0)).toUTC().toString(Qt::ISODate);
    return r;
}

// A total of 0 stands for "count the rows": two records give 2, while a nonzero total is passed
// through. The count is read from page.records because the parameter has been moved from by then.
OrdersPage blocPage(QList<OrderRecord> records, int total = 0, bool hasNext = false) {
    OrdersPage page;
    page.records = std::move(records);
    page.totalRecordCount = total ? total : int(page.records.size());
    page.hasNextPage = hasNext;
    return page;
}

// Keeps the row order, so a comparison checks where a row stands as well as that it is there.
QStringList blocIds(const QList<Trade>& rows) {
    QStringList out;
    for (const Trade& t : rows)
        out << t.id;
    return out;
}

class TradesBlocTest : public ::testing::Test {
protected:
    // Declared before the bloc, so it is destroyed after it; the bloc holds a plain pointer to it.
    GatedOrdersRepository repo;
    std::unique_ptr<TradesBloc> bloc;

    void SetUp() override {
        TradesBloc::Deps deps;
        deps.orders = &repo;
        // The same day that blocRecord stamps, so its rows belong to today whatever the date of
        // the run.
        deps.today = [] { return QDate(2025, 4, 1); };
        bloc = std::make_unique<TradesBloc>(deps);
    }
    // applyFilters issues its fetch before it returns, so that fetch is already the last one here.
    // The reply is given before the task is run, because the task needs it to finish.
    void loadRows(QList<OrderRecord> records) {
        auto loading = bloc->applyFilters({});
        repo.fetches.last().reply(blocPage(std::move(records)));
        test::runTask(std::move(loading));
    }
};

} // namespace

TEST_F(TradesBlocTest, LatestPageOneWinsWhateverTheAnswerOrder) {
    for (int round = 0; round < 200; ++round) {
        // Keeps indexes 0 and 1 for the two requests of this round; the bloc itself carries its
        // state over from the round before.
        repo.fetches.clear();
        TradesFilters first;
        first.client = QStringLiteral("ravi");
        TradesFilters second;
        second.client = QStringLiteral("amy kumar");
        auto one = bloc->applyFilters(first);
        auto two = bloc->applyFilters(second);
        // Both requests go out at once; the second does not wait for the first. The assert also
        // guards the two indexes used next.
        ASSERT_EQ(repo.fetches.size(), 2);
        // The newer request is answered first and the older one last. A bloc that kept whatever
        // arrived last would end on row 1 instead of row 2.
        repo.fetches[1].reply(blocPage({blocRecord(2, "amy kumar")}));
        repo.fetches[0].reply(blocPage({blocRecord(1, "ravi")}));
        test::runTask(std::move(two));
        test::runTask(std::move(one));
        ASSERT_EQ(blocIds(bloc->state().trades), QStringList{"2"}) << round;
        ASSERT_FALSE(bloc->state().isLoading);
    }
    // The parameters are not cleared between rounds, so the last entry is the second request of
    // the last round.
    const GetOrdersParams sent = repo.fetchParams.last();
    EXPECT_EQ(sent.status, "FILLED");
    EXPECT_EQ(sent.username, "amy kumar");
    // The filters name no date; the day sent is the one deps.today returns.
    EXPECT_EQ(sent.fromDate, QStringLiteral("2025-04-01"));
    EXPECT_EQ(sent.pageSize, 100);
}

TEST_F(TradesBlocTest, FailedPageOneShowsItsMessage) {
    auto loading = bloc->applyFilters({});
    repo.fetches.last().reply(Result<OrdersPage>(ServerFailure(QStringLiteral("Failed to fetch orders."))));
    test::runTask(std::move(loading));
    // A failed fetch still lets the task finish: the failure ends up in the state, with its text
    // unchanged.
    EXPECT_EQ(bloc->state().status, LoadStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage, "Failed to fetch orders.");
}

TEST_F(TradesBlocTest, LiveOrdersSpliceByIdAndTabsSplitTheRows) {
    loadRows({blocRecord(1), blocRecord(2, "ravi", "EQUITY")});
    // The futures tab is the starting one, and a blank market kind belongs to it. Row 2 is loaded
    // too but hidden, which is why trades and visibleTrades differ.
    EXPECT_EQ(blocIds(bloc->state().visibleTrades()), QStringList{"1"});

    OrderRecord changed = blocRecord(1);
    changed.quantity = QStringLiteral("7");
    // Row 1 is known, so it is replaced where it stands. Row 3 is new and goes to the front, which
    // moves row 1 to index 1.
    bloc->handleOrderRecord(changed);
    bloc->handleOrderRecord(changed); // idempotent
    bloc->handleOrderRecord(blocRecord(3));
    EXPECT_EQ(blocIds(bloc->state().trades), (QStringList{"3", "1", "2"}));
    EXPECT_DOUBLE_EQ(bloc->state().trades.at(1).qty, 7);
    // Two loaded rows and one new id make 3; the two updates of row 1 add nothing to the count.
    EXPECT_EQ(bloc->state().totalRecords, 3);

    OrderRecord deleted = blocRecord(1);
    deleted.status = QStringLiteral("deleted");
    bloc->handleOrderRecord(deleted);
    // Record 9 is not filled and record 10 is of another day, so neither becomes a row. The total
    // drops from 3 to 2 through the deletion alone.
    OrderRecord pending = blocRecord(9);
    pending.status = QStringLiteral("PENDING");
    bloc->handleOrderRecord(pending);
    OrderRecord otherDay = blocRecord(10);
    otherDay.createdAt = QStringLiteral("2025-03-01T06:00:00Z");
    bloc->handleOrderRecord(otherDay);
    EXPECT_EQ(blocIds(bloc->state().trades), (QStringList{"3", "2"}));
    EXPECT_EQ(bloc->state().totalRecords, 2);

    bloc->changeMarketTab(TradesMarketTab::equity);
    bloc->selectAllTrades(true);
    EXPECT_EQ(bloc->state().selectedTradeIds, QSet<QString>{"2"}) << "select-all takes the visible rows";
}

TEST_F(TradesBlocTest, ActionTextsAndRemovedRows) {
    loadRows({blocRecord(1), blocRecord(2), blocRecord(3), blocRecord(4), blocRecord(5)});
    test::runTask(bloc->deleteTrade(" abc ", "x"));
    EXPECT_EQ(bloc->state().notice, "Invalid trade id.");
    EXPECT_TRUE(repo.deletes.isEmpty()) << "an invalid id sends nothing";

    test::runTask(bloc->rejectTrade("1", "late fill"));
    EXPECT_EQ(bloc->state().notice, "done");
    EXPECT_EQ(repo.rejects.last(), (std::pair<qint64, QString>(1, "late fill")));
    // The row leaves the list without a new fetch being answered.
    EXPECT_EQ(blocIds(bloc->state().trades), (QStringList{"2", "3", "4", "5"}));
}

TEST_F(TradesBlocTest, GapRecoveryReloadsAtMostOncePerFiveSeconds) {
    QDateTime clock = QDateTime(QDate(2025, 4, 1), QTime(9, 0), Qt::UTC);
    TradesBloc::Deps deps;
    deps.orders = &repo;
    deps.today = [] { return QDate(2025, 4, 1); };
    // Captured by reference, so the loop below moves the bloc's time by assigning to clock,
    // without waiting.
    deps.now = [&clock] { return clock; };
    // Replaces the fixture's bloc, since the clock is handed over at construction.
    bloc = std::make_unique<TradesBloc>(deps);
    TradesFilters filters;
    filters.exchange = QStringLiteral("MCX");
    auto first = bloc->applyFilters(filters);
    repo.fetches.last().reply(blocPage({blocRecord(1)}));
    test::runTask(std::move(first));
    const qsizetype before = repo.fetches.size();
    // With a limit of five seconds, the gap at 0 reloads, the one at 3 is held back and the one at
    // 6 reloads again: two fetches for three gaps.
    for (int seconds : {0, 3, 6}) {
        clock = QDateTime(QDate(2025, 4, 1), QTime(9, 0, seconds), Qt::UTC);
        const QStringList shown = blocIds(bloc->state().trades);
        auto refresh = bloc->handleGapRecovery();
        // A gap that is held back issues no fetch, and the last one is then already answered. The
        // open gate tells this apart, so no fetch is answered twice.
        if (repo.fetches.size() > before && !repo.fetches.last().gate->isOpen) {
            EXPECT_FALSE(bloc->state().isLoading) << "the rows stay on screen while it reloads";
            EXPECT_EQ(blocIds(bloc->state().trades), shown);
            repo.fetches.last().reply(blocPage({blocRecord(1), blocRecord(2)}));
        }
        test::runTask(std::move(refresh));
    }
    EXPECT_EQ(repo.fetches.size() - before, 2);
    // The reload repeats the filters in force, not the defaults.
    EXPECT_EQ(repo.fetchParams.last().exchange, "MCX");
    EXPECT_EQ(blocIds(bloc->state().trades), (QStringList{"1", "2"}));
}

TEST(FilledTradeActionBlocTest, RefusalsAreToldOnceAndBlankReasonsGetTheirDefaults) {
    test::GatedOrdersRepository orders;
    FilledTradeActionBloc bloc(&orders);
    QList<FilledTradeActionState> seen;
    // Copies the state at each change, because short-lived states are replaced before submit is
    // over.
    QObject::connect(&bloc, &StateHolder::stateChanged, [&] { seen << bloc.state(); });

    // Id 0 is refused without a request. Two changes follow: one with the message, one back to the
    // initial state.
    test::runTask(bloc.submit(0, "x", FilledTradeActionKind::remove));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].message, "Invalid order id.");
    EXPECT_EQ(seen[1], FilledTradeActionState{}) << "back to the start, so a view can submit again";
    EXPECT_TRUE(orders.deletes.isEmpty());

    // An empty answer text makes the bloc use its own wording for the action. This one answer
    // serves both the reject and the delete of order 7.
    orders.actionAnswers.insert({7, Result<QString>(QString())});
    test::runTask(bloc.submit(7, "  ", FilledTradeActionKind::reject));
    EXPECT_EQ(orders.rejects.last().second, "Admin reject for QA");
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_EQ(bloc.state().message, "Trade rejected successfully");
    test::runTask(bloc.submit(7, "", FilledTradeActionKind::remove));
    EXPECT_EQ(orders.deletes.last().second, "Admin delete for QA / reversal scenario");
    EXPECT_EQ(bloc.state().message, "Trade deleted successfully");

    orders.actionAnswers.insert_or_assign(8, Result<QString>(ServerFailure("Order not found.")));
    // Starts the indexes afresh: loading, then the failure with its text, then the reset.
    seen.clear();
    test::runTask(bloc.submit(8, "dup", FilledTradeActionKind::remove));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].status, LoadStatus::loading);
    EXPECT_EQ(seen[1].message, "Order not found.");
    EXPECT_EQ(seen[2].status, LoadStatus::initial);
}
