/*
 * Runs a paged list loader against prepared page replies and checks the rows, status and fetches
 * that result. A fetch takes its reply from the fake's script if one is there; otherwise it stays
 * open until the test answers it by call index, so replies can come late or out of order. A load
 * gives true when its page was applied, and false when it failed, was superseded or its owner
 * ended. The last tests read from a list that shrinks between pages, to show that no remaining row
 * is skipped.
 */
#include "core/state/cubit.h"
#include "core/state/paged_list_loader.h"
#include "core/state/request_generation.h"
#include "tests/support/held_pages.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <limits>
#include <numeric>
#include <random>
#include <set>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

using IntPage = ListPage<int>;
using Loader = PagedListLoader<int, QString>;

using FakePages = test::HeldPages<QString, IntPage>;

// Rows of page p: 100p, 100p + 1, ...
IntPage pageOf(int page, int count, std::optional<bool> hasNext = std::nullopt) {
    // Without hasNext the flag stays empty and the loader has to judge by length: at a page size
    // of 3, three rows mean there may be more and two mean the end.
    IntPage out;
    for (int i = 0; i < count; ++i)
        out.rows.push_back(100 * page + i);
    out.hasNextPage = hasNext;
    return out;
}

// The fetch closure holds fake by reference, so fake must outlive the loader; callers declare it
// first. No rowKey is set, so the loader cannot tell a repeated row from a new one.
std::unique_ptr<Loader> makeLoader(FakePages& fake, QObject* owner, int pageSize = 3, int cap = 50) {
    Loader::Options o;
    o.pageSize = pageSize;
    o.pageCap = cap;
    o.queryKey = [](const QString& q) { return q; };
    return std::make_unique<Loader>([&fake](QString q, int page) { return test::fetchHeld(&fake, q, page); }, o, owner);
}

// A bare owner: the tests use its lifetime and its close, never its int state.
struct Holder : Cubit<int> {
    Holder() : Cubit<int>(0) {}
};

} // namespace

TEST(RequestGenerationTest, ANewRequestVoidsOlderOnesAndTheOwnerEndsAll) {
    auto owner = std::make_unique<Holder>();
    RequestGeneration generation(owner.get());
    const auto first = generation.begin();
    EXPECT_TRUE(first.isCurrent());
    const auto second = generation.begin();
    EXPECT_FALSE(first.isCurrent());
    EXPECT_TRUE(second.isCurrent());
    // Ends the current ticket without starting another. The generation stays usable, as the third
    // ticket shows.
    generation.voidAll();
    EXPECT_FALSE(second.isCurrent());
    const auto third = generation.begin();
    EXPECT_TRUE(third.isCurrent());
    owner->close();
    EXPECT_FALSE(third.isCurrent()) << "a closed holder applies nothing";
    // A default ticket belongs to no generation, so it is never current.
    EXPECT_FALSE(RequestTicket().isCurrent());
    RequestTicket outlived;
    {
        RequestGeneration gone;
        outlived = gone.begin();
    }
    EXPECT_FALSE(outlived.isCurrent()) << "a ticket outlives its generation safely";
}

