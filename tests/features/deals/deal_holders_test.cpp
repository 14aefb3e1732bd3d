// The deal detail holder (detail and related deals read together) and the compact deals list
// holder (pages, refresh, live deals once, the resync after a burst).
#include "features/deals/presentation/deal_detail_bloc.h"
#include "features/deals/presentation/deals_list_bloc.h"
#include "tests/features/deals/deals_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <random>

using namespace brakenvale;
using test::runTask;
using test::waitUntil;

namespace {

// listDeps pins the list's "today" to this day, and the stream messages below close on it at 11:00
// through kListAt, so no result depends on when the tests run.
const QDate kListToday(2025, 3, 3);
const QDateTime kListAt(kListToday, QTime(11, 0));

// Stands in for the server under the detail holder. Either of the two detail reads can be made to
// fail on its own by its flag, so one failure is seen without the other.
class RelatedCounting final : public DealsRepository {
public:
    int related = 0;
    bool failRelated = false;
    bool failDetail = false;
    QCoro::Task<Result<DealsPage>> getDealsPage(GetDealsPageParams) override { co_return DealsPage{}; }
    QCoro::Task<Result<DealDetail>> getDealDetail(qint64 id) override {
        if (failDetail)
            co_return Result<DealDetail>(ServerFailure(QStringLiteral("Exception: Failed to fetch deal details: x")));
        DealDetail d;
        d.id = id;
        co_return d;
    }
    QCoro::Task<Result<QList<Deal>>> getRelatedDeals(GetRelatedDealsParams) override {
        // Counted before the failure flag is looked at, so a failed read counts as well; only a
        // read that was not asked for leaves the count at 0.
        ++related;
        if (failRelated)
            co_return Result<QList<Deal>>(ServerFailure(QStringLiteral("down")));
        co_return QList<Deal>{test::testDeal("r1", kListAt)};
    }
    QCoro::Task<Result<QStringList>> getExchanges() override {
        co_return QStringList{QStringLiteral(" "), QStringLiteral("NSE")};
    }
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSymbols(QString) override {
        co_return QList<SymbolFilterOption>();
    }
};

} // namespace

// One holder goes through four loads in turn, and the order matters: the last load fails and must
// still show the related deal that the third one brought.
TEST(DealDetailBloc, DetailWithRelatedDealsAndTheirFailures) {
    RelatedCounting repo;
    DealDetailBloc bloc(&repo);
    ASSERT_TRUE(runTask(bloc.load(42, QStringLiteral(" "), QStringLiteral("c1"), false)));
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_EQ(repo.related, 0); // a blank symbol asks for none
    EXPECT_TRUE(bloc.state().relatedDeals.isEmpty());
    // Related deals are secondary: when their read fails the detail still counts as loaded, with
    // an empty list in place of an error.
    repo.failRelated = true;
    ASSERT_TRUE(runTask(bloc.load(42, QStringLiteral("GOLD"), QStringLiteral("c1"), false)));
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_TRUE(bloc.state().relatedDeals.isEmpty());
    repo.failRelated = false;
    ASSERT_TRUE(runTask(bloc.load(42, QStringLiteral("GOLD"), QStringLiteral("c1"), false)));
    EXPECT_EQ(bloc.state().relatedDeals.size(), 1);
    // The load that fails passes the same ASSERT_TRUE as the others, so its outcome has to be read
    // from the state's status and message.
    repo.failDetail = true;
    ASSERT_TRUE(runTask(bloc.load(42, QStringLiteral("GOLD"), QStringLiteral("c1"), false)));
    EXPECT_EQ(bloc.state().status, LoadStatus::failure);
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Exception: Failed to fetch deal details: x"));
    EXPECT_EQ(bloc.state().relatedDeals.size(), 1); // kept from before
}

