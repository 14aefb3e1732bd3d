/*
 * Loads the user hierarchy, shapes it on worker threads and emits it as a SearchUserState. Load,
 * query and status events are turned into a Fetch, which fetch() answers from the cache or the
 * server and hands to emitTree() to shape and show; toggles, and queries within a held subtree,
 * are answered from the state alone. A request takes a ticket from m_requests, and after a wait
 * the emitter is looked at first and the ticket second, because the bloc may have gone or a newer
 * request may have begun. m_inFlight counts the running fetches, so that the last one to end can
 * lower the busy flags.
 */
#include "features/user_directory/presentation/search_user_bloc.h"

#include "core/utils/let_go_off_thread.h"
#include "core/utils/side_by_side.h"
#include "core/utils/user_roles.h"
#include "core/utils/worker_pool.h"

#include <QCoroFuture>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QtConcurrent>

namespace brakenvale {

namespace {

// Lists of this many nodes or more (a master's thousands of clients) are worked through side by
// side on the pool's threads, each node by itself, in their order.
constexpr qsizetype kSideBySideNodes = 2048;

// A missing name, an empty one and one of spaces alone all mean that no root is set.
bool isBlankName(const std::optional<QString>& name) {
    return !name || name->trimmed().isEmpty();
}

// Rewrites "active" in any letter case and leaves every other status as it came, so a more telling
// status is not lost.
User searchUserAsInactive(User user) {
    if (user.status.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0)
        user.status = QStringLiteral("In-Active");
    return user;
}

UserHierarchyNode markSearchUserInactiveTree(const UserHierarchyNode& node) {
    UserHierarchyNode out = node;
    out.user = searchUserAsInactive(node.user);
    // Clearing drops only this copy's hold on the shared child list; the source node keeps its
    // children, which the loop then reads.
    out.children.clear();
    out.children.reserve(node.children.size());
    for (const UserHierarchyNode& child : node.children)
        out.children.append(markSearchUserInactiveTree(child));
    return out;
}

// Sets the flag at every depth. The lambda calls back into this function for the children, so a
// long list deep in the tree is also split over the pool.
QList<UserHierarchyNode> withExpansion(const QList<UserHierarchyNode>& nodes, bool expanded) {
    const auto withFlag = [expanded](const UserHierarchyNode& node) {
        UserHierarchyNode copy = node;
        copy.isExpanded = expanded;
        copy.children = withExpansion(node.children, expanded);
        return copy;
    };
    if (nodes.size() >= kSideBySideNodes)
        return mappedSideBySide(nodes, withFlag);
    QList<UserHierarchyNode> out;
    out.reserve(nodes.size());
    for (const UserHierarchyNode& node : nodes)
        out.append(withFlag(node));
    return out;
}

// Searches depth first, so of several users with the name the first one met from the top wins.
// `lowerName` must already be lower case. The pointer returned points into `nodes` and holds only
// while that list lives unchanged.
const UserHierarchyNode* findSearchUserRoot(const QList<UserHierarchyNode>& nodes, const QString& lowerName) {
    for (const UserHierarchyNode& node : nodes) {
        if (node.user.userName.toLower() == lowerName)
            return &node;
        if (const UserHierarchyNode* found = findSearchUserRoot(node.children, lowerName))
            return found;
    }
    return nullptr;
}

// Tells whether a node stays when only masters and clients are wanted. `includeAdmins` matters for
// the two admin types alone; a type that reads as none of the five names is left out either way.
bool keepsSearchUserRole(const User& user, bool includeAdmins) {
    // A mapped user's type is already a display type, which reads as itself: most are told
    // without making the display type again.
    if (user.type == QLatin1String("Master") || user.type == QLatin1String("Client") ||
        user.type == QLatin1String("Master's Client"))
        return true;
    if (user.type == QLatin1String("Admin") || user.type == QLatin1String("Super Admin"))
        return includeAdmins;
    const QString display = UserRoles::displayTypeFromApiRole(user.type);
    if (display == QLatin1String("Master") || display == QLatin1String("Client") ||
        display == QLatin1String("Master's Client"))
        return true;
    return includeAdmins && (display == QLatin1String("Admin") || display == QLatin1String("Super Admin"));
}

// How Search User shapes a tree: the signed-in user and (with `keepRoles`) the users of other
// roles left out, their children in their place; every node's expansion set when `expanded` is.
struct SearchUserShaping {
    // Borrowed, and null when nobody is to be left out for being signed in. It must outlive the
    // whole shaping pass, worker tasks included.
    const SessionUserMatch* session = nullptr;
    bool keepRoles = false;
    bool includeAdmins = false;
    // Without a value each node keeps its own flag; true or false overrides it on every node that
    // stays.
    std::optional<bool> expanded;
};

// Declared ahead because the list and the node function call each other, one level of depth per
// round.
QList<UserHierarchyNode> shapedSearchUserNodes(const QList<UserHierarchyNode>& nodes, const SearchUserShaping& how,
                                               int depth);

// What one node leaves: itself with its shaped children, or (left out) those children. Taking
// nodes out commutes, so one pass takes out both kinds.
QList<UserHierarchyNode> shapedSearchUserNode(const UserHierarchyNode& node, const SearchUserShaping& how, int depth) {
    // The children are shaped first, since they are needed whether the node stays or goes. With A
    // > [B > [C, D], E] and B left out, B hands back [C, D] and A ends up with [C, D, E], in the
    // old order.
    QList<UserHierarchyNode> children = shapedSearchUserNodes(node.children, how, depth + 1);
    if ((how.session && how.session->matches(node.user)) ||
        (how.keepRoles && !keepsSearchUserRole(node.user, how.includeAdmins)))
        return children;
    UserHierarchyNode copy = node;
    copy.children = std::move(children);
    if (how.expanded)
        copy.isExpanded = *how.expanded;
    return QList<UserHierarchyNode>{std::move(copy)};
}

// The nodes shaped in one pass, side by side on the pool's threads for a long list and for the
// lists near the top (a broker's masters, or the branches below an administrator's own node),
// each task shaping only its own branch.
QList<UserHierarchyNode> shapedSearchUserNodes(const QList<UserHierarchyNode>& nodes, const SearchUserShaping& how,
                                               int depth) {
    // At depth 0 and 1 a list of 8 nodes is already split over the pool; from depth 2 on it takes
    // kSideBySideNodes. Few nodes near the top can each carry a large branch, while splitting
    // every short list further down would cost more than it gains.
    constexpr qsizetype kSideBySideNearTop = 8;
    constexpr int kNearTop = 2;
    const auto one = [&how, depth](const UserHierarchyNode& node) { return shapedSearchUserNode(node, how, depth); };
    QList<UserHierarchyNode> out;
    if (nodes.size() >= kSideBySideNodes || (depth < kNearTop && nodes.size() >= kSideBySideNearTop)) {
        const QList<QList<UserHierarchyNode>> parts = mappedSideBySide(nodes, one);
        // Only a first guess at the size: a node left out may leave no node or many in its place.
        // The parts are appended in the order of `nodes`, so the result matches that of the plain
        // loop below.
        out.reserve(nodes.size());
        for (const QList<UserHierarchyNode>& part : parts)
            out.append(part);
        return out;
    }
    out.reserve(nodes.size());
    for (const UserHierarchyNode& node : nodes)
        out.append(one(node));
    return out;
}

// The rebuilt list when some node of it (at any depth) has `userId`; none when nothing matched,
// so the caller keeps its list shared.
std::optional<QList<UserHierarchyNode>> toggledSearchUserNodes(const QList<UserHierarchyNode>& nodes,
                                                               const QString& userId) {
    // Copies on write along the changed path only. The list is taken over at the first change and
    // its [i] detaches it, while untouched siblings go on sharing their child lists. `node` refers
    // to `nodes`, not to `out`, so it stays valid through the detach.
    std::optional<QList<UserHierarchyNode>> out;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const UserHierarchyNode& node = nodes[i];
        const bool flips = node.user.id == userId;
        std::optional<QList<UserHierarchyNode>> children;
        // The branch below a node that flips is not searched, but its siblings still are, so the
        // same id in two branches flips in both.
        if (!flips)
            children = toggledSearchUserNodes(node.children, userId);
        if (!flips && !children)
            continue;
        if (!out)
            out = nodes;
        UserHierarchyNode& changed = (*out)[i];
        if (flips)
            changed.isExpanded = !node.isExpanded;
        else
            changed.children = std::move(*children);
    }
    return out;
}

// The keys of the opened rows of `nodes`, down the opened branches only.
void collectExpandedSearchUserNodes(const QList<UserHierarchyNode>& nodes, QSet<QString>& out) {
    // A row left open under a closed parent is not collected: with A closed and B open below it,
    // neither key is noted and B comes back closed after a reload.
    for (const UserHierarchyNode& node : nodes)
        if (node.isExpanded && !node.children.isEmpty()) {
            out.insert(searchUserNodeKey(node));
            collectExpandedSearchUserNodes(node.children, out);
        }
}

// Opens the rows of `nodes` whose keys are in `opened`, down the branches it opens.
void reopenSearchUserNodes(QList<UserHierarchyNode>& nodes, const QSet<QString>& opened) {
    // Nodes are matched by key and not by position, so rows stay open when a reload adds, drops or
    // moves users. A row whose parent is not opened again is not reached.
    for (UserHierarchyNode& node : nodes)
        if (!node.children.isEmpty() && opened.contains(searchUserNodeKey(node))) {
            node.isExpanded = true;
            reopenSearchUserNodes(node.children, opened);
        }
}

} // namespace

