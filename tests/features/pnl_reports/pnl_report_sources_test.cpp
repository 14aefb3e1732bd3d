// The children report's reader shares one request per profile while it runs and keeps nothing
// after; the default report loads once, retries after a failure and forgets on reset.
#include "core/network/api_response.h"
#include "features/pnl_reports/data/pnl_report_remote_data_source.h"
#include "features/pnl_reports/domain/pnl_live_figures.h"
#include "features/pnl_reports/presentation/default_our_net_cubit.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <coroutine>
#include <deque>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// A server whose replies the test gives, one per request, in the order asked.
struct HeldReplies {
    // The server's list and the coroutine waiting in heldGet share one Call, so a reply written
    // through the list is the one the coroutine reads when it goes on.
    struct Call {
        QString url;
        std::optional<ApiResponse> reply;
        // Set only while the coroutine is suspended: await_suspend stores it and answer() takes it
        // out, so a handle found here means the request still waits for its reply.
        std::coroutine_handle<> waiting;
    };
    // A request's position here is the index the test hands to answer(). The pointers keep each
    // Call in place while the vector grows under suspended coroutines.
    std::vector<std::shared_ptr<Call>> calls;

    // Gives request i a 200 reply and runs its coroutine from within this call, up to that
    // coroutine's next suspension or its end. An index not yet asked throws from at(). A refusal
    // by the server is therefore told by the body alone, not by the status.
    void answer(std::size_t i, QJsonValue body) {
        ApiResponse r;
        r.statusCode = 200;
        r.data = std::move(body);
        // The reply must be stored before the resume, as heldGet dereferences it straight after
        // its wait.
        calls.at(i)->reply = r;
        // The handle is emptied before the resume because the coroutine may run to its end and its
        // frame be gone by then; a handle left here would be resumed again by drain().
        if (auto h = std::exchange(calls.at(i)->waiting, {}))
            h.resume();
    }
    // Answers what still waits with an empty object, which readReply turns into a failure, so
    // suspended coroutines can end.
    void drain() {
        // Counted by index with the size read on every turn: a resumed coroutine may ask again and
        // grow the vector, which would break iterators, and the new request is then answered too.
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i]->waiting)
                answer(i, QJsonObject{});
    }
};

struct HeldAwaiter {
    std::shared_ptr<HeldReplies::Call> call;
    // With a reply already there the coroutine goes straight on and no handle is stored.
    bool await_ready() const noexcept { return call->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { call->waiting = h; }
    void await_resume() const noexcept {}
};

// Both parameters are taken by value so that the coroutine's frame owns them; a reference could
// dangle once the caller has returned and the request is still held.
QCoro::Task<ApiResponse> heldGet(std::shared_ptr<HeldReplies> server, QString url) {
    auto call = std::make_shared<HeldReplies::Call>();
    call->url = url;
    // A QCoro task runs at once up to its first suspension, so the request is counted as soon as
    // it is asked. The tests check calls.size() right after a call, without waiting.
    server->calls.push_back(call);
    HeldAwaiter wait{call};
    co_await wait;
    ApiResponse out = *call->reply;
    co_return out;
}

// Every row has 10 realised and a 50 % share, so each adds -(10 x 50 / 100) = -5 to our net. The
// usernames and ids differ by row, from c0 and 100 on.
QJsonObject okReport(int rows) {
    QJsonArray records;
    for (int i = 0; i < rows; ++i)
        records.append(QJsonObject{{"child_profile_id", 100 + i},
                                   {"username", QString("c%1").arg(i)},
                                   {"realised_pnl", 10},
                                   {"pnl_sharing_pct", 50}});
    return {{"success", true}, {"data", QJsonObject{{"records", records}}}};
}

// The source gets two functions, one that fetches a URL and one that builds it from the profile;
// no profile gives the bare "pnl". The first holds the server by its own pointer.
ProfitAndLossReportRemoteDataSource heldSource(const std::shared_ptr<HeldReplies>& server) {
    return ProfitAndLossReportRemoteDataSource(
        [server](QString url) { return heldGet(server, std::move(url)); },
        [](std::optional<qint64> p) { return p ? QString("pnl?profile_id=%1").arg(*p) : QString("pnl"); });
}

// Runs one load and writes its result to out when it ends, so an empty out means the load is still
// running. The source and out are not copied and must outlive the task.
QCoro::Task<void> collect(ProfitAndLossReportRemoteDataSource& source, std::optional<qint64> profile,
                          std::optional<Result<ProfitAndLossReportResult>>* out) {
    auto running = source.getProfitAndLossReport(profile);
    *out = co_await running;
}

} // namespace

