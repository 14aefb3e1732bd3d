// The activity log's reader and holder (no screen): lenient records, paging that moves on when
// the reply names no page, and a next page that a reload makes stale.
#include "features/audit_reports/presentation/activity_log_bloc.h"

#include <QJsonArray>

#include <coroutine>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

TEST(ActivityLogRecords, ReadsLeniently) {
    const QDateTime now(QDate(2026, 1, 2), QTime(9, 0));
    // The null under created_at must not end the search for a time: the reader goes on to
    // createdAt, so the result is that time and not the fallback now. The latency 12.8 is cut to
    // 12, not rounded to 13.
    const ActivityReport a = ActivityReport::fromApiJson(QJsonObject{{"status_code", "404"},
                                                                     {"latency_ms", 12.8},
                                                                     {"created_at", QJsonValue()},
                                                                     {"createdAt", "2026-03-04T05:06:07"},
                                                                     {"userName", "ops"}},
                                                         now);
    EXPECT_EQ(a.statusCode, 404);
    EXPECT_EQ(a.latencyMs, 12);
    EXPECT_EQ(a.userName, QStringLiteral("ops"));
    EXPECT_EQ(a.createdAt, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC)) << "a time without a zone is UTC";
    EXPECT_EQ(a.location, std::nullopt);
    EXPECT_EQ(a.role, QString());
    // Text that is no number reads as 0, and a record with no time at all takes the now passed in,
    // which is why the clock is an argument.
    const ActivityReport b = ActivityReport::fromApiJson(QJsonObject{{"latency_ms", "abc"}}, now);
    EXPECT_EQ(b.latencyMs, 0);
    EXPECT_EQ(b.createdAt, now);

    // Wraps the data in the reply's outer object; asked is the page number to fall back on when
    // the data names none.
    const auto page = [](QJsonObject data, int asked = 1) {
        return ActivityReportPage::fromApiRoot(QJsonObject{{"data", data}}, asked);
    };
    EXPECT_TRUE(page({{"pageNumber", 1}, {"totalPageCount", 3}}).hasNextPage);
    EXPECT_FALSE(page({{"pageNumber", 3}, {"totalPageCount", 3}}).hasNextPage);
    // The 5 is not an object and is skipped, so two of three entries count, and with no total sent
    // that count becomes the total.
    EXPECT_EQ(page({{"records", QJsonArray{QJsonObject{}, 5, QJsonObject{}}}}).totalRecordCount, 2);
    EXPECT_EQ(page({{"hasNextPage", true}}, 4).pageNumber, 4);
    EXPECT_EQ(ActivityReportPage::fromApiRoot(QJsonObject{{"success", true}}, 1), ActivityReportPage{});
}

// Replies held until the test answers them, in the order asked.
struct HeldPages {
    struct Call {
        int page = 0;
        std::optional<Result<ActivityReportPage>> reply;
        std::coroutine_handle<> waiting;
    };
    std::vector<std::shared_ptr<Call>> calls;
    // The reply is stored before the resume because heldFetch reads it as soon as it wakes. The
    // handle is taken out first, so a second answer to the same call cannot resume a coroutine
    // that has moved on.
    void answer(std::size_t i, Result<ActivityReportPage> reply) {
        calls.at(i)->reply = std::move(reply);
        if (auto h = std::exchange(calls.at(i)->waiting, {}))
            h.resume();
    }
};
struct HeldWait {
    std::shared_ptr<HeldPages::Call> call;
    bool await_ready() const noexcept { return call->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { call->waiting = h; }
    void await_resume() const noexcept {}
};
// A QCoro task starts running at once, so the call is listed before the first suspension and the
// test can count it right after asking. The call is shared with the list, and held is taken by
// value to keep both alive while suspended.
QCoro::Task<Result<ActivityReportPage>> heldFetch(std::shared_ptr<HeldPages> held, int page) {
    auto call = std::make_shared<HeldPages::Call>();
    call->page = page;
    held->calls.push_back(call);
    HeldWait wait{call};
    co_await wait;
    Result<ActivityReportPage> out = *call->reply;
    co_return out;
}

ActivityReportPage pageWithoutNumber(int asked, int rows) {
    QJsonArray records;
    for (int i = 0; i < rows; ++i)
        records.append(QJsonObject{{"id", asked * 100 + i}});
    return ActivityReportPage::fromApiRoot(
        QJsonObject{{"success", true}, {"data", QJsonObject{{"records", records}, {"hasNextPage", true}}}}, asked);
}

TEST(ActivityReportBloc, PagesMoveOnAndAReloadDropsAnOlderNextPage) {
    auto held = std::make_shared<HeldPages>();
    {
        ActivityReportBloc bloc([held](QDate, QDate, int page) { return heldFetch(held, page); },
                                [] { return QDate(2026, 2, 3); });
        auto first = bloc.load();
        EXPECT_EQ(bloc.state(), ActivityReportState{.status = LoadStatus::loading});
        held->answer(0, pageWithoutNumber(1, 20));
        auto second = bloc.loadNextPage();
        auto repeated = bloc.loadNextPage(); // held back while one runs
        ASSERT_EQ(held->calls.size(), 2u);
        EXPECT_EQ(held->calls[1]->page, 2);
        held->answer(1, pageWithoutNumber(2, 20));
        auto third = bloc.loadNextPage();
        ASSERT_EQ(held->calls.size(), 3u);
        EXPECT_EQ(held->calls[2]->page, 3) << "a reply without a page number is the page asked for";
        // A reload while page 3 is read: page 3 belongs to the old list.
        auto reload = bloc.reset();
        // Index 3 is the reload's own request. Answering index 2 first makes the old page arrive
        // while the reload still waits, and it must change nothing.
        held->answer(2, pageWithoutNumber(3, 20));
        EXPECT_EQ(bloc.state(), ActivityReportState{.status = LoadStatus::loading});
        held->answer(3, pageWithoutNumber(1, 5));
        // The pointer is read again after the failed page below, so those checks rely on state()
        // returning the same object each time.
        const ActivityReportState* loaded = &bloc.state();
        ASSERT_EQ(loaded->status, LoadStatus::loaded);
        // Only the reload's five rows remain; the 40 loaded before it and the 20 that came late
        // are gone.
        EXPECT_EQ(loaded->reports.size(), 5);
        EXPECT_EQ(loaded->from, QDate(2026, 2, 3));
        // A failed next page keeps the rows and may be asked again.
        auto failing = bloc.loadNextPage();
        held->answer(4, Result<ActivityReportPage>(ServerFailure(QStringLiteral("down"))));
        ASSERT_EQ(loaded->status, LoadStatus::loaded);
        EXPECT_EQ(loaded->reports.size(), 5);
        EXPECT_FALSE(loaded->isLoadingMore);
        EXPECT_TRUE(loaded->hasNextPage);
    }
}

} // namespace