// Compares order, values and expansion at every depth. Two lists that share one buffer are equal
// without a walk, which is what makes comparing states cheap when only a flag beside the trees has
// changed; code that copies lists without need loses this.
bool sameUserHierarchyNodes(const QList<UserHierarchyNode>& a, const QList<UserHierarchyNode>& b) {
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const UserHierarchyNode& x = a[i];
        const UserHierarchyNode& y = b[i];
        if (x.isExpanded != y.isExpanded || x.plSharePct != y.plSharePct || x.upperPlSharePct != y.upperPlSharePct ||
            x.brokerageSharePct != y.brokerageSharePct || !(x.user == y.user) ||
            !sameUserHierarchyNodes(x.children, y.children))
            return false;
    }
    return true;
}

// The two trees come last, so a difference in a plain field is found before any node is compared.
// A field added to the state belongs here too, or a change of it alone would compare as equal.
bool SearchUserState::operator==(const SearchUserState& o) const {
    return status == o.status && errorMessage == o.errorMessage && apiCounts == o.apiCounts &&
           searchQuery == o.searchQuery && isSearching == o.isSearching && isRefreshing == o.isRefreshing &&
           rootUserName == o.rootUserName && excludeSessionUser == o.excludeSessionUser &&
           masterClientOnly == o.masterClientOnly && includeAdmins == o.includeAdmins &&
           statusFilter == o.statusFilter && expandAll == o.expandAll && sameUserHierarchyNodes(nodes, o.nodes) &&
           sameUserHierarchyNodes(hierarchyNodes, o.hierarchyNodes);
}

