/*
 * Sends the user requests and turns their replies into users, trees or failures. The flat lists
 * run through one paging loop, fetchUserListPages, which gets a function from page number to URL,
 * so the callers differ only in their options and page size. Tree requests are read in one reply,
 * and getNestedUsers falls back from the tree to the master list when the tree names no one. Work
 * on large lists and trees is handed to a worker. The coroutines use the request layer and the
 * endpoints by pointer or reference, so both must outlive any reading still under way.
 */
#include "features/users/data/user_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/network/user_tree_endpoints.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/let_go_off_thread.h"
#include "core/utils/user_roles.h"
#include "core/utils/worker_pool.h"
#include "features/hierarchy/user_records.h"
#include "features/users/data/user_list_replies.h"
#include "features/users/data/users_endpoints.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <functional>

namespace brakenvale {

namespace {

using UserListUrl = std::function<QString(int page)>;

// The most users a list makes room for before its pages come in.
constexpr qint64 kUserListRoomCeiling = 100'000;

// Pages until the server says there is no next one or a page brings nothing; a list still going
// on after `pageCeiling` pages is no success: it fails, saying how many of how many were read.
QCoro::Task<Result<QList<User>>> fetchUserListPages(ApiType* api, UserListUrl url, int pageSize, int pageCeiling) {
    QList<User> out;
    int page = 1;
    while (true) {
        auto request = api->getApi(url(page));
        const ApiResponse reply = co_await request;
        Result<UserListPage> read = readUserListPage(reply.status(), reply.data, page, pageSize);
        // One failed page discards the pages already read, so a partial list is not mistaken for
        // the whole one.
        if (read.isFailure())
            co_return read.failure();
        // Checked before the next-page flag: a page without users ends the list even if the server
        // still announces more, which keeps such a server from holding the loop until the ceiling.
        if (read.value().users.isEmpty())
            break;
        // Room for the whole list at once, as the server counts it: a broker's 50,000 users would
        // otherwise be moved whole each time the list outgrows its room, in the turn of a page's
        // reply. A count past a broker's size is not taken on trust.
        if (page == 1 && read.value().totalRecords)
            out.reserve(qsizetype(std::min<qint64>(*read.value().totalRecords, kUserListRoomCeiling)));
        // Only the users are moved out of the page; its flag and its count are still read below.
        out.append(std::move(read.value().users));
        if (!read.value().hasNextPage)
            break;
        // Reached only when another page is due, so a list that ends exactly on the ceiling page
        // succeeds. At 2,000 pages of 100, a list counted at 250,000 users fails with 250000 and
        // 200000 in its message.
        if (page >= pageCeiling) {
            const std::optional<qint64> total = read.value().totalRecords;
            co_return ServerFailure((total ? QStringLiteral("The list holds %1 users; only the first %2 could be read.")
                                                 .arg(*total)
                                                 .arg(out.size())
                                           : cutShortText(u"The list holds", out.size(), u"users")) +
                                    QStringLiteral(" Narrow the search to see the rest."));
        }
        ++page;
    }
    co_return out;
}

// Masters first, then clients; each id once at its first place, with its last record.
QList<User> mergeMastersAndClients(const QList<User>& masters, const QList<User>& clients) {
    QList<User> out;
    // Maps an id to its index in `out`. The indexes stay right because `out` only grows at its end
    // and entries are replaced in place.
    QHash<QString, qsizetype> at;
    for (const QList<User>* list : {&masters, &clients})
        for (const User& user : *list) {
            // Users without an id would all share one key and overwrite each other, so they are
            // left out.
            if (user.id.isEmpty())
                continue;
            if (auto it = at.constFind(user.id); it != at.constEnd()) {
                // The later record replaces the earlier one but keeps its place: masters [A, B]
                // and clients [B2, C], where B2 has B's id, give [A, B2, C].
                out[*it] = user;
            } else {
                at.insert(user.id, out.size());
                out.append(user);
            }
        }
    return out;
}

} // namespace

QString UserRemoteDataSourceImpl::apiStatus(const QString& status) {
    return status.trimmed().toLower() == u"active" ? QStringLiteral("active") : QStringLiteral("inactive");
}

QString UserRemoteDataSourceImpl::apiRole(const QString& userType) {
    const QString type = userType.trimmed().toLower();
    if (type.isEmpty())
        return QString();
    // Must come before the "master" test, because a type can contain both words and is then a
    // client.
    if (type.contains(QLatin1String("client")))
        return QStringLiteral("CLIENT");
    if (type.contains(QLatin1String("master")))
        return QStringLiteral("MASTER");
    if (UserRoles::isAdminOrSuperAdminKind(UserRoles::kindOf(type)))
        return QStringLiteral("ADMIN");
    // Unknown types are passed on rather than refused, so the server decides what they match.
    return userType.trimmed().toUpper();
}

// Reads the whole list of one role, from the admin endpoint or the general one. The URL function
// captures copies of the filters and a pointer to the endpoints, not `this`.
QCoro::Task<Result<QList<User>>> UserRemoteDataSourceImpl::roleUsers(QString role, QString status, bool adminEndpoint,
                                                                     std::optional<qint64> profileId) {
    const Api* at = &m_endpoints;
    // The same size goes into the URL and into the paging loop. If they differed, the full-page
    // test would be off: asking for 50 while comparing with 100 would end the list after page 1
    // when the server gives neither flag nor page count.
    constexpr int kRolePageSize = 100;
    UserListUrl url;
    if (adminEndpoint) {
        url = [at, role, status, profileId](int page) {
            return UsersEndpoints(*at).adminUsers(page, kRolePageSize, profileId, role, status);
        };
    } else {
        UsersListOptions options;
        options.status = status;
        options.role = role;
        options.profileId = profileId;
        options.pageSize = kRolePageSize;
        url = [at, options](int page) { return UsersEndpoints(*at).usersList(page, std::nullopt, options); };
    }
    auto reading = fetchUserListPages(&m_api, std::move(url), kRolePageSize, m_pageCeiling);
    co_return co_await reading;
}

// Picks one of three routes: a filter type wins and leaves the user type and the admin switch
// unused; else a user type reads that one role; else clients and masters are both read and merged.
QCoro::Task<Result<QList<User>>> UserRemoteDataSourceImpl::getUsersWithFilters(UserFilterParams params) {
    const QString status = apiStatus(params.status);
    const QString filterType = params.filterType.value_or(QString()).trimmed();
    if (!filterType.isEmpty()) {
        UsersListOptions options;
        options.status = status;
        options.filterType = filterType;
        options.filterByRole = params.filterByRole.value_or(QString()).trimmed();
        options.profileId = params.profileId;
        // Also handed to fetchUserListPages below, so the size asked for and the size compared
        // with stay equal.
        options.pageSize = 20;
        const Api* at = &m_endpoints;
        auto reading = fetchUserListPages(
            &m_api, [at, options](int page) { return UsersEndpoints(*at).usersList(page, std::nullopt, options); },
            options.pageSize, m_pageCeiling);
        co_return co_await reading;
    }
    const QString role = apiRole(params.userType.value_or(QString()));
    if (!role.isEmpty()) {
        auto reading = roleUsers(role, status, params.useAdminEndpoint, params.profileId);
        co_return co_await reading;
    }
    // Clients first, then masters, one after the other; the masters lead the result.
    auto readingClients = roleUsers(QStringLiteral("CLIENT"), status, params.useAdminEndpoint, params.profileId);
    Result<QList<User>> clients = co_await readingClients;
    // A failure here returns before the masters are requested; a failure of either role fails the
    // whole list.
    if (clients.isFailure())
        co_return clients;
    auto readingMasters = roleUsers(QStringLiteral("MASTER"), status, params.useAdminEndpoint, params.profileId);
    Result<QList<User>> masters = co_await readingMasters;
    if (masters.isFailure())
        co_return masters;
    // Both results are known to be successes by now, so their lists can be moved out instead of
    // copied.
    QList<User> masterList = std::move(masters).value();
    QList<User> clientList = std::move(clients).value();
    // Small lists are merged right here, which spares them the trip to the worker pool and back.
    if (std::size_t(masterList.size() + clientList.size()) < kLetGoOffThreadFrom)
        co_return mergeMastersAndClients(masterList, clientList);
    // A broker's 50,000 clients: indexing and copying them took the UI thread 60 to 75 ms in the
    // turn of the masters' reply on a busy machine; the worker also lets go of the two lists.
    auto merging =
        QtConcurrent::run(workerPool(), [masterList = std::move(masterList), clientList = std::move(clientList)] {
            return mergeMastersAndClients(masterList, clientList);
        });
    co_return co_await merging;
}

QCoro::Task<Result<QList<User>>> UserRemoteDataSourceImpl::getUsersByServerId(qint64 serverId) {
    // An id below 1 gives an empty success without a request, so callers see "no masters" and not
    // an error.
    if (serverId < 1)
        co_return QList<User>();
    // Only the server's masters are ever wanted (a master's client is created below one of them),
    // so they are asked for by role: a broker's server of 100,000 users read 20 at a time took
    // thousands of requests and stopped at the page ceiling, leaving the wizard no master to offer.
    UsersListOptions options;
    options.role = QStringLiteral("MASTER");
    options.pageSize = 100;
    const Api* at = &m_endpoints;
    auto reading = fetchUserListPages(
        &m_api, [at, serverId, options](int page) { return UsersEndpoints(*at).usersList(page, serverId, options); },
        options.pageSize, m_pageCeiling);
    co_return co_await reading;
}

QCoro::Task<Result<UserHierarchyTreeResult>> UserRemoteDataSourceImpl::getUserHierarchyTree(QString searchQuery,
                                                                                            QString status) {
    auto request =
        m_api.getApi(UserTreeEndpoints(m_endpoints).usersHierarchyTree(HierarchyTreeOptions{searchQuery, status}));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> body = userTreeBody(reply.status(), reply.data, QStringLiteral("user hierarchy"));
    // The mapping starts only on a body that userTreeBody accepted; from there on no failure is
    // produced.
    if (body.isFailure())
        co_return body.failure();
    auto mapping = mapHierarchyTreeOffThread(body.value());
    UserHierarchyTreeResult out = co_await mapping;
    co_return out;
}

// Tries its sources in order and returns the first that names someone: the raw tree, the parsed
// tree, then the master list. An empty result from one source therefore means "ask the next", and
// only the last one's empty list is returned as the answer.
QCoro::Task<Result<QList<User>>> UserRemoteDataSourceImpl::getNestedUsers(QString parentId, bool allMasters) {
    // Puts this method's own words before the inner reason, as in "Failed to fetch nested users:
    // Exception: Failed to fetch masters (500). ".
    const auto wrapped = [](const Failure& inner) {
        return ServerFailure(QStringLiteral("Failed to fetch nested users: Exception: ") + inner.message());
    };
    const QString parent = parentId.trimmed();
    auto request = m_api.getApi(UserTreeEndpoints(m_endpoints).usersHierarchyTree());
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> body = userTreeBody(reply.status(), reply.data, QStringLiteral("masters"));
    if (body.isFailure())
        co_return wrapped(body.failure());
    const QList<QJsonObject> rawRoots = extractHierarchyRoots(body.value());

    // The active masters of the master list; with a parent set only those below one of them.
    const auto masterList = [this, wrapped](std::optional<QStringList> parents) -> QCoro::Task<Result<QList<User>>> {
        // The captures live in the lambda object and not in the coroutine's frame, so the lambda
        // must exist until its task is done. It does: it is a local of getNestedUsers, which
        // awaits the task before returning. `parents` is taken by value and lives in the frame.
        auto listing = m_api.getApi(UsersEndpoints(m_endpoints).userList());
        const ApiResponse listReply = co_await listing;
        const Result<QJsonObject> listBody =
            userTreeBody(listReply.status(), listReply.data, QStringLiteral("masters"));
        if (listBody.isFailure())
            co_return wrapped(listBody.failure());
        QList<User> out;
        for (const QJsonObject& record : extractUserListRecords(listBody.value())) {
            if (!userRecordIsMaster(record) || userStatusFromApiRecord(record) != u"Active")
                continue;
            User user = userFromApiRecord(record);
            const QString above = user.parentUser.trimmed();
            // With parents given, a master that names no parent is left out as well; without them
            // the parent is not looked at.
            if (parents && (above.isEmpty() || !parents->contains(above)))
                continue;
            out.append(std::move(user));
        }
        co_return out;
    };

    // The parent id plays no part on this route; the list is asked for only when the tree holds no
    // masters.
    if (allMasters) {
        QList<User> masters = collectAllMastersFromRawRoots(rawRoots);
        if (!masters.isEmpty())
            co_return masters;
        auto listing = masterList(std::nullopt);
        co_return co_await listing;
    }
    // "0" stands for no parent, like blank text, and gives an empty success.
    if (parent.isEmpty() || parent == u"0")
        co_return QList<User>();
    // The id given may be a profile's; when it resolves to nothing it is used as it stands. If
    // "12" resolves to "345", `parents` starts as ["12", "345"]; if it resolves to itself, it is
    // listed once.
    const QString resolved = resolveHierarchyProfileUserId(rawRoots, parent).value_or(parent);
    QStringList parents{parent};
    if (!parents.contains(resolved))
        parents.append(resolved);
    // The id as given is looked up first, and the resolved one only when no node answers to it.
    std::optional<QJsonObject> raw = findRawHierarchyNodeByUserId(rawRoots, parent);
    if (!raw)
        raw = findRawHierarchyNodeByUserId(rawRoots, resolved);
    if (raw) {
        // The aliases are gathered before the subtree is searched because the master list at the
        // end compares each master's parent with all of them.
        for (const QString& alias : hierarchyNodeUserAliases(*raw))
            if (!parents.contains(alias))
                parents.append(alias);
        QList<User> below = collectAllMastersInRawSubtree(*raw);
        if (!below.isEmpty())
            co_return below;
    }
    // The parsed tree: the direct master children of the first node with the resolved id.
    const std::function<const UserHierarchyNode*(const QList<UserHierarchyNode>&)> find =
        [&](const QList<UserHierarchyNode>& nodes) -> const UserHierarchyNode* {
        // Depth first: a node is tested before its children, and its whole subtree before its next
        // sibling. The std::function has a name the lambda can capture, which lets it call itself.
        for (const UserHierarchyNode& node : nodes) {
            if (node.user.id.trimmed() == resolved)
                return &node;
            if (const UserHierarchyNode* deeper = find(node.children))
                return deeper;
        }
        return nullptr;
    };
    // Held in a local because `find` returns a pointer into this list; searching a temporary would
    // leave that pointer dangling.
    const QList<UserHierarchyNode> parsed = parseHierarchyRoots(rawRoots);
    if (const UserHierarchyNode* node = find(parsed)) {
        QList<User> direct;
        // Only one level is taken here, whereas the raw search above collects from the whole
        // subtree.
        for (const UserHierarchyNode& child : node->children)
            if (child.user.type.toLower().contains(QLatin1String("master")))
                direct.append(child.user);
        if (!direct.isEmpty())
            co_return direct;
    }
    // With a node found, the list is narrowed to masters whose parent is one of the gathered ids;
    // with none found, no parent filter is applied.
    auto listing = masterList(raw ? std::optional<QStringList>(parents) : std::nullopt);
    co_return co_await listing;
}

QCoro::Task<Result<Unit>> UserRemoteDataSourceImpl::updateUserActiveStatus(bool isActive, QString userId) {
    const QString id = userId.trimmed();
    // The id becomes part of the request's address, so a blank one is refused before anything is
    // sent.
    if (id.isEmpty())
        co_return ServerFailure(QStringLiteral("User id is required to update status"));
    auto request =
        m_api.putApi(UsersEndpoints(m_endpoints).adminUserStatus(id), QJsonValue(QJsonObject{{"is_active", isActive}}));
    const ApiResponse reply = co_await request;
    co_return readUserUpdateReply(reply.status(), reply.data, QStringLiteral("Failed to update user status"));
}

QCoro::Task<Result<Unit>> UserRemoteDataSourceImpl::updateUserLockStatus(bool lock, QString userId) {
    const QString id = userId.trimmed();
    if (id.isEmpty())
        co_return ServerFailure(QStringLiteral("User id is required to update lock status"));
    // The choice between locking and unlocking lies in the endpoint alone; no body is passed,
    // unlike the status update.
    auto request =
        m_api.putApi(lock ? UsersEndpoints(m_endpoints).userLock(id) : UsersEndpoints(m_endpoints).userUnlock(id));
    const ApiResponse reply = co_await request;
    co_return readUserUpdateReply(reply.status(), reply.data, QStringLiteral("Failed to update user lock status"));
}

// Answers from a fixed list after a 300 ms wait; no request is made and it does not fail.
QCoro::Task<Result<QStringList>> UserRemoteDataSourceImpl::getExchanges() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(300));
    co_return QStringList{QStringLiteral("NSE"),    QStringLiteral("MCX"),   QStringLiteral("CE/PE"),
                          QStringLiteral("OTHERS"), QStringLiteral("COMEX"), QStringLiteral("CRYPTO"),
                          QStringLiteral("GIFT"),   QStringLiteral("FOREX")};
}

} // namespace brakenvale