TEST(PagedListLoaderTest, PagesStopAtTheLastPageOrTheCap) {
    struct Case {
        const char* name;
        const char* op; // "first", "more" (after first), "all"
        int cap;
        std::vector<Result<IntPage>> replies;
        // Fetches made in the whole case, the first page's included.
        int calls;
        int rows;
        bool hasMore;
        // The result of the last load run. It also tells whether the status must be free of a
        // failure.
        bool ok;
    };
    const Failure down = ServerFailure("Server unavailable");
    // The page size is 3 throughout. At the cap of 4, four pages of 3 rows make 12, the fifth
    // reply stays unread, and hasMore stays true because the server still claims more. An empty
    // page ends the list even when its flag says that more follows.
    const Case cases[] = {
        {"a full first page may have more", "first", 50, {pageOf(1, 3)}, 1, 3, true, true},
        {"a short first page is the last", "first", 50, {pageOf(1, 2)}, 1, 2, false, true},
        {"hasNextPage false ends a full page", "first", 50, {pageOf(1, 3, false)}, 1, 3, false, true},
        {"hasNextPage true continues a short page", "first", 50, {pageOf(1, 1, true)}, 1, 1, true, true},
        {"load more appends", "more", 50, {pageOf(1, 3), pageOf(2, 2)}, 2, 5, false, true},
        {"load all to a short page", "all", 50, {pageOf(1, 3), pageOf(2, 3), pageOf(3, 1)}, 3, 7, false, true},
        {"load all to hasNextPage false", "all", 50, {pageOf(1, 3), pageOf(2, 3, false)}, 2, 6, false, true},
        {"load all stops at an empty page", "all", 50, {pageOf(1, 3, true), pageOf(2, 0, true)}, 2, 3, false, true},
        {"load all stops at the cap", "all", 4,
         {pageOf(1, 3, true), pageOf(2, 3, true), pageOf(3, 3, true), pageOf(4, 3, true), pageOf(5, 3, true)}, 4, 12,
         true, true},
        {"a failed next page keeps the rows", "all", 50, {pageOf(1, 3), Result<IntPage>(down)}, 2, 3, true, false},
        {"a failed first page shows nothing new", "first", 50, {Result<IntPage>(down)}, 1, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePages fake;
        fake.script.assign(c.replies.begin(), c.replies.end());
        auto loader = makeLoader(fake, nullptr, 3, c.cap);
        std::optional<bool> ok = runTask(loader->loadFirst("q"));
        if (QString(c.op) == "more")
            ok = runTask(loader->loadMore());
        else if (QString(c.op) == "all")
            ok = runTask(loader->loadAll());
        ASSERT_TRUE(ok.has_value());
        EXPECT_EQ(*ok, c.ok);
        EXPECT_EQ(int(fake.calls.size()), c.calls);
        EXPECT_EQ(int(loader->rows().size()), c.rows);
        EXPECT_EQ(loader->status().hasMore, c.hasMore);
        EXPECT_EQ(loader->status().failure.has_value(), !c.ok);
        EXPECT_FALSE(loader->status().loading);
        // Pages are asked for from 1 upward with none skipped or repeated, so call 0 is page 1 and
        // call 1 is page 2.
        for (std::size_t i = 0; i < fake.calls.size(); ++i)
            EXPECT_EQ(fake.calls[i]->page, int(i) + 1);
    }
}

TEST(PagedListLoaderTest, AFailureIsReportedAndTheNextAskRetriesThatPage) {
    FakePages fake;
    fake.script = {pageOf(1, 3), Result<IntPage>(ServerFailure("Server unavailable")), pageOf(2, 2)};
    auto loader = makeLoader(fake, nullptr);
    int reports = 0;
    // Counts the status changes that carry a failure. The check below sets only a lower bound, so
    // it does not depend on how often the status is signalled.
    QObject::connect(&loader->core(), &PagedListCore::statusChanged, [&] { reports += loader->status().failure ? 1 : 0; });
    EXPECT_EQ(runTask(loader->loadFirst("q")), true);
    EXPECT_EQ(runTask(loader->loadMore()), false);
    EXPECT_EQ(loader->rows().size(), 3u) << "the rows shown stay";
    EXPECT_EQ(loader->status().failure->message(), "Server unavailable");
    EXPECT_GE(reports, 1);
    EXPECT_EQ(runTask(loader->loadMore()), true);
    // The failure did not move the position on: page 2 is asked for again, and its 2 rows join the
    // 3 already held.
    EXPECT_EQ(fake.calls.back()->page, 2);
    EXPECT_EQ(loader->rows().size(), 5u);
    EXPECT_FALSE(loader->status().failure);
}

TEST(PagedListLoaderTest, AReloadNeverTakesTheReplyOfARequestSentBeforeIt) {
    // A write lands between a refresh being sent and answered: the reload asked for after the
    // write must show the newer rows, not join the refresh that read the old ones.
    FakePages fake;
    auto loader = makeLoader(fake, nullptr);
    auto before = loader->loadFirst("q");
    // Unlike a second loadFirst for the same query, a reload does not join the first page in
    // flight; it sends call 1 beside call 0.
    auto after = loader->reload("q");
    ASSERT_EQ(fake.calls.size(), 2u) << "the reload asks again";
    // The newer request is answered first. The older reply then comes last with 3 rows, and would
    // replace the single row 100 if it were applied.
    fake.answer(1, pageOf(1, 1));
    fake.answer(0, pageOf(1, 3)); // the older reply, late: dropped
    EXPECT_EQ(runTask(std::move(after)), true);
    // The superseded load still finishes, with false, so that nothing awaiting it hangs.
    EXPECT_EQ(runTask(std::move(before)), false);
    EXPECT_EQ(loader->rows(), std::vector<int>({100}));
}

TEST(PagedListLoaderTest, AsksDuringALoadShareIt) {
    FakePages fake;
    fake.script = {pageOf(1, 3)};
    auto loader = makeLoader(fake, nullptr);
    ASSERT_EQ(runTask(loader->loadFirst("q")), true);
    // These three asks share one fetch of page 2, which is call 1, as none of them finds it
    // answered yet.
    auto a = loader->loadMore();
    auto b = loader->loadMore();
    auto all = loader->loadAll();
    auto again = loader->loadFirst("q"); // a refresh of the same query while page 2 loads
    ASSERT_EQ(fake.calls.size(), 3u) << "page 2 once, then the refresh's page 1";
    EXPECT_EQ(fake.calls[1]->page, 2);
    EXPECT_EQ(fake.calls[2]->page, 1);
    auto sameFirst = loader->loadFirst("q");
    EXPECT_EQ(fake.calls.size(), 3u) << "a first page in flight is joined";
    fake.answer(1, pageOf(2, 3)); // superseded by the refresh: dropped
    EXPECT_EQ(loader->rows().size(), 3u);
    fake.answer(2, pageOf(1, 2));
    // All three waited on the superseded page 2, so all end with false, and loadAll does not go on
    // to page 3.
    EXPECT_EQ(runTask(std::move(a)), false);
    EXPECT_EQ(runTask(std::move(b)), false);
    EXPECT_EQ(runTask(std::move(all)), false);
    EXPECT_EQ(runTask(std::move(again)), true);
    EXPECT_EQ(runTask(std::move(sameFirst)), true);
    EXPECT_EQ(loader->rows(), std::vector<int>({100, 101}));
    // The first page, page 2 and the refresh; asks that joined a running load add nothing.
    EXPECT_EQ(loader->core().loadsStarted(), 3);
}

// Two queries racing, answered in a random order, 200 times: only the latest is shown.
TEST(PagedListLoaderTest, TheLatestQueryWinsWhateverOrderRepliesComeIn) {
    // The fixed seed gives the same rounds on each run of a build, so a failure named by its round
    // can be repeated.
    std::mt19937 rng(21);
    for (int round = 0; round < 200; ++round) {
        FakePages fake;
        auto loader = makeLoader(fake, nullptr);
        std::vector<std::optional<QCoro::Task<bool>>> tasks;
        // Two to four queries, all sent before any is answered.
        const int queries = 2 + int(rng() % 3);
        for (int q = 0; q < queries; ++q)
            tasks.emplace_back(loader->loadFirst(QStringLiteral("q%1").arg(q)));
        std::vector<std::size_t> order(fake.calls.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        // Call i belongs to query i, and its reply holds the rows of page i + 1. With 3 queries
        // the last one's rows start at 300, which is the 100 * queries compared below.
        for (std::size_t i : order)
            fake.answer(i, pageOf(int(i) + 1, 2));
        // Every task is run to its end, the superseded ones too; only the last query's load may
        // report true.
        for (int q = 0; q < queries; ++q)
            EXPECT_EQ(runTask(std::move(*tasks[std::size_t(q)])), q == queries - 1);
        ASSERT_EQ(loader->rows().size(), 2u);
        EXPECT_EQ(loader->rows()[0], 100 * queries) << "round " << round;
        EXPECT_EQ(loader->core().queryKey(), QStringLiteral("q%1").arg(queries - 1));
    }
}

TEST(PagedListLoaderTest, ClosingOrDestroyingTheOwnerCancels) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        FakePages fake;
        fake.script = {pageOf(1, 3)};
        auto owner = std::make_unique<Holder>();
        auto loader = makeLoader(fake, owner.get());
        ASSERT_EQ(runTask(loader->loadFirst("q")), true);
        auto all = loader->loadAll();
        // Joins the fetch of page 2 that loadAll has just sent, so there are two calls in all and
        // two waiters on the second.
        auto joined = loader->loadMore();
        ASSERT_EQ(fake.calls.size(), 2u);
        // One round destroys the loader itself while its fetch is open. The other closes the owner
        // and leaves the loader readable, which is why only that round looks at its rows and
        // status afterwards.
        if (destroy)
            loader.reset();
        else
            owner->close();
        // The reply lands after the end. Both waiters must still resume and finish with false, and
        // the 3 rows of page 2 must not be added.
        fake.answer(1, pageOf(2, 3));
        EXPECT_EQ(runTask(std::move(all)), false);
        EXPECT_EQ(runTask(std::move(joined)), false);
        EXPECT_EQ(fake.calls.size(), 2u) << "no further page is asked for";
        if (!destroy) {
            EXPECT_EQ(loader->rows().size(), 3u);
            EXPECT_FALSE(loader->status().loading);
            EXPECT_EQ(runTask(loader->loadMore()), false) << "a closed owner loads nothing";
        }
    }
}

