/*
 * Collects a filter's users by walking a paged list to its end. fetchFilterUsers picks the
 * endpoint and role from the params and wraps them as a function from page number to URL;
 * fetchAllFilterUsers requests those URLs in turn and hands each reply to readFilterUsersPage,
 * which gives the page's users and whether to go on. Pages are fetched one after another, and the
 * first failure ends the whole fetch, so a caller gets a full result or a failure, not a partial
 * list beside an error.
 */
#include "features/account_stream/data/filter_users_remote_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "core/utils/user_roles.h"
#include "features/account_stream/data/stream_json.h"

#include <QJsonArray>
#include <QSet>

namespace brakenvale {
namespace {

// Bounds the walk when replies keep promising a next page: at most 5000 records per list at 100 a
// page, 1000 at 20. Reaching it ends the list as a success.
constexpr int kFilterUsersPageCeiling = 50;

struct FilterUsersPage {
    QList<FilterUser> users;
    bool hasNextPage = false;
};

FilterUser readFilterUser(const QJsonObject& map) {
    FilterUser user;
    user.id = streamjson::textOf(streamjson::firstPresent(map, {"profile_id", "profileId", "id"})).trimmed();
    user.userName = streamjson::textOf(streamjson::firstPresent(map, {"user_name", "userName", "username"})).trimmed();
    user.role = streamjson::textOf(map.value(QLatin1String("role"))).trimmed();
    return user;
}

// The body alone decides: "success" must be the JSON value true, so 1 or "true" is refused. A body
// that is no object reads as an empty one here, which still lets the message lookup run.
Result<FilterUsersPage> readFilterUsersPage(const ApiResponse& reply, int pageSize) {
    const QString fallback = QStringLiteral("Failed to fetch users.");
    const QJsonObject body = reply.data.toObject();
    if (!reply.data.isObject() || body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(body).value_or(fallback));
    const QJsonObject data = streamjson::mapOf(body.value(QLatin1String("data")));
    const QJsonArray records = data.value(QLatin1String("records")).toArray();
    FilterUsersPage page;
    for (const QJsonValue& element : records)
        if (element.isObject())
            page.users.append(readFilterUser(element.toObject()));
    const std::optional<bool> hasNext = pagedHasNextFromApi(data);
    // Without the server's word, a full page implies another: of 100 asked, 100 records go on and
    // 99 stop. The raw records are counted, so a skipped non-object element does not make a full
    // page look short.
    page.hasNextPage = !page.users.isEmpty() && (hasNext ? *hasNext : records.size() >= pageSize);
    return page;
}

using FilterUsersUrl = std::function<QString(int page)>;

// The URL function is taken by value so that it lives in the coroutine's frame across each
// co_await. The api is only pointed to and must outlive the task.
QCoro::Task<Result<QList<FilterUser>>> fetchAllFilterUsers(ApiType* api, FilterUsersUrl url, int pageSize) {
    QList<FilterUser> out;
    for (int page = 1; page <= kFilterUsersPageCeiling; ++page) {
        auto request = api->getApi(url(page));
        const ApiResponse reply = co_await request;
        Result<FilterUsersPage> read = readFilterUsersPage(reply, pageSize);
        if (read.isFailure())
            co_return Result<QList<FilterUser>>(read.failure());
        out.append(read.value().users);
        if (!read.value().hasNextPage)
            break;
    }
    co_return Result<QList<FilterUser>>(out);
}

QString filterUsersStatus(const QString& status) {
    return status.trimmed().compare(QLatin1String("active"), Qt::CaseInsensitive) == 0 ? QStringLiteral("active")
                                                                                       : QStringLiteral("inactive");
}

} // namespace

// "client" is tested first, so a type holding both words, such as "master client", gives CLIENT.
QString filterUserApiRole(const QString& userType) {
    const QString type = userType.trimmed().toLower();
    if (type.contains(QLatin1String("client")))
        return QStringLiteral("CLIENT");
    if (type.contains(QLatin1String("master")))
        return QStringLiteral("MASTER");
    if (UserRoles::isAdminOrSuperAdminSessionRole(type))
        return QStringLiteral("ADMIN");
    return userType.trimmed().toUpper();
}

QCoro::Task<Result<QList<FilterUser>>> fetchFilterUsers(ApiType& api, const Api& endpoints, UserFilterParams params) {
    const QString status = filterUsersStatus(params.status);
    const Api* at = &endpoints;
    // A filter type takes precedence: userType and useAdminEndpoint are not looked at on this
    // path.
    if (params.filterType && !params.filterType->trimmed().isEmpty()) {
        UsersListOptions options;
        options.status = status;
        options.filterType = params.filterType->trimmed();
        options.filterByRole = params.filterByRole.value_or(QString()).trimmed();
        options.pageSize = 20;
        auto reading = fetchAllFilterUsers(
            &api, [at, options](int page) { return at->usersList(page, std::nullopt, options); }, options.pageSize);
        co_return co_await reading;
    }
    const bool adminList = params.useAdminEndpoint;
    const auto listOfRole = [&api, at, status, adminList](QString role) {
        UsersListOptions options;
        options.status = status;
        options.role = role;
        options.pageSize = 100;
        // The page size in the URL must equal the one given to fetchAllFilterUsers, or its
        // full-page test would misjudge the last page.
        FilterUsersUrl url =
            adminList ? FilterUsersUrl([at, role, status](int page) {
                return at->adminUsers(page, 100, std::nullopt, role, status);
            })
                      : FilterUsersUrl([at, options](int page) { return at->usersList(page, std::nullopt, options); });
        return fetchAllFilterUsers(&api, std::move(url), 100);
    };
    if (params.userType && !params.userType->trimmed().isEmpty()) {
        auto reading = listOfRole(filterUserApiRole(*params.userType));
        co_return co_await reading;
    }
    auto masters = listOfRole(QStringLiteral("MASTER"));
    Result<QList<FilterUser>> first = co_await masters;
    if (first.isFailure())
        co_return first;
    auto clients = listOfRole(QStringLiteral("CLIENT"));
    Result<QList<FilterUser>> second = co_await clients;
    if (second.isFailure())
        co_return second;
    // Masters go in first, so a user in both lists keeps the master entry: ids 1, 2 and 2, 3 merge
    // to 1, 2, 3.
    QList<FilterUser> merged;
    QSet<QString> seen;
    for (const QList<FilterUser>& list : {first.value(), second.value()})
        for (const FilterUser& user : list)
            if (!seen.contains(user.id)) {
                seen.insert(user.id);
                merged.append(user);
            }
    co_return Result<QList<FilterUser>>(merged);
}

} // namespace brakenvale