// `cache` and `scope` may be null: loads then go to the server each time, and no signed-in user is
// left out. `getHierarchy` is called without a test and must be set.
SearchUserBloc::SearchUserBloc(std::shared_ptr<GetUserHierarchy> getHierarchy,
                               std::shared_ptr<UserHierarchyOfflineCache> cache,
                               std::shared_ptr<const SessionUserScope> scope, QObject* parent)
    : Bloc(SearchUserState{}, parent), m_getHierarchy(std::move(getHierarchy)), m_cache(std::move(cache)),
      m_scope(std::move(scope)), m_requests(this) {
    on<LoadUserHierarchyEvent>(
        [this](LoadUserHierarchyEvent e, Emitter<SearchUserState> emit) { return onLoad(std::move(e), emit); });
    on<SearchUserQueryEvent>(
        [this](SearchUserQueryEvent e, Emitter<SearchUserState> emit) { return onQuery(std::move(e), emit); });
    on<FilterUserHierarchyStatusEvent>([this](FilterUserHierarchyStatusEvent e, Emitter<SearchUserState> emit) {
        return onStatus(std::move(e), emit);
    });
    on<ToggleNodeExpansionEvent>(
        [this](ToggleNodeExpansionEvent e, Emitter<SearchUserState> emit) { onToggle(e, emit); });
}

// Asks again for what is on show, with the same root, display flags, status filter and search.
// With no tree loaded it sends a plain load without root or filter. A closed bloc is left alone,
// as it can take no more events.
void SearchUserBloc::reload() {
    if (isClosed())
        return;
    if (const SearchUserState* s = loaded()) {
        add(LoadUserHierarchyEvent{s->rootUserName, s->excludeSessionUser, s->masterClientOnly, s->includeAdmins, true,
                                   s->statusFilter, false, s->searchQuery, true});
        return;
    }
    add(LoadUserHierarchyEvent{std::nullopt, false, false, false, true, QString(), false});
}

void SearchUserBloc::followWrites(const UserWrites& writes) {
    // Before a tree is shown there is none to keep current: the load under way reads its own.
    writes.watch(this, [this] {
        if (loaded())
            reload();
    });
}

// Folds the spellings of a status into "active", "inactive" or nothing, where nothing means both.
// " In-Active " gives "inactive" and "all" gives an empty string. Its own results pass through
// unchanged, so fetch() may apply it a second time.
QString SearchUserBloc::normalizeStatus(const QString& status) {
    const QString s = status.trimmed().toLower();
    if (s == QLatin1String("active"))
        return s;
    if (s == QLatin1String("inactive") || s == QLatin1String("in-active") || s == QLatin1String("in_active"))
        return QStringLiteral("inactive");
    return {};
}

