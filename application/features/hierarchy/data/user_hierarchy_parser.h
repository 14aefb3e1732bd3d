#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace brakenvale {

// Readers of the hierarchy tree reply, without state.

// An API user record; `role`, when given (an empty one included), replaces the record's own
// "role" and "type".
User userFromApiRecord(const QJsonObject& map, const std::optional<QString>& role = std::nullopt);
// The root node objects: "roots" of the reply, or of its "data" when the top level has none.
QList<QJsonObject> extractHierarchyRoots(const QJsonValue& reply);
UserHierarchyApiCounts extractHierarchyCounts(const QJsonValue& reply);
UserHierarchyNode parseHierarchyNode(const QJsonObject& node);
QList<UserHierarchyNode> parseHierarchyRoots(const QList<QJsonObject>& roots);

} // namespace brakenvale
