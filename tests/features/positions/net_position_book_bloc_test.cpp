// The net positions book's holder: each kind of read is the latest of its kind or left, a read
// that outlives its holder resumes into nothing, and the square-off of every profit or loss
// position tells what it came to; a client's rows read page by page stop once nobody wants them.
#include "features/positions/presentation/net_position_book_bloc.h"

#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/domain/positions_repository.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/release_gate.h"
#include "tests/support/run_task.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace brakenvale;
using test::runTask;

namespace {

// Net positions read one after another, the n-th (from 1) with a brokerage total of n; while
// `held`, each waits for the test to release it (`release(n)`), in any order. The square-off
// answers what the test set.
class GatedPositions final : public PositionsRepository {
public:
    bool held = false;
    int reads = 0;
    Result<BulkClosePositionsResult> closeAnswer = BulkClosePositionsResult{};

    QCoro::Task<Result<NetPositionsResult>> getNetPositions(bool) override {
        const int n = ++reads;
        auto gate = std::make_shared<test::ReleaseGate>();
        m_gates[n] = gate;
        gate->held = held;
        auto passing = gate->pass();
        co_await passing;
        NetPositionsResult result;
        result.totalBrokerage = n;
        NetPosition row;
        row.id = QString::number(n);
        result.positions = {row};
        co_return result;
    }
    QCoro::Task<Result<PositionSummary>> fetchPositionSummary(std::optional<qint64>, QString) override {
        co_return PositionSummary{};
    }
    QCoro::Task<Result<PositionsPage>> fetchPositions(GetPositionsParams) override { co_return PositionsPage{}; }
    QCoro::Task<Result<BulkClosePositionsResult>> closePositions(QList<qint64>, std::optional<QString>) override {
        co_return closeAnswer;
    }
    QCoro::Task<Result<PositionsNetSummary>> fetchNetSummaryUnder(qint64) override { co_return unused(); }
    QCoro::Task<Result<PositionsNetSummary>> fetchNetSummary(bool, std::optional<qint64>, std::optional<qint64>,
                                                             std::optional<qint64>, QString) override {
        co_return unused();
    }
    QCoro::Task<Result<QList<NetPosition>>> fetchClientPositions(qint64) override { co_return unused(); }
    QCoro::Task<Result<BulkRolloverPositionsResult>> rolloverPositions(QList<qint64>) override { co_return unused(); }
    QCoro::Task<Result<MarginHistoryPage>> fetchMarginHistory(QString, int, QString) override { co_return unused(); }