// The flags of the tree on show, for events that carry none of their own; the defaults when no
// tree is loaded.
SearchUserDisplayFlags SearchUserBloc::carriedFlags() const {
    const SearchUserState* s = loaded();
    if (!s)
        return {};
    return {s->excludeSessionUser, s->masterClientOnly, s->includeAdmins, s->expandAll};
}

QCoro::Task<> SearchUserBloc::onLoad(LoadUserHierarchyEvent event, Emitter<SearchUserState> emit) {
    // An empty status keeps the filter of the tree on show. A text that normalizeStatus() does not
    // know, such as "all", is not empty here and so clears the filter.
    QString status = event.status;
    if (status.isEmpty() && loaded())
        status = loaded()->statusFilter;
    Fetch f;
    f.flags = {event.excludeSessionUser, event.masterClientOnly, event.includeAdmins, event.expandAll};
    // Has emitTree() build a new state from this event instead of changing the one on show, and
    // lets fetch() emit the loading state when there is no tree yet.
    f.freshLoad = true;
    f.status = normalizeStatus(status);
    f.rootUserName = event.rootUserName;
    f.forceRefresh = event.forceRefresh;
    f.searchText = event.searchText.trimmed();
    f.keepExpanded = event.keepExpanded;
    co_await fetch(std::move(f), emit);
}

QCoro::Task<> SearchUserBloc::onQuery(SearchUserQueryEvent event, Emitter<SearchUserState> emit) {
    const QString query = event.query.trimmed();
    const SearchUserState* current = loaded();
    // Copied before any emit, as is the status below, so nothing after an emit has to read through
    // `current`.
    const std::optional<QString> root = current ? current->rootUserName : std::nullopt;
    Fetch f;
    f.flags = carriedFlags();
    f.status = current ? current->statusFilter : QString();
    if (!query.isEmpty() && !isBlankName(root) && current && !current->hierarchyNodes.isEmpty()) {
        // The held subtree is filtered here; an older server reply must not replace it.
        m_requests.begin();
        SearchUserState next = *current;
        // Filters the held subtree and not the rows on show, so a query made shorter brings rows
        // back: "ab" and then "a" widens the list again.
        next.nodes = withExpansion(filterSearchUserNodes(current->hierarchyNodes, query), true);
        next.searchQuery = query;
        next.isSearching = false;
        next.isRefreshing = false;
        emit(std::move(next));
        co_return;
    }
    if (current) {
        SearchUserState next = *current;
        next.searchQuery = query;
        next.isSearching = true;
        emit(std::move(next));
    }
    f.searchText = query;
    // A search is never answered from the cache, so it needs no forced refresh. An empty query
    // goes back to the tree below the root and would be answered from the cache without one; the
    // refresh also makes fetch() turn isSearching into isRefreshing.
    if (!query.isEmpty()) {
        f.preserveRootUserName = root;
    } else {
        f.rootUserName = root;
        f.forceRefresh = true;
    }
    co_await fetch(std::move(f), emit);
}

// Keeps the root and the search text and changes only the status. The new filter is emitted before
// the request starts, so the state already names it while the old rows are still on show.
QCoro::Task<> SearchUserBloc::onStatus(FilterUserHierarchyStatusEvent event, Emitter<SearchUserState> emit) {
    const QString status = normalizeStatus(event.status);
    const SearchUserState* current = loaded();
    Fetch f;
    f.flags = carriedFlags();
    f.searchText = current ? current->searchQuery : QString();
    f.status = status;
    f.rootUserName = current ? current->rootUserName : std::nullopt;
    f.forceRefresh = true;
    if (current) {
        SearchUserState next = *current;
        next.statusFilter = status;
        next.isSearching = true;
        emit(std::move(next));
    }
    co_await fetch(std::move(f), emit);
}

// Takes no ticket, so a load under way goes on and will replace these rows. Only `nodes` changes;
// hierarchyNodes keeps its own flags.
void SearchUserBloc::onToggle(const ToggleNodeExpansionEvent& event, Emitter<SearchUserState> emit) {
    const SearchUserState* current = loaded();
    if (!current)
        return;
    SearchUserState next = *current;
    next.nodes = toggleSearchUserNode(current->nodes, event.userId);
    emit(std::move(next));
}