TEST(PagedListLoaderTest, TheServersTotalFollowsThePagesAndALiveListCanHoldTheRows) {
    FakePages fake;
    Holder owner;
    Loader::Options o;
    o.pageSize = 3;
    o.queryKey = [](const QString& q) { return q; };
    // The loader now hands each page to onPage and holds no rows, so rows() stays empty while
    // shown gathers 3 + 2.
    o.keepRows = false;
    std::vector<int> shown;
    // replace is true for a first page, which starts the list afresh; later pages are added at the
    // end.
    o.onPage = [&](const std::vector<int>& page, bool replace) {
        if (replace)
            shown.clear();
        shown.insert(shown.end(), page.begin(), page.end());
    };
    Loader loader([&fake](QString q, int page) { return test::fetchHeld(&fake, q, page); }, o, &owner);
    IntPage first = pageOf(1, 3);
    first.totalCount = 5;
    fake.script.push_back(first);
    ASSERT_EQ(runTask(loader.loadFirst("a")), true);
    EXPECT_EQ(loader.status().totalCount, 5);
    fake.script.push_back(pageOf(2, 2)); // a later page without a total keeps the known one
    ASSERT_EQ(runTask(loader.loadMore()), true);
    EXPECT_EQ(loader.status().totalCount, 5);
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_TRUE(loader.rows().empty()) << "the listener holds the rows";
    fake.script.push_back(pageOf(1, 1));
    ASSERT_EQ(runTask(loader.loadFirst("b")), true);
    EXPECT_EQ(loader.status().totalCount, std::nullopt) << "another query forgets the old total";
}

