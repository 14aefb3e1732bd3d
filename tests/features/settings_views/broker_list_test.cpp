/*
 * Checks the broker list from the reading of single JSON records up to the state of the bloc. The
 * record and reply readers are called directly, the paging tests run the repository against a
 * sandbox server, and the last test puts a stub repository under the bloc. The server's routes
 * call page functions held by the fixture, so a test changes the answers by assigning a new
 * function. The requests the server captured prove how many pages were read, which is why they are
 * cleared between cases.
 */
#include "features/settings_views/data/broker_remote_data_source.h"
#include "features/settings_views/presentation/broker_list_bloc.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace brakenvale::settings_views {
namespace {

// A fixed read time lets a record without a creation date be compared exactly with the time it was
// read at.
const QDateTime kBrokersReadAt(QDate(2026, 5, 6), QTime(9, 0));

TEST(BrokerRecords, readLenientlyAndJoinNamesAsWritten) {
    // Only a whole number, given as a number or as its digits, is taken; anything else gives the
    // second argument. The fallbacks differ from what a loose conversion would give: 12.5 must
    // give 7 and not 12, and true must give 4 and not 1.
    EXPECT_EQ(brokerLenientInt(QJsonValue(12), 0), 12);
    EXPECT_EQ(brokerLenientInt(QJsonValue("12"), 0), 12);
    EXPECT_EQ(brokerLenientInt(QJsonValue(12.5), 7), 7);
    EXPECT_EQ(brokerLenientInt(QJsonValue("3.0"), 0), 0);
    EXPECT_EQ(brokerLenientInt(QJsonValue(true), 4), 4);
    EXPECT_EQ(brokerLenientInt(QJsonValue(), 50), 50);
    // Both values are whole but outside the 32-bit range, so they give the fallback. The second
    // still fits in 64 bits, so fitting there is not enough.
    EXPECT_EQ(brokerLenientInt(QJsonValue(1e10), 6), 6);
    EXPECT_EQ(brokerLenientInt(QJsonValue(-9.2e18), 6), 6);
    EXPECT_EQ(brokerLenientReal(QJsonValue("250.5")), 250.5);
    EXPECT_EQ(brokerLenientReal(QJsonValue("abc")), 0);

    // With only an id in the record, the creation time becomes the read time, the count becomes 0
    // and the update time stays empty instead of being filled in.
    const Broker bare = brokerFromApiRecord(QJsonObject{{"id", 9}}, kBrokersReadAt);
    EXPECT_EQ(bare.createdAt, kBrokersReadAt);
    EXPECT_EQ(bare.clientsCount, 0);
    EXPECT_FALSE(bare.updatedAt);

    // A client record and the values to be read from it; a case that leaves out the id or the fee
    // expects 0 for it.
    struct Case {
        const char* name;
        QJsonObject record;
        const char* clientName;
        qint64 id;
        double fee;
    };
    // Null counts as absent but an empty string counts as present, so only the first case falls
    // back to the name parts. There the empty last name adds no space and the blanks in " Asha "
    // are kept. The third case has both ids, and client_profile_id 8 wins over id 3. In the fourth
    // a fee of 0 is present, so the 900 under the later key is not used.
    const Case cases[] = {
        {"client name null falls back to the parts",
         {{"client_name", QJsonValue::Null}, {"first_name", " Asha "}, {"last_name", ""}, {"id", 4}},
         " Asha ",
         4,
         0},
        {"an empty client name stays empty", {{"client_name", ""}, {"first_name", "X"}}, "", 0, 0},
        {"both parts",
         {{"first_name", "Asha"}, {"last_name", "Rao"}, {"client_profile_id", 8}, {"id", 3}},
         "Asha Rao",
         8,
         0},
        {"the first fee key present wins", {{"introducer_fee_total", 0}, {"brokerage", 900}}, "", 0, 0},
        {"fee from brokerage", {{"brokerage", "1500"}}, "", 0, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BrokerClient client = brokerClientFromApiRecord(c.record);
        EXPECT_EQ(client.clientName, QLatin1String(c.clientName));
        EXPECT_EQ(client.id, c.id);
        EXPECT_EQ(client.fee, c.fee);
    }
    // The reply's total follows the same rule as a client's fee: the 0 under the first key wins
    // over the 900 under the second. The reply names no broker, so the page must take its id from
    // the last argument, 5.
    const Result<BrokerClientsPage> fees = readBrokerClientsReply(
        200,
        QJsonObject{{"success", true}, {"data", QJsonObject{{"introducer_fee_total", 0}, {"total_brokerage", 900}}}},
        5);
    ASSERT_FALSE(fees.isFailure());
    EXPECT_EQ(fees.value().introducerFeeTotal, 0);
    EXPECT_EQ(fees.value().brokerProfileId, 5);
    // A bad status and a good status without data both end as failures, each with its own message;
    // the first carries the status code.
    EXPECT_EQ(readBrokerListReply(503, QJsonObject{}, kBrokersReadAt).failure().message(),
              u"Exception: Failed to fetch brokers (503).");
    EXPECT_EQ(readBrokerListReply(200, QJsonObject{{"success", true}}, kBrokersReadAt).failure().message(),
              u"Brokers response is missing data.");
}

const QString kBrokersRoute = QStringLiteral("/api/v1/brokers");
// The route matches by pattern, while the tests look up captured client requests under the real
// path, with the broker's id filled in.
const QString kClientsRoute = QStringLiteral("/api/v1/brokers/{id}/clients");

// Puts the broker repository on the request layer and serves both routes from replaceable page
// functions. The handlers call these functions when a request comes in, so a function assigned in
// the middle of a test answers from the next request on.
class BrokerLoadTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the sign-in, the repository and the routes all work
        // on the layer and server it prepares.
        RequestLayerFixture::SetUp();
        signIn();
        repository = std::make_shared<BrokerRepositoryImpl>(layer().apiType(), layer().api());
        server().addRoute(QStringLiteral("GET"), kBrokersRoute, [this](const sandbox::SandboxRequest& request) {
            return brokersPage(request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
        });
        server().addRoute(QStringLiteral("GET"), kClientsRoute, [this](const sandbox::SandboxRequest& request) {
            return clientsPage(request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
        });
    }
    // hasNext is a JSON value and not a bool, so that a case can send the text "true". Ids are the
    // page times 100 plus the index, so record 3 of page 2 is 203 and pages of up to 100 records
    // never share an id.
    static sandbox::SandboxReply brokersOf(int page, int count, const QJsonValue& hasNext, int total) {
        QJsonArray records;
        for (int i = 0; i < count; ++i)
            records.append(QJsonObject{{"id", page * 100 + i}, {"name", QStringLiteral("B%1").arg(page * 100 + i)}});
        return sandbox::SandboxReply::ok(
            QJsonObject{{"records", records}, {"hasNextPage", hasNext}, {"totalRecordCount", total}});
    }
    template <class T>
    Result<T> await(QCoro::Task<Result<T>> task) {
        // A task that does not finish in time becomes an ordinary failure, so the calling test
        // fails on its own check and no empty optional is read.
        auto result = test::runTask(std::move(task));
        return result ? *result : Result<T>(ServerFailure(QStringLiteral("timed out")));
    }

    // Pages 1 and 2 hold 50 brokers each and page 3 holds 7 and ends the list, 107 in all. The
    // reported total is 101, 102 or 103 by page, which shows whose total was kept.
    std::function<sandbox::SandboxReply(int)> brokersPage = [](int p) {
        return brokersOf(p, p < 3 ? 50 : 7, p < 3, 100 + p);
    };
    std::function<sandbox::SandboxReply(int)> clientsPage = [](int) {
        return sandbox::SandboxReply::ok(
            QJsonObject{{"records", QJsonArray{QJsonObject{{"client_profile_id", 1}, {"introducer_fee", 10}}}},
                        {"hasNextPage", false},
                        {"introducer_fee_total", 10}});
    };
    std::shared_ptr<BrokerRepositoryImpl> repository;
};

TEST_F(BrokerLoadTest, joinsEveryPageRenumberedWithinABound) {
    const Result<BrokerListPage> all = await(repository->getBrokers(QString(), {}));
    ASSERT_FALSE(all.isFailure());
    ASSERT_EQ(all.value().brokers.size(), 107);
    // Serial numbers run on across the pages, from 1 to 107, and do not start again at each page.
    EXPECT_EQ(all.value().brokers.first().serialNumber, 1);
    EXPECT_EQ(all.value().brokers.last().serialNumber, 107);
    // 103 is the total sent with page 3, so the last page read decides, neither the first page's
    // 101 nor the 107 records joined.
    EXPECT_EQ(all.value().totalRecordCount, 103);
    const QList<sandbox::SandboxRequest> sent = server().captured(kBrokersRoute);
    ASSERT_EQ(sent.size(), 3);
    // The search key is sent even when the search text is empty.
    EXPECT_TRUE(sent.first().query.hasQueryItem(QStringLiteral("search")));
    EXPECT_FALSE(sent.first().query.hasQueryItem(QStringLiteral("master_user_id")));

    struct Case {
        const char* name;
        std::function<sandbox::SandboxReply(int)> page;
        // The number of pages the load may ask for before it stops.
        qsizetype requests;
        const char* failure; // empty: the list is read
    };
    // The text "true" is not the boolean, so the load ends after one page. An empty second page
    // ends it although the reply promises more. With one broker on each page and no end, 200
    // requests bring 200 brokers and the load fails instead of returning a cut list.
    const Case cases[] = {
        {"\"true\" as text ends the loop", [](int p) { return brokersOf(p, 50, "true", 0); }, 1, ""},
        {"an empty page that says more", [](int p) { return brokersOf(p, p == 1 ? 50 : 0, true, 0); }, 2, ""},
        {"a server that never ends", [](int p) { return brokersOf(p, 1, true, 0); }, 200,
         "The list holds more than 200 brokers; only those could be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearCaptured();
        brokersPage = c.page;
        const Result<BrokerListPage> read = await(repository->getBrokers(QStringLiteral("x"), {}));
        // A list that was read gives an empty text here, so one comparison covers both the
        // successful cases and the failing one.
        EXPECT_EQ(read.isFailure() ? read.failure().message() : QString(), QString::fromLatin1(c.failure));
        EXPECT_EQ(server().captured(kBrokersRoute).size(), c.requests);
    }
}

TEST_F(BrokerLoadTest, clientsNameTheirPeriodOnlyWhenPositiveAndNeverEndlessly) {
    // No period and a period of 0 must both leave the parameter out, and 4 must be sent as "4".
    // queryItemValue gives an empty string for a missing key, which is what the first two expect.
    for (std::optional<qint64> period : {std::optional<qint64>(), std::optional<qint64>(0), std::optional<qint64>(4)}) {
        server().clearCaptured();
        const Result<BrokerClientsPage> page = await(repository->getBrokerClients(7, period, {}));
        ASSERT_FALSE(page.isFailure());
        EXPECT_EQ(page.value().brokerProfileId, 7);
        const QUrlQuery query = server().captured(QStringLiteral("/api/v1/brokers/7/clients")).first().query;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("settlement_period_id")),
                  period && *period > 0 ? QString::number(*period) : QString());
    }
    clientsPage = [](int) {
        return sandbox::SandboxReply::ok(
            QJsonObject{{"records", QJsonArray{QJsonObject{{"id", 1}}}}, {"hasNextPage", true}});
    };
    server().clearCaptured();
    const Result<BrokerClientsPage> endless = await(repository->getBrokerClients(7, std::nullopt, {}));
    ASSERT_TRUE(endless.isFailure()) << "a list still going on at the bound is not shown as whole";
    EXPECT_EQ(endless.failure().message(),
              QStringLiteral("The list holds more than 200 clients; only those could be read."));
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/brokers/7/clients")).size(), 200);
}

// A load of the brokers or of one broker's clients reads no further page once its page is closed
// or has asked again.
TEST_F(BrokerLoadTest, aLoadNoLongerWantedReadsNoFurtherPage) {
    // The clients come in the same split as the brokers, 50 + 50 + 7 = 107, so both cases below
    // need three pages.
    clientsPage = [](int p) {
        QJsonArray records;
        for (int i = 0; i < (p < 3 ? 50 : 7); ++i)
            records.append(QJsonObject{{"client_profile_id", p * 100 + i}});
        return sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", p < 3}});
    };
    const QString clientsPath = QStringLiteral("/api/v1/brokers/7/clients");
    // Replies are held until the test moves the clock, which lets it give up a load while its
    // first page is still on the way.
    server().setManualReplyClock(true);
    server().setReplyDelay([](const sandbox::SandboxRequest&) { return 1000; });
    struct Case {
        const char* name;
        QString path;
        std::function<void(BrokerListBloc&)> load;
        // Tells when the whole list has arrived; the row count is part of it, so a state with only
        // some of the pages does not pass.
        std::function<bool(const BrokerListState&)> landed;
    };
    const Case cases[] = {
        {"brokers", kBrokersRoute, [](BrokerListBloc& bloc) { bloc.add(LoadBrokersEvent{}); },
         [](const BrokerListState& s) { return s.status == LoadStatus::loaded && s.list.brokers.size() == 107; }},
        {"clients", clientsPath,
         [](BrokerListBloc& bloc) {
             bloc.add(LoadBrokerClientsEvent{7, QStringLiteral("Seven"), std::nullopt});
         },
         [](const BrokerListState& s) {
             return s.clientsPart && s.clientsPart->status == LoadStatus::loaded &&
                    s.clientsPart->clients.size() == 107;
         }},
    };
    for (const Case& c : cases)
        for (const bool closed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (closed ? ", closed" : ", asked again"));
            // A first load is started and then given up in one of two ways: its bloc is destroyed
            // and a new one loads, or the same bloc is asked again.
            auto first = std::make_unique<BrokerListBloc>(repository, BrokerListBloc::PeriodsSource{});
            server().clearCaptured();
            c.load(*first);
            // One held reply means the first page was asked for and not yet answered. Giving up
            // the load any earlier would leave nothing to stop.
            ASSERT_TRUE(test::waitUntil([&] { return server().heldReplies() == 1; })) << "the first page";
            std::unique_ptr<BrokerListBloc> later;
            if (closed) {
                first.reset();
                later = std::make_unique<BrokerListBloc>(repository, BrokerListBloc::PeriodsSource{});
            }
            // A later bloc exists only in the closed case; otherwise the second load goes to the
            // bloc that is still reading.
            BrokerListBloc& reading = later ? *later : *first;
            c.load(reading);
            // Each poll releases the replies that are due. The request for the next page is then
            // held in turn, so the clock has to move again on every poll and not just once.
            ASSERT_TRUE(test::waitUntil([&] {
                server().advanceReplyClock(1000);
                return c.landed(reading.state());
            }));
            // The first load's first page and the three of the one that stayed.
            EXPECT_EQ(server().captured(c.path).size(), 4);
            // A first load that read on would have asked for pages 2 and 3 as well, making 6
            // requests and not 4. A reply still held here would also upset the next case, which
            // waits for exactly one.
            const int left = server().heldReplies();
            EXPECT_EQ(left, 0);
            server().advanceReplyClock(1000 * (left + 1));
        }
}