// Called when a superseded fetch ends, after its count was taken off. A query answered from the
// held subtree takes a ticket but is not counted, so an older fetch that ends after it finds zero
// here and settles the flags itself.
void SearchUserBloc::settleStale(const Emitter<SearchUserState>& emit) {
    // Only the newest request shows its tree; once none is left running, the busy flags that
    // a superseded one raised must not stay up.
    if (m_inFlight > 0)
        return;
    emit.update([](SearchUserState s) {
        if (s.status == LoadStatus::loaded) {
            s.isSearching = false;
            s.isRefreshing = false;
        }
        return s;
    });
}

// Shows the cached tree if there is one. Only `none` lets fetch() go on to its next step; the
// other three outcomes end it there, `gone` without touching the bloc again.
QCoro::Task<SearchUserBloc::CachedTree> SearchUserBloc::showCached(Fetch fetch, RequestTicket ticket,
                                                                   Emitter<SearchUserState> emit) {
    auto reading = m_cache->load();
    std::optional<UserHierarchyTreeResult> cached = co_await reading;
    // Runs on every way out, so a tree that was read for a load no longer wanted is also let go of
    // away from this thread.
    auto letCachedGo = qScopeGuard([&cached] { letGoOffThread(std::exchange(cached, std::nullopt)); });
    if (!emit.isActive())
        co_return CachedTree::gone;
    if (!ticket.isCurrent())
        co_return CachedTree::stale;
    if (!cached)
        co_return CachedTree::none;
    // Passed as not fresh, so when a tree is on show its state is updated in place rather than
    // built anew.
    auto emitting = emitTree(fetch, false, std::move(*cached), emit, ticket);
    switch (co_await emitting) {
    case TreeShown::gone:
        co_return CachedTree::gone;
    case TreeShown::stale:
        co_return CachedTree::stale;
    case TreeShown::shown:
        break;
    }
    co_return CachedTree::shown;
}

// Goes through the sources in order: the cache unless a refresh is forced, the server, then the
// cache again if the server failed, and last an error or the tree already held. Each way out calls
// `finish` once, except when the emitter is no longer active, as `finish` touches members.
QCoro::Task<> SearchUserBloc::fetch(Fetch f, Emitter<SearchUserState> emit) {
    f.status = normalizeStatus(f.status);
    // Only the tree of all users goes into or comes out of the cache; a searched or filtered one
    // saved there would later be shown as the whole. The root and the flags do not count, because
    // they are applied after loading.
    const bool eligible = f.searchText.isEmpty() && f.status.isEmpty();
    const RequestTicket ticket = m_requests.begin();
    ++m_inFlight;
    const auto finish = [this, &emit](bool stale) {
        --m_inFlight;
        if (stale)
            settleStale(emit);
    };

    // A cached tree that is shown ends the fetch: no request follows it.
    if (eligible && !f.forceRefresh && m_cache) {
        auto reading = showCached(f, ticket, emit);
        const CachedTree cached = co_await reading;
        if (cached == CachedTree::gone) // lives: gone once the holder or its load has ended
            co_return;
        if (cached != CachedTree::none) {
            finish(cached == CachedTree::stale);
            co_return;
        }
    }

    // The loading state replaces everything, so it is used only when there is nothing to keep. A
    // forced refresh leaves the old tree on show under isRefreshing.
    if (f.freshLoad && !loaded()) {
        emit(SearchUserState{.status = LoadStatus::loading});
    } else if (f.forceRefresh && loaded()) {
        SearchUserState next = *loaded();
        next.isRefreshing = true;
        next.isSearching = false;
        emit(std::move(next));
    }

    // Holds a place until one of the two branches below assigns the reply; this failure itself is
    // never shown.
    Result<UserHierarchyTreeResult> result = Failure(FailureKind::unknown, QString());
    // A tree not shown (the dialog closed, or a newer load began while it came) is let go of on
    // a worker: a broker's holds 100,000 users.
    auto letResultGo = qScopeGuard([&result] {
        if (result.isOk())
            letGoOffThread(std::exchange(result, Failure(FailureKind::unknown, QString())));
    });
    // One status takes a single request. Without a status both are fetched and merged into one
    // tree.
    if (!f.status.isEmpty()) {
        auto request = (*m_getHierarchy)(GetUserHierarchyParams{f.searchText, f.status});
        result = co_await request;
    } else {
        auto request = loadActiveAndInactive(f.searchText);
        result = co_await request;
    }
    if (!emit.isActive())
        co_return;
    if (!ticket.isCurrent()) {
        finish(true);
        co_return;
    }

    if (result.isOk()) {
        // Saved as it came, before any shaping, so the same entry serves other roots and flags. It
        // has to come before emitTree(), which takes the tree out of `result`. The save is a wait
        // too, so emitter and ticket are checked again after it.
        if (eligible && m_cache) {
            auto saving = m_cache->save(result.value());
            co_await saving;
            if (!emit.isActive())
                co_return;
            if (!ticket.isCurrent()) {
                finish(true);
                co_return;
            }
        }
        auto emitting = emitTree(f, f.freshLoad, std::move(result).value(), emit, ticket);
        if (const TreeShown shown = co_await emitting; shown != TreeShown::gone)
            finish(shown == TreeShown::stale);
        co_return;
    }

    // The server failed, so a cached tree is shown even if a refresh was forced, and the error
    // message is then not emitted.
    if (eligible && m_cache) {
        auto reading = showCached(f, ticket, emit);
        const CachedTree cached = co_await reading;
        if (cached == CachedTree::gone)
            co_return;
        if (cached != CachedTree::none) {
            finish(cached == CachedTree::stale);
            co_return;
        }
    }
    // With a tree loaded, a failure only lowers the busy flags. If neither search nor status was
    // asked for, the held whole tree is put back and both filters are cleared, so the rows and the
    // filters shown agree.
    if (const SearchUserState* current = loaded()) {
        SearchUserState next = *current;
        if (f.searchText.isEmpty() && f.status.isEmpty() && !current->hierarchyNodes.isEmpty()) {
            next.nodes = current->hierarchyNodes;
            next.searchQuery.clear();
            next.statusFilter.clear();
        }
        next.isRefreshing = false;
        next.isSearching = false;
        emit(std::move(next));
    } else {
        emit(SearchUserState{.status = LoadStatus::failure, .errorMessage = result.failure().message()});
    }
    finish(false);
}

