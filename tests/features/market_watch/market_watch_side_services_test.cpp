/*
 * Exercises three side services of the market watch: reading notification pages and records,
 * loading the spot index ticker, and telling whether the network can be reached. The readers are
 * fed JSON bodies made by hand, together with a fixed time for dates that cannot be read. The
 * ticker bloc gets a loader that copies a local variable, so one test can turn its next answer
 * from a list into a failure. The connectivity repository takes its connection kinds from a fake
 * source that the test changes directly or through a signal.
 */
#include "features/market_watch/data/connectivity_repository.h"
#include "features/market_watch/domain/market_watch_side_services.h"
#include "features/market_watch/presentation/spot_index_ticker_bloc.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

const QDateTime kSideNow = QDateTime::fromMSecsSinceEpoch(1'760'000'000'000, Qt::UTC);

TEST(MarketWatchNotifications, PagesAndTheirNextPage) {
    struct PageCase {
        const char* name;
        int pageNumber;
        int records;
        int total;
        bool next;
    };
    // Two pages of 15 cover 30 records, so a total of 31 leaves one for a next page and a total of
    // 30 leaves none. A total of 0 beside 15 records must not promise another page.
    const PageCase cases[] = {{"more", 2, 15, 31, true}, {"last", 2, 15, 30, false}, {"no_total", 1, 15, 0, false}};
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray records;
        for (int i = 0; i < c.records; ++i)
            records.append(QJsonObject{{"id", i}});
        const QJsonObject body{{"success", true},
                               {"data", QJsonObject{{"pageNumber", c.pageNumber},
                                                    {"pageSize", 15},
                                                    {"totalRecordCount", c.total},
                                                    {"records", records}}}};
        const Result<MarketWatchNotificationsPage> page = marketWatchNotificationsPageFromBody(body, kSideNow);
        ASSERT_FALSE(page.isFailure());
        EXPECT_EQ(page.value().hasNextPage, c.next);
        EXPECT_EQ(page.value().notifications.size(), c.records);
    }
    // Loosely typed values are still read: the text "3" gives page 3, 20.9 is cut to 20 and not
    // rounded up, and the record 1 is skipped because it is not an object. There is no total here,
    // so the explicit hasNextPage decides.
    const Result<MarketWatchNotificationsPage> lenient = marketWatchNotificationsPageFromBody(
        jsonValue(
            R"({"success":true,"data":{"pageNumber":"3","pageSize":20.9,"records":[1,{"id":"a"}],"hasNextPage":true}})"),
        kSideNow);
    ASSERT_FALSE(lenient.isFailure());
    EXPECT_EQ(lenient.value().pageNumber, 3);
    EXPECT_EQ(lenient.value().pageSize, 20);
    EXPECT_EQ(lenient.value().notifications.size(), 1);
    EXPECT_TRUE(lenient.value().hasNextPage);

    // A refusal without a message of its own falls back to a fixed text; the next case shows that
    // a given message wins and loses its outer blanks.
    EXPECT_EQ(marketWatchNotificationsPageFromBody(jsonValue(R"({"success":false})"), kSideNow).failure().message(),
              QStringLiteral("Failed to fetch notifications."));
    EXPECT_EQ(
        marketWatchNotificationsPageFromBody(jsonValue(R"({"success":false,"error":{"message":" nope "}})"), kSideNow)
            .failure()
            .message(),
        QStringLiteral("nope"));
    // An array where the data object belongs counts as missing data, not as an empty page.
    EXPECT_TRUE(marketWatchNotificationsPageFromBody(jsonValue(R"({"success":true,"data":[]})"), kSideNow)
                    .failure()
                    .message()
                    .contains(QStringLiteral("Notifications response is missing data.")));
    EXPECT_TRUE(marketWatchNotificationsPageFromBody(QJsonValue(QStringLiteral("<html>")), kSideNow).isFailure());
}

