#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale {

// The last unfiltered tree of the signed-in user, kept in memory and on disk so the search
// directory shows it at once and still shows it when the tree request fails. A tree belongs to
// the user who saved it and is never given to another. Storage failures are logged and
// swallowed: a load then answers none, a save or clear just ends.
class UserHierarchyOfflineCache {
public:
    virtual ~UserHierarchyOfflineCache() = default;
    virtual QCoro::Task<std::optional<UserHierarchyTreeResult>> load() = 0;
    // Keeps the tree in memory at once (a load meanwhile answers it), then writes it.
    virtual QCoro::Task<> save(UserHierarchyTreeResult tree) = 0;
    virtual QCoro::Task<> clear() = 0;
};

} // namespace brakenvale