    void release(int n) { m_gates.at(n)->release(); }

private:
    std::map<int, std::shared_ptr<test::ReleaseGate>> m_gates;
    static Failure unused() { return ServerFailure(QStringLiteral("not asked of the book")); }
};

TEST(NetPositionBookBloc, EachKindOfReadIsTheLatestOfItsKindOrLeft) {
    GatedPositions positions;
    NetPositionBookBloc bloc(&positions);
    positions.held = true;

    // Two quiet reads, answered newest first: the older gives nothing, the newer gives the book
    // for the screen to take.
    auto older = bloc.resync(false, {});
    auto newer = bloc.resync(false, {});
    positions.release(2);
    positions.release(1);
    const auto olderRead = runTask(std::move(older));
    const auto newerRead = runTask(std::move(newer));
    ASSERT_TRUE(olderRead && newerRead);
    EXPECT_FALSE(olderRead->has_value());
    ASSERT_TRUE(newerRead->has_value());
    EXPECT_EQ((*newerRead)->result.value().totalBrokerage, 2);
    EXPECT_FALSE(bloc.state().result) << "a quiet read is the screen's to take";

    // Two loads answered newest first: each gives its page to the table, the state keeps the
    // later one's totals.
    auto first = bloc.load(false, {}, 1);
    auto second = bloc.load(false, {}, 1);
    EXPECT_EQ(bloc.state().status, LoadStatus::loading);
    positions.release(4);
    positions.release(3);
    const auto firstPage = runTask(std::move(first));
    const auto secondPage = runTask(std::move(second));
    ASSERT_TRUE(firstPage && secondPage && *firstPage && *secondPage);
    ASSERT_EQ(firstPage->value().rows.size(), 1u);
    EXPECT_EQ(firstPage->value().rows.front().id, "3");
    ASSERT_EQ(secondPage->value().rows.size(), 1u);
    EXPECT_EQ(secondPage->value().rows.front().id, "4");
    ASSERT_TRUE(bloc.state().result);
    EXPECT_EQ(bloc.state().result->totalBrokerage, 4);
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_TRUE(bloc.state().summary);
}

// A client's header totals are its wallet's: a snapshot that came while a read was out may be
// newer than the read and stands over it, whichever of the two kinds of read it was; one from
// before the read began is older and the read stands. The snapshot was dropped when no read was
// held yet, and the read then showed figures from before it.
TEST(NetPositionBookBloc, AClientsWalletSnapshotThatCameWhileTheReadWasOutStandsOverIt) {
    GatedPositions positions;
    NetPositionBookBloc bloc(&positions);
    const auto snapshot = [](const char* realised, const char* brokerage) {
        WalletUpdatedStreamMessage m;
        m.profileId = 5;
        m.releasedPnl = QLatin1String(realised);
        m.brokerage = QLatin1String(brokerage);
        m.equityRealizedPnl = QStringLiteral("0");
        m.equityBrokerage = QStringLiteral("0");
        m.equity = QStringLiteral("1000");
        return m;
    };
    bloc.applyWallet(snapshot("9", "9"), true);
    runTask(bloc.load(true, {}, 1));
    ASSERT_TRUE(bloc.state().result);
    EXPECT_EQ(bloc.state().result->totalBrokerage, 1) << "a snapshot from before the read is older than it";

    positions.held = true;
    auto loading = bloc.load(true, {}, 1);
    bloc.applyWallet(snapshot("120.5", "7.25"), true);
    positions.release(2);
    runTask(std::move(loading));
    EXPECT_EQ(bloc.state().result->totalBrokerage, 7.25);
    EXPECT_EQ(bloc.state().result->totalRealisedPnl, 120.5);

    auto again = bloc.resync(true, {});
    bloc.applyWallet(snapshot("130", "8"), true);
    positions.release(3);
    const auto read = runTask(std::move(again));
    ASSERT_TRUE(read && read->has_value());
    bloc.take((*read)->result.value(), (*read)->summary, (*read)->userTotals);
    EXPECT_EQ(bloc.state().result->totalBrokerage, 8);
    EXPECT_EQ(bloc.state().result->totalRealisedPnl, 130);
    ASSERT_TRUE(bloc.state().summary);
    EXPECT_EQ(bloc.state().summary->totalEquity,
              positionSummaryWithWallet(PositionSummary(), snapshot("130", "8")).totalEquity);
}

TEST(NetPositionBookBloc, AReadAndAnActionThatOutliveTheirHolderResumeIntoNothing) {
    GatedPositions positions;
    positions.held = true;
    auto bloc = std::make_unique<NetPositionBookBloc>(&positions);
    auto load = bloc->load(true, {}, 1);
    auto resync = bloc->resync(true, {});
    auto squareOff = bloc->squareOffAll(QStringLiteral("profit"));
    bloc.reset();
    positions.release(1);
    positions.release(2);
    const auto page = runTask(std::move(load));
    ASSERT_TRUE(page && *page);
    EXPECT_EQ(page->value().rows.size(), 1u);
    const auto read = runTask(std::move(resync));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->has_value());
    EXPECT_TRUE(runTask(std::move(squareOff)));
}