// The deals list over `repo` on kListToday, its resync timed on `clock`.
DealsListBloc::Deps listDeps(test::FakeDealsRepository& repo, test::FakeTimerClock& clock) {
    // The holder gets a plain pointer to repo, and its timer is built on clock. Each test
    // therefore declares both before the holder, so that they are destroyed after it.
    DealsListBloc::Deps deps;
    deps.deals = &repo;
    deps.today = [] { return kListToday; };
    deps.resyncTimer = std::make_unique<test::FakeDebounceTimer>(clock);
    return deps;
}

TEST(DealsListBloc, PagesLiveDealsOnceAndOneResyncAfterABurst) {
    test::FakeTimerClock clock;
    test::FakeDealsRepository repo;
    DealsPage page = test::testDealsPage({test::testDeal("1", kListAt), test::testDeal("2", kListAt)}, 2);
    // The same two deals answer each read whatever its parameters, so the server here knows
    // nothing of the live creation and deletion that follow.
    repo.page = [&page](const GetDealsPageParams&) { return Result<DealsPage>(page); };
    DealsListBloc bloc(listDeps(repo, clock));
    ASSERT_TRUE(runTask(bloc.load(true)));
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    EXPECT_EQ(bloc.state().exchanges, (QStringList{"All", "NSE", "MCX"}));
    EXPECT_TRUE(repo.asked.last().isClient);
    DealStreamMessage m;
    m.kind = DealStreamEventKind::created;
    m.deal.id = QStringLiteral("9");
    m.deal.exchangeName = QStringLiteral("NSE");
    m.deal.closedAt = kListAt.toString(Qt::ISODate);
    m.sequenceId = 3;
    bloc.handleDealMessage(m);
    // The same message again, with id 9 and sequence 3 unchanged, adds nothing: the list and the
    // total both go from 2 to 3, not to 4.
    bloc.handleDealMessage(m);
    EXPECT_EQ(bloc.state().deals.size(), 3);
    EXPECT_EQ(bloc.state().totalRecords, 3);
    clock.advance(500);
    m.sequenceId = 4;
    m.kind = DealStreamEventKind::deleted;
    m.deal.id = QStringLiteral("1");
    bloc.handleDealMessage(m);
    EXPECT_EQ(bloc.state().deals.size(), 2);
    // The baseline is taken after the deletion and before the clock moves on, so the wait below
    // looks for one further read. That read was sent after the deletion, so the server's page
    // counts and deal 1 is listed again.
    const int asked = int(repo.asked.size());
    clock.advance(1200);
    ASSERT_TRUE(waitUntil([&] { return int(repo.asked.size()) == asked + 1; }));
    // The server still lists 1 and 2; the streamed 9 stays on top.
    ASSERT_EQ(bloc.state().deals.size(), 3);
    EXPECT_EQ(bloc.state().deals.front().id, QStringLiteral("9"));
    // A session change cancels what was due and reads page 1 of today.
    bloc.handleDealMessage(DealStreamMessage{DealStreamEventKind::updated, m.deal, 5});
    ASSERT_TRUE(runTask(bloc.clearSession(false)));
    // Counted once clearSession has done its own read. A resync still due from the update above
    // would raise the number when the clock moves by 5000.
    const int afterClear = int(repo.asked.size());
    clock.advance(5000);
    EXPECT_EQ(int(repo.asked.size()), afterClear);
    EXPECT_FALSE(repo.asked.last().isClient);
}