// Works on its own copy of the m_getHierarchy pointer, so the use case stays alive until both
// requests are done, even if the bloc goes first.
QCoro::Task<Result<UserHierarchyTreeResult>> SearchUserBloc::loadActiveAndInactive(QString searchText) {
    // Both requests start before either is awaited, so they run at the same time.
    std::shared_ptr<GetUserHierarchy> get = m_getHierarchy;
    auto active = (*get)(GetUserHierarchyParams{searchText, QStringLiteral("active")});
    auto inactive = (*get)(GetUserHierarchyParams{searchText, QStringLiteral("inactive")});
    // Both are awaited before either is tested, so no request is left running behind an early
    // return. If both fail, the failure of the active one is returned.
    Result<UserHierarchyTreeResult> a = co_await active;
    Result<UserHierarchyTreeResult> b = co_await inactive;
    if (a.isFailure())
        co_return a.failure();
    if (b.isFailure())
        co_return b.failure();
    // Merged on a worker: a broker's two trees hold 100,000 users between them.
    auto merging = QtConcurrent::run(workerPool(), [a = std::move(a).value(), b = std::move(b).value()] {
        return mergeSearchUserHierarchies(a, b);
    });
    auto merged = qCoro(merging).waitForFinished();
    co_await merged;
    // Taken out of the future: a copy left there would be the tree's last owner, let go of on
    // this thread when the future's watcher goes (100 ms at that size).
    co_return merging.takeResult();
}

