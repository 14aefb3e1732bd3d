// The deals state holder with a fake resync timer: live upserts and removals applied once per
// sequence number, the silent reload 1,200 ms after the last message, deferred while a load
// runs, streamed deals kept over it, and stale pages dropped.
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/deals/presentation/deals_bloc.h"
#include "features/deals/presentation/desktop/deals_book.h"
#include "features/deals/presentation/desktop/deals_book_columns.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/deals/deals_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <random>

using namespace brakenvale;
using test::runTask;
using test::waitUntil;

namespace {

const QDate kToday(2025, 3, 3);
const QDateTime kAt(kToday, QTime(11, 0));

class DealsBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo.page = [this](const GetDealsPageParams&) { return Result<DealsPage>(serverPage); };
        DealsBloc::Deps deps;
        deps.deals = &repo;
        deps.today = [] { return kToday; };
        deps.resyncTimer = std::make_unique<test::FakeDebounceTimer>(clock);
        bloc = std::make_unique<DealsBloc>(std::move(deps));
    }
    DealStreamMessage message(const QString& id, qint64 seq, DealStreamEventKind kind = DealStreamEventKind::created) {
        DealStreamMessage m;
        m.kind = kind;
        m.deal.id = id;
        m.deal.username = QStringLiteral("c1");
        m.deal.exchangeName = QStringLiteral("NSE");
        m.deal.closedAt = kAt.toString(Qt::ISODate);
        m.deal.openedAt = kAt.addSecs(-60).toString(Qt::ISODate);
        m.sequenceId = seq;
        return m;
    }
    int reloads() const { return int(repo.asked.size()); }

    test::FakeTimerClock clock;
    test::FakeDealsRepository repo;
    DealsPage serverPage = test::testDealsPage({test::testDeal("1", kAt), test::testDeal("2", kAt)}, 2);
    std::unique_ptr<DealsBloc> bloc;
};

} // namespace

TEST_F(DealsBlocTest, MessagesHalfASecondApartMakeOneSilentReloadAfterTheLast) {
    ASSERT_TRUE(runTask(bloc->load(false)));
    ASSERT_EQ(reloads(), 1);
    bloc->handleDealMessage(message("10", 1));
    clock.advance(500);
    bloc->handleDealMessage(message("11", 2));
    clock.advance(1199);
    EXPECT_EQ(reloads(), 1);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return bloc->state().resyncs == 1; }));
    EXPECT_EQ(reloads(), 2);
    EXPECT_FALSE(bloc->state().isLoading); // silent
    clock.advance(5000);
    EXPECT_EQ(reloads(), 2);
    // Streamed deals the server does not list yet stay on top.
    const QList<Deal>& shown = bloc->state().filteredDeals;
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].id, QStringLiteral("11"));
    EXPECT_EQ(shown[1].id, QStringLiteral("10"));
}

TEST_F(DealsBlocTest, AResyncDueWhileLoadingRunsAfterTheLoadSettles) {
    ASSERT_TRUE(runTask(bloc->load(false)));
    bloc->handleDealMessage(message("10", 1));
    repo.gate.held = true;
    auto applying = bloc->applyFilters(DealsFilters{kToday, kToday, {}, {}, {}, {}});
    ASSERT_TRUE(bloc->state().isLoading);
    clock.advance(1200);
    EXPECT_TRUE(bloc->resync().isPending());
    EXPECT_EQ(reloads(), 2); // the first load and the filter's, nothing more
    repo.gate.held = false;
    repo.gate.release();
    ASSERT_TRUE(waitUntil([&] { return !bloc->state().isLoading; }));
    clock.advance(1199);
    EXPECT_EQ(reloads(), 2);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return bloc->state().resyncs == 1; }));
    EXPECT_EQ(reloads(), 3);
}

