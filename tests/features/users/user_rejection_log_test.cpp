/*
 * Checks how rejected orders get from a server record to the list on screen: the mapping of one
 * record, the paged read, and the bloc that merges loaded and live rows. The paging tests run the
 * real data source against a scripted sandbox server whose one-time replies are used up in the
 * order they were scripted. The bloc tests put one fake repository behind all three use cases and
 * hold its reply at a gate, so that live rows can arrive while a load is still waiting. One test
 * joins both halves, with the real source under the bloc and a reply clock moved by hand.
 */
#include "features/user_activity/data/user_rejection_log_data_source.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/release_gate.h"

#include <QCoroSignal>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

using RejectionGate = test::ReleaseGate;

TEST(UserRejectionLogRecords, LotsShowWithoutTrailingZerosAndQuantitiesRoundAway) {
    // A zero lot and a blank one both show as empty text, while text that is no number is shown as
    // it came. "1.250" loses just its last zero, and "2.00" loses its decimal point as well.
    struct Case {
        const char* lot;
        const char* shown;
    } cases[] = {{"2.00", "2"}, {"0.50", "0.5"}, {"0", ""}, {" ", ""}, {"abc", "abc"}, {"1.250", "1.25"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lot);
        UserRejectionLog row;
        row.lot = QString::fromLatin1(c.lot);
        EXPECT_EQ(UserRejectionLogRows::displayLot(row), QString::fromLatin1(c.shown));
    }
    // The record has both a symbol and a title, has no status, and holds text where a price
    // belongs. The title wins and is trimmed, the status falls back to "Rejected", and the
    // unreadable price becomes 0 without spoiling the rest of the row. The user name comes from
    // the second argument, not from the record.
    const UserRejectionLog row = UserRejectionLogRows::fromRecord(QJsonObject{{"id", 7},
                                                                              {"quantity", -2.5},
                                                                              {"symbol", "NIFTY"},
                                                                              {"symbol_title", " Nifty Fut "},
                                                                              {"reject_reason", "No margin"},
                                                                              {"reference_price", "x"}},
                                                                  QStringLiteral(" ann "));
    // A quantity not above 0 gives way to the lots, and there are none.
    EXPECT_EQ(row.qty, 0);
    EXPECT_EQ(row.symbol, QStringLiteral("Nifty Fut"));
    EXPECT_EQ(row.userName, QStringLiteral("ann"));
    EXPECT_EQ(row.comment, QStringLiteral("No margin"));
    EXPECT_EQ(row.status, QStringLiteral("Rejected"));
    EXPECT_EQ(row.referencePrice, 0);
}

// Builds one page with consecutive ids from `first`. The creation time is now plus the id in
// seconds, so a higher id is a newer row and the expected order can be read off the ids:
// rejectionPage(201, 30, false) holds 201 to 230, with 230 the newest. A count of 0 gives an empty
// page that can still claim there is more.
QJsonObject rejectionPage(int first, int count, bool more) {
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        records.append(
            QJsonObject{{"id", id}, {"created_at", QDateTime::currentDateTimeUtc().addSecs(id).toString(Qt::ISODate)}});
    }
    return QJsonObject{{"records", records}, {"hasNextPage", more}};
}

class UserRejectionLogSandboxTest : public test::RequestLayerFixture {
protected:
    // Runs one complete read to its end. A task that does not finish in time becomes an ordinary
    // "timed out" failure, so callers can look at the result without first checking that there is
    // one.
    Result<QList<UserRejectionLog>> read(const char* profile) {
        UserRejectionLogDataSourceImpl source(layer().apiType(), layer().api());
        auto result = runTask(source.getUserRejectionLogs({QString::fromLatin1(profile), QStringLiteral("ann")}));
        return result ? *result : Result<QList<UserRejectionLog>>(ServerFailure(QStringLiteral("timed out")));
    }
    const QString path = QStringLiteral("/api/v1/orders/rejections");
};

