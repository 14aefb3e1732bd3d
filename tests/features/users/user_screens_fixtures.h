#pragma once

#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_directory/presentation/search_user_bloc.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::test {

// Derives the remaining fields from the arguments, so tests can predict them: id "1" with user
// name "m1" gives the auth id "auth-1" and the display name "M1".
inline User fixtureUser(const QString& id, const QString& userName, const QString& type,
                        const QString& status = QStringLiteral("Active")) {
    User u;
    u.id = id;
    u.authId = QStringLiteral("auth-") + id;
    u.userName = userName;
    u.name = userName.toUpper();
    u.type = type;
    u.status = status;
    return u;
}

inline UserHierarchyNode fixtureNode(User user, QList<UserHierarchyNode> children = {}, bool expanded = false) {
    UserHierarchyNode n;
    n.user = std::move(user);
    n.children = std::move(children);
    n.isExpanded = expanded;
    return n;
}

// The letter put before the id keeps user names apart between the three kinds of node: id "7"
// gives "m7", "c7" or "a7". The user id itself gets no prefix, so ids must still differ within one
// tree.
inline UserHierarchyNode master(const QString& id, QList<UserHierarchyNode> children = {}, bool expanded = false) {
    return fixtureNode(fixtureUser(id, QStringLiteral("m") + id, QStringLiteral("Master")), std::move(children),
                       expanded);
}
inline UserHierarchyNode client(const QString& id, const QString& status = QStringLiteral("Active")) {
    return fixtureNode(fixtureUser(id, QStringLiteral("c") + id, QStringLiteral("Client"), status));
}
inline UserHierarchyNode admin(const QString& id, QList<UserHierarchyNode> children = {}) {
    return fixtureNode(fixtureUser(id, QStringLiteral("a") + id, QStringLiteral("Admin")), std::move(children));
}

// A reply held until the test lets it go.
class HeldReply {
public:
    // Copies share one state. That lets the coroutine wait on its own copy while the test releases
    // the one kept in a list.
    HeldReply() : m_state(std::make_shared<State>()) {}
    // Opens the gate before resuming, so a wait that begins after the release goes straight on.
    // The waiter is taken out first, which makes a second release do nothing. The coroutine runs
    // inside this call up to its next suspension, and must still exist, since the handle does not
    // own it.
    void release() {
        m_state->open = true;
        if (auto h = std::exchange(m_state->waiter, {}))
            h.resume();
    }
    bool await_ready() const noexcept { return m_state->open; }
    // There is room for one waiter, so a second coroutine waiting on the same reply would replace
    // the first; the fakes make a new HeldReply for each held call.
    void await_suspend(std::coroutine_handle<> h) noexcept { m_state->waiter = h; }
    void await_resume() const noexcept {}

private:
    struct State {
        bool open = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

// The tree read: answers from `answer`; with `hold`, every reply waits in `held` until released.
class FakeGetUserHierarchy final : public GetUserHierarchy {
public:
    // The base gets no repository. That works because the override below answers by itself and
    // does not call the base operator.
    FakeGetUserHierarchy() : GetUserHierarchy(nullptr) {}

    QCoro::Task<Result<UserHierarchyTreeResult>> operator()(GetUserHierarchyParams params) override {
        calls.append(params);
        // The answer is worked out before the wait, so replacing `answer` later leaves held calls
        // as they were. Replies can therefore be released out of order, each with the result of
        // its own request.
        Result<UserHierarchyTreeResult> reply = answer(params);
        if (hold) {
            HeldReply gate;
            held.append(gate);
            co_await gate;
        }
        co_return reply;
    }