TEST(ProfitAndLossReportSource, OneRequestInFlightPerProfile) {
    auto server = std::make_shared<HeldReplies>();
    {
        ProfitAndLossReportRemoteDataSource source = heldSource(server);
        std::optional<Result<ProfitAndLossReportResult>> a, b, c, d;
        auto ta = collect(source, 12, &a);
        auto tb = collect(source, 12, &b);
        auto tc = collect(source, std::nullopt, &c);
        ASSERT_EQ(server->calls.size(), 2u); // 12 once, and none beside it
        EXPECT_EQ(server->calls[0]->url, "pnl?profile_id=12");
        EXPECT_EQ(server->calls[1]->url, "pnl");
        server->answer(0, okReport(2));
        ASSERT_TRUE(test::waitUntil([&] { return a && b; })); // read into rows on a worker
        ASSERT_TRUE(a->isOk() && b->isOk());
        EXPECT_EQ(a->value(), b->value());
        EXPECT_EQ(a->value().records.size(), 2);
        // Request 1 is still held, so the reply for 12 has reached only the callers that asked for
        // 12.
        EXPECT_FALSE(c.has_value());
        // After the reply nothing is kept: the next call asks again.
        auto td = collect(source, 12, &d);
        EXPECT_EQ(server->calls.size(), 3u);
        server->answer(2, QJsonObject{{"success", false}, {"message", "Profile outside your hierarchy"}});
        ASSERT_TRUE(test::waitUntil([&] { return d.has_value(); }));
        ASSERT_TRUE(d->isFailure());
        EXPECT_EQ(d->failure().message(), "Profile outside your hierarchy");
        // The reply says success, yet its data is an array and not an object, which is a failure
        // with a text of its own. It is given after request 2's, so replies may come out of order.
        server->answer(1, QJsonObject{{"success", true}, {"data", QJsonArray{}}});
        ASSERT_TRUE(test::waitUntil([&] { return c.has_value(); }));
        ASSERT_TRUE(c->isFailure());
        EXPECT_EQ(c->failure().message(), "Profit and loss report response is missing payload.");
    }
    server->drain();
}

TEST(ProfitAndLossReportSource, ReplyFailureTexts) {
    // Without a success flag or any message the fixed text is used; below, a message nested under
    // "error" is taken and trimmed.
    EXPECT_EQ(ProfitAndLossReportRemoteDataSource::readReply(QJsonObject{}).failure().message(),
              "Failed to fetch profit and loss report.");
    EXPECT_EQ(
        ProfitAndLossReportRemoteDataSource::readReply(QJsonObject{{"error", QJsonObject{{"message", " denied "}}}})
            .failure()
            .message(),
        "denied");
    EXPECT_TRUE(ProfitAndLossReportRemoteDataSource::readReply(QJsonArray{})
                    .failure()
                    .message()
                    .startsWith("API must return a JSON object"));
}