TEST_F(UserRejectionLogSandboxTest, EveryPageIsReadNewestFirstAndFailuresSayWhy) {
    // The last argument limits a script to one use, so three requests get 100, 100 and 30 rows,
    // 230 in all. The server sends the oldest rows first; finding id 230 at the front shows that
    // the rows are sorted across pages, not just within one.
    server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(rejectionPage(1, 100, true)), 1);
    server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(rejectionPage(101, 100, true)), 1);
    server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(rejectionPage(201, 30, false)), 1);
    const Result<QList<UserRejectionLog>> rows = read(" 5 ");
    ASSERT_TRUE(rows.isOk()) << rows.failure().message().toStdString();
    ASSERT_EQ(rows.value().size(), 230);
    EXPECT_EQ(rows.value().first().id, QStringLiteral("230"));
    const sandbox::SandboxRequest first = server().captured(path).first();
    EXPECT_EQ(first.query.queryItemValue(QStringLiteral("profile_id")), QStringLiteral("5"));
    EXPECT_EQ(first.query.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("100"));

    // An HTTP error puts its status code in the message, while a reply that arrives but says it
    // did not succeed has no code to show. A profile id that is not a number gets a message of its
    // own.
    server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::error(404, QStringLiteral("gone")), 1);
    EXPECT_EQ(read("5").failure().message(), QStringLiteral("Exception: Failed to fetch order rejections (404)."));
    server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::json(QJsonObject{{"success", false}}), 1);
    EXPECT_EQ(read("5").failure().message(), QStringLiteral("Exception: Failed to fetch order rejections."));
    EXPECT_EQ(read("x").failure().message(), QStringLiteral("Exception: Invalid profile id."));

    // A server that keeps saying "more" with full pages ends at the bound, and says so.
    server().clearScripts();
    // Without a use count the same page answers again and again, so 200 requests of 100 rows reach
    // the 20000 bound. The ids repeat from page to page, so a bound that counted distinct ids
    // would not be reached here.
    server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(rejectionPage(1, 100, true)));
    EXPECT_EQ(read("5").failure().message(),
              QStringLiteral("Exception: The list holds more than 20000 rejections; only those could be read."));
    server().clearScripts();

    // A server that keeps saying "more" with empty pages still ends.
    server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(rejectionPage(1, 0, true)));
    // Clearing the scripts does not clear the captured requests, so the count is taken relative to
    // what earlier reads left. One more request means the first empty page ended the read, and it
    // ended as a success.
    const qsizetype before = server().captured(path).size();
    EXPECT_TRUE(read("5").isOk());
    EXPECT_EQ(server().captured(path).size(), before + 1);
}

// Implements both repository interfaces, so a single object can back the rejection load and the
// two filter lookups. Just the rejection load passes the gate; the other calls answer at once.
struct FakeRejectionRepository : UserRejectionLogRepository, UserPositionRepository {
    RejectionGate gate;
    Result<QList<UserRejectionLog>> reply = QList<UserRejectionLog>{};
    QList<GetUserRejectionLogParams> asked;

    QCoro::Task<Result<QList<UserRejectionLog>>> getUserRejectionLogs(GetUserRejectionLogParams params) override {
        asked.append(params);
        // The reply is copied before the wait, so a test that changes `reply` while a load is held
        // affects later loads and not the one already waiting.
        const Result<QList<UserRejectionLog>> answer = reply;
        auto passing = gate.pass();
        co_await passing;
        co_return answer;
    }
    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams) override {
        co_return UserPositionsResult{};
    }
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override { co_return QStringList{"NSE"}; }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString) override { co_return QStringList{"NIFTY"}; }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams) override {
        co_return TradeImportResult{};
    }
};

