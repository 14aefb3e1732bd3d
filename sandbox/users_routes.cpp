#include "sandbox/users_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/account_stream.h"
#include "sandbox/activity_log_routes.h"
#include "sandbox/effective_settings.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/section_rules.h"
#include "sandbox/settings_views_routes.h"
#include "sandbox/spread_csv.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/user_settings_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <variant>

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

// How a users route opens: its caller (401 without one, or without the directory), then a fault
// armed for its path and page, and how late its reply should be.
struct UsersCall {
    std::optional<SandboxAccount> caller;
    int delayMs = 0;
    std::optional<SandboxReply> refusal;
};

UsersCall usersCallOf(UserDirectory* directory, const SandboxRequest& request, int page) {
    UsersCall call;
    call.caller = SandboxAccounts::fromRequest(request);
    if (!call.caller || !directory)
        call.refusal = SandboxReply::error(401, QStringLiteral("Unauthorized"));
    else
        call.refusal = usersFaultReply(*directory, request, page, call.delayMs);
    return call;
}

// A users route: `handle` answers a caller that passed `usersCallOf` (on `page` of the path), as
// late as a fault armed for the path asks; its refusals go at once.
using UsersHandler = std::function<SandboxReply(const SandboxRequest& request, const SandboxAccount& caller)>;