    std::function<Result<UserHierarchyTreeResult>(const GetUserHierarchyParams&)> answer =
        [](const GetUserHierarchyParams&) { return UserHierarchyTreeResult{}; };
    // Read at the time of the call: setting it back to false lets later calls through but does not
    // free those already in `held`.
    bool hold = false;
    QList<HeldReply> held;
    QList<GetUserHierarchyParams> calls;
};

class FakeTreeCache final : public UserHierarchyOfflineCache {
public:
    QCoro::Task<std::optional<UserHierarchyTreeResult>> load() override {
        // Counts every load, also one that finds nothing stored. A test can fill `stored`
        // beforehand to start with a cached tree, and clear() leaves both counters alone.
        ++loads;
        co_return stored;
    }
    QCoro::Task<> save(UserHierarchyTreeResult tree) override {
        ++saves;
        stored = std::move(tree);
        co_return;
    }
    QCoro::Task<> clear() override {
        stored.reset();
        co_return;
    }
    std::optional<UserHierarchyTreeResult> stored;
    int loads = 0;
    int saves = 0;
};

// A session store holding the signed-in user's name (and ids, when given).
inline std::shared_ptr<SessionUserScope> fixtureScope(const QString& userName, const QString& profileId = {}) {
    QHash<QString, QString> store{{QStringLiteral("brakenvale_user_name"), userName}};
    if (!profileId.isEmpty())
        store.insert(QStringLiteral("brakenvale_profile_id"), profileId);
    // The map is captured by value because the scope outlives this function. A missing key has to
    // give nullopt, as QHash::value would return an empty string that looks like a stored one.
    return std::make_shared<SessionUserScope>([store](const QString& key) -> std::optional<QString> {
        if (!store.contains(key))
            return std::nullopt;
        return store.value(key);
    });
}

// Several passes give work posted by one handler a chance to run in a later pass. It does not wait
// for timers that are not yet due.
inline void drainEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace brakenvale::test

#include "features/users/domain/user_repository.h"

namespace brakenvale::test {

// The user lists as a test scripts them; with `hold`, list replies wait in `held`.
class FakeUserRepository final : public UserRepository {
public:
    QCoro::Task<Result<UserHierarchyTreeResult>> getUserHierarchyTree(QString, QString) override {
        co_return UserHierarchyTreeResult{};
    }
    // Uses the same `users` function with default filters, but ignores `hold` and is counted apart
    // from the filtered calls.
    QCoro::Task<Result<QList<User>>> getUsers() override {
        ++getUsersCalls;
        co_return users(UserFilterParams{});
    }
    QCoro::Task<Result<QList<User>>> getUsersWithFilters(UserFilterParams params) override {
        filterCalls.append(params);
        Result<QList<User>> reply = users(params);
        if (hold) {
            HeldReply gate;
            held.append(gate);
            co_await gate;
        }
        co_return reply;
    }
    QCoro::Task<Result<QList<User>>> getUsersByServerId(qint64) override { co_return QList<User>{}; }
    // Names the child after its parent, so parent "7" yields "under-7". The id is "n1" for every
    // parent.
    QCoro::Task<Result<QList<User>>> getNestedUsers(QString parentId, bool) override {
        co_return QList<User>{fixtureUser("n1", "under-" + parentId, "Master")};
    }
    QCoro::Task<Result<Unit>> updateUserActiveStatus(QString userId, bool isActive) override {
        statusCalls.append({userId, isActive});
        if (holdToggles) {
            HeldReply gate;
            heldToggles.append(gate);
            co_await gate;
        }
        // Unlike the list replies, this is read after the wait, so a test can choose success or
        // failure while the toggle is still held.
        co_return toggleReply;
    }
    QCoro::Task<Result<Unit>> updateUserLockStatus(QString userId, bool lock) override {
        lockCalls.append({userId, lock});
        if (holdToggles) {
            HeldReply gate;
            // Lock and active toggles wait in the same list, in the order they were called.
            heldToggles.append(gate);
            co_await gate;
        }
        co_return toggleReply;
    }
    QCoro::Task<Result<QStringList>> getExchanges() override { co_return QStringList{}; }
    QCoro::Task<Result<std::optional<QString>>> exportToExcel(ExportUsersParams params) override {
        exported = params.users.size();
        co_return exportReply;
    }
    QCoro::Task<Result<std::optional<QString>>> exportToPdf(ExportUsersParams params) override {
        exported = params.users.size();
        co_return exportReply;
    }

    std::function<Result<QList<User>>(const UserFilterParams&)> users = [](const UserFilterParams&) {
        return QList<User>{};
    };
    bool hold = false;
    QList<HeldReply> held;
    bool holdToggles = false;
    QList<HeldReply> heldToggles;
    Result<Unit> toggleReply = Unit{};
    Result<std::optional<QString>> exportReply = std::optional<QString>(QStringLiteral("/tmp/users.xlsx"));
    QList<UserFilterParams> filterCalls;
    QList<std::pair<QString, bool>> statusCalls;
    QList<std::pair<QString, bool>> lockCalls;
    int getUsersCalls = 0;
    // Stays at -1 until an export runs, which tells "not exported" from an export of an empty
    // list, where it becomes 0.
    qsizetype exported = -1;
};

} // namespace brakenvale::test