// What a holder makes room for as a first page comes is the server's count, within bounds: a
// wrong or hostile count lays out no more than a broker's longest list, and a query with no count
// asks for no room.
TEST(PagedListLoaderTest, TheRoomForTheRowsFollowsTheServersCountWithinBounds) {
    // A count within the limit is used as it is, a missing or negative one gives 0, and one above
    // the limit is cut to kExpectedRowsAtMost.
    struct Case {
        std::optional<int> serverCount;
        int expected;
    };
    const Case cases[] = {
        {50'000, 50'000},
        {std::nullopt, 0},
        {-3, 0},
        {std::numeric_limits<int>::max(), Loader::kExpectedRowsAtMost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverCount.value_or(-1));
        FakePages fake;
        Holder owner;
        Loader::Options o;
        o.pageSize = 3;
        o.queryKey = [](const QString& q) { return q; };
        o.rowKey = [](const int& row) { return QString::number(row); };
        // No case expects -1, so a callback that never ran with replace set cannot pass for a
        // result of 0.
        int seenOnPage = -1;
        // The callback needs the loader that is built from these very options, so it goes through
        // a pointer filled in after construction. That is soon enough, as pages come only once
        // loadFirst is called.
        Loader* self = nullptr;
        o.onPage = [&](const std::vector<int>&, bool replace) {
            if (replace)
                seenOnPage = self->expectedRows();
        };
        Loader loader([&fake](QString q, int page) { return test::fetchHeld(&fake, q, page); }, o, &owner);
        self = &loader;
        IntPage first = pageOf(1, 3);
        first.totalCount = c.serverCount;
        fake.script.push_back(first);
        ASSERT_EQ(runTask(loader.loadFirst("a")), true);
        EXPECT_EQ(seenOnPage, c.expected) << "as the first page is shown";
        EXPECT_EQ(loader.rows().size(), 3u);
    }
}