// Shapes the tree on a worker and emits it unless the bloc has gone or a newer request has begun.
// `f`, `emit` and `ticket` are references used after a wait, so the caller must keep them in its
// own frame until this has finished.
QCoro::Task<SearchUserBloc::TreeShown> SearchUserBloc::emitTree(const Fetch& f, bool freshLoad,
                                                                UserHierarchyTreeResult tree,
                                                                const Emitter<SearchUserState>& emit,
                                                                const RequestTicket& ticket) {
    const std::optional<QString> displayRoot = f.rootUserName ? f.rootUserName : f.preserveRootUserName;
    // The session is read here, once; the worker gets plain values (and lets go of the tree).
    std::optional<SessionUserMatch> session;
    // Without a scope no match is made, and the shaping then leaves nobody out for being signed
    // in.
    if (f.flags.excludeSessionUser && m_scope)
        session = m_scope->sessionMatch();
    // Search results come fully opened so that hits deep in the tree can be seen. Otherwise the
    // shaping closes every node, and only the keys in `opened` open rows again.
    const bool expanded = f.flags.expandAll || !f.searchText.isEmpty();
    // A tree read again after a save keeps the rows a person opened open (only the opened
    // branches are walked here: the rows shown).
    QSet<QString> opened;
    if (f.keepExpanded && !expanded)
        if (const SearchUserState* shown = loaded())
            collectExpandedSearchUserNodes(shown->nodes, opened);
    // Only the roots move to the worker; tree.counts stays behind and is read below. The session
    // pointer is taken from the lambda's own copy, which lives as long as the shaping does.
    auto shaping = QtConcurrent::run(workerPool(), [roots = std::move(tree.roots), displayRoot, flags = f.flags,
                                                    session, expanded, opened = std::move(opened)] {
        QList<UserHierarchyNode> out =
            shapeSearchUserNodes(roots, displayRoot, flags, session ? &*session : nullptr, expanded);
        if (!opened.isEmpty())
            reopenSearchUserNodes(out, opened);
        return out;
    });
    auto shapedNow = qCoro(shaping).waitForFinished();
    co_await shapedNow;
    // `nodes` and hierarchyNodes may both share this one list, so a whole tree is held once until
    // a toggle detaches part of it.
    QList<UserHierarchyNode> shaped = shaping.takeResult();
    auto letShapedGo = qScopeGuard([&shaped] { letGoOffThread(std::exchange(shaped, {})); });
    // The bloc may have gone while the worker shaped: nothing of it is read before this.
    if (!emit.isActive())
        co_return TreeShown::gone;
    if (!ticket.isCurrent())
        co_return TreeShown::stale;
    // The lists the state shown holds now (a broker's 100,000 users) are let go of on a worker
    // once the next state has taken their place, not with the state they leave.
    std::pair<QList<UserHierarchyNode>, QList<UserHierarchyNode>> was;
    if (const SearchUserState* shown = loaded())
        was = {shown->nodes, shown->hierarchyNodes};
    auto letWasGo = qScopeGuard([&was] { letGoOffThread(std::exchange(was, {})); });
    const SearchUserState* current = loaded();
    // A fresh load, or the first tree, starts from an empty state, so its busy flags begin at
    // their defaults. Any other result changes a copy of the state on show.
    if (!current || freshLoad) {
        SearchUserState next;
        next.status = LoadStatus::loaded;
        next.nodes = shaped;
        // A search's reload keeps the whole tree it searches in.
        next.hierarchyNodes = current && !f.searchText.isEmpty() ? current->hierarchyNodes : shaped;
        next.apiCounts = tree.counts;
        next.searchQuery = f.searchText;
        next.rootUserName = displayRoot;
        next.excludeSessionUser = f.flags.excludeSessionUser;
        next.masterClientOnly = f.flags.masterClientOnly;
        next.includeAdmins = f.flags.includeAdmins;
        next.expandAll = f.flags.expandAll;
        next.statusFilter = f.status;
        emit(std::move(next));
        co_return TreeShown::shown;
    }
    // A searched or filtered result replaces only the rows on show; hierarchyNodes keeps the whole
    // tree, which later queries below a root filter and a failed reload can return to.
    SearchUserState next = *current;
    next.nodes = shaped;
    if (f.searchText.isEmpty() && f.status.isEmpty())
        next.hierarchyNodes = shaped;
    next.apiCounts = tree.counts;
    next.searchQuery = f.searchText;
    next.statusFilter = f.status;
    next.isSearching = false;
    next.isRefreshing = false;
    next.rootUserName =
        f.preserveRootUserName ? f.preserveRootUserName : (f.rootUserName ? f.rootUserName : current->rootUserName);
    next.excludeSessionUser = f.flags.excludeSessionUser;
    next.masterClientOnly = f.flags.masterClientOnly;
    next.includeAdmins = f.flags.includeAdmins;
    next.expandAll = f.flags.expandAll;
    emit(std::move(next));
    co_return TreeShown::shown;
}

// Identifies a user across two trees or two loads. An id of " 42 " gives "id:42"; without an id,
// "Bob " gives "name:bob". The prefixes keep a user named "42" apart from the one whose id is 42.
QString searchUserNodeKey(const UserHierarchyNode& node) {
    const QString id = node.user.id.trimmed();
    if (!id.isEmpty())
        return QStringLiteral("id:") + id;
    return QStringLiteral("name:") + node.user.userName.trimmed().toLower();
}

// Each count is the larger of the two and not their sum: 5 and 3 give 5. They are picked one by
// one, so they may come from different trees.
UserHierarchyTreeResult mergeSearchUserHierarchies(const UserHierarchyTreeResult& active,
                                                   const UserHierarchyTreeResult& inactive) {
    UserHierarchyTreeResult out;
    out.roots = mergeSearchUserNodes(active.roots, inactive.roots);
    out.counts.adminCount = std::max(active.counts.adminCount, inactive.counts.adminCount);
    out.counts.clientCount = std::max(active.counts.clientCount, inactive.counts.clientCount);
    out.counts.rootMasterCount = std::max(active.counts.rootMasterCount, inactive.counts.rootMasterCount);
    out.counts.subMasterCount = std::max(active.counts.subMasterCount, inactive.counts.subMasterCount);
    return out;
}

