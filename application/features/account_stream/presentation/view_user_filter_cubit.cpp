/*
 * Loads the users a filter dropdown offers, and keeps the chosen one in a session object that
 * outlives each loaded list. loadUsers() picks one of three sources by the request, prepares names
 * and ids on worker threads, and publishes them as one state. Each load takes a ticket that a
 * later load or reset() makes stale, and it is checked after the waits so that an old answer
 * cannot overwrite a newer one. Selection runs the other way: selectUser() writes the session
 * first and then the state, and emitUsers() reads it back after a reload. The last listed and the
 * last failed request are remembered so that either can be run again.
 */
#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include "core/utils/let_go_off_thread.h"
#include "core/utils/user_roles.h"
#include "core/utils/worker_pool.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>

namespace brakenvale {
namespace {

// "client" is looked for before "master", so "Master's Client" gives CLIENT.
QString userTypeKeyOf(const std::optional<QString>& type) {
    const QString lower = type.value_or(QString()).trimmed().toLower();
    if (lower.contains(u"client"))
        return QStringLiteral("CLIENT");
    if (lower.contains(u"master"))
        return QStringLiteral("MASTER");
    return QStringLiteral("ALL");
}

bool isBlankText(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

// Walks the tree depth first, a user before its children. A user that is left out (the signed-in
// one, or one of another role) still has its children visited, so those below it are not lost.
void flattenFilterUsers(const QList<FilterUserNode>& nodes, bool includeAdmins,
                        const std::function<bool(const FilterUser&)>& isSelf, QList<FilterUser>& out,
                        QSet<QString>& seen) {
    for (const FilterUserNode& node : nodes) {
        const bool taken = !isSelf(node.user) && (includeAdmins || ViewUserFilterRoleUtil::isMasterOrClient(node.user));
        if (taken) {
            // Names are compared trimmed and without case, so "Desk1" and " desk1" count as one
            // user and the first one met is kept.
            const QString key = node.user.userName.trimmed().toLower();
            if (!key.isEmpty() && !seen.contains(key)) {
                seen.insert(key);
                out.append(node.user);
            }
        }
        flattenFilterUsers(node.children, includeAdmins, isSelf, out, seen);
    }
}

// Maps each user id to the nearest ancestor with a usable id, or 0 at the top. For 5 over 9 over
// 12 this gives 5 to 0, 9 to 5 and 12 to 9; if the middle id were "x", 12 would map to 5. An id
// met a second time keeps its first parent.
void collectFilterUserParents(const QList<FilterUserNode>& nodes, qint64 parent, QHash<qint64, qint64>& out) {
    for (const FilterUserNode& node : nodes) {
        bool ok = false;
        const qint64 id = node.user.id.trimmed().toLongLong(&ok);
        const bool usable = ok && id > 0 && !out.contains(id);
        if (usable)
            out.insert(id, parent);
        // A node without a usable id hands its children to its own parent.
        collectFilterUserParents(node.children, usable ? id : parent, out);
    }
}

struct FlatFilterTree {
    QList<FilterUser> users; // each name once, by name without case
    QHash<qint64, qint64> parents;
};

// The tree's users and parents, built where it runs (a worker thread for a large tree): a hash
// keeps each name once, and the names are lower-cased once each for the sort.
FlatFilterTree flattenFilterTree(const QList<FilterUserNode>& tree, bool includeAdmins,
                                 const std::function<bool(const FilterUser&)>& isSelf) {
    QList<FilterUser> flat;
    QSet<QString> seen;
    flattenFilterUsers(tree, includeAdmins, isSelf, flat, seen);
    // Sorting pairs of lowered name and index moves small entries about instead of whole users;
    // the users are then copied once, in the final order.
    std::vector<std::pair<QString, qsizetype>> order;
    order.reserve(std::size_t(flat.size()));
    for (qsizetype i = 0; i < flat.size(); ++i)
        order.emplace_back(flat.at(i).userName.toLower(), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    FlatFilterTree out;
    out.users.reserve(flat.size());
    for (const auto& entry : order)
        out.users.append(flat.at(entry.second));
    // The parents come from the whole tree, so they also cover users that the flat list leaves
    // out.
    collectFilterUserParents(tree, 0, out.parents);
    return out;
}

} // namespace

// Keeps the order of the input and skips users with a blank name or an id that is not a whole
// number of at least 1. Each name is entered twice in the lookup, as written and lower-cased:
// "Desk1" with id 7 is found under "Desk1" and "desk1". That is why twice the room is reserved.
FilterUserChoices filterUserChoices(const QList<FilterUser>& users, bool masterAndClientOnly) {
    FilterUserChoices out;
    out.usernames.reserve(users.size());
    out.profileIdsByUsername.reserve(users.size() * 2);
    for (const FilterUser& user : users) {
        if (masterAndClientOnly && !ViewUserFilterRoleUtil::isMasterOrClient(user))
            continue;
        const QString name = user.userName.trimmed();
        bool ok = false;
        const qint64 id = user.id.trimmed().toLongLong(&ok);
        if (name.isEmpty() || !ok || id < 1)
            continue;
        out.usernames.append(name);
        out.profileIdsByUsername.insert(name, id);
        out.profileIdsByUsername.insert(name.toLower(), id);
    }
    return out;
}

// A field left unset in the change keeps its present value. Clearing takes precedence: any user
// name or id in the same change is then ignored, and the explicit "all" mark becomes false unless
// the change sets it.
ViewUserFilterState ViewUserFilterState::copyWith(const Change& change) const {
    ViewUserFilterState out = *this;
    if (change.clearSelection) {
        out.selectedUserName.reset();
        out.selectedProfileId.reset();
        out.explicitAllSelected = change.explicitAllSelected.value_or(false);
    } else {
        if (change.selectedUserName)
            out.selectedUserName = *change.selectedUserName;
        if (change.selectedProfileId)
            out.selectedProfileId = *change.selectedProfileId;
        if (change.explicitAllSelected)
            out.explicitAllSelected = *change.explicitAllSelected;
    }
    if (change.isLoading)
        out.isLoading = *change.isLoading;
    return out;
}

// Name and id are stored together or not at all; a blank name or an id below 1 clears an earlier
// choice instead of leaving half of it.
void ViewUserFilterSession::select(qint64 profileId, const QString& userName) {
    const QString trimmed = userName.trimmed();
    if (trimmed.isEmpty() || profileId < 1) {
        clear();
        return;
    }
    m_username = trimmed;
    m_profileId = profileId;
}

void ViewUserFilterSession::clear() {
    m_username.reset();
    m_profileId.reset();
}

bool ViewUserFilterRoleUtil::isMasterOrClient(const FilterUser& user) {
    const QString display = UserRoles::displayTypeFromApiRole(user.role);
    return display == u"Master" || display == u"Client" || display == u"Master's Client";
}

// The rule is off when admins are asked for, either by the flag or by a user type containing
// "admin" in any case.
bool ViewUserFilterRoleUtil::shouldApplyMasterClientFilter(bool includeAdmins, const std::optional<QString>& userType) {
    return !includeAdmins && !userType.value_or(QString()).trimmed().toLower().contains(u"admin");
}

ViewUserFilterCubit::ViewUserFilterCubit(Sources sources, ViewUserFilterSession& session, QObject* parent)
    : Cubit<ViewUserFilterState>(ViewUserFilterState{}, parent), m_sources(std::move(sources)), m_session(session),
      m_requests(this) {}

// Names what a list was loaded for, so that a change of environment or filter counts as a
// different list. In an environment "live", type "Client" with nothing else set gives
// "live|CLIENT|active|||admins:false".
QString ViewUserFilterCubit::cacheKey(const LoadRequest& request) const {
    const QString status = request.userStatus.value_or(QStringLiteral("Active")).trimmed().toLower();
    return m_sources.environmentName() + u'|' + userTypeKeyOf(request.userType) + u'|' + status + u'|' +
           request.filterType.value_or(QString()).trimmed() + u'|' +
           request.filterByRole.value_or(QString()).trimmed() + QStringLiteral("|admins:") +
           (request.includeAdmins ? QStringLiteral("true") : QStringLiteral("false"));
}

// Returns a failure only when the load was still the current one and its session had not ended. An
// empty result can therefore mean a filled list, a load that was not needed or one that was
// overtaken.
QCoro::Task<std::optional<Failure>> ViewUserFilterCubit::loadUsers(LoadRequest request) {
    const QString key = cacheKey(request);
    const bool keyChanged = m_lastLoadKey && *m_lastLoadKey != key;
    if (!request.force && !keyChanged && (!state().usernames.isEmpty() || state().isLoading))
        co_return std::nullopt;
    m_emptiedByReset = false;
    // The old names go at once, so that they are not offered under the new filter while its list
    // is loading. In the other branch the list is already empty and only the loading mark changes.
    if (request.force || keyChanged) {
        ViewUserFilterState next = state();
        next.usernames.clear();
        next.profileIdsByUsername.clear();
        next.isLoading = true;
        emitState(next);
    } else {
        updateState([](ViewUserFilterState s) {
            s.isLoading = true;
            return s;
        });
    }
    // Taken before the first wait; from here a newer load or reset() makes this one stale, and it
    // then leaves without touching the state.
    const RequestTicket ticket = m_requests.begin();
    m_failure.reset(); // a load begun makes an earlier failure stale
    m_failedRequest.reset();
    // Begun before the request goes out, so that a failure can later be told apart from one that
    // came after the session had ended.
    const SessionCallTicket call = m_sources.session ? m_sources.session->beginCall() : SessionCallTicket();
    Result<QList<FilterUser>> users = QList<FilterUser>();
    std::optional<QString> typeForRule = request.userType;
    // A filter type wins over user type and status, and only this branch passes on the role
    // filter. With none of the three set, the whole hierarchy is read.
    if (!isBlankText(request.filterType)) {
        UserFilterParams params;
        params.status = QStringLiteral("Active");
        params.useAdminEndpoint = false;
        params.filterType = request.filterType->trimmed();
        params.filterByRole = request.filterByRole;
        auto task = m_sources.filteredUsers(params);
        users = co_await task;
    } else if (!isBlankText(request.userType) || !isBlankText(request.userStatus)) {
        UserFilterParams params;
        if (!isBlankText(request.userType)) {
            params.userType = request.userType->trimmed();
            typeForRule = params.userType;
        }
        params.status = isBlankText(request.userStatus) ? QStringLiteral("Active") : request.userStatus->trimmed();
        params.useAdminEndpoint = true;
        auto task = m_sources.filteredUsers(params);
        users = co_await task;
    } else {
        auto task = m_sources.hierarchy();
        const Result<QList<FilterUserNode>> tree = co_await task;
        if (!ticket.isCurrent())
            co_return std::nullopt;
        if (tree.isFailure()) {
            users = tree.failure();
        } else {
            // The test runs on a worker thread, so a snapshot is preferred where the sources offer
            // one, and it is taken here before the work starts.
            const std::function<bool(const FilterUser&)> isSelf =
                m_sources.signedInUserSnapshot ? m_sources.signedInUserSnapshot() : m_sources.isSignedInUser;
            auto flattening =
                QtConcurrent::run(workerPool(), [forest = tree.value(), includeAdmins = request.includeAdmins, isSelf] {
                    return flattenFilterTree(forest, includeAdmins, isSelf);
                });
            FlatFilterTree flat = co_await flattening;
            // Taken out of the future, so that its last watcher does not free 100,000 users on the UI
            // thread once this copy has gone.
            (void)flattening.takeResult();
            if (!ticket.isCurrent()) {
                // An overtaken tree is freed on a worker too, and m_treeParents keeps its earlier
                // content.
                letGoOffThread(std::move(flat));
                co_return std::nullopt;
            }
            users = std::move(flat.users);
            // Only a hierarchy load replaces the parents; the filtered sources bring no tree and
            // leave the last ones in place.
            m_treeParents = std::move(flat.parents);
        }
    }
    if (!ticket.isCurrent())
        co_return std::nullopt;
    if (users.isFailure()) {
        updateState([](ViewUserFilterState s) {
            s.isLoading = false;
            return s;
        });
        // The loading mark is already off, but a failure after the session's end is neither
        // returned nor kept for a retry.
        if (call.ended())
            co_return std::nullopt;
        m_failure = users.failure();
        m_failedRequest = request;
        co_return users.failure();
    }
    // The names and their ids are made off the UI thread as well: a large book holds 100,000.
    const bool applyRule = ViewUserFilterRoleUtil::shouldApplyMasterClientFilter(request.includeAdmins, typeForRule);
    auto choosing = QtConcurrent::run(
        workerPool(), [listed = users.value(), applyRule] { return filterUserChoices(listed, applyRule); });
    FilterUserChoices choices = co_await choosing;
    (void)choosing.takeResult();
    letGoOffThread(std::move(users));
    // Making the choices was another wait, so the ticket is checked once more before anything is
    // published.
    if (!ticket.isCurrent()) {
        letGoOffThread(std::move(choices));
        co_return std::nullopt;
    }
    // Recorded only once a list has really arrived: after a failed load the key and request of the
    // last good list remain.
    m_lastLoadKey = key;
    m_lastListed = request;
    emitUsers(std::move(choices));
    co_return std::nullopt;
}

QCoro::Task<std::optional<Failure>> ViewUserFilterCubit::retryFailedLoad() {
    if (!m_failedRequest)
        co_return std::nullopt;
    // Copied first, because loadUsers() clears m_failedRequest as it starts.
    LoadRequest request = *m_failedRequest;
    request.force = true;
    auto loading = loadUsers(std::move(request));
    co_return co_await loading;
}

QCoro::Task<std::optional<Failure>> ViewUserFilterCubit::reloadListed() {
    if (!m_lastListed)
        co_return std::nullopt;
    LoadRequest request = *m_lastListed;
    // Without force, loadUsers() would see a filled list under the same key and return at once.
    request.force = true;
    auto loading = loadUsers(std::move(request));
    co_return co_await loading;
}

void ViewUserFilterCubit::emitUsers(FilterUserChoices choices) {
    ViewUserFilterState next = state();
    next.usernames = std::move(choices.usernames);
    next.profileIdsByUsername = std::move(choices.profileIdsByUsername);
    next.isLoading = false;
    // The selection comes from the session, not from the old state, so a chosen user survives a
    // reload even when the new list does not hold that name. An explicit "all" stays marked as
    // long as the session has no user.
    next.selectedUserName = m_session.username();
    next.selectedProfileId = m_session.profileId();
    if (m_session.profileId())
        next.explicitAllSelected = false;
    emitState(next);
}

// Ends in one of three states: everyone chosen explicitly, one user, or no choice. "ALL" in any
// case counts as the first; a name for which no id of at least 1 is found falls through to the
// last.
void ViewUserFilterCubit::selectUser(const std::optional<QString>& userName, std::optional<qint64> profileId,
                                     bool explicitAll) {
    const QString name = userName.value_or(QString()).trimmed();
    if (explicitAll || name.compare(u"all", Qt::CaseInsensitive) == 0) {
        m_session.clear();
        ViewUserFilterState::Change change;
        change.clearSelection = true;
        change.explicitAllSelected = true;
        emitState(state().copyWith(change));
        return;
    }
    if (!name.isEmpty()) {
        std::optional<qint64> id = profileId;
        // An id given by the caller is used as it is. Otherwise the name is looked up as written
        // and then lower-cased, so "DESK1" still finds the id stored under "desk1".
        if (!id && state().profileIdsByUsername.contains(name))
            id = state().profileIdsByUsername.value(name);
        if (!id && state().profileIdsByUsername.contains(name.toLower()))
            id = state().profileIdsByUsername.value(name.toLower());
        if (id && *id >= 1) {
            // The session is written before the state is emitted, so that listeners reacting to
            // the new state already find the same user there.
            m_session.select(*id, name);
            ViewUserFilterState::Change change;
            change.selectedUserName = std::optional<QString>(name);
            change.selectedProfileId = std::optional<qint64>(*id);
            change.explicitAllSelected = false;
            emitState(state().copyWith(change));
            return;
        }
    }
    m_session.clear();
    ViewUserFilterState::Change change;
    change.clearSelection = true;
    change.explicitAllSelected = false;
    emitState(state().copyWith(change));
}

void ViewUserFilterCubit::reset() {
    m_requests.begin(); // a load in flight belongs to the session that ends here
    m_failure.reset();
    m_failedRequest.reset();
    m_lastLoadKey.reset();
    m_lastListed.reset();
    m_treeParents.clear();
    m_session.clear();
    // Stays set until the next load that really starts, which clears it.
    m_emptiedByReset = true;
    // A broker's 50,000 names and their lookup are let go on a worker, not as the next screen opens.
    auto names = std::make_pair(state().usernames, state().profileIdsByUsername);
    // The pair above shares the containers of the old state, so replacing that state frees nothing
    // here. For a long list the last reference then goes to the worker.
    emitState(ViewUserFilterState{});
    if (names.first.size() >= qsizetype(kLetGoOffThreadFrom))
        letGoOffThread(std::move(names));
}

void resetViewUserFilterForNewScreen(ViewUserFilterCubit* cubit) {
    // Drops the choice without marking "all" as chosen; the loaded names stay, so the new screen
    // need not fetch them again.
    if (cubit)
        cubit->selectUser(std::nullopt);
}

} // namespace brakenvale
