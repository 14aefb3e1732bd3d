/*
 * Decides whether a user is the signed-in one and cuts that user out of hierarchy trees.
 * Identifiers come from a user record, given by the caller or decoded from the store, and from
 * separate store keys; sessionMatch merges both into one SessionUserMatch, which then tests users
 * without touching the store. Ids are compared trimmed, names trimmed and lower-cased, so a value
 * must be normalised alike when it enters a set and when it is looked up.
 */
#include "features/hierarchy/domain/session_user_scope.h"

#include "core/utils/checked_number.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brakenvale {

namespace {

// Returns the trimmed text, so " 17 " and "17" meet as one set entry, while " 0 " and blanks give
// none. The comparison is textual: "017" stays a different id from "17".
std::optional<QString> usableSessionId(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed == u"0")
        return std::nullopt;
    return trimmed;
}

void addSessionName(QSet<QString>& names, const std::optional<QString>& value) {
    if (!value)
        return;
    const QString name = value->trimmed().toLower();
    if (!name.isEmpty())
        names.insert(name);
}

// Ids may be stored as JSON text or as numbers: "17" and 17 both give "17". A number that
// checkedWholeNumber turns down gives none, as do a missing key, null, a boolean, a list or an
// object.
std::optional<QString> userDataText(const QJsonObject& map, const char* key) {
    const QJsonValue value = map.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const std::optional<qint64> whole = checkedWholeNumber(value.toDouble());
        return whole ? std::optional<QString>(QString::number(*whole)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QSet<QString> SessionUserScope::sessionIdentifierSet() const {
    // Ids and the name land in one set, so a caller cannot tell which kind an entry is. The stored
    // user record is not consulted here, unlike in sessionMatch.
    QSet<QString> out;
    if (auto id = usableSessionId(m_read(QStringLiteral("brakenvale_profile_id"))))
        out.insert(*id);
    if (auto id = usableSessionId(m_read(QStringLiteral("brakenvale_user_id"))))
        out.insert(*id);
    addSessionName(out, m_read(QStringLiteral("brakenvale_user_name")));
    return out;
}

std::optional<SessionUserData> SessionUserScope::storedSessionUser() const {
    const std::optional<QString> text = m_read(QStringLiteral("brakenvale_user_data"));
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Malformed text parses to a null document, which is no object and so ends as none. The text
    // "{}" does give a record, with its three fields empty.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject map = document.object();
    return SessionUserData{userDataText(map, "profileId"), userDataText(map, "userId"), userDataText(map, "userName")};
}

SessionUserMatch SessionUserScope::sessionMatch(const std::optional<SessionUserData>& userData) const {
    // A given record replaces just the stored one; the separate store keys are still read below
    // and add to it, so the sets can hold ids from both sources.
    const std::optional<SessionUserData> data = userData ? userData : storedSessionUser();
    QSet<QString> userIds;
    SessionUserMatch match;
    if (data) {
        if (auto id = usableSessionId(data->profileId))
            match.profileIds.insert(*id);
        if (auto id = usableSessionId(data->userId))
            userIds.insert(*id);
        addSessionName(match.names, data->userName);
    }
    if (auto id = usableSessionId(m_read(QStringLiteral("brakenvale_profile_id"))))
        match.profileIds.insert(*id);
    if (auto id = usableSessionId(m_read(QStringLiteral("brakenvale_user_id"))))
        userIds.insert(*id);
    addSessionName(match.names, m_read(QStringLiteral("brakenvale_user_name")));
    // Must come after both sources are in, because a profile id from one may equal a user id from
    // the other. With profile ids {17} and user ids {17, 90}, otherIds becomes {90}.
    match.otherIds = userIds.subtract(match.profileIds);
    return match;
}

bool SessionUserMatch::matches(const User& user) const {
    const std::optional<QString> id = usableSessionId(user.id);
    const std::optional<QString> authId = usableSessionId(user.authId);
    if (id && profileIds.contains(*id))
        return true;
    if (authId && otherIds.contains(*authId))
        return true;
    // The user's own id is held against the user ids just when there is no usable authId. With
    // otherIds {90}, a user with id 90 and no authId matches; with id 90 and authId 5 the ids do
    // not match and the name decides.
    if (id && !authId && otherIds.contains(*id))
        return true;
    return !names.isEmpty() && names.contains(user.userName.trimmed().toLower());
}

bool SessionUserScope::matchesUser(const User& user, const std::optional<SessionUserData>& userData) const {
    return sessionMatch(userData).matches(user);
}

bool SessionUserScope::userMatchesSession(const QSet<QString>& userIds, const QSet<QString>& profileIds,
                                          const User& user, const QSet<QString>& names) {
    // The aggregate takes the profile ids first, the reverse of this function's parameters; both
    // are the same type, so a swap would still compile. The caller's sets are used as given: ids
    // must be trimmed already, names trimmed and lower-case.
    SessionUserMatch match{profileIds, userIds, names};
    match.otherIds.subtract(profileIds);
    return match.matches(user);
}

bool SessionUserScope::isSameUser(const User& a, const User& b) {
    // Blank ids join nobody, and differing ids do not settle the question: the test goes on to the
    // authIds and then to the names.
    const QString idA = a.id.trimmed();
    if (!idA.isEmpty() && idA == b.id.trimmed())
        return true;
    if (a.authId && b.authId && !a.authId->trimmed().isEmpty() && a.authId->trimmed() == b.authId->trimmed())
        return true;
    return a.userName.trimmed().toLower() == b.userName.trimmed().toLower();
}

namespace {

// The forest without the matched nodes (their children in their place); none when no node of it
// matched, so the caller keeps the branch it has.
std::optional<QList<UserHierarchyNode>> forestWithoutSessionUser(const QList<UserHierarchyNode>& forest,
                                                                 const SessionUserMatch& match) {
    std::optional<QList<UserHierarchyNode>> out;
    for (qsizetype i = 0; i < forest.size(); ++i) {
        const UserHierarchyNode& node = forest.at(i);
        // Children are handled before the node itself, so a match nested below another match is
        // taken out too.
        std::optional<QList<UserHierarchyNode>> children = forestWithoutSessionUser(node.children, match);
        const bool self = match.matches(node.user);
        if (!self && !children) {
            if (out)
                out->append(node);
            continue;
        }
        // The first change starts the output with the nodes passed so far, and from here each
        // later node must be appended. For [A, S[x, y], B] with S matched, out starts as [A],
        // gains x and y, then B: [A, x, y, B].
        if (!out)
            out = forest.mid(0, i);
        if (self) {
            out->append(children ? *children : node.children);
            continue;
        }
        UserHierarchyNode copy = node;
        // The children hold a value here: a node that is not matched gets this far just when its
        // subtree changed.
        copy.children = std::move(*children);
        out->append(std::move(copy));
    }
    return out;
}

} // namespace

QList<UserHierarchyNode> SessionUserScope::excludeFromHierarchy(const QList<UserHierarchyNode>& forest,
                                                                const std::optional<SessionUserData>& userData) const {
    return SessionUserScope::withoutSessionUser(forest, sessionMatch(userData));
}

QList<UserHierarchyNode> SessionUserScope::withoutSessionUser(const QList<UserHierarchyNode>& forest,
                                                              const SessionUserMatch& match) {
    std::optional<QList<UserHierarchyNode>> out = forestWithoutSessionUser(forest, match);
    return out ? *out : forest;
}

} // namespace brakenvale
