#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// Named arguments of the builders that have them, with their defaults.
struct HierarchyTreeOptions {
    QString search{};
    QString status{};
};
struct BrokersListOptions {
    QString masterUserId{};
};

// The user hierarchy and the brokers, shared by the user features. Part of the shared catalogue,
// built over its root under the same rules (see Api); made where a URL is built, so that only the
// files that call these builders include this header.
class UserTreeEndpoints {
public:
    explicit UserTreeEndpoints(const Api& api) : m_api(api) {}

    QString usersHierarchyTree(const HierarchyTreeOptions& options = {}) const;
    QString brokers() const;
    QString brokersList(int page, const QString& search, const BrokersListOptions& options = {}) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
