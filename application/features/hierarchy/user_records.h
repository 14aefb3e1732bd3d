#pragma once

#include "core/errors/result.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <optional>

namespace brakenvale {

// Readers and the writer of the user record and the hierarchy tree, without state: the user
// lists, the tree, the masters under a parent and the tree's offline cache read through them.

// An API user record. `role`, when given (an empty one included), replaces the record's own
// "role" and "type". A device type or IP address that is not text reads as none; a record never
// fails to read. Without a creation time ("created_at", "createdDate", "created_date") the user
// gets the reading time.
User userFromApiRecord(const QJsonObject& map, const std::optional<QString>& role = std::nullopt);
// "Active" or "In-Active": the first active flag ("is_active", "isActive", "active") that reads
// as one, else the status text ("status", "user_status", "userStatus"), "Active" by default.
QString userStatusFromApiRecord(const QJsonObject& map);
// A boolean; a number (true unless 0); "true", "1", "active" / "false", "0", "inactive",
// "in-active", "in_active" in any case and blanks around; none for anything else.
std::optional<bool> userActiveFlag(const QJsonValue& value);
// The flat layout the tree cache wrote before it nested user objects (keys "user_name", "type",
// "pl_pct"...); a map with "username", "first_name" or "is_active" is an API record. Fails when
// the user name, parent, type, name, leverage or status is present and not text; a device type
// or IP address that is not text reads as none.
Result<User> userFromLegacyJson(const QJsonObject& map);
// The record as `userFromApiRecord` and `userFromLegacyJson` read it back: snake_case keys,
// times as ISO-8601 text, optional ids only when present.
QJsonObject userToJson(const User& user);

// The records of a user list reply: "records", "users" or "items" at the top or inside "data"
// ("data" itself when it is a list); items that are not objects are skipped.
QList<QJsonObject> extractUserListRecords(const QJsonValue& reply);
QList<User> parseUserListRecords(const QList<QJsonObject>& records);
// The reply's "message", else its "error" object's "message", trimmed; none when empty.
std::optional<QString> userListErrorMessage(const QJsonValue& reply);

// The root node objects: "roots" of the reply, or of its "data" when the top level has none.
QList<QJsonObject> extractHierarchyRoots(const QJsonValue& reply);
UserHierarchyApiCounts extractHierarchyCounts(const QJsonValue& reply);
UserHierarchyNode parseHierarchyNode(const QJsonObject& node);
QList<UserHierarchyNode> parseHierarchyRoots(const QList<QJsonObject>& roots);
// The roots and counts of a hierarchy reply body, on the calling thread, its branches mapped side
// by side on the pool's threads.
UserHierarchyTreeResult mapHierarchyTree(const QJsonObject& body);
// The same of the body's text as it came (its pieces), mapped straight from the parsed text with
// the same readers, without the Qt value; call it on a worker. None when the text is not a reply
// whose "success" is true that the fast parser reads as the body decoder would decode it: the
// caller decodes the body then (ApiIsolateParser::decodedBody) and reads that.
std::optional<UserHierarchyTreeResult> mapHierarchyTreeFromText(const QList<QByteArray>& pieces);
// The roots and counts of a hierarchy reply body, mapped on a worker thread: a tree of 100,000
// users costs the UI thread only the hand-over of the finished value.
QCoro::Task<UserHierarchyTreeResult> mapHierarchyTreeOffThread(QJsonObject body);

// Lookups over the raw node objects of a tree reply, depth first, each node before its children.
// The ids a user object answers to: "profile_user_id", "profile_id", "auth_id", "user_id", "id",
// "login_id", trimmed, each once.
QStringList hierarchyUserIdAliases(const QJsonObject& user);
// The first of "profile_user_id", "profile_id" that is not blank, else "id", "auth_id", "user_id".
QString hierarchyUserProfileId(const QJsonObject& user);
std::optional<QJsonObject> findRawHierarchyNodeByUserId(const QList<QJsonObject>& nodes, const QString& userId);
std::optional<QString> resolveHierarchyProfileUserId(const QList<QJsonObject>& nodes, const QString& userId);
// Every node whose role names a master, read with that role, each id once in walk order.
QList<User> collectAllMastersFromRawRoots(const QList<QJsonObject>& roots);
// The same below one node (the node itself left out).
QList<User> collectAllMastersInRawSubtree(const QJsonObject& node);

// The value readers the records share. A value's text form (a whole number without a fraction,
// none of a list or object); a number (text parsed, 0 otherwise); a count (reals cut to their
// whole part, integer text parsed, 0 otherwise).
QString userRecordText(const QJsonValue& value);
double userRecordNumber(const QJsonValue& value);
qint64 userRecordCount(const QJsonValue& value);

} // namespace brakenvale