TEST_F(DealsBlocTest, UpsertsReplaceInPlaceAndADeletionDeliveredTwiceLowersTheTotalOnce) {
    serverPage = test::testDealsPage({test::testDeal("1", kAt), test::testDeal("2", kAt)}, 250);
    serverPage.deals.reserve(100);
    for (int i = 3; i <= 100; ++i)
        serverPage.deals.append(test::testDeal(QString::number(i), kAt));
    ASSERT_TRUE(runTask(bloc->load(false)));
    ASSERT_EQ(bloc->state().totalRecords, 250);
    bloc->handleDealMessage(message("2", 7, DealStreamEventKind::updated));
    EXPECT_EQ(bloc->state().totalRecords, 250); // applied with its frame
    bloc->flushLive();
    EXPECT_EQ(bloc->state().totalRecords, 250);
    EXPECT_EQ(bloc->state().filteredDeals[1].id, QStringLiteral("2"));
    const DealStreamMessage removal = message("55", 8, DealStreamEventKind::deleted);
    bloc->handleDealMessage(removal);
    bloc->handleDealMessage(removal); // the same message again
    bloc->flushLive();
    EXPECT_EQ(bloc->state().totalRecords, 249);
    EXPECT_EQ(bloc->state().filteredDeals.size(), 99);
    bloc->handleDealMessage(message("900", 9));
    ASSERT_TRUE(waitUntil([&] { return bloc->state().totalRecords == 250; })); // the frame timer
    EXPECT_EQ(bloc->state().totalRecords, 250);
    EXPECT_EQ(bloc->state().filteredDeals.front().id, QStringLiteral("900"));
}

TEST_F(DealsBlocTest, AStalePageIsDroppedAndALiveDealOutsideTheRangeOnlyRestartsTheTimer) {
    ASSERT_TRUE(runTask(bloc->load(false)));
    repo.gate.held = true;
    serverPage = test::testDealsPage({test::testDeal("old", kAt)}, 1);
    auto first = bloc->applyFilters(DealsFilters{kToday.addDays(-3), kToday.addDays(-3), {}, {}, {}, {}});
    serverPage = test::testDealsPage({test::testDeal("new", kAt)}, 1);
    auto second = bloc->applyFilters(DealsFilters{kToday.addDays(-2), kToday.addDays(-2), {}, {}, {}, {}});
    repo.gate.held = false;
    repo.gate.release();
    ASSERT_TRUE(waitUntil([&] { return !bloc->state().isLoading; }));
    ASSERT_EQ(bloc->state().filteredDeals.size(), 1);
    EXPECT_EQ(bloc->state().filteredDeals[0].id, QStringLiteral("new"));
    // Range two days back, deal of today, today outside: nothing changes, the timer restarts.
    const int starts = clock.starts;
    DealStreamMessage late = message("77", 3);
    bloc->handleDealMessage(late);
    bloc->flushLive();
    EXPECT_EQ(bloc->state().filteredDeals.size(), 1);
    EXPECT_EQ(clock.starts, starts + 1);
}

TEST_F(DealsBlocTest, AFailedExportKeepsTheListAndACancelledOneSaysNothing) {
    Result<bool> outcome = ServerFailure(QStringLiteral("Disk full"));
    DealsBloc::Deps deps;
    deps.deals = &repo;
    deps.today = [] { return kToday; };
    deps.resyncTimer = std::make_unique<test::FakeDebounceTimer>(clock);
    deps.exporter = [&outcome](QList<Deal>, TableExportService::Format) -> QCoro::Task<Result<bool>> {
        co_return Result<bool>(outcome);
    };
    bloc = std::make_unique<DealsBloc>(std::move(deps));
    ASSERT_TRUE(runTask(bloc->load(false)));
    ASSERT_TRUE(runTask(bloc->exportDeals(TableExportService::Format::xlsx)));
    EXPECT_EQ(bloc->state().status, LoadStatus::loaded);
    EXPECT_EQ(bloc->state().filteredDeals.size(), 2);
    EXPECT_TRUE(bloc->state().noticeIsError);
    EXPECT_EQ(bloc->state().notice, QStringLiteral("Disk full"));
    const quint64 notices = bloc->state().noticeNumber;
    outcome = false;
    ASSERT_TRUE(runTask(bloc->exportDeals(TableExportService::Format::pdf)));
    EXPECT_EQ(bloc->state().noticeNumber, notices);
    outcome = true;
    ASSERT_TRUE(runTask(bloc->exportDeals(TableExportService::Format::pdf)));
    EXPECT_EQ(bloc->state().notice, QStringLiteral("PDF exported successfully"));
}