SandboxHandler usersRoute(QPointer<UserDirectory> directory, int page, UsersHandler handle) {
    return [directory, page, handle = std::move(handle)](const SandboxRequest& request) {
        const UsersCall call = usersCallOf(directory, request, page);
        if (call.refusal)
            return *call.refusal;
        SandboxReply reply = handle(request, *call.caller);
        if (reply.status < 300)
            reply.delayMs = call.delayMs;
        return reply;
    };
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
    // With a filter type the profile is the root whose users are listed (its direct users, ...);
    // without one it is the one user the list is narrowed to.
    const bool oneUser = profile > 0 && filterType.isEmpty();
    const QSet<int> scope = root > 0 ? directory.scopeOf(root) : QSet<int>();
    QList<const DirectoryUser*> matching;
    for (const DirectoryUser& user : directory.users()) {
        if (oneUser ? user.id != root || user.id == callerId
                    : user.id == callerId || user.id == root || !scope.contains(user.id))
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
    const QJsonArray records =
        sandboxPageRows(matching, page, size, [](const DirectoryUser* user) { return directoryUserRecord(*user); });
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

// The account stream's announcement of a user's stored brokerage section: its exchanges'
// turnover and lot rates.
// `into` with `from`'s fields over it; the entries of a list named `list` in both are matched by
// their `key` field and merged the same way (`nested` names the next level's list and key).
QJsonObject usersMergedEntry(QJsonObject into, const QJsonObject& from, const char* list = nullptr,
                             const char* key = nullptr, const char* nestedList = nullptr,
                             const char* nestedKey = nullptr) {
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (!list || it.key() != QLatin1String(list) || !it.value().isArray()) {
            into.insert(it.key(), it.value());
            continue;
        }
        QJsonArray merged = into.value(it.key()).toArray();
        for (const QJsonValue& incoming : it.value().toArray()) {
            const QJsonObject entry = incoming.toObject();
            const QJsonValue id = entry.value(QLatin1String(key));
            qsizetype at = -1;
            for (qsizetype i = 0; !id.isUndefined() && i < merged.size() && at < 0; ++i)
                if (merged.at(i).toObject().value(QLatin1String(key)).toInteger(-1) == id.toInteger(-2))
                    at = i;
            if (at < 0)
                merged.append(entry);
            else
                merged.replace(at, usersMergedEntry(merged.at(at).toObject(), entry, nestedList, nestedKey));
        }
        into.insert(it.key(), merged);
    }
    return into;
}

// The details tabs save the trade and brokerage settings of the exchanges (and symbols) they
// change, each with the values they change: the other exchanges, symbols and values of the
// section stay as stored (a Trade Margin save keeps the equity interest of another exchange).
QJsonObject usersSectionAfterPatch(const QString& key, const QJsonObject& stored, const QJsonObject& payload) {
    if (key != u"trade_settings" && key != u"brokerage_settings")
        return payload;
    return usersMergedEntry(stored, payload, "exchanges", "exchange_id", "symbols", "symbol_id");
}

// The live message of a saved brokerage section: each exchange the save names, as the user's
// brokerage view now gives it (`stored`: the section as saved).
QJsonObject usersBrokerageEvent(int userId, const QJsonObject& saved, const QJsonObject& stored) {
    QJsonArray exchanges;
    for (const QJsonValue& item : saved.value(QLatin1String("exchanges")).toArray()) {
        const int exchangeId = item.toObject().value(QLatin1String("exchange_id")).toInt();
        QJsonObject entry;
        for (const QJsonValue& held : stored.value(QLatin1String("exchanges")).toArray())
            if (held.toObject().value(QLatin1String("exchange_id")).toInt() == exchangeId)
                entry = held.toObject();
        exchanges.append(sandboxBrokerageViewExchange(exchangeId, entry, false));
    }
    return QJsonObject{{"profile_id", userId}, {"exchanges", exchanges}};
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
    // The counts are of the caller's users that its search finds: the caller, the root, is not one
    // of them, nor, under a search, is a user listed only as the way to one found.
    if (!root && (search.trimmed().isEmpty() || usersTreeMatches(user, search, status))) {
        if (isAdministratorRole(user.role))
            ++counts.admins;
        else if (user.role == u"CLIENT")
            ++counts.clients;
        else if (user.role == u"MASTER")
            ++(parent && parent->role == u"MASTER" ? counts.subMasters : counts.rootMasters);
    }
    return QJsonObject{{"user", directoryUserRecord(user)},
                       {"role", user.role},
                       {"pl_share_pct", user.plSharePct},
                       {"upper_pl_share_pct", parent ? parent->plSharePct : 0},
                       {"brokerage_share_pct", user.brokerageSharePct},
                       {"children", children}};
}

// The name of a user's saved personal details becomes its record's: its first word the first name,
// the rest the last name (a saved name without blanks is all first name).
void usersTakeSavedName(DirectoryUser& user) {
    const QString name =
        user.sections.value(QLatin1String("personal_details")).toObject().value(QLatin1String("name")).toString();
    const QString simplified = name.simplified();
    if (simplified.isEmpty())
        return;
    const qsizetype blank = simplified.indexOf(u' ');
    user.firstName = blank < 0 ? simplified : simplified.left(blank);
    user.lastName = blank < 0 ? QString() : simplified.mid(blank + 1);
    user.displayName = simplified;
}

// Why the caller may not change a user; none when it may. Only the staff of the user's own
// hierarchy lock or deactivate it: a broker reaches its clients to read them, not to change them.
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

// The value of a trigger section's "status" setting, if it carries one (keys compared as the
// client's key normaliser does: case, blanks, hyphens and underscores aside).
std::optional<bool> usersStatusTrigger(const QJsonObject& section) {
    for (const QJsonValue& item : section.value(QLatin1String("settings")).toArray()) {
        const QJsonObject setting = item.toObject();
        QString key = setting.value(QLatin1String("key")).toString().toLower();
        key.remove(QRegularExpression(QStringLiteral("[\\s_-]")));
        if (key == u"status" && setting.value(QLatin1String("value")).isBool())
            return setting.value(QLatin1String("value")).toBool();
    }
    return std::nullopt;
}

// A user deactivated or locked while signed in: its open windows hear it at once and end.
void usersEndOpenSessions(SandboxServer& server, int userId, bool locked) {
    if (AccountStream* stream = AccountStream::of(server))
        stream->endSessions(userId, 0, locked ? QStringLiteral("locked") : QStringLiteral("deactivated"),
                            locked ? QStringLiteral("Your account is locked. Contact your administrator.")
                                   : QStringLiteral("Your account is inactive. Contact your administrator."));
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

// The user `target` names, with its sections as seeded until a screen saves them.
std::variant<DirectoryUser*, SandboxReply> usersNamed(UserDirectory& directory, const QString& target) {
    bool ok = false;
    const int id = target.trimmed().toInt(&ok);
    DirectoryUser* user = ok ? directory.byId(id) : nullptr;
    if (!user)
        return SandboxReply::error(404, QStringLiteral("User not found."));
    if (user->sections.isEmpty())
        user->sections = directoryDefaultSections(*user, directory.byId(user->parentId));
    return user;
}

// The user a caller may read: one it reaches (itself, its tree, a broker's own clients).
std::variant<DirectoryUser*, SandboxReply> usersReadable(UserDirectory& directory, const SandboxAccount& caller,
                                                         const QString& target) {
    auto named = usersNamed(directory, target);
    if (const DirectoryUser* const* user = std::get_if<DirectoryUser*>(&named);
        user && !accessReaches(directory, caller, (*user)->id))
        return SandboxReply::error(403, QStringLiteral("This user is outside your hierarchy."));
    return named;
}

// The user a caller may change: itself or anyone in its tree. A broker reads its clients but
// changes none of them: their sections and quotas are set by the staff of their own hierarchy.
std::variant<DirectoryUser*, SandboxReply> usersEditable(UserDirectory& directory, int callerId,
                                                         const QString& target) {
    auto named = usersNamed(directory, target);
    if (const DirectoryUser* const* user = std::get_if<DirectoryUser*>(&named);
        user && !directory.isWithin(callerId, (*user)->id))
        return SandboxReply::error(403, QStringLiteral("This user is outside your hierarchy."));
    return named;
}

// The user `{id}` of the request as its signed-in caller may change it, or the refusal: 401
// without a caller (or once the directory is gone), else as usersEditable.
std::variant<DirectoryUser*, SandboxReply> usersCallersEditable(const QPointer<UserDirectory>& directory,
                                                                const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    if (!caller || !directory)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    return usersEditable(*directory, caller->id, request.params.value(QStringLiteral("id")));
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
        QStringLiteral("GET"), QStringLiteral("/api/v1/user/list"),
        usersRoute(directory, 1, [directory](const SandboxRequest& /*request*/, const SandboxAccount& caller) {
            const QSet<int> scope = directory->scopeOf(caller.id);
            QJsonArray records;
            for (const DirectoryUser& user : directory->users())
                if (user.id != caller.id && scope.contains(user.id) && user.role == u"MASTER")
                    records.append(directoryUserRecord(user));
            return SandboxReply::ok(QJsonObject{{"records", records}, {"totalRecords", records.size()}});
        }));

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/hierarchy/tree"),
                    usersRoute(directory, 0, [directory](const SandboxRequest& request, const SandboxAccount& caller) {
                        const DirectoryUser* self = directory->byId(caller.id);
                        if (!self)
                            return SandboxReply::error(404, QStringLiteral("User not found."));
                        UsersTreeCounts counts;
                        const std::optional<QJsonObject> root =
                            usersTreeNode(*directory, *self, usersQueryText(request, "search"),
                                          usersQueryText(request, "status"), true, counts);
                        return SandboxReply::ok(QJsonObject{{"roots", QJsonArray{*root}},
                                                            {"admin_count", counts.admins},
                                                            {"client_count", counts.clients},
                                                            {"root_master_count", counts.rootMasters},
                                                            {"sub_master_count", counts.subMasters}});
                    }));

    for (const bool lock : {true, false}) {
        const QString path =
            lock ? QStringLiteral("/api/v1/users/{id}/lock") : QStringLiteral("/api/v1/users/{id}/unlock");
        server.addRoute(
            QStringLiteral("PUT"), path,
            usersRoute(
                directory, 0, [&server, directory, lock](const SandboxRequest& request, const SandboxAccount& caller) {
                    const QString target = request.params.value(QStringLiteral("id"));
                    if (std::optional<SandboxReply> refused = usersChangeRefusal(*directory, caller.id, target))
                        return *refused;
                    DirectoryUser* user = directory->byId(target.trimmed().toInt());
                    recordProfileFlagChange(server, user->id, QStringLiteral("lock_user"), user->locked, lock, request);
                    user->locked = lock;
                    if (lock)
                        usersEndOpenSessions(server, user->id, true);
                    return SandboxReply::ok(QJsonObject{{"id", user->id}, {"is_locked", user->locked}},
                                            lock ? QStringLiteral("User locked successfully")
                                                 : QStringLiteral("User unlocked successfully"));
                }));
    }

    server.addRoute(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/users/{id}/status"),
        usersRoute(directory, 0, [&server, directory](const SandboxRequest& request, const SandboxAccount& caller) {
            const QString target = request.params.value(QStringLiteral("id"));
            if (std::optional<SandboxReply> refused = usersChangeRefusal(*directory, caller.id, target))
                return *refused;
            const QJsonValue active = request.json().value(QLatin1String("is_active"));
            if (!active.isBool())
                return SandboxReply::error(400, QStringLiteral("is_active must be true or false."));
            DirectoryUser* user = directory->byId(target.trimmed().toInt());
            recordProfileFlagChange(server, user->id, QStringLiteral("status"), user->active, active.toBool(), request);
            const bool wasActive = std::exchange(user->active, active.toBool());
            if (wasActive && !user->active)
                usersEndOpenSessions(server, user->id, false);
            // A deactivation ends every token of the user: a later activation brings none back.
            if (!user->active)
                SandboxAccounts::revokeTokensOf(user->id);
            return SandboxReply::ok(QJsonObject{{"id", user->id}, {"is_active", user->active}},
                                    user->active ? QStringLiteral("User activated successfully")
                                                 : QStringLiteral("User deactivated successfully"));
        }));

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/users/{id}/details"),
        usersRoute(directory, 0, [&server, directory](const SandboxRequest& request, const SandboxAccount& caller) {
            auto readable = usersReadable(*directory, caller, request.params.value(QStringLiteral("id")));
            if (SandboxReply* refused = std::get_if<SandboxReply>(&readable))
                return *refused;
            const DirectoryUser* user = std::get<DirectoryUser*>(readable);
            const DirectoryUser* parent = directory->byId(user->parentId);
            QJsonArray applicable;
            for (const QString& key : effectiveSectionKeys())
                applicable.append(key);
            // The trigger switches as they apply to the user, its role's included, as
            // its own session is told them and its requests meet them.
            QJsonObject sections = user->sections;
            sections.insert(QStringLiteral("trigger_settings"),
                            QJsonObject{{"settings", effectiveTriggerList(server, user->id)}});
            // An administrator's brokerage, margins and exchanges are the ones its fills are
            // charged and its orders held to.
            if (isAdministratorRole(user->role)) {
                sections.insert(QStringLiteral("brokerage_settings"), ledgerAdminBrokerageSection(server));
                sections.insert(QStringLiteral("trade_settings"), ledgerAdminMarginSection(server));
                sections.insert(QStringLiteral("exchange_allow"), ledgerAdminExchangeAllowSection(server, user->id));
            } else {
                // A symbol row saved without a type is charged by its exchange's type: it is shown so.
                if (sections.contains(QLatin1String("brokerage_settings")))
                    sections.insert(QStringLiteral("brokerage_settings"),
                                    ledgerBrokerageSectionAsCharged(
                                        sections.value(QLatin1String("brokerage_settings")).toObject()));
                if (sections.contains(QLatin1String("exchange_allow"))) {
                    QJsonObject allow = sections.value(QLatin1String("exchange_allow")).toObject();
                    allow.insert(QStringLiteral("exchanges"),
                                 settingsNamedExchanges(server, allow.value(QLatin1String("exchanges")).toArray()));
                    sections.insert(QStringLiteral("exchange_allow"), allow);
                }
            }
            SandboxReply reply = SandboxReply::ok(QJsonObject{{"id", user->id},
                                                              {"auth_id", user->id + 100000},
                                                              {"profile_user_id", user->id},
                                                              {"username", user->userName},
                                                              {"role", user->role},
                                                              {"is_active", user->active},
                                                              {"parent_user_id", user->parentId},
                                                              {"parent_role", parent ? parent->role : QString()},
                                                              {"server_id", user->serverId},
                                                              {"server_name", user->serverName},
                                                              {"applicable_sections", applicable},
                                                              {"sections", sections}});
            return reply;
        }));

    // A section save: the payload must be an object (trigger settings arrive as JSON text) that
    // keeps the section's rules (else 422); the reply carries the section's own validation. A stored brokerage section
    // is announced as a "brokerage.updated" event of the user, so that every open view of it follows.
    QPointer<SandboxServer> announcer(&server);
    server.addRoute(
        QStringLiteral("PATCH"), QStringLiteral("/api/v1/users/{id}/sections/{key}"),
        usersRoute(
            directory, 0, [&server, directory, announcer](const SandboxRequest& request, const SandboxAccount& caller) {
                const QString key = request.params.value(QStringLiteral("key"));
                if (!effectiveSectionKeys().contains(key))
                    return SandboxReply::error(404, QStringLiteral("Unknown section."));
                auto editable = usersEditable(*directory, caller.id, request.params.value(QStringLiteral("id")));
                if (SandboxReply* refused = std::get_if<SandboxReply>(&editable))
                    return *refused;
                DirectoryUser* user = std::get<DirectoryUser*>(editable);
                // An administrator is charged its trade settings' brokerage and held to their
                // margins: a section of its own would be kept and never applied.
                if (key == u"brokerage_settings" && isAdministratorRole(user->role))
                    return SandboxReply::error(
                        422, QStringLiteral("An administrator's brokerage is set in its trade settings."));
                if (key == u"trade_settings" && isAdministratorRole(user->role))
                    return SandboxReply::error(
                        422, QStringLiteral("An administrator's margins are set in its trade settings."));
                const bool text =
                    request.header(QStringLiteral("content-type")).startsWith(QLatin1String("text/plain"));
                if (key == u"trigger_settings" && !text)
                    return SandboxReply::error(415, QStringLiteral("Trigger settings are sent as text/plain."));
                const QJsonValue payload =
                    QJsonDocument::fromJson(request.body).object().value(QLatin1String("payload"));
                QJsonObject section{{"section_key", key}, {"is_valid", payload.isObject()}};
                if (!payload.isObject()) {
                    section.insert(
                        QStringLiteral("validation_errors"),
                        QJsonObject{{"issues", QJsonArray{QStringLiteral("The payload must be an object.")}}});
                } else {
                    // A client is given a broker its staff's Broker List shows, as its fees then go to it.
                    if (key == u"client_broker_fees")
                        if (std::optional<SandboxReply> refused =
                                sandboxBrokerNamingRefusal(*directory, caller, payload.toObject()))
                            return *refused;
                    // The section's rules under the user's upline, as the server keeps them.
                    if (const std::optional<QString> refused = sectionPayloadRefusal(
                            key, payload.toObject(), sectionUplineOf(*directory, user->parentId), user->role.toUpper()))
                        return sectionRefusalReply(*refused);
                    // The trigger settings' "status" switch is the account's active flag: off, the
                    // user neither signs in nor trades, and the lists show it In-Active.
                    if (key == u"trigger_settings") {
                        const std::optional<bool> status = usersStatusTrigger(payload.toObject());
                        if (status && *status != user->active) {
                            if (std::optional<SandboxReply> refused = usersChangeRefusal(
                                    *directory, caller.id, request.params.value(QStringLiteral("id"))))
                                return *refused;
                            recordProfileFlagChange(server, user->id, QStringLiteral("status"), user->active, *status,
                                                    request);
                            user->active = *status;
                            if (!user->active) {
                                usersEndOpenSessions(server, user->id, false);
                                SandboxAccounts::revokeTokensOf(user->id);
                            }
                        }
                    }
                    recordProfileSectionChange(server, *user, key, payload.toObject(), request);
                    user->sections.insert(
                        key, usersSectionAfterPatch(key, user->sections.value(key).toObject(), payload.toObject()));
                    user->savedSections.insert(key);
                    // The record's credit and name are the ones given, as the lists and the tree show them.
                    if (key == u"personal_details") {
                        user->credit = directoryCreditOf(*user);
                        usersTakeSavedName(*user);
                    }
                    // The client's broker is the one its Broker Settings name, as its fees are paid.
                    if (key == u"client_broker_fees")
                        user->brokerId = directoryBrokerOf(*user);
                    // The record's shares are the saved ones, as the tree and the lists show them.
                    if (key == u"profit_loss_sharing") {
                        const LedgerSharing saved = ledgerSharingOf(directory, user->id);
                        user->plSharePct = saved.pnlPct;
                        user->brokerageSharePct = saved.brokeragePct;
                    }
                    if (key == u"brokerage_settings" && announcer)
                        TradingEngine::publish(
                            *announcer, QStringLiteral("brokerage"), QStringLiteral("brokerage.updated"),
                            usersBrokerageEvent(user->id, payload.toObject(), user->sections.value(key).toObject()));
                }
                return SandboxReply::ok(
                    QJsonObject{{"is_valid", payload.isObject()}, {"sections", QJsonArray{section}}},
                    payload.isObject() ? QStringLiteral("Section updated") : QStringLiteral("Validation failed"));
            }));

    const SandboxHandler rental = [directory](const SandboxRequest& request) {
        auto readable = usersCallersEditable(directory, request);
        if (SandboxReply* refused = std::get_if<SandboxReply>(&readable))
            return *refused;
        DirectoryUser* user = std::get<DirectoryUser*>(readable);
        if (request.method == u"PUT") {
            const QJsonObject body = request.json();
            if (!body.value(QLatin1String("enabled")).isBool())
                return SandboxReply::error(400, QStringLiteral("enabled must be true or false."));
            user->rentalEnabled = body.value(QLatin1String("enabled")).toBool();
            if (user->rentalEnabled) {
                const QJsonValue masters = body.value(QLatin1String("master_quota"));
                const QJsonValue clients = body.value(QLatin1String("client_quota"));
                if (!masters.isDouble() || !clients.isDouble() || masters.toInt() < 0 || clients.toInt() < 0)
                    return SandboxReply::error(400, QStringLiteral("master_quota and client_quota are required."));
                user->masterQuota = masters.toInt();
                user->clientQuota = clients.toInt();
            }
        }
        int usedMasters = 0;
        int usedClients = 0;
        for (int child : directory->childrenOf(user->id))
            if (const DirectoryUser* below = directory->byId(child))
                ++(below->role == u"MASTER" ? usedMasters : usedClients);
        return SandboxReply::ok(QJsonObject{{"rental_enabled", user->rentalEnabled},
                                            {"master_quota", user->masterQuota},
                                            {"client_quota", user->clientQuota},
                                            {"used_master_quota", usedMasters},
                                            {"used_client_quota", usedClients},
                                            {"remaining_master_quota", std::max(0, user->masterQuota - usedMasters)},
                                            {"remaining_client_quota", std::max(0, user->clientQuota - usedClients)}});
    };
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/users/{id}/rental-quota"), rental);
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/users/{id}/rental-quota"), rental);

    // A spread CSV ("symbol_id,spread_pct" rows, a header allowed) for one exchange code: the
    // symbols it names take its rows, every other spread the user has (seeded or saved) stays.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/user-spreads/{id}/import-csv"),
                    [directory](const SandboxRequest& request) {
                        auto readable = usersCallersEditable(directory, request);
                        if (SandboxReply* refused = std::get_if<SandboxReply>(&readable))
                            return *refused;
                        DirectoryUser* user = std::get<DirectoryUser*>(readable);
                        const MultipartForm parts = multipartParts(request);
                        auto read = spreadCsvRows(parts);
                        if (SandboxReply* refused = std::get_if<SandboxReply>(&read))
                            return *refused;
                        const QJsonArray& symbols = std::get<QJsonArray>(read);
                        const QJsonArray held = effectiveSections(*directory, *user)
                                                    .value(QLatin1String("spread_settings"))
                                                    .toObject()
                                                    .value(QLatin1String("symbols"))
                                                    .toArray();
                        user->sections.insert(QStringLiteral("spread_settings"),
                                              QJsonObject{{"symbols", spreadRowsAfterImport(held, symbols)}});
                        user->savedSections.insert(QStringLiteral("spread_settings"));
                        return SandboxReply::ok(
                            QJsonObject{{"saved_count", symbols.size()},
                                        {"file_name", parts.value(QStringLiteral("file")).fileName}});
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