TEST(ProfitAndLossReportSource, AReplyReadInPartsHasItsFirstRowsThenEveryRowInOrder) {
    // Entries that are not objects are no rows: they count neither among the first rows nor in
    // the reply's rows.
    struct Case {
        const char* name;
        QJsonArray records;
        // The limit asked for, not the count expected: a reply with fewer rows gives a shorter
        // head.
        qsizetype firstRows;
        QStringList head;
        qsizetype rowsInReply;
    };
    const auto row = [](const char* name) { return QJsonValue(QJsonObject{{"username", name}}); };
    // In the second case the 7 is skipped without using up a place, so the head is still a and b,
    // and the reply counts 3 rows out of 4 entries.
    const std::vector<Case> cases{
        {"more rows than the first", {row("a"), row("b"), row("c"), row("d")}, 2, {"a", "b"}, 4},
        {"a non-object among the first", {row("a"), 7, row("b"), row("c")}, 2, {"a", "b"}, 3},
        {"a non-object right after the first", {row("a"), row("b"), "x", row("c")}, 2, {"a", "b"}, 3},
        {"fewer rows than the first", {row("a"), QJsonValue()}, 2, {"a"}, 1},
        {"no rows", {}, 2, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject body{{"success", true}, {"data", QJsonObject{{"records", c.records}}}};
        Result<ProfitAndLossReportParts> parts =
            ProfitAndLossReportRemoteDataSource::readReplyInParts(body, c.firstRows);
        ASSERT_TRUE(parts.isOk());
        QStringList head;
        for (const ProfitAndLossReport& r : parts.value().head.records)
            head << r.username;
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(parts.value().rowsInReply, c.rowsInReply);
        EXPECT_EQ(parts.value().head.totalRecordCount, c.rowsInReply) << "the reply's count, not the first rows'";
        // This list holds every row, the first ones included, so it replaces the head and is not
        // to be appended to it.
        QFuture<QList<ProfitAndLossReport>> all = parts.value().records;
        all.waitForFinished();
        EXPECT_EQ(all.result(), ProfitAndLossReportRemoteDataSource::readReply(body).value().records);
    }
    EXPECT_EQ(ProfitAndLossReportRemoteDataSource::readReplyInParts(QJsonObject{}, 2).failure().message(),
              "Failed to fetch profit and loss report.");
}

TEST(DefaultOurNetCubit, LoadsOnceRetriesAfterAFailureAndForgetsOnReset) {
    auto server = std::make_shared<HeldReplies>();
    {
        ProfitAndLossReportRemoteDataSource source = heldSource(server);
        // The two empty functions stand where later tests give the quotes and the spread setting;
        // the rows here have no open positions to price.
        DefaultOurNetCubit cubit([&source] { return source.getProfitAndLossReport(std::nullopt); }, {}, {});
        cubit.ensureLoaded();
        cubit.ensureLoaded();
        EXPECT_EQ(server->calls.size(), 1u);
        EXPECT_TRUE(cubit.state().loading);
        server->answer(0, QJsonObject{{"success", false}, {"message", "down"}});
        ASSERT_TRUE(test::waitUntil([&] { return !cubit.state().loading; }));
        EXPECT_FALSE(cubit.isLoaded());
        EXPECT_EQ(cubit.state().errorMessage, QString("down"));
        cubit.ensureLoaded(); // a failure is retried
        ASSERT_EQ(server->calls.size(), 2u);
        server->answer(1, okReport(1));
        ASSERT_TRUE(test::waitUntil([&] { return cubit.isLoaded(); }));
        EXPECT_TRUE(cubit.hasRows());
        // -(10 x 50 / 100) for the one row.
        EXPECT_DOUBLE_EQ(cubit.liveOurNet(), -5);
        cubit.ensureLoaded(); // loaded: nothing
        EXPECT_EQ(server->calls.size(), 2u);
        // A load that was running at a reset answers nobody.
        cubit.reset();
        cubit.ensureLoaded();
        ASSERT_EQ(server->calls.size(), 3u);
        cubit.reset();
        // Three rows here against one in the next reply: had this dropped answer still come
        // through, the row count at the end would show it.
        server->answer(2, okReport(3));
        EXPECT_FALSE(cubit.isLoaded());
        EXPECT_FALSE(cubit.hasRows());
        cubit.ensureLoaded();
        // Request 2 has been answered, so the source has nothing in flight to share and the load
        // needs a fourth request.
        EXPECT_EQ(server->calls.size(), 4u);
        server->answer(3, okReport(1));
        ASSERT_TRUE(test::waitUntil([&] { return cubit.isLoaded(); }));
        EXPECT_EQ(cubit.state().rows.size(), 1) << "the answer to the load before the reset was dropped";
    }
    server->drain();
}

// A summary with only the rows that hold open positions: the rows it leaves out count at the
// server's figures (its total less the given rows'), the given rows move with the market.
TEST(DefaultOurNetCubit, ASummaryCountsTheRowsItLeavesOutAtTheServersTotal) {
    ProfitAndLossReportResult summary;
    // The one row given below accounts for 20 of this, so the 39 left out stand at 1234.5 - 20 =
    // 1214.5, whatever the market does.
    summary.summary.ourNet = 1234.5; // of 40 rows
    summary.totalRecordCount = 40;
    ProfitAndLossReport moving;
    moving.username = QStringLiteral("c1");
    moving.pnlSharingPct = 50;
    moving.ourNet = 20; // the server's figure at its prices: M2M -40
    ProfitAndLossOpenPosition leg;
    leg.symbol = QStringLiteral("GOLD");
    leg.side = QStringLiteral("BUY");
    leg.quantity = 2;
    leg.entryPrice = 100;
    moving.openPositions = {leg};
    summary.records = {moving};
    PositionQuoteBook book;
    book.quotes.insert(QStringLiteral("GOLD"), PositionQuote{.bid = 80, .ask = 80, .last = 80});
    DefaultOurNetCubit cubit(
        [summary]() -> QCoro::Task<Result<ProfitAndLossReportResult>> {
            // The report is passed as a parameter because a coroutine's parameters live in its
            // frame, while a lambda's captures live in the lambda object and may go before the
            // coroutine ends.
            return [](ProfitAndLossReportResult r) -> QCoro::Task<Result<ProfitAndLossReportResult>> {
                co_return Result<ProfitAndLossReportResult>(std::move(r));
            }(summary);
        },
        [&book] { return book; }, [] { return false; });
    cubit.ensureLoaded();
    ASSERT_TRUE(test::waitUntil([&] { return cubit.isLoaded(); }));
    EXPECT_TRUE(cubit.hasRows());
    // 2 x (80 - 100) = -40 M2M, our half of the loss 20: the server's total.
    EXPECT_DOUBLE_EQ(cubit.liveOurNet(), 1234.5);
    // GOLD falls to 70: M2M -60, our net 30, ten more than the server's figure.
    book.quotes.insert(QStringLiteral("GOLD"), PositionQuote{.bid = 70, .ask = 70, .last = 70});
    // No signal tells the cubit of the new price: it reads the book through its function when
    // asked. 1214.5 for the rows left out plus 30 gives 1244.5.
    EXPECT_DOUBLE_EQ(cubit.liveOurNet(), 1244.5);
}

// The market watch's our-net figure over a large report: each market change prices again only
// the rows whose symbols moved, and the figure reads what a pricing of every row reads.
TEST(DefaultOurNetCubit, AMarketChangePricesOnlyTheRowsOfTheMovedSymbols) {
    ProfitAndLossReportResult report;
    for (int i = 0; i < 30; ++i) {
        ProfitAndLossReport row;
        row.childProfileId = QString::number(100 + i);
        row.username = QStringLiteral("c%1").arg(i);
        row.realisedPnl = 10 + i;
        row.brk = 1;
        row.ourBrk = 0.25;
        row.pnlSharingPct = 40;
        row.m2m = 3;
        // The 30 rows fall into three tens: GOLD, SILVER and no position. Hence each real move
        // below reprices 10 rows.
        if (i % 3 != 2) {
            ProfitAndLossOpenPosition leg;
            leg.symbol = i % 3 == 0 ? QStringLiteral("GOLD") : QStringLiteral("SILVER");
            leg.side = QStringLiteral("BUY");
            leg.quantity = 1 + i % 4;
            leg.entryPrice = 100 + i;
            row.openPositions = {leg};
        }
        report.records.append(row);
    }
    PositionQuoteBook book;
    DefaultOurNetCubit cubit(
        [report]() -> QCoro::Task<Result<ProfitAndLossReportResult>> {
            return [](ProfitAndLossReportResult r) -> QCoro::Task<Result<ProfitAndLossReportResult>> {
                co_return Result<ProfitAndLossReportResult>(std::move(r));
            }(report);
        },
        [&book] { return book; }, [] { return false; });
    cubit.ensureLoaded();
    ASSERT_TRUE(test::waitUntil([&] { return cubit.isLoaded(); }));
    // The reference figure: prices all rows afresh from the same book, with nothing carried over
    // from earlier moves.
    const auto everyRow = [&] { return ProfitAndLossLivePnl::liveTotals(cubit.state().rows, book, false).ourNet; };
    EXPECT_DOUBLE_EQ(cubit.liveOurNet(), everyRow());
    EXPECT_EQ(cubit.lastRepricedRows(), 0) << "priced on a worker as the report came";
    EXPECT_EQ(cubit.openPositionSymbols(), (QStringList{"GOLD", "SILVER"}));
    struct Move {
        const char* symbol;
        double price;
        int repriced;
    };
    // The third move sets GOLD to the 150 it already has, so no row is priced again, even though
    // SILVER moved in between.
    for (const Move m : {Move{"GOLD", 150, 10}, Move{"SILVER", 90.5, 10}, Move{"GOLD", 150, 0}, Move{"GOLD", 99, 10}}) {
        SCOPED_TRACE(std::string(m.symbol) + " " + std::to_string(m.price));
        book.quotes.insert(QString::fromLatin1(m.symbol),
                           PositionQuote{.bid = m.price, .ask = m.price, .last = m.price});
        // Must come before the count below: asking for the figure is what reprices the rows, and
        // lastRepricedRows() tells how many that took.
        EXPECT_DOUBLE_EQ(cubit.liveOurNet(), everyRow());
        EXPECT_EQ(cubit.lastRepricedRows(), m.repriced);
    }
}