// A load whose tab was closed, or that a later load of the tab replaced, reads no page after the
// one it was waiting for: only the later load goes on through the pages.
TEST_F(UserRejectionLogSandboxTest, ALoadNoLongerWantedReadsNoFurtherPage) {
    // With the clock moved by hand, a page request stays unanswered until the test advances time
    // by 1000. That makes the moment at which the first load is abandoned exact instead of a race.
    // Filter lookups go to the fake, so they add no requests to the server's count.
    server().setManualReplyClock(true);
    server().setReplyDelay([this](const sandbox::SandboxRequest& request) { return request.path == path ? 1000 : 0; });
    const auto filters = std::make_shared<FakeRejectionRepository>();
    const auto source = std::make_shared<UserRejectionLogDataSourceImpl>(layer().apiType(), layer().api());
    const auto makeBloc = [&] {
        return std::make_unique<UserRejectionLogBloc>(std::make_shared<GetUserRejectionLog>(source),
                                                      std::make_shared<GetUserPositionFilterExchanges>(filters),
                                                      std::make_shared<GetUserPositionFilterSymbols>(filters));
    };
    const LoadUserRejectionLog load{{QStringLiteral("5"), QStringLiteral("ann")}};
    // Covers the two ways a load stops being wanted: its bloc is destroyed, or the same bloc is
    // told to load again.
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "loaded again");
        server().clearScripts();
        server().clearCaptured();
        // The two first pages, then the later load's second and third; a page asked for past
        // them is the last.
        for (int i = 0; i < 2; ++i)
            server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(rejectionPage(1, 100, true)), 1);
        server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(rejectionPage(101, 100, true)), 1);
        server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(rejectionPage(201, 30, false)));
        auto first = makeBloc();
        first->add(load);
        // The first request has to be at the server before the load is abandoned; otherwise there
        // would be no waiting read to cut short and the count of four requests below would not
        // hold.
        ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; })) << "the first page of the first load";
        std::unique_ptr<UserRejectionLogBloc> later;
        if (closed) {
            first.reset();
            later = makeBloc();
        }
        UserRejectionLogBloc& reading = later ? *later : *first;
        reading.add(load);
        // Time moves inside the condition because the pages are asked for one after another: the
        // request for the next page does not exist until the previous reply is let go, so a single
        // step could not finish the load.
        ASSERT_TRUE(waitUntil([&] {
            server().advanceReplyClock(1000);
            return reading.state().status == LoadStatus::loaded;
        }));
        EXPECT_EQ(reading.state().logs.size(), 230);
        // The first load's first page and the three pages of the one that stayed.
        EXPECT_EQ(server().captured(path).size(), 4);
        // Replies still held would belong to a read that went on for too long. The clock is
        // advanced even when the check fails, so that such leftovers are let go before the next
        // round reuses the server.
        const int left = server().heldReplies();
        EXPECT_EQ(left, 0);
        server().advanceReplyClock(1000 * (left + 1));
    }
    server().clearScripts();
}

// Makes a row at 10:00 local time on the given day. With the default of 0 days it falls in today's
// range, which the bloc shows when a load names no range; 3 days ago falls outside it.
UserRejectionLog rejection(const char* id, const char* exchange, const char* symbol, int daysAgo = 0) {
    UserRejectionLog row;
    row.id = QString::fromLatin1(id);
    row.exchange = QString::fromLatin1(exchange);
    row.symbol = QString::fromLatin1(symbol);
    row.dateTime = QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(10, 0));
    return row;
}

class UserRejectionLogBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "NSE" and "nse" differ only in case and "NIFTY" is contained in "BANKNIFTY", so exact
        // and partial matching give different counts.
        repository->reply = QList<UserRejectionLog>{rejection("1", "NSE", "NIFTY"), rejection("2", "nse", "BANKNIFTY"),
                                                    rejection("3", "MCX", "GOLD")};
        bloc = std::make_unique<UserRejectionLogBloc>(std::make_shared<GetUserRejectionLog>(repository),
                                                      std::make_shared<GetUserPositionFilterExchanges>(repository),
                                                      std::make_shared<GetUserPositionFilterSymbols>(repository));
    }
    // Gives null unless the state is loaded. The pointer leads into the bloc's own state, so the
    // tests ask again after each event instead of keeping it.
    const UserRejectionLogState* loaded() const {
        return bloc->state().status == LoadStatus::loaded ? &bloc->state() : nullptr;
    }
    static UpsertUserRejectionLogFromStreamEvent live(UserRejectionLog row) {
        RejectionLogStreamMessage message;
        message.userRejection = std::move(row);
        return {message};
    }
    std::shared_ptr<FakeRejectionRepository> repository = std::make_shared<FakeRejectionRepository>();
    std::unique_ptr<UserRejectionLogBloc> bloc;
};

