// The stored layout of the hierarchy's nodes, apart from the cache's box and tasks: a reader of a
// file the person's disk holds, which builds alone (the fuzz targets link it without the cache).
#include "features/users/data/user_hierarchy_offline_cache_impl.h"

#include "features/hierarchy/user_records.h"

#include <QByteArray>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace brakenvale {

// Turns hierarchy nodes into JSON objects, and a stored box value back into a tree. Writing and
// reading both recurse through the children, so a deeper tree needs a deeper call stack.
// storedTreeRead unpacks the value, checks its owner and hands the roots to nodeFromCache; a
// failure at any depth comes back up and ends the whole read. No function here touches the cache's
// members, so the worker thread can run them.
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
    // An absent or null role stays nullopt, which keeps "no role stored" apart from a role that
    // was read.
    if (!roleValue.isUndefined() && !roleValue.isNull())
        role = userRecordText(roleValue);
    UserHierarchyNode out;
    const QJsonValue user = node.value(QLatin1String("user"));
    if (user.isObject()) {
        out.user = userFromApiRecord(user.toObject(), role);
    } else {
        // In the flat layout the user's fields lie in the node itself, so the whole node is
        // passed. Its children and shares are still read below.
        Result<User> legacy = userFromLegacyJson(node);
        if (legacy.isFailure())
            return legacy.failure();
        out.user = legacy.value();
    }
    const QJsonValue children = node.value(QLatin1String("children"));
    if (children.isArray()) {
        for (const QJsonValue& child : children.toArray()) {
            // An entry that is no object is skipped and its siblings stay: [{…}, null, {…}] can
            // give two children.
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
    // For a master the node's share replaces the percent set by the user reader, so this must
    // follow both reads: a plSharePct of 40 gives a plPercent of 40.
    if (out.user.isMaster())
        out.user.plPercent = out.plSharePct;
    return out;
}

UserHierarchyOfflineCacheImpl::StoredTreeRead
UserHierarchyOfflineCacheImpl::storedTreeRead(const std::optional<QCborValue>& stored, const QString& owner) {
    StoredTreeRead out;
    if (!stored)
        return out;
    QByteArray text;
    if (stored->isByteArray()) {
        text = qUncompress(stored->toByteArray());
        // qUncompress reports damaged data by an empty result; a stored tree's text has at least
        // its braces.
        if (text.isEmpty()) {
            out.error = QStringLiteral("the stored tree does not uncompress");
            return out;
        }
    } else if (stored->isString()) {
        text = stored->toString().toUtf8(); // the earlier layout: the JSON text itself
    }
    // A value of another CBOR type also ends here, as no tree and no error.
    if (text.isEmpty())
        return out;
    QJsonParseError parsing;
    // The text moves into a temporary that ends with this statement, so it is not held while the
    // nodes are built.
    const QJsonDocument document = QJsonDocument::fromJson(std::exchange(text, QByteArray()), &parsing);
    if (parsing.error != QJsonParseError::NoError) {
        out.error = parsing.errorString();
        return out;
    }
    if (!document.isObject())
        return out;
    const QJsonObject map = document.object();
    if (userRecordText(map.value(QLatin1String("owner_id"))) != owner)
        return out;
    UserHierarchyTreeResult tree;
    const QJsonObject counts = map.value(QLatin1String("counts")).toObject();
    tree.counts.adminCount = userRecordCount(counts.value(QLatin1String("admin_count")));
    tree.counts.clientCount = userRecordCount(counts.value(QLatin1String("client_count")));
    tree.counts.rootMasterCount = userRecordCount(counts.value(QLatin1String("root_master_count")));
    tree.counts.subMasterCount = userRecordCount(counts.value(QLatin1String("sub_master_count")));
    const QJsonValue roots = map.value(QLatin1String("roots"));
    if (!roots.isArray())
        return out;
    for (const QJsonValue& item : roots.toArray()) {
        if (!item.isObject())
            continue;
        Result<UserHierarchyNode> node = nodeFromCache(item.toObject());
        if (node.isFailure()) {
            out.error = node.failure().message();
            return out;
        }
        tree.roots.append(node.value());
    }
    // Set only after every root was read, so an early return never carries half a tree. An empty
    // roots array still gives a tree with its counts.
    out.tree = std::move(tree);
    return out;
}

} // namespace brakenvale