namespace {

// A page of which the source's local filter kept only `kept` of the server's `count` records.
IntPage filteredPageOf(int page, int count, int kept, std::optional<bool> hasNext = std::nullopt) {
    IntPage out;
    // Every record is handed over with its key, hidden or not, so the page knows how many the
    // server sent while rows holds just the kept ones. A call with page 2, count 3 and kept 1
    // gives the single row 200 out of three records.
    for (int i = 0; i < count; ++i)
        out.take(QString::number(100 * page + i), 100 * page + i, i < kept);
    out.hasNextPage = hasNext;
    return out;
}

// Rows known by key, so that a page repeating known rows adds nothing new.
std::unique_ptr<Loader> makeKeyedLoader(FakePages& fake, int pageSize = 3, int cap = 50) {
    Loader::Options o;
    o.pageSize = pageSize;
    o.pageCap = cap;
    o.queryKey = [](const QString& q) { return q; };
    // The key decides what counts as new: equal numbers give equal keys, so page 1 sent twice
    // brings nothing new the second time.
    o.rowKey = [](const int& row) { return QString::number(row); };
    return std::make_unique<Loader>([&fake](QString q, int page) { return test::fetchHeld(&fake, q, page); }, o,
                                    nullptr);
}

} // namespace

// "More" follows the server's page: a local filter that hides a page, or most of one, never ends
// the paging; a next page that repeats known rows does (a server ignoring the page number).
TEST(PagedListLoaderTest, PagingDecidesOnTheServersPageNotOnWhatAFilterKept) {
    struct Case {
        const char* name;
        int cap;
        std::vector<Result<IntPage>> replies;
        int calls;
        std::vector<int> rows;
        bool hasMore;
    };
    // The page size is 3, so a page of 3 records with none kept is still full, and page 2 is asked
    // for. In the first case page 2 has 2 records, which is short by the server's count, so paging
    // ends with 200 and 201.
    const Case cases[] = {
        {"a filter hiding all of page 1 still reaches page 2's rows",
         50,
         {filteredPageOf(1, 3, 0), filteredPageOf(2, 2, 2)},
         2,
         {200, 201},
         false},
        {"hidden rows and a next-page flag",
         50,
         {filteredPageOf(1, 3, 0, true), filteredPageOf(2, 3, 0, true), filteredPageOf(3, 1, 1, false)},
         3,
         {300},
         false},
        {"a full server page with one row kept has more",
         50,
         {filteredPageOf(1, 3, 1), filteredPageOf(2, 3, 1), filteredPageOf(3, 0, 0)},
         3,
         {100, 200},
         false},
        {"the cap bounds hidden pages",
         3,
         {filteredPageOf(1, 3, 0, true), filteredPageOf(2, 3, 0, true), filteredPageOf(3, 3, 0, true),
          filteredPageOf(4, 3, 3, true)},
         3,
         {},
         true},
        {"a repeated page adds nothing new and ends the paging",
         50,
         {pageOf(1, 3, true), pageOf(1, 3, true), pageOf(1, 3, true)},
         2,
         {100, 101, 102},
         false},
        {"a repeated page with hidden rows ends it too",
         50,
         {filteredPageOf(1, 3, 1, true), filteredPageOf(1, 3, 1, true)},
         2,
         {100},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePages fake;
        fake.script.assign(c.replies.begin(), c.replies.end());
        auto loader = makeKeyedLoader(fake, 3, c.cap);
        // A first page with every row hidden is still a success, not a failure or an end.
        ASSERT_EQ(runTask(loader->loadFirst("q")), true);
        ASSERT_EQ(runTask(loader->loadAll()), true);
        EXPECT_EQ(int(fake.calls.size()), c.calls);
        EXPECT_EQ(loader->rows(), c.rows);
        EXPECT_EQ(loader->status().hasMore, c.hasMore);
        // A page whose rows were all hidden counts as loaded, and so does the repeated page that
        // ends the paging.
        EXPECT_EQ(loader->status().pagesLoaded, c.calls);
    }
    // Without keys every record counts as new: only the cap and the last page end the paging.
    FakePages fake;
    // The same three rows come each time. The first two flags say that more follows, so the third
    // page is reached, and its false flag ends the paging.
    fake.script = {pageOf(1, 3, true), pageOf(1, 3, true), pageOf(1, 3, false)};
    auto loader = makeLoader(fake, nullptr);
    ASSERT_EQ(runTask(loader->loadFirst("q")), true);
    ASSERT_EQ(runTask(loader->loadAll()), true);
    EXPECT_EQ(fake.calls.size(), 3u);
}

namespace {

// A server list read by offset, changed between reads as another user would change it.
struct ShiftingServer {
    std::vector<int> rows;
    bool sendTotal = true;
    std::function<void(int page)> beforeRead; // runs as each page is read

    IntPage read(int page, int pageSize) {
        if (beforeRead)
            beforeRead(page);
        IntPage out;
        // The offset applies to the rows left after beforeRead. If rows 0 and 1 go before page 2
        // is read with a page size of 5, index 5 is now row 7, while rows 5 and 6 have moved onto
        // page 1, which was already read.
        const std::size_t from = std::size_t((page - 1) * pageSize);
        for (std::size_t i = from; i < rows.size() && i < from + std::size_t(pageSize); ++i)
            out.rows.push_back(rows[i]);
        // False when the last page is exactly full: with 40 rows, page 8 covers 35 to 39 and 35 +
        // 5 is not below 40.
        out.hasNextPage = from + std::size_t(pageSize) < rows.size();
        if (sendTotal)
            out.totalCount = int(rows.size());
        return out;
    }
};

// A free function given pointers, so its frame holds all it needs and does not rely on the closure
// that calls it. It never suspends on its own, so the list changes only in the hook before a read.
QCoro::Task<Result<IntPage>> shiftingFetch(ShiftingServer* server, int page, int pageSize, std::vector<int>* asked) {
    asked->push_back(page);
    co_return Result<IntPage>(server->read(page, pageSize));
}

} // namespace

// Rows that go away before the offset between two page reads move the server's later rows back;
// reading every page still reaches every row left, whether the server's count tells or the
// owner reports the removal. 200 rounds of removals at random places and times.
TEST(PagedListLoaderTest, ReadingEveryPageReachesRowsMovedBackByRemovals) {
    std::mt19937 rng(42);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ShiftingServer server;
        for (int i = 0; i < 40; ++i)
            server.rows.push_back(i);
        // Even rounds send the total, so the loader can see the count drop from one page to the
        // next. Odd rounds leave it out, and the hook reports each removal instead.
        server.sendTotal = round % 2 == 0;
        std::vector<int> asked;
        Loader::Options o;
        o.pageSize = 5;
        o.queryKey = [](const QString& q) { return q; };
        o.rowKey = [](const int& row) { return QString::number(row); };
        Loader loader([&](QString, int page) { return shiftingFetch(&server, page, 5, &asked); }, o, nullptr);
        std::set<int> removed;
        // Set after the loader is built, because the hook calls back into it.
        server.beforeRead = [&](int page) {
            // A read of page 1 removes nothing; about one in three of the other reads takes away 1
            // to 3 rows first.
            if (page == 1 || rng() % 3 != 0 || server.rows.empty())
                return;
            const int removals = 1 + int(rng() % 3);
            for (int r = 0; r < removals && !server.rows.empty(); ++r) {
                // The place may lie on either side of the offset. Only a removal before it moves
                // unread rows onto pages already read.
                const std::size_t at = rng() % server.rows.size();
                removed.insert(server.rows[at]);
                server.rows.erase(server.rows.begin() + std::ptrdiff_t(at));
                if (!server.sendTotal)
                    loader.core().noteRemoval(); // the live removal reaches the list
            }
        };
        ASSERT_EQ(runTask(loader.loadFirst("q")), true);
        ASSERT_EQ(runTask(loader.loadAll()), true);
        const std::set<int> held(loader.rows().begin(), loader.rows().end());
        EXPECT_EQ(held.size(), loader.rows().size()) << "a page read again adds no row twice";
        // Only rows still on the server must be held. A row read before its removal may stay in
        // the list, so the two sets need not be equal.
        for (int row : server.rows)
            EXPECT_TRUE(held.contains(row)) << "row " << row << " was skipped";
        // 40 rows at 5 a page make 8 pages, so the limit is 17 reads.
        EXPECT_LE(int(asked.size()), 2 * 8 + 1) << "each page read again once at most";
    }
}

TEST(PagedListLoaderTest, AListReadWholeIsOneLastPageCountingItsRows) {
    // The flag has to be an explicit false: three rows at a page size of 3 would otherwise look
    // like a full page with more to follow.
    const ListPage<int> whole = wholeListPage<int>(QList<int>{4, 5, 6});
    EXPECT_EQ(whole.rows, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(whole.hasNextPage, std::optional<bool>(false));
    EXPECT_EQ(whole.totalCount, std::optional<int>(3));
    EXPECT_EQ(whole.serverCount(), 3);
    // An empty list has a known total of 0, which differs from having no total.
    const ListPage<int> none = emptyListPage<int>();
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.hasNextPage, std::optional<bool>(false));
    EXPECT_EQ(none.totalCount, std::optional<int>(0));
}
