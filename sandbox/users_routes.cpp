#include "sandbox/users_routes.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace brakenvale::sandbox {

namespace {

int usersQueryInt(const SandboxRequest& request, const char* key, int fallback = 0) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QString usersQueryText(const SandboxRequest& request, const char* key) {
    return request.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded).trimmed();
}

// A fault armed for this path and page: its failure, or how late the reply should be.
std::optional<SandboxReply> usersFaultReply(UserDirectory& directory, const SandboxRequest& request, int page,
                                            int& delayMs) {
    const std::optional<DirectoryFault> fault = directory.takeFault(request.path, page);
    if (!fault)
        return std::nullopt;
    delayMs = fault->delayMs;
    if (fault->status == 0)
        return std::nullopt;
    SandboxReply reply = SandboxReply::error(fault->status, QStringLiteral("Scripted failure"));
    reply.delayMs = fault->delayMs;
    return reply;
}

bool usersStatusPasses(const DirectoryUser& user, const QString& status) {
    const QString wanted = status.toLower();
    if (wanted == u"active")
        return user.active;
    if (wanted == u"inactive")
        return !user.active;
    return true;
}

SandboxReply usersListReply(UserDirectory& directory, const SandboxRequest& request, int callerId) {
    const int page = std::max(1, usersQueryInt(request, "pageNumber", 1));
    int delayMs = 0;
    if (std::optional<SandboxReply> failed = usersFaultReply(directory, request, page, delayMs))
        return *failed;
    const int size = std::clamp(usersQueryInt(request, "pageSize", 20), 1, 500);
    const QString role = usersQueryText(request, "role").toUpper();
    const QString byRole = usersQueryText(request, "filterByRole").toUpper();
    const QString status = usersQueryText(request, "status");
    const QString filterType = usersQueryText(request, "filterType").toLower();
    const int serverId = usersQueryInt(request, "server_id");
    int root = callerId;
    const int profile = usersQueryInt(request, "profile_id");
    if (profile > 0)
        root = directory.isWithin(callerId, profile) ? profile : -1;
    const QSet<int> scope = root > 0 ? directory.scopeOf(root) : QSet<int>();
    QList<const DirectoryUser*> matching;
    for (const DirectoryUser& user : directory.users()) {
        if (user.id == callerId || user.id == root || !scope.contains(user.id))
            continue;
        if ((!role.isEmpty() && user.role != role) || (!byRole.isEmpty() && user.role != byRole))
            continue;
        if (!usersStatusPasses(user, status) || (serverId > 0 && user.serverId != serverId))
            continue;
        if (filterType == u"direct" && user.parentId != root)
            continue;
        matching.append(&user);
    }
    std::sort(matching.begin(), matching.end(),
              [](const DirectoryUser* a, const DirectoryUser* b) { return a->id < b->id; });
    QJsonArray records;
    for (qsizetype i = qsizetype(page - 1) * size; i < matching.size() && i < qsizetype(page) * size; ++i)
        records.append(directoryUserRecord(*matching.at(i)));
    const qsizetype total = matching.size();
    const qsizetype pages = (total + size - 1) / size;
    QJsonObject data{{"records", records}, {"pageNumber", page}, {"pageSize", size}, {"totalRecords", total}};
    switch (directory.paging) {
    case DirectoryPaging::hasNextPage:
        data.insert(QStringLiteral("hasNextPage"), qsizetype(page) * size < total);
        data.insert(QStringLiteral("totalPageCount"), pages);
        break;
    case DirectoryPaging::totalPageCount:
        data.insert(QStringLiteral("totalPageCount"), pages);
        break;
    case DirectoryPaging::countOnly:
        break;
    case DirectoryPaging::alwaysNext:
        data.insert(QStringLiteral("hasNextPage"), true);
        break;
    }
    SandboxReply reply = SandboxReply::ok(data);
    reply.delayMs = delayMs;
    return reply;
}

struct UsersTreeCounts {
    qint64 admins = 0;
    qint64 clients = 0;
    qint64 rootMasters = 0;
    qint64 subMasters = 0;
};

bool usersTreeMatches(const DirectoryUser& user, const QString& search, const QString& status) {
    if (!usersStatusPasses(user, status))
        return false;
    if (search.isEmpty())
        return true;
    for (const QString& text : {user.userName, user.firstName, user.lastName, user.displayName,
                                QString(user.firstName + QLatin1Char(' ') + user.lastName)})
        if (text.contains(search, Qt::CaseInsensitive))
            return true;
    return false;
}

