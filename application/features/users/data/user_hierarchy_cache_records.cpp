// The stored layout of the hierarchy's nodes, apart from the cache's box and tasks: a reader of a
// file the person's disk holds, which builds alone (the fuzz targets link it without the cache).
#include "features/users/data/user_hierarchy_offline_cache_impl.h"

#include "features/hierarchy/user_records.h"

#include <QJsonArray>

namespace brakenvale {

QJsonObject UserHierarchyOfflineCacheImpl::nodeToCache(const UserHierarchyNode& node) {
    QJsonArray children;
    for (const UserHierarchyNode& child : node.children)
        children.append(nodeToCache(child));
    return QJsonObject{{"user", userToJson(node.user)},
                       {"role", node.user.type},
                       {"pl_share_pct", node.plSharePct},
                       {"upper_pl_share_pct", node.upperPlSharePct},
                       {"brokerage_share_pct", node.brokerageSharePct},
                       {"isExpanded", node.isExpanded},
                       {"children", children}};
}

Result<UserHierarchyNode> UserHierarchyOfflineCacheImpl::nodeFromCache(const QJsonObject& node) {
    const QJsonValue roleValue = node.value(QLatin1String("role"));
    std::optional<QString> role;
    if (!roleValue.isUndefined() && !roleValue.isNull())
        role = userRecordText(roleValue);
    UserHierarchyNode out;
    const QJsonValue user = node.value(QLatin1String("user"));
    if (user.isObject()) {
        out.user = userFromApiRecord(user.toObject(), role);
    } else {
        Result<User> legacy = userFromLegacyJson(node);
        if (legacy.isFailure())
            return legacy.failure();
        out.user = legacy.value();
    }
    const QJsonValue children = node.value(QLatin1String("children"));
    if (children.isArray()) {
        for (const QJsonValue& child : children.toArray()) {
            if (!child.isObject())
                continue;
            Result<UserHierarchyNode> read = nodeFromCache(child.toObject());
            if (read.isFailure())
                return read.failure();
            out.children.append(read.value());
        }
    }
    out.plSharePct = userRecordNumber(node.value(QLatin1String("pl_share_pct")));
    out.upperPlSharePct = userRecordNumber(node.value(QLatin1String("upper_pl_share_pct")));
    out.brokerageSharePct = userRecordNumber(node.value(QLatin1String("brokerage_share_pct")));
    if (out.user.isMaster())
        out.user.plPercent = out.plSharePct;
    return out;
}

} // namespace brakenvale