TEST(MarketWatchNotifications, RecordFields) {
    // The snake case keys are read too, and the text "TRUE" counts as read whatever its case. An
    // unreadable date becomes the time passed in, and a missing priority becomes "normal".
    const MarketWatchNotification textTrue = MarketWatchNotification::fromJson(
        jsonValue(R"({"is_read":"TRUE","created_at":"not a date"})").toObject(), kSideNow);
    EXPECT_TRUE(textTrue.read);
    EXPECT_EQ(textTrue.createdAt, kSideNow);
    EXPECT_EQ(textTrue.priority, QStringLiteral("normal"));
    // The key "read" wins over "is_read" even though its number 1 does not count as true, so the
    // record stays unread. An empty priority is kept as it is; only a missing one gets the
    // default.
    const MarketWatchNotification numberOne = MarketWatchNotification::fromJson(
        jsonValue(R"({"read":1,"is_read":true,"priority":"","id":12,"createdAt":"2026-01-02T03:04:05Z"})").toObject(),
        kSideNow);
    EXPECT_FALSE(numberOne.read);
    EXPECT_EQ(numberOne.priority, QString());
    EXPECT_EQ(numberOne.id, QStringLiteral("12"));
    EXPECT_EQ(numberOne.createdAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

TEST(SpotIndexTicker, LoadsAndReportsFailures) {
    // The text "4" and the fraction 1.9 become the whole numbers 4 and 1, and the stray 3 in the
    // list is left out without failing the rest.
    const std::optional<QList<SpotIndexEntry>> entries = spotIndexEntriesFromBody(jsonValue(
        R"({"success":true,"data":[{"id":"4","symbol_id":7,"symbol":"NIFTY","title":"Nifty 50","exchange_id":1.9,"exchange_name":"NSE"},3]})"));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1);
    EXPECT_EQ(entries->first(),
              (SpotIndexEntry{4, 7, QStringLiteral("NIFTY"), QStringLiteral("Nifty 50"), 1, QStringLiteral("NSE")}));

    // The loader below holds this variable by reference and copies it on each call, so assigning
    // it later changes what the next load returns. It is declared before the bloc and therefore
    // outlives it.
    Result<QList<SpotIndexEntry>> answer = *entries;
    SpotIndexTickerBloc bloc(
        [&answer]() -> QCoro::Task<Result<QList<SpotIndexEntry>>> { co_return Result<QList<SpotIndexEntry>>(answer); });
    QList<SpotIndexTickerState> seen;
    QObject::connect(&bloc, &StateHolder::stateChanged, [&] { seen.append(bloc.state()); });
    bloc.add(LoadSpotIndexTickerEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::loaded; }));
    EXPECT_EQ(bloc.state().entries, *entries);
    // The first state heard must be the bare loading one, which shows that the bloc announces the
    // load before its result.
    EXPECT_EQ(seen.first(), SpotIndexTickerState{.status = LoadStatus::loading});

    answer = Failure(ServerFailure(QStringLiteral("Server down")));
    bloc.add(RefreshSpotIndexTickerEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Server down"));
}

class FakeNetworkKinds final : public NetworkKindsSource {
public:
    QList<NetworkConnectionKind> kinds{NetworkConnectionKind::wifi};
    QList<NetworkConnectionKind> currentKinds() const override { return kinds; }
    void report(QList<NetworkConnectionKind> next) {
        // The kinds are stored before the signal goes out, so a listener that calls currentKinds
        // while handling it already sees the new ones.
        kinds = next;
        Q_EMIT kindsChanged(next);
    }
};

TEST(Connectivity, ChecksTheConfiguredHostsOnLoopback) {
    FakeNetworkKinds kinds;
    // "localhost" resolves without a network; names under ".invalid" never resolve.
    ConnectivityRepositoryImpl reachable(
        kinds, {QStringLiteral("nothing.invalid"), QStringLiteral("localhost"), std::chrono::milliseconds(2000)});
    // The first host cannot be resolved and the second can: one host that answers is enough.
    EXPECT_EQ(test::runTask(reachable.isConnected()), true);
    ConnectivityRepositoryImpl unreachable(
        kinds, {QStringLiteral("a.invalid"), QStringLiteral("b.invalid"), std::chrono::milliseconds(2000)});
    EXPECT_EQ(test::runTask(unreachable.hasInternetAccess()), false);

    // No connection kind: false without a look-up.
    kinds.kinds = {NetworkConnectionKind::none};
    // (a look-up answers on a later turn of the event loop: this answer is there at once)
    QCoro::Task<bool> unconnected = reachable.isConnected();
    EXPECT_TRUE(unconnected.isReady());
    EXPECT_EQ(test::runTask(std::move(unconnected)), false);

    // Changes: equal reports in a row give one answer; answers come in the order of the changes.
    QList<bool> answers;
    QObject::connect(&reachable, &ConnectivityRepository::connectivityChanged,
                     [&](bool connected) { answers.append(connected); });
    // Four reports give three answers: ethernet true, the second ethernet nothing, none false, and
    // wifi with vpn true. They are sent without a turn of the event loop between them, so the
    // quick false for "none" must not overtake the look-up begun before it.
    kinds.report({NetworkConnectionKind::ethernet});
    kinds.report({NetworkConnectionKind::ethernet});
    kinds.report({NetworkConnectionKind::none});
    kinds.report({NetworkConnectionKind::wifi, NetworkConnectionKind::vpn});
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (QList<bool>{true, false, true}));
}

} // namespace
} // namespace brakenvale
