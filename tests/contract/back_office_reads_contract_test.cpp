// The contracts of the back office's remaining reads: the volume report, the change logs of the
// back office and of one profile, and the master list the user forms fall back on, each
// through the client's own data source and the sandbox's own routes.
#include "core/network/api_root.h"
#include "features/audit_reports/data/backoffice_activity_remote_data_source.h"
#include "features/audit_reports/data/profile_activity_remote_data_source.h"
#include "features/tools/data/total_volume_repository_impl.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/data/users_endpoints.h"
#include "tests/contract/contract_rows.h"
#include "tests/support/run_task.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

using test::contractCall;
using test::ContractFixture;

class BackOfficeReadsContract : public ContractFixture {};

// The volume tool's repository; the one exchange it is asked for by name is MCX, id 2.
std::shared_ptr<tools::TotalVolumeRepositoryImpl> volumeRepository(ContractFixture& f) {
    // Only `exchangeId` is filled in here; the other reads keep their default.
    ExchangeSymbolFilterReads filters;
    // The name is taken by value because a coroutine keeps such a parameter in its own frame, so
    // it stays valid after the caller's text is gone. A name other than MCX gives an empty
    // optional, which says "no such exchange" and not that the lookup failed.
    filters.exchangeId = [](QString name) -> QCoro::Task<Result<std::optional<qint64>>> {
        co_return name == u"MCX" ? std::optional<qint64>(2) : std::nullopt;
    };
    // Shared because the rows capture it in closures held by a std::function, which must be
    // copyable.
    return std::make_shared<tools::TotalVolumeRepositoryImpl>(f.requests().apiType(), f.requests().api(),
                                                              std::move(filters));
}

// The change logs' data sources as the pages make them.
template <class Source>
std::shared_ptr<Source> logSource(ContractFixture& f) {
    // A pointer into the fixture, so a source must not outlive the fixture it was made for. Both
    // lambdas ask the layer again at each call and keep neither the API nor its root.
    RequestLayer* layer = &f.requests();
    return std::make_shared<Source>([layer](QString url) { return layer->apiType().getApi(std::move(url)); },
                                    [layer] { return apiRoot(layer->api()); });
}

// A back-office write and a section save of the client, so both logs have changes of today.
void changesLogged(ContractFixture& f) {
    // User 5 and the brokerage section are what the two profile rows ask for, so this write and
    // those rows must change together. They run it as their `prepare` step, since a change made on
    // one sandbox is not there on the next fresh one.
    f.send(QStringLiteral("PATCH"), QStringLiteral("/api/v1/users/5/sections/brokerage_settings"),
           QJsonObject{{"payload", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                                    {"brokerage_type", "LOT_WISE"},
                                                                                    {"brokerage_per_lot", 35}}}}}}});
}

TEST_F(BackOfficeReadsContract, VolumeAndChangeLogs) {
    using Volume = Result<tools::TotalVolumeEntity>;
    const QString volume = QStringLiteral("/api/v1/reports/volume/current");
    // The rows are filled by position, so empty braces hold the place of members left out: those
    // after the call are `kept`, which a read does not need, and those after the reply's list are
    // `requestUnread`, where leaving it empty means no query item is excused.
    checkAll({
        {"GET /reports/volume/current (every exchange)",
         "GET",
         volume,
         [](ContractFixture& f) {
             // The closure owns the repository, which therefore stays alive while its task is
             // suspended.
             return contractCall<Volume>([s = volumeRepository(f)] {
                 return s->getTotalVolume(QString::fromLatin1(tools::TotalVolumeConstants::kAll));
             });
         },
         {},
         {test::kReadMessage},
         {},
         [](ContractFixture& f) { f.placeClientTrades(); }},
        {"GET /reports/volume/current (one exchange)",
         "GET",
         volume,
         [](ContractFixture& f) {
             // MCX is the one name that the callback in `volumeRepository` resolves; another name
             // here would find no id.
             return contractCall<Volume>(
                 [s = volumeRepository(f)] { return s->getTotalVolume(QStringLiteral("MCX")); });
         },
         {},
         {test::kReadMessage},
         {},
         [](ContractFixture& f) { f.placeClientTrades(); }},
        {"GET /admin/backoffice-activity/categories",
         "GET",
         QStringLiteral("/api/v1/admin/backoffice-activity/categories"),
         [](ContractFixture& f) {
             return contractCall<Result<QList<BackOfficeActivityReport>>>(
                 [s = logSource<BackOfficeActivityRemoteDataSource>(f)] { return s->getCategories(); });
         },
         {},
         {test::kReadMessage}},
        {"GET /admin/backoffice-activity",
         "GET",
         QStringLiteral("/api/v1/admin/backoffice-activity"),
         [](ContractFixture& f) {
             return contractCall<Result<BackOfficeActivityChangePage>>(
                 [s = logSource<BackOfficeActivityRemoteDataSource>(f)] {
                     // Both filters are set so that the request side has values to take out and
                     // alter; a field written empty is not asked about.
                     return s->getChanges(BackOfficeChangesQuery{.category = QStringLiteral("trade_setting"),
                                                                 .subcategory = QStringLiteral("margin")});
                 });
         },
         {},
         {test::kReadMessage}},
        {"GET /admin/profile-activity/categories",
         "GET",
         QStringLiteral("/api/v1/admin/profile-activity/categories"),
         [](ContractFixture& f) {
             return contractCall<Result<QList<ProfileActivityCategory>>>(
                 [s = logSource<ProfileActivityRemoteDataSource>(f)] { return s->getCategories(5); });
         },
         {},
         {test::kReadMessage},
         {},
         changesLogged},
        {"GET /admin/profile-activity",
         "GET",
         QStringLiteral("/api/v1/admin/profile-activity"),
         [](ContractFixture& f) {
             return contractCall<Result<ProfileActivityChangePage>>(
                 [s = logSource<ProfileActivityRemoteDataSource>(f)] {
                     // Brokerage is the section `changesLogged` saves. Without a logged change
                     // there would be no record, and so no `data.records[]` field to hold.
                     return s->getChanges(QStringLiteral("brokerage"), 1, 5);
                 });
         },
         {},
         {test::kReadMessage, "data.records[].profile_id: the log is asked for the one profile it shows"},
         {},
         changesLogged},
    });
}

