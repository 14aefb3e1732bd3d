#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/domain/user_hierarchy_offline_cache.h"
#include "features/users/domain/user_writes.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

struct LoadUserHierarchyEvent {
    std::optional<QString> rootUserName{};
    bool excludeSessionUser = false;
    bool masterClientOnly = false;
    bool includeAdmins = false;
    bool forceRefresh = false;
    QString status{};
    bool expandAll = false;
    QString searchText{}; // a reload keeps the search in force
    bool keepExpanded = false; // a reload keeps the rows opened open
};
struct ToggleNodeExpansionEvent {
    QString userId{};
};
struct SearchUserQueryEvent {
    QString query{};
};
struct FilterUserHierarchyStatusEvent {
    QString status{};
};

// Node lists by value; a list shared with the other side is equal at once, so comparing a
// state after a toggle walks only the branch that changed.
bool sameUserHierarchyNodes(const QList<UserHierarchyNode>& a, const QList<UserHierarchyNode>& b);

struct SearchUserState {
    LoadStatus status = LoadStatus::initial;
    QList<UserHierarchyNode> nodes{};          // what is shown
    QList<UserHierarchyNode> hierarchyNodes{}; // the tree of the last load without a query or status
    UserHierarchyApiCounts apiCounts{};
    QString searchQuery{};
    bool isSearching = false;
    bool isRefreshing = false;
    std::optional<QString> rootUserName{};
    bool excludeSessionUser = false;
    bool masterClientOnly = false;
    bool includeAdmins = false;
    QString statusFilter{}; // "active", "inactive" or empty (all)
    bool expandAll = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const SearchUserState& o) const;
};

// The display flags that travel with every fetch and stay in the loaded state.
struct SearchUserDisplayFlags {
    bool excludeSessionUser = false;
    bool masterClientOnly = false;
    bool includeAdmins = false;
    bool expandAll = false;
};

// The tree behind the Search User dialog and the hierarchy view of one user: loads it (both
// trees merged when no status is chosen), reads and writes the owner's cached copy when neither
// a search text nor a status is in force, shapes it for display and keeps expansion, search
// text and status. Replies to a fetch that a newer one superseded never replace the tree.
class SearchUserBloc final : public Bloc<SearchUserState, LoadUserHierarchyEvent, ToggleNodeExpansionEvent,
                                         SearchUserQueryEvent, FilterUserHierarchyStatusEvent> {
    Q_OBJECT
public:
    SearchUserBloc(std::shared_ptr<GetUserHierarchy> getHierarchy, std::shared_ptr<UserHierarchyOfflineCache> cache,
                   std::shared_ptr<const SessionUserScope> scope, QObject* parent = nullptr);

    // Trimmed and lower-cased: "active"; "inactive", "in-active", "in_active" give "inactive";
    // anything else the empty text (all).
    static QString normalizeStatus(const QString& status);

    const SearchUserState* loaded() const { return state().status == LoadStatus::loaded ? &state() : nullptr; }
    // Reads the tree again from the server, keeping the root, flags, search text and status of
    // the one shown (a first load's defaults before any); nothing once closed.
    void reload();
    // Reads the tree again after every write of `writes` while the bloc lives: a user saved or
    // created from whichever screen shows here as it now is.
    void followWrites(const UserWrites& writes);

private:
    struct Fetch {
        SearchUserDisplayFlags flags{};
        QString searchText{};
        bool freshLoad = false;
        QString status{};
        bool forceRefresh = false;
        std::optional<QString> rootUserName{};
        std::optional<QString> preserveRootUserName{};
        bool keepExpanded = false;
    };

    QCoro::Task<> onLoad(LoadUserHierarchyEvent event, Emitter<SearchUserState> emit);
    QCoro::Task<> onQuery(SearchUserQueryEvent event, Emitter<SearchUserState> emit);
    QCoro::Task<> onStatus(FilterUserHierarchyStatusEvent event, Emitter<SearchUserState> emit);
    void onToggle(const ToggleNodeExpansionEvent& event, Emitter<SearchUserState> emit);

    QCoro::Task<> fetch(Fetch fetch, Emitter<SearchUserState> emit);
    QCoro::Task<Result<UserHierarchyTreeResult>> loadActiveAndInactive(QString searchText);
    // What became of a tree handed to `emitTree`: shown, or not shown because a newer load began
    // meanwhile (stale) or the bloc went.
    enum class TreeShown { shown, stale, gone };
    // Shapes the tree on a worker (a broker's holds 100,000 users) and shows it while `ticket`
    // is still the newest load.
    QCoro::Task<TreeShown> emitTree(const Fetch& fetch, bool freshLoad, UserHierarchyTreeResult tree,
                                    const Emitter<SearchUserState>& emit, const RequestTicket& ticket);
    // What a read of the offline tree came to: the bloc gone, a newer request begun, the tree
    // shown, or nothing kept.
    enum class CachedTree { gone, stale, shown, none };
    QCoro::Task<CachedTree> showCached(Fetch fetch, RequestTicket ticket, Emitter<SearchUserState> emit);
    void settleStale(const Emitter<SearchUserState>& emit);
    SearchUserDisplayFlags carriedFlags() const;

    std::shared_ptr<GetUserHierarchy> m_getHierarchy;
    std::shared_ptr<UserHierarchyOfflineCache> m_cache;
    std::shared_ptr<const SessionUserScope> m_scope;
    RequestGeneration m_requests;
    int m_inFlight = 0;
};

// The identity of a node among its siblings in the merge: "id:<trimmed id>", else
// "name:<trimmed, lower-case user name>".
QString searchUserNodeKey(const UserHierarchyNode& node);

// The active and the inactive tree as one: users of both listed once as active with their
// children merged; users only inactive appended after them, marked "In-Active" with all their
// descendants. Each count is the larger of the two, not their sum.
UserHierarchyTreeResult mergeSearchUserHierarchies(const UserHierarchyTreeResult& active,
                                                   const UserHierarchyTreeResult& inactive);
QList<UserHierarchyNode> mergeSearchUserNodes(const QList<UserHierarchyNode>& active,
                                              const QList<UserHierarchyNode>& inactive);

// The nodes whose user name or name contains `query` (trimmed, any case), with the ancestors
// that lead to them, every kept node expanded; an empty query keeps the nodes as they are.
QList<UserHierarchyNode> filterSearchUserNodes(const QList<UserHierarchyNode>& nodes, const QString& query);

// Every node with the user id `userId` flips its expansion. Subtrees without that id are
// shared with the input, not copied.
QList<UserHierarchyNode> toggleSearchUserNode(const QList<UserHierarchyNode>& nodes, const QString& userId);

// Display shaping: a chosen subtree (the first depth-first node of that user name), the
// signed-in user taken out (its children in its place), only masters and clients (and
// administrators with `includeAdmins`) kept, their children lifted otherwise; with `expanded`,
// every node's expansion set to it. One pass, side by side on the pool's threads near the top of
// the tree and for long lists.
QList<UserHierarchyNode> shapeSearchUserNodes(const QList<UserHierarchyNode>& roots,
                                              const std::optional<QString>& rootUserName,
                                              const SearchUserDisplayFlags& flags, const SessionUserMatch* session,
                                              std::optional<bool> expanded = std::nullopt);

} // namespace brakenvale