// The compact list's resync read before a live deletion or update leaves them standing, in
// whatever order they come; a resync sent after them takes the server's view.
TEST(DealsListBloc, AResyncReadBeforeALiveChangeNeverUndoesIt) {
    // The fixed seed gives the same 200 rounds on each run, some with an update before the
    // deletion and some with the deletion alone; the trace names the round that failed.
    std::mt19937 rng(9);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        test::FakeTimerClock clock;
        test::FakeDealsRepository repo;
        DealsPage page = test::testDealsPage({test::testDeal("1", kListAt), test::testDeal("2", kListAt)}, 2);
        repo.page = [&page](const GetDealsPageParams&) { return Result<DealsPage>(page); };
        DealsListBloc bloc(listDeps(repo, clock));
        ASSERT_TRUE(runTask(bloc.load(true)));
        // The gate holds back the answer, not the request. Waiting for the second request (the
        // load was the first) makes sure the resync was sent before the live messages are handled.
        repo.gate.held = true;
        auto resync = bloc.syncFromStream();
        ASSERT_TRUE(waitUntil([&] { return repo.asked.size() == 2; }));
        DealStreamMessage m;
        m.deal.exchangeName = QStringLiteral("NSE");
        m.deal.closedAt = kListAt.toString(Qt::ISODate);
        const bool updateToo = rng() % 2;
        if (updateToo) {
            m.kind = DealStreamEventKind::updated;
            m.deal.id = QStringLiteral("1");
            m.deal.symbol = QStringLiteral("LIVE1");
            m.sequenceId = 1;
            bloc.handleDealMessage(m);
        }
        m.kind = DealStreamEventKind::deleted;
        m.deal.id = QStringLiteral("2");
        m.sequenceId = 2;
        bloc.handleDealMessage(m);
        // Cleared before the release so that the second resync, further down, is not held at the
        // gate too.
        repo.gate.held = false;
        repo.gate.release();
        ASSERT_TRUE(runTask(std::move(resync)));
        ASSERT_EQ(bloc.state().deals.size(), 1) << "the deleted deal is not brought back";
        // The late page still carries deal 1 as NIFTY; a live update that arrived while the page
        // was on its way wins over it.
        EXPECT_EQ(bloc.state().deals[0].symbol, updateToo ? QStringLiteral("LIVE1") : QStringLiteral("NIFTY"));
        // This resync is sent after the deletion, so the server's page is the newer word and deal
        // 2 returns: 1 + 1 = 2.
        ASSERT_TRUE(runTask(bloc.syncFromStream()));
        EXPECT_EQ(bloc.state().deals.size(), 2);
    }
}

TEST(DealsListBloc, AResyncKeepsTheLoadedPages) {
    test::FakeTimerClock clock;
    test::FakeDealsRepository repo;
    // Page 1 holds deals 1 and 2, and a later page n holds the single deal n + 1, so page 2 brings
    // deal 3. Each deal's id thus tells which page it came from.
    repo.page = [](const GetDealsPageParams& p) {
        if (p.pageNumber == 1)
            return Result<DealsPage>(
                test::testDealsPage({test::testDeal("1", kListAt), test::testDeal("2", kListAt)}, 250));
        return Result<DealsPage>(
            test::testDealsPage({test::testDeal(QString::number(p.pageNumber + 1), kListAt)}, 250));
    };
    DealsListBloc bloc(listDeps(repo, clock));
    ASSERT_TRUE(runTask(bloc.load(true)));
    ASSERT_TRUE(runTask(bloc.loadMore()));
    ASSERT_EQ(bloc.state().pageNumber, 2);
    ASSERT_EQ(bloc.state().deals.size(), 3);
    ASSERT_TRUE(runTask(bloc.syncFromStream()));
    // The resync reads the first page again and no other, so what was loaded below it has to be
    // carried over by the holder.
    EXPECT_EQ(repo.asked.last().pageNumber, 1);
    EXPECT_EQ(bloc.state().pageNumber, 2) << "the second page stays loaded";
    EXPECT_TRUE(bloc.state().hasNextPage);
    QStringList ids;
    for (const Deal& d : bloc.state().deals)
        ids << d.id;
    EXPECT_EQ(ids, (QStringList{"1", "2", "3"})) << "the later page stays below the first";
    // Had the resync set the page number back to 1, this would ask for page 2 again and not for
    // page 3.
    ASSERT_TRUE(runTask(bloc.loadMore()));
    EXPECT_EQ(repo.asked.last().pageNumber, 3) << "paging goes on from where it was";
}