// The masters the user forms list when the tree gives none: the tree answered empty, the list
// with the message.
QCoro::Task<Result<QList<User>>> mastersListed(ContractFixture& f) {
    // The source lives in this coroutine's frame, and awaiting the call here keeps it there until
    // the answer is in. Returning the inner task from a plain function would destroy the source
    // first.
    UserRemoteDataSourceImpl source(f.requests().apiType(), f.requests().api());
    co_return co_await source.getNestedUsers(QString(), true);
}

// The week's turnover is the exact sum of its fills' values: a lot of GOLD bought and one sold at
// 128.70 trade 25,740, a whole amount that reads without places, as the sum of binary products
// (25,739.999999999996) would not.
TEST_F(BackOfficeReadsContract, TheVolumesTurnoverIsTheFillsExactSum) {
    // Set before the orders, as they fill at the price of the moment. Both numbers of the quote
    // are equal, so the buy and the sell trade at the same 128.7.
    test::engineOf(*this).setPriceSource([](const QString&) { return sandbox::EngineQuote{128.7, 128.7}; });
    // Turnover adds the two sides and does not net them: 100 units at 128.70 is 12,870 for each
    // order, 25,740 together.
    test::placeOrder(*this, 5, sandbox::EngineOrderSide::buy);
    test::placeOrder(*this, 5, sandbox::EngineOrderSide::sell);
    const QJsonValue reply = get(QStringLiteral("/api/v1/reports/volume/current?exchange_id=2"));
    // An exact comparison, with no tolerance, because the last binary digits are what is tested;
    // 25,740 itself is exact as a double.
    EXPECT_EQ(reply[QLatin1String("data")][QLatin1String("turnover")].toDouble(), 25'740);
    const std::optional<Result<tools::TotalVolumeEntity>> read =
        test::runTask(volumeRepository(*this)->getTotalVolume(QStringLiteral("MCX")));
    // The optional is empty when the task did not finish, and the Result inside it tells whether
    // the call succeeded; both must hold before the value is read.
    ASSERT_TRUE(read && read->isOk());
    EXPECT_EQ(read->value().turnover, u"25,740");
}

TEST_F(BackOfficeReadsContract, TheMasterList) {
    // The call only fetches the reply. What the client makes of it is judged by `reads`, since the
    // user reader turns to this list only after an empty tree. Only the reply side is held.
    checkAll({{.endpoint = "GET /user/list",
               .method = "GET",
               .call = test::sends("GET", [](const Api& api) { return UsersEndpoints(api).userList(); }),
               .replyUnread = {test::kReadMessage, "data.totalRecords: the list is read in one page of 500",
                               "data.records[].id: a fallback of the user reader, taken only when its preferred key "
                               "is absent, which the sandbox always sends",
                               "data.records[].status: a fallback of the user reader, taken only when its preferred "
                               "key is absent, which the sandbox always sends"},
               .reads = [](ContractFixture& f) -> test::SameReading {
                   // The real tree answer is kept and only its `data` replaced, so the client sees
                   // an ordinary success with no roots.
                   QJsonObject bare = f.get(QStringLiteral("/api/v1/users/hierarchy/tree")).toObject();
                   bare.insert(QStringLiteral("data"), QJsonObject{{"roots", QJsonArray{}}});
                   // `bare` is captured by copy because the reading is returned and outlives this
                   // scope.
                   const auto read = [&f, bare](const QJsonValue& message) {
                       f.sandbox().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/hierarchy/tree"),
                                          sandbox::SandboxReply::json(bare), 1);
                       f.sandbox().script(QStringLiteral("GET"), QStringLiteral("/api/v1/user/list"),
                                          sandbox::SandboxReply::json(message), 1);
                       auto out = test::runTask(mastersListed(f));
                       // Cleared after each reading, so that a reply scripted for one variant
                       // cannot answer the next.
                       f.sandbox().clearScripts();
                       return out;
                   };
                   return [read](const QJsonValue& a, const QJsonValue& b) { return read(a) == read(b); };
               },
               .user = "admin",
               .holds = test::ContractSides::reply}});
}

} // namespace
} // namespace brakenvale