// Brokers and clients as the test words them, at once.
class ListedBrokers final : public BrokerRepository {
public:
    // Keeps the period of each client load in order, with an empty entry for a load without one,
    // so the test sees both how often and for what the clients were read.
    QList<std::optional<qint64>> clientPeriods;
    QCoro::Task<Result<BrokerListPage>> getBrokers(QString search, std::function<bool()>) override {
        BrokerListPage page;
        page.brokers = {Broker{.id = 5, .serialNumber = 1, .name = "Five", .clientsCount = 2}};
        page.totalRecordCount = search.isEmpty() ? 1 : 0;
        co_return page;
    }
    QCoro::Task<Result<BrokerClientsPage>> getBrokerClients(qint64 brokerId, std::optional<qint64> period,
                                                            std::function<bool()>) override {
        clientPeriods.append(period);
        BrokerClientsPage page;
        page.brokerProfileId = brokerId;
        page.clients = {BrokerClient{.id = 1, .clientName = "Asha", .fee = 1500}};
        page.totalRecordCount = 1;
        co_return page;
    }
};

TEST(BrokerListBlocTest, clientsCarryTheListAndAPeriodChoiceReloadsThem) {
    auto brokers = std::make_shared<ListedBrokers>();
    int periodReads = 0;
    BrokerListBloc bloc(brokers, [&periodReads]() -> QCoro::Task<Result<QList<SettlementPeriod>>> {
        ++periodReads;
        co_return QList<SettlementPeriod>{
            SettlementPeriod{.settlementPeriodId = 3, .periodStart = "a", .periodEnd = "b"}};
    });
    // A period chosen before any clients were loaded has no broker to reload for, so it must not
    // reach the repository.
    bloc.add(SelectBrokerClientsPeriodEvent{3});
    EXPECT_TRUE(brokers->clientPeriods.isEmpty()) << "no client state yet";
    bloc.add(LoadBrokersEvent{QStringLiteral("  ")});
    // The state is checked right after the event, without a wait, because the stub's coroutines
    // finish without ever suspending.
    ASSERT_TRUE(bloc.state().status == LoadStatus::loaded && !bloc.state().clientsPart);
    bloc.add(LoadBrokerClientsEvent{5, QStringLiteral("Five"), std::nullopt});
    ASSERT_TRUE(bloc.state().clientsPart);
    const BrokerClientsPart* loaded = &*bloc.state().clientsPart;
    ASSERT_EQ(loaded->status, LoadStatus::loaded);
    EXPECT_EQ(bloc.state().list.brokers.size(), 1);
    EXPECT_EQ(loaded->context.settlementPeriods.size(), 1);
    EXPECT_FALSE(loaded->context.selectedSettlementPeriodId);
    bloc.add(SelectBrokerClientsPeriodEvent{3});
    ASSERT_TRUE(bloc.state().clientsPart);
    // The pointer leads into the bloc's state, which the reload may have replaced, so it is taken
    // again before it is used.
    loaded = &*bloc.state().clientsPart;
    ASSERT_EQ(loaded->status, LoadStatus::loaded);
    EXPECT_EQ(loaded->context.selectedSettlementPeriodId, 3);
    // The first load has no period and the second has 3; the choice made before any load left no
    // entry.
    EXPECT_EQ(brokers->clientPeriods, (QList<std::optional<qint64>>{std::nullopt, 3}));
    EXPECT_EQ(periodReads, 1) << "periods are read once";
}

} // namespace
} // namespace brakenvale::settings_views
