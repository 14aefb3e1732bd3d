#pragma once

#include "core/errors/result.h"
#include "core/state/request_generation.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class AppDropdown;

// The "Username" picker of the market watch's filter bar: the masters and clients below the
// signed-in user. Choosing a name filters the market watch to that user and opens the user's
// details where a details dialog is offered; "All" clears the filter.
class MarketWatchUserDropdown : public QWidget {
    Q_OBJECT
public:
    struct Context {
        // The hierarchy tree (empty search, empty status).
        std::function<QCoro::Task<Result<UserHierarchyTreeResult>>()> loadHierarchy;
        // The signed-in user, who is never offered, read once for each load of the tree.
        std::function<SessionUserMatch()> signedInUser;
        // The market watch's user filter; none clears it.
        std::function<void(std::optional<QString>)> filterByUser;
        // Opens the user's details; `reload` reloads the names after an update or edit made there.
        std::function<void(QWidget* context, const User& user, std::function<void()> reload)> openUserDetails{};
    };

    MarketWatchUserDropdown(Context context, std::optional<QString> selectedUser, QWidget* parent = nullptr);
    ~MarketWatchUserDropdown() override;

    // The filter of the market watch state, shown as the value.
    void setSelectedUser(std::optional<QString> selectedUser);
    // (Re)loads the names; with overlapping loads the newest one is shown.
    QCoro::Task<> loadUsers();
    void onUserSelected(const QString& name);

    const QStringList& userNames() const { return m_names; }
    bool isLoading() const { return m_loading; }
    AppDropdown* dropdown() const { return m_dropdown; }

    // The masters and clients of the tree, depth first, each node before its children: the
    // signed-in user skipped, names compared trimmed and lower-cased (the first wins), the
    // children of skipped users still visited.
    static QList<User> flattenMasterAndClientUsers(const QList<UserHierarchyNode>& roots,
                                                   const SessionUserMatch& signedInUser);
    // The picker's names from the tree: the flattened users' names sorted without regard to case,
    // and each user by its name and its lower-cased name. Plain values, made on a worker.
    struct Names {
        QStringList names{};
        QHash<QString, User> usersByName{};
    };
    static Names namesOf(const QList<UserHierarchyNode>& roots, const SessionUserMatch& signedInUser);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyNames(Names names);
    static void letGoOfNames(Names names);
    void rebuildDropdown();

    Context m_context;
    std::optional<QString> m_selectedUser;
    QStringList m_names;
    QHash<QString, User> m_usersByName;
    bool m_loading = false;
    bool m_firstShown = false;
    AppDropdown* m_dropdown = nullptr;
    RequestGeneration m_requests{this};
};

} // namespace brakenvale
