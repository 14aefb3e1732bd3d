#pragma once

#include "core/di/session_scope.h"
#include "core/errors/result.h"
#include "core/state/cubit.h"
#include "core/state/request_generation.h"
#include "features/hierarchy/domain/user_filter_params.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

// A user as the filter lists offer it.
struct FilterUser {
    QString id{}; // the profile id
    QString userName{};
    QString role{}; // the role as the server spells it or as displayed ("CLIENT", "Client")
    bool operator==(const FilterUser&) const = default;
};

struct FilterUserNode {
    FilterUser user{};
    QList<FilterUserNode> children{};
};

struct ViewUserFilterState {
    QStringList usernames{};
    QHash<QString, qint64> profileIdsByUsername{};
    std::optional<QString> selectedUserName{};
    std::optional<qint64> selectedProfileId{};
    bool isLoading = false;
    bool explicitAllSelected = false;

    struct Change {
        std::optional<std::optional<QString>> selectedUserName{};
        std::optional<std::optional<qint64>> selectedProfileId{};
        std::optional<bool> isLoading{};
        std::optional<bool> explicitAllSelected{};
        bool clearSelection = false;
    };
    ViewUserFilterState copyWith(const Change& change) const;
    bool operator==(const ViewUserFilterState&) const = default;
};

// The chosen user, for the data sources that build requests with it.
class ViewUserFilterSession {
public:
    void select(qint64 profileId, const QString& userName);
    void clear();
    const std::optional<QString>& username() const { return m_username; }
    const std::optional<qint64>& profileId() const { return m_profileId; }

private:
    std::optional<QString> m_username;
    std::optional<qint64> m_profileId;
};

// The names a filter offers and their profile ids (under the name and its lower case): users
// without a name or a usable id are left out, and with `masterAndClientOnly` every other role.
struct FilterUserChoices {
    QStringList usernames{};
    QHash<QString, qint64> profileIdsByUsername{};
};
FilterUserChoices filterUserChoices(const QList<FilterUser>& users, bool masterAndClientOnly);

class ViewUserFilterRoleUtil {
public:
    static bool isMasterOrClient(const FilterUser& user);
    static bool shouldApplyMasterClientFilter(bool includeAdmins, const std::optional<QString>& userType);
};

// The one user filter of the engine: the user names the "Username" dropdowns offer, their
// profile ids and the current choice, shared by every filter bar.
class ViewUserFilterCubit : public Cubit<ViewUserFilterState> {
    Q_OBJECT
public:
    struct Sources {
        std::function<QCoro::Task<Result<QList<FilterUserNode>>>()> hierarchy;
        std::function<QCoro::Task<Result<QList<FilterUser>>>(UserFilterParams)> filteredUsers;
        std::function<bool(const FilterUser&)> isSignedInUser = [](const FilterUser&) { return false; };
        // The signed-in user as a plain predicate, read once per load so that a tree of any size
        // is flattened off the UI thread without reading the session again; when none is given,
        // `isSignedInUser` serves (it must then be safe on another thread).
        std::function<std::function<bool(const FilterUser&)>()> signedInUserSnapshot;
        std::function<QString()> environmentName = [] { return QStringLiteral("prod"); };
        // The session the loads are made in: a load whose session ended before it failed fails
        // for no one. None: every failure counts.
        SessionScopeSource* session = nullptr;
    };
    struct LoadRequest {
        std::optional<QString> userType{};
        std::optional<QString> userStatus{};
        std::optional<QString> filterType{};
        std::optional<QString> filterByRole{};
        bool includeAdmins = false;
        bool force = false;
    };

    ViewUserFilterCubit(Sources sources, ViewUserFilterSession& session, QObject* parent = nullptr);

    // The failure of a load that was still the latest when it failed; none when it listed its
    // users, had nothing to read, was superseded or its session ended.
    QCoro::Task<std::optional<Failure>> loadUsers(LoadRequest request);
    // The failure of the latest load while no later load has begun (its caller may have told no
    // one, as the sign-in's load does): a filter bar that shows the empty list says it. None
    // after a reset.
    const std::optional<Failure>& loadFailure() const { return m_failure; }
    // Loads again what the failed load asked for; none to do without a failure.
    QCoro::Task<std::optional<Failure>> retryFailedLoad();
    // Loads again what the last listing load asked for, its users having changed (one was
    // created); none to do before a first listing or after a reset.
    QCoro::Task<std::optional<Failure>> reloadListed();
    void selectUser(const std::optional<QString>& userName, std::optional<qint64> profileId = std::nullopt,
                    bool explicitAll = false);
    void reset();

    QString cacheKey(const LoadRequest& request) const;
    // The signed-in user's tree as the last hierarchy read gave it: each profile's parent (0 for
    // a root), every node counted whatever its role; empty before a read and after `reset`.
    const QHash<qint64, qint64>& treeParents() const { return m_treeParents; }
    const std::optional<QString>& lastLoadKey() const { return m_lastLoadKey; }
    // True from a `reset` until the next load begins: the list is empty because it was emptied.
    bool emptiedByReset() const { return m_emptiedByReset; }
    ViewUserFilterSession& session() { return m_session; }

private:
    void emitUsers(FilterUserChoices choices);

    Sources m_sources;
    ViewUserFilterSession& m_session;
    std::optional<QString> m_lastLoadKey;
    std::optional<LoadRequest> m_lastListed; // the request of the list shown
    QHash<qint64, qint64> m_treeParents;
    RequestGeneration m_requests;
    std::optional<Failure> m_failure;
    std::optional<LoadRequest> m_failedRequest;
    bool m_emptiedByReset = false;
};

// Clears the choice when a new screen opens (the lists stay).
void resetViewUserFilterForNewScreen(ViewUserFilterCubit* cubit);

} // namespace brakenvale