TEST_F(DealsBlocTest, ClosingStopsTheTimerAndDropsWhatArrivesLater) {
    ASSERT_TRUE(runTask(bloc->load(false)));
    bloc->handleDealMessage(message("10", 1));
    bloc->close();
    clock.advance(2000);
    EXPECT_EQ(reloads(), 1);
}

// A silent reload answered after a live deletion (or a live update) was applied was read before
// it: the deleted deal stays gone and the live copy stays, whatever order the rest comes in.
TEST_F(DealsBlocTest, ASilentReloadReadBeforeALiveChangeNeverUndoesIt) {
    std::mt19937 rng(15);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        SetUp();
        repo.asked.clear();
        ASSERT_TRUE(runTask(bloc->load(false)));
        repo.gate.held = true;
        const bool updateToo = rng() % 2;
        const bool viaFrame = rng() % 2;
        auto reload = bloc->syncFromStream();
        ASSERT_EQ(reloads(), 2);
        bloc->handleDealMessage(message("2", 1, DealStreamEventKind::deleted));
        if (updateToo) {
            DealStreamMessage update = message("1", 2, DealStreamEventKind::updated);
            update.deal.symbol = QStringLiteral("LIVE1");
            bloc->handleDealMessage(update);
        }
        if (viaFrame)
            ASSERT_TRUE(waitUntil([&] { return bloc->state().filteredDeals.size() == 1; }));
        else
            bloc->flushLive();
        repo.gate.held = false;
        repo.gate.release();
        ASSERT_TRUE(waitUntil([&] { return bloc->state().resyncs == 1; }));
        const QList<Deal>& shown = bloc->state().filteredDeals;
        ASSERT_EQ(shown.size(), 1) << "the deleted deal is not brought back";
        EXPECT_EQ(shown[0].id, QStringLiteral("1"));
        EXPECT_EQ(shown[0].symbol, updateToo ? QStringLiteral("LIVE1") : QStringLiteral("NIFTY"));
        // A later reload, sent after the changes, takes the server's view again.
        ASSERT_TRUE(runTask(bloc->syncFromStream()));
        EXPECT_EQ(bloc->state().filteredDeals.size(), 2);
        bloc->close();
    }
}

// A book keeps its session's page registry while it lives: the session's scope lets go of the
// registry when it ends, and a book closed after that still releases its slot into it.
TEST_F(DealsBlocTest, TheBookHoldsItsPageRegistryUntilItCloses) {
    auto pages = std::make_shared<OrdersStreamPageRegistry>();
    std::weak_ptr<OrdersStreamPageRegistry> watched = pages;
    DealsBookContext c;
    c.deals = &repo;
    c.pages = pages;
    c.today = [] { return kToday; };
    c.resyncTimer = std::make_unique<test::FakeDebounceTimer>(clock);
    auto window = test::makeWindow();
    auto* book = new DealsBook(std::move(c), window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->rows() && !book->screen()->loadStatus().loading; }));
    EXPECT_TRUE(pages->dealsHandler.isFilled());
    pages.reset();
    EXPECT_FALSE(watched.expired()) << "the open book holds the registry";
    delete book;
    EXPECT_TRUE(watched.expired()) << "a closed book holds nothing of the session";
}