TEST(NetPositionBookBloc, SquaringOffEveryProfitOrLossPositionTellsWhatItCameTo) {
    BulkClosePositionsResult none;
    none.message = QStringLiteral("No profitable positions to square off");
    BulkClosePositionsResult two;
    two.summary.closed = 2;
    struct Case {
        const char* name;
        Result<BulkClosePositionsResult> answer;
        QString notice;
        bool ok;
        int changes;
    };
    const Case cases[] = {
        {"refused", ServerFailure(QStringLiteral("Market is closed")), "Market is closed", false, 0},
        {"none closed", none, none.displayErrorMessage(), false, 0},
        {"two closed", two, "2 position(s) squared off successfully.", true, 1},
    };
    for (const Case& c : cases) {
        GatedPositions positions;
        positions.closeAnswer = c.answer;
        NetPositionBookBloc bloc(&positions);
        ASSERT_TRUE(runTask(bloc.squareOffAll(QStringLiteral("profit")))) << c.name;
        EXPECT_EQ(bloc.state().notice, c.notice) << c.name;
        EXPECT_EQ(bloc.state().noticeOk, c.ok) << c.name;
        EXPECT_EQ(bloc.state().notices, 1) << c.name;
        EXPECT_EQ(bloc.state().changes, c.changes) << c.name;
        // The same outcome again is a second notice.
        ASSERT_TRUE(runTask(bloc.squareOffAll(QStringLiteral("profit")))) << c.name;
        EXPECT_EQ(bloc.state().notices, 2) << c.name;
    }
}

// A client's open positions over the sandbox, three full pages and a short one, each page's reply
// held until the test moves the reply clock.
class NetPositionBookPagesTest : public test::RequestLayerFixture {
protected:
    static constexpr auto kPath = "/api/v1/positions";
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("client"));
        positions = std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
        server().addRoute(QStringLiteral("GET"), QLatin1String(kPath), [](const sandbox::SandboxRequest& request) {
            const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
            QJsonArray records;
            for (int i = 0; i < (page < 4 ? 100 : 10); ++i)
                records.append(QJsonObject{{"id", page * 1000 + i}, {"status", "OPEN"}, {"symbol", "GOLD"}});
            return sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"totalRecordCount", 310}});
        });
        server().setManualReplyClock(true);
        server().setReplyDelay(
            [](const sandbox::SandboxRequest& request) { return request.path == QLatin1String(kPath) ? 1000 : 0; });
    }
    void TearDown() override {
        server().advanceReplyClock(1000 * (server().heldReplies() + 1));
        positions.reset();
        RequestLayerFixture::TearDown();
    }
    int reads() { return int(server().captured(QLatin1String(kPath)).size()); }
    // Moves the reply clock until `done`.
    bool answerUntil(const std::function<bool()>& done) {
        return test::waitUntil([&] {
            server().advanceReplyClock(1000);
            return done();
        });
    }

    std::unique_ptr<PositionsRemoteDataSourceImpl> positions;
};

TEST_F(NetPositionBookPagesTest, AClosedBooksReadAndAReplacedResyncReadNoFurtherPage) {
    {
        SCOPED_TRACE("the book closed");
        auto first = std::make_unique<NetPositionBookBloc>(positions.get());
        auto closed = first->load(true, {}, 1);
        ASSERT_TRUE(test::waitUntil([&] { return server().heldReplies() == 1; })) << "the first page";
        first.reset();
        NetPositionBookBloc book(positions.get());
        auto loading = book.load(true, {}, 1);
        ASSERT_TRUE(answerUntil([&] { return book.state().status == LoadStatus::loaded; }));
        ASSERT_TRUE(book.state().result);
        EXPECT_EQ(book.state().result->positions.size(), 310);
        // The closed book's first page and the four of the one open.
        EXPECT_EQ(reads(), 5);
        EXPECT_EQ(server().heldReplies(), 0);
        const auto gone = runTask(std::move(closed));
        ASSERT_TRUE(gone);
        EXPECT_TRUE(gone->isFailure());
        ASSERT_TRUE(runTask(std::move(loading)));
    }
    {
        SCOPED_TRACE("a resync replaced");
        server().clearCaptured();
        NetPositionBookBloc book(positions.get());
        auto replaced = book.resync(true, {});
        ASSERT_TRUE(test::waitUntil([&] { return server().heldReplies() == 1; })) << "the first page";
        auto latest = book.resync(true, {});
        ASSERT_TRUE(answerUntil([&] { return latest.isReady(); }));
        const auto read = runTask(std::move(latest));
        ASSERT_TRUE(read && read->has_value());
        EXPECT_EQ((*read)->result.value().positions.size(), 310);
        EXPECT_EQ(reads(), 5);
        EXPECT_EQ(server().heldReplies(), 0);
        const auto dropped = runTask(std::move(replaced));
        ASSERT_TRUE(dropped);
        EXPECT_FALSE(dropped->has_value());
    }
}

} // namespace