TEST_F(UserRejectionLogBlocTest, LiveRowsWaitForTheLoadAndApplyOnceWhenDeliveredTwice) {
    // The gate has to be closed before the load is added, or the load could finish before the live
    // rows arrive and nothing would have to wait.
    repository->gate.held = true;
    bloc->add(LoadUserRejectionLog{{QStringLiteral(" 5 "), QStringLiteral("ann"), {}, {}}});
    for (int i = 0; i < 2; ++i)
        bloc->add(live(rejection("9", "NSE", "NIFTY")));
    repository->gate.held = false;
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr; }));
    EXPECT_EQ(loaded()->profileId, QStringLiteral("5"));
    ASSERT_EQ(loaded()->logs.size(), 4);
    EXPECT_EQ(loaded()->logs.first().id, QStringLiteral("9"));
    EXPECT_EQ(loaded()->dateRange, DateFilterDefaults::todayRange());

    // The list now stands as 9, 1, 2, 3, so the row with id 2 is at index 2. Sending the changed
    // row twice must leave four rows.
    UserRejectionLog changed = rejection("2", "nse", "BANKNIFTY");
    changed.comment = QStringLiteral("again");
    for (int i = 0; i < 2; ++i)
        bloc->add(live(changed));
    // Read straight after the add, without waiting: once the list is loaded, a live row has to be
    // applied before add returns.
    ASSERT_EQ(loaded()->logs.size(), 4);
    EXPECT_EQ(loaded()->logs[2].comment, QStringLiteral("again")); // replaced where it stood
    // A live rejection of another day is held but not shown.
    bloc->add(live(rejection("10", "NSE", "NIFTY", 3)));
    EXPECT_EQ(loaded()->logs.size(), 5);
    EXPECT_EQ(loaded()->filteredLogs.size(), 4);
}

TEST_F(UserRejectionLogBlocTest, ExchangeIsExactSymbolIsContainedAndANewRangeReloads) {
    bloc->add(LoadUserRejectionLog{{QStringLiteral("5"), QStringLiteral("ann"), {}, {}}});
    ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr; }));
    bloc->add(FilterUserRejectionLogs{{}, QStringLiteral("NSE"), {}, false});
    ASSERT_TRUE(waitUntil([&] { return !loaded()->metadata.symbolOptions.isEmpty(); }));
    EXPECT_EQ(loaded()->filteredLogs.size(), 1); // "nse" is another exchange
    // The exchange chosen before stays in force when an event leaves it empty. If it were dropped,
    // "nif" would match both NIFTY and BANKNIFTY and the count would be 2, as it is below after
    // "All" lifts the exchange filter.
    bloc->add(FilterUserRejectionLogs{{}, {}, QStringLiteral("nif"), false});
    EXPECT_EQ(loaded()->filteredLogs.size(), 1);
    bloc->add(FilterUserRejectionLogs{{}, QStringLiteral("All"), {}, false});
    bloc->add(FilterUserRejectionLogs{{}, {}, QStringLiteral("nif"), false});
    EXPECT_EQ(loaded()->filteredLogs.size(), 2);

    // The same range keeps the choices; another one reloads without them.
    bloc->add(FilterUserRejectionLogs{DateFilterDefaults::todayRange(), {}, {}, false});
    EXPECT_EQ(loaded()->selectedSymbol, QStringLiteral("nif"));
    // The week before today's: another range on every day of the week (the current week's range
    // is today's alone on the week's first day).
    const QDate today = DateFilterDefaults::todayRange().start;
    // If today is the 15th, this runs from the 8th to the 14th, so it cannot equal today's range.
    const DateRange week{today.addDays(-7), today.addDays(-1)};
    bloc->add(FilterUserRejectionLogs{week, {}, {}, false});
    // The null check is needed because loaded() gives null whenever the status is something else,
    // as it may be during the reload.
    ASSERT_TRUE(waitUntil([&] { return loaded() && loaded()->dateRange == week; }));
    EXPECT_FALSE(loaded()->selectedSymbol.has_value());
    // Two reads in total, the first load and the new range: the exchange and symbol filters and
    // the unchanged range worked on rows already held. The reload also kept the user name, which
    // the filter event does not carry.
    EXPECT_EQ(repository->asked.size(), 2);
    EXPECT_EQ(repository->asked.last().userName, QStringLiteral("ann"));

    repository->reply = ServerFailure(QStringLiteral("Exception: Failed to fetch order rejections (500)."));
    repository->gate.held = true;
    bloc->add(LoadUserRejectionLog{{QStringLiteral("5"), QStringLiteral("ann"), {}, {}}});
    bloc->add(live(rejection("11", "NSE", "X")));
    repository->gate.held = false;
    repository->gate.release();
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    // The second load succeeds with no rows, so anything found in the list could only be the live
    // row left from the failed load.
    repository->reply = QList<UserRejectionLog>{};
    bloc->add(LoadUserRejectionLog{{QStringLiteral("5"), QStringLiteral("ann"), {}, {}}});
    ASSERT_TRUE(waitUntil([&] { return loaded() != nullptr; }));
    EXPECT_TRUE(loaded()->logs.isEmpty()); // a failed load drops the rows that waited for it
}

} // namespace
} // namespace brakenvale