// Joins two lists level by level, with the active node's own data winning where a key is in both.
// Active A > [B] with inactive A > [C] and D gives A > [B, C] and then D, where C and D go through
// the inactive marking.
QList<UserHierarchyNode> mergeSearchUserNodes(const QList<UserHierarchyNode>& active,
                                              const QList<UserHierarchyNode>& inactive) {
    if (inactive.isEmpty())
        return active; // shared: nothing of this level changes
    QHash<QString, qsizetype> inactiveByKey;
    inactiveByKey.reserve(inactive.size());
    for (qsizetype i = 0; i < inactive.size(); ++i)
        inactiveByKey.insert(searchUserNodeKey(inactive[i]), i); // a later key replaces an earlier one
    QSet<QString> seen;
    seen.reserve(active.size());
    QList<UserHierarchyNode> out;
    out.reserve(active.size() + inactive.size());
    for (const UserHierarchyNode& node : active) {
        const QString key = searchUserNodeKey(node);
        seen.insert(key);
        UserHierarchyNode merged = node;
        const auto match = inactiveByKey.constFind(key);
        if (match != inactiveByKey.constEnd())
            merged.children = mergeSearchUserNodes(node.children, inactive[*match].children);
        out.append(std::move(merged));
    }
    // Users found only in the inactive list follow the active ones, in their own order. An empty
    // `active` ends up here with every node, so they are marked as well.
    for (const UserHierarchyNode& node : inactive) {
        if (!seen.contains(searchUserNodeKey(node)))
            out.append(markSearchUserInactiveTree(node));
    }
    return out;
}

// Keeps a node when its user name or name contains the query, or when something below it does. A
// hit does not keep its children: in A > [bob > [carl]], "bob" leaves A > [bob]. A blank query
// returns the list as it is, flags included.
QList<UserHierarchyNode> filterSearchUserNodes(const QList<UserHierarchyNode>& nodes, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return nodes;
    QList<UserHierarchyNode> out;
    for (const UserHierarchyNode& node : nodes) {
        QList<UserHierarchyNode> children = filterSearchUserNodes(node.children, q);
        const bool hit =
            node.user.userName.contains(q, Qt::CaseInsensitive) || node.user.name.contains(q, Qt::CaseInsensitive);
        if (!hit && children.isEmpty())
            continue;
        UserHierarchyNode copy = node;
        copy.children = std::move(children);
        copy.isExpanded = true;
        out.append(std::move(copy));
    }
    return out;
}

// An unknown id returns the same shared list, which sameUserHierarchyNodes() then finds equal
// without a walk.
QList<UserHierarchyNode> toggleSearchUserNode(const QList<UserHierarchyNode>& nodes, const QString& userId) {
    std::optional<QList<UserHierarchyNode>> changed = toggledSearchUserNodes(nodes, userId);
    return changed ? std::move(*changed) : nodes;
}

// Cuts the tree down to the root asked for, then applies the flags. A root that is not found gives
// an empty list and not the whole tree. The root itself can be left out too: if it is the
// signed-in user, its children become the top level.
QList<UserHierarchyNode> shapeSearchUserNodes(const QList<UserHierarchyNode>& roots,
                                              const std::optional<QString>& rootUserName,
                                              const SearchUserDisplayFlags& flags, const SessionUserMatch* session,
                                              std::optional<bool> expanded) {
    QList<UserHierarchyNode> nodes = roots;
    if (!isBlankName(rootUserName)) {
        const UserHierarchyNode* found = findSearchUserRoot(roots, rootUserName->trimmed().toLower());
        nodes = found ? QList<UserHierarchyNode>{*found} : QList<UserHierarchyNode>{};
    }
    SearchUserShaping how;
    how.session = flags.excludeSessionUser ? session : nullptr;
    how.keepRoles = flags.masterClientOnly;
    how.includeAdmins = flags.includeAdmins;
    how.expanded = expanded;
    if (!how.session && !how.keepRoles && !how.expanded)
        return nodes; // nothing changes: the tree stays shared
    // Depth counts from the chosen root, so its direct children are at depth 1 and still fall
    // under the lower limit for working side by side.
    return shapedSearchUserNodes(nodes, how, 0);
}

} // namespace brakenvale
