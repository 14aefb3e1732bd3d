#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// The signed-in user's identifiers as a caller knows them (the session's user record).
struct SessionUserData {
    std::optional<QString> profileId{};
    std::optional<QString> userId{};
    std::optional<QString> userName{};
};

// The signed-in user's identifiers at one moment, as `SessionUserScope::sessionMatch` read them: a
// plain value, so a tree of any size is matched without reading the store again, on any thread.
struct SessionUserMatch {
    QSet<QString> profileIds{};
    QSet<QString> otherIds{}; // user ids that are no profile id
    QSet<QString> names{};    // lower-case
    bool matches(const User& user) const;
};

// Recognises the signed-in user among users and hierarchy nodes, to take it out of pickers and
// trees. The session store is read afresh on every call ("brakenvale_profile_id",
// "brakenvale_user_id", "brakenvale_user_name" and the stored user record
// "brakenvale_user_data"); an id counts only when, trimmed, it is neither empty nor "0".
class SessionUserScope {
public:
    // Reads one session-store value; none when absent.
    using StoreReader = std::function<std::optional<QString>(const QString& key)>;

    explicit SessionUserScope(StoreReader read) : m_read(std::move(read)) {}

    // The usable profile id, user id and lower-case user name of the session store.
    QSet<QString> sessionIdentifierSet() const;
    // Whether `user` is the signed-in user; without `userData`, the stored user record is used.
    bool matchesUser(const User& user, const std::optional<SessionUserData>& userData = std::nullopt) const;
    // The session's identifiers read once; without `userData`, the stored user record is used.
    SessionUserMatch sessionMatch(const std::optional<SessionUserData>& userData = std::nullopt) const;
    // The same forest with the signed-in user's nodes replaced by their children. The session is
    // read once for the whole forest, and branches without the user are shared, not copied.
    QList<UserHierarchyNode> excludeFromHierarchy(const QList<UserHierarchyNode>& forest,
                                                  const std::optional<SessionUserData>& userData = std::nullopt) const;
    // The same with the session's identifiers already read: a plain function, for any thread.
    static QList<UserHierarchyNode> withoutSessionUser(const QList<UserHierarchyNode>& forest,
                                                       const SessionUserMatch& match);

    static bool userMatchesSession(const QSet<QString>& userIds, const QSet<QString>& profileIds, const User& user,
                                   const QSet<QString>& names);
    static bool isSameUser(const User& a, const User& b);
    // The user record decoded from "brakenvale_user_data" (its "profileId", "userId" and
    // "userName"); none when absent, blank or not a JSON object.
    std::optional<SessionUserData> storedSessionUser() const;

private:
    StoreReader m_read;
};

} // namespace brakenvale