// The deals page: a quiet resync read before a live deletion (or update) leaves the deal deleted
// (or as the stream made it), in whatever order the changes and the reply come.
TEST_F(DealsBlocTest, TheDealsPagesQuietResyncNeverBringsADeletedDealBack) {
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        repo.asked.clear();
        repo.gate.held = false;
        OrdersStreamPageRegistry pages;
        DealsBookContext c;
        c.deals = &repo;
        c.pages = &pages;
        c.today = [] { return kToday; };
        c.resyncTimer = std::make_unique<test::FakeDebounceTimer>(clock);
        auto window = test::makeWindow();
        auto* book = new DealsBook(std::move(c), window.get());
        ASSERT_TRUE(waitUntil([&] { return book->screen()->rows() && !book->screen()->loadStatus().loading; }));
        ASSERT_NE(book->screen()->rows()->find("2"), nullptr);
        repo.gate.held = true;
        auto resync = book->resyncNow();
        const bool updateToo = rng() % 2;
        if (updateToo) {
            DealStreamMessage update = message("1", 2 * round + 2, DealStreamEventKind::updated);
            update.deal.symbol = QStringLiteral("LIVE1");
            pages.dispatchDeal(update);
        }
        pages.dispatchDeal(message("2", 2 * round + 1, DealStreamEventKind::deleted));
        EXPECT_EQ(book->screen()->rows()->find("2"), nullptr);
        repo.gate.held = false;
        repo.gate.release();
        ASSERT_TRUE(runTask(std::move(resync)));
        EXPECT_EQ(book->screen()->rows()->find("2"), nullptr) << "the deleted deal is not brought back";
        ASSERT_NE(book->screen()->rows()->find("1"), nullptr);
        EXPECT_EQ(book->screen()->rows()->find("1")->symbol,
                  updateToo ? QStringLiteral("LIVE1") : QStringLiteral("NIFTY"));
    }
}

// The holder's sort is the book table's: for each column, both directions, the deals come in
// the order the table's model shows them through the book's column description (the symbol by
// its code, the side by its upper-cased text, a column without a sort key keeps the order).
TEST_F(DealsBlocTest, ASortByAColumnGivesTheBookTablesOrder) {
    QList<Deal> deals;
    for (int i = 0; i < 24; ++i) {
        Deal d = test::testDeal(QString::number(i), kAt.addSecs((i * 5) % 7), QStringLiteral("u%1").arg((i * 3) % 4));
        d.symbol = QStringLiteral("S%1").arg((i * 7) % 5);
        d.symbolTitle = QStringLiteral("T%1").arg((i * 3) % 4);
        d.buySell = i % 3 ? "buy" : "SELL";
        d.pl = double((i * 11) % 13) - 6;
        deals.append(d);
    }
    serverPage = test::testDealsPage(deals, int(deals.size()));
    ASSERT_TRUE(runTask(bloc->load(false)));
    const TableColumnDescriptions<Deal> book = dealsBookColumns({.showLocation = true});
    for (const char* column : {"symbol", "buySell", "pl", "orderDateTime", "userName", "ipAddress"}) {
        for (const bool ascending : {true, false}) {
            // Equal values keep the order shown before, as in the table.
            const QList<Deal> before = bloc->state().filteredDeals;
            const std::vector<Deal> rows(before.begin(), before.end());
            bloc->sortByColumn(QString::fromLatin1(column), ascending);
            QStringList expected;
            for (const int i : test::tableOrderByColumn(book, rows, QString::fromLatin1(column), ascending))
                expected << rows[std::size_t(i)].id;
            QStringList shown;
            for (const Deal& d : bloc->state().filteredDeals)
                shown << d.id;
            EXPECT_EQ(shown, expected) << column << (ascending ? " ascending" : " descending");
            EXPECT_EQ(bloc->state().sortColumn, QString::fromLatin1(column));
            bloc->sortByColumn(QStringLiteral("unknown"), true);
            QStringList kept;
            for (const Deal& d : bloc->state().filteredDeals)
                kept << d.id;
            EXPECT_EQ(kept, shown) << "an unknown column keeps the order";
        }
    }
}