// The node of a user with the children that match or lead to a match; none when neither the
// user nor anyone below it matches (the root is always kept).
std::optional<QJsonObject> usersTreeNode(const UserDirectory& directory, const DirectoryUser& user,
                                         const QString& search, const QString& status, bool root,
                                         UsersTreeCounts& counts) {
    QJsonArray children;
    for (int childId : directory.childrenOf(user.id))
        if (const DirectoryUser* child = directory.byId(childId))
            if (std::optional<QJsonObject> node = usersTreeNode(directory, *child, search, status, false, counts))
                children.append(*node);
    if (!root && children.isEmpty() && !usersTreeMatches(user, search, status))
        return std::nullopt;
    const DirectoryUser* parent = directory.byId(user.parentId);
    if (user.role == u"ADMIN" || user.role == u"SUPER_ADMIN")
        ++counts.admins;
    else if (user.role == u"CLIENT")
        ++counts.clients;
    else if (user.role == u"MASTER")
        ++(parent && parent->role == u"MASTER" ? counts.subMasters : counts.rootMasters);
    return QJsonObject{{"user", directoryUserRecord(user)},
                       {"role", user.role},
                       {"pl_share_pct", user.plSharePct},
                       {"upper_pl_share_pct", parent ? parent->plSharePct : 0},
                       {"brokerage_share_pct", user.brokerageSharePct},
                       {"children", children}};
}

// Why the caller may not change a user; none when it may.
std::optional<SandboxReply> usersChangeRefusal(const UserDirectory& directory, int callerId, const QString& target) {
    bool ok = false;
    const int id = target.trimmed().toInt(&ok);
    if (!ok || !directory.byId(id))
        return SandboxReply::error(404, QStringLiteral("User not found."));
    if (id == callerId)
        return SandboxReply::error(403, QStringLiteral("You cannot change your own account."));
    if (!directory.isWithin(callerId, id))
        return SandboxReply::error(403, QStringLiteral("This user is outside your hierarchy."));
    return std::nullopt;
}

DirectoryPaging usersPagingOf(const QString& style) {
    if (style == u"total_page_count")
        return DirectoryPaging::totalPageCount;
    if (style == u"count_only")
        return DirectoryPaging::countOnly;
    if (style == u"always_next")
        return DirectoryPaging::alwaysNext;
    return DirectoryPaging::hasNextPage;
}

} // namespace

void registerUsersRoutes(SandboxServer& server) {
    UserDirectory* existing = userDirectory(server);
    QPointer<UserDirectory> directory(existing ? existing : new UserDirectory(&server));

    const SandboxHandler list = [directory](const SandboxRequest& request) {
        const auto caller = SandboxAccounts::fromRequest(request);
        if (!caller || !directory)
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        return usersListReply(*directory, request, caller->id);
    };
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users"), list);
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/users"), list);

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/user/list"), [directory](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            int delayMs = 0;
            if (std::optional<SandboxReply> failed = usersFaultReply(*directory, request, 1, delayMs))
                return *failed;
            const QSet<int> scope = directory->scopeOf(caller->id);
            QJsonArray records;
            for (const DirectoryUser& user : directory->users())
                if (user.id != caller->id && scope.contains(user.id) && user.role == u"MASTER")
                    records.append(directoryUserRecord(user));
            SandboxReply reply = SandboxReply::ok(QJsonObject{{"records", records}, {"totalRecords", records.size()}});
            reply.delayMs = delayMs;
            return reply;
        });

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/hierarchy/tree"),
                    [directory](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !directory)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        int delayMs = 0;
                        if (std::optional<SandboxReply> failed = usersFaultReply(*directory, request, 0, delayMs))
                            return *failed;
                        const DirectoryUser* self = directory->byId(caller->id);
                        if (!self)
                            return SandboxReply::error(404, QStringLiteral("User not found."));
                        UsersTreeCounts counts;
                        const std::optional<QJsonObject> root =
                            usersTreeNode(*directory, *self, usersQueryText(request, "search"),
                                          usersQueryText(request, "status"), true, counts);
                        SandboxReply reply = SandboxReply::ok(QJsonObject{{"roots", QJsonArray{*root}},
                                                                          {"admin_count", counts.admins},
                                                                          {"client_count", counts.clients},
                                                                          {"root_master_count", counts.rootMasters},
                                                                          {"sub_master_count", counts.subMasters}});
                        reply.delayMs = delayMs;
                        return reply;
                    });

    for (const bool lock : {true, false}) {
        const QString path =
            lock ? QStringLiteral("/api/v1/users/{id}/lock") : QStringLiteral("/api/v1/users/{id}/unlock");
        server.addRoute(QStringLiteral("PUT"), path, [directory, lock](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !directory)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            int delayMs = 0;
            if (std::optional<SandboxReply> failed = usersFaultReply(*directory, request, 0, delayMs))
                return *failed;
            const QString target = request.params.value(QStringLiteral("id"));
            if (std::optional<SandboxReply> refused = usersChangeRefusal(*directory, caller->id, target))
                return *refused;
            DirectoryUser* user = directory->byId(target.trimmed().toInt());
            user->locked = lock;
            SandboxReply reply = SandboxReply::ok(QJsonObject{{"id", user->id}, {"is_locked", user->locked}},
                                                  lock ? QStringLiteral("User locked successfully")
                                                       : QStringLiteral("User unlocked successfully"));
            reply.delayMs = delayMs;
            return reply;
        });
    }

    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/users/{id}/status"),
                    [directory](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !directory)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        int delayMs = 0;
                        if (std::optional<SandboxReply> failed = usersFaultReply(*directory, request, 0, delayMs))
                            return *failed;
                        const QString target = request.params.value(QStringLiteral("id"));
                        if (std::optional<SandboxReply> refused = usersChangeRefusal(*directory, caller->id, target))
                            return *refused;
                        const QJsonValue active = request.json().value(QLatin1String("is_active"));
                        if (!active.isBool())
                            return SandboxReply::error(400, QStringLiteral("is_active must be true or false."));
                        DirectoryUser* user = directory->byId(target.trimmed().toInt());
                        user->active = active.toBool();
                        SandboxReply reply =
                            SandboxReply::ok(QJsonObject{{"id", user->id}, {"is_active", user->active}},
                                             user->active ? QStringLiteral("User activated successfully")
                                                          : QStringLiteral("User deactivated successfully"));
                        reply.delayMs = delayMs;
                        return reply;
                    });

    // Test controls.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/users/seed"),
                    [directory](const SandboxRequest& request) {
                        if (!directory)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const QJsonObject body = request.json();
                        const auto caller = SandboxAccounts::fromRequest(request);
                        const int parent = body.value(QLatin1String("parent_id")).toInt(caller ? caller->id : 3);
                        const int count = std::clamp(body.value(QLatin1String("count")).toInt(0), 0, 100000);
                        if (!directory->byId(parent))
                            return SandboxReply::error(404, QStringLiteral("User not found."));
                        const QList<int> ids = directory->seedClients(
                            parent, count, body.value(QLatin1String("prefix")).toString(QStringLiteral("seed")));
                        QJsonArray out;
                        for (int id : ids)
                            out.append(id);
                        return SandboxReply::ok(QJsonObject{{"ids", out}});
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/users/fault"),
                    [directory](const SandboxRequest& request) {
                        if (!directory)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const QJsonObject body = request.json();
                        DirectoryFault fault;
                        fault.path = body.value(QLatin1String("path")).toString();
                        fault.page = body.value(QLatin1String("page")).toInt(0);
                        fault.status = body.value(QLatin1String("status")).toInt(0);
                        fault.delayMs = body.value(QLatin1String("delay_ms")).toInt(0);
                        fault.remaining = body.value(QLatin1String("times")).toInt(1);
                        if (!fault.path.startsWith(QLatin1String("/api/v1/")))
                            return SandboxReply::error(400, QStringLiteral("path must start with /api/v1/."));
                        directory->armFault(fault);
                        return SandboxReply::ok(QJsonObject{{"armed", true}});
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/users/paging"),
                    [directory](const SandboxRequest& request) {
                        if (!directory)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        directory->paging = usersPagingOf(request.json().value(QLatin1String("style")).toString());
                        return SandboxReply::ok(QJsonObject{{"style", request.json().value(QLatin1String("style"))}});
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/users/device-type"),
                    [directory](const SandboxRequest& request) {
                        if (!directory)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const QJsonObject body = request.json();
                        DirectoryUser* user = directory->byId(body.value(QLatin1String("user_id")).toInt());
                        if (!user)
                            return SandboxReply::error(404, QStringLiteral("User not found."));
                        user->deviceType = body.value(QLatin1String("device_type"));
                        return SandboxReply::ok(QJsonObject{{"id", user->id}});
                    });
}

} // namespace brakenvale::sandbox
