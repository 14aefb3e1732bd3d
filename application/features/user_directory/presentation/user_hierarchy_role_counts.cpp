/*
 * Sorts the users of a hierarchy tree into role groups, counts them and cuts the tree down to one
 * group for display. The role tests compare a user's type with a few exact spellings first and ask
 * UserRoles only when none fits. Whether a master is a main or a sub master is not read from the
 * node: the recursive walks pass down whether a master was met above. displayForSearchUser joins
 * the steps: administrators out unless asked for, then the filter, then the sort.
 */
#include "features/user_directory/presentation/user_hierarchy_role_counts.h"

#include "core/themes/theme_colors.h"
#include "core/utils/user_roles.h"

namespace brakenvale {

namespace {

// `underMaster` stays true for the whole branch once a master is met, while `atDisplayRoot` holds
// for the first level only. Started with false and true on M1 > [C1, M2 > C2], this counts one
// main master, one sub master, two clients and no my client. `out` is added to, not reset.
void countRoleNodes(const QList<UserHierarchyNode>& nodes, bool underMaster, bool atDisplayRoot,
                    UserHierarchyRoleCounts& out) {
    for (const UserHierarchyNode& node : nodes) {
        const bool master = UserHierarchyRoles::isMaster(node.user);
        if (master) {
            ++(underMaster ? out.subMasterCount : out.mainMasterCount);
        } else if (UserHierarchyRoles::isClient(node.user)) {
            ++out.clientCount;
            if (atDisplayRoot)
                ++out.myClientCount;
        }
        countRoleNodes(node.children, underMaster || master, false, out);
    }
}

qint64 countAdmins(const QList<UserHierarchyNode>& nodes) {
    qint64 n = 0;
    for (const UserHierarchyNode& node : nodes)
        n += (UserHierarchyRoles::isAdmin(node.user) ? 1 : 0) + countAdmins(node.children);
    return n;
}

// `master` and `myClients` end in the default and match nothing; filterNodes sends those two to
// their own functions. With `includeRootMastersAsSubMasters` no node matches `mainMaster`, because
// root masters then belong to the sub masters.
bool matchesRoleFilter(const UserHierarchyNode& node, UserHierarchyRoleFilter filter, bool underMasterAncestors,
                       bool includeRootMastersAsSubMasters) {
    switch (filter) {
    case UserHierarchyRoleFilter::admin:
        return UserHierarchyRoles::isAdmin(node.user);
    case UserHierarchyRoleFilter::mainMaster:
        return UserHierarchyRoles::isMaster(node.user) && !includeRootMastersAsSubMasters && !underMasterAncestors;
    case UserHierarchyRoleFilter::client:
        return UserHierarchyRoles::isClient(node.user);
    default:
        return false;
    }
}

QList<UserHierarchyNode> filterRoleNodes(const QList<UserHierarchyNode>& nodes, UserHierarchyRoleFilter filter,
                                         bool underMasterAncestors, bool includeRootMastersAsSubMasters) {
    QList<UserHierarchyNode> out;
    for (const UserHierarchyNode& node : nodes) {
        // Only the children see this node as a master above them; its own match below still uses
        // the flag of its ancestors, or a root master could not match `mainMaster`.
        const bool childUnder = underMasterAncestors || UserHierarchyRoles::isMaster(node.user);
        QList<UserHierarchyNode> children =
            filterRoleNodes(node.children, filter, childUnder, includeRootMastersAsSubMasters);
        if (matchesRoleFilter(node, filter, underMasterAncestors, includeRootMastersAsSubMasters)) {
            UserHierarchyNode copy = node;
            copy.children = std::move(children);
            out.append(std::move(copy));
        } else {
            // The matching descendants take the place of a node that does not match, so they are
            // not lost with it: for `client`, M1 > [C1, M2 > C2] becomes [C1, C2].
            out.append(std::move(children));
        }
    }
    return out;
}

void collectSubMasters(const QList<UserHierarchyNode>& nodes, bool underMaster, bool includeRoot,
                       QList<UserHierarchyNode>& out) {
    for (const UserHierarchyNode& node : nodes) {
        const bool master = UserHierarchyRoles::isMaster(node.user);
        if (master && (underMaster || includeRoot)) {
            UserHierarchyNode copy = node;
            // The walk lists the masters below this one as entries of their own, so keeping the
            // children would show them twice. M1 > M2 > M3 gives [M2, M3], or [M1, M2, M3] with
            // `includeRoot`.
            copy.children.clear();
            out.append(std::move(copy));
        }
        collectSubMasters(node.children, underMaster || master, includeRoot, out);
    }
}

// The forest without administrators (their children in their place); none when it has none,
// so that the caller keeps its list shared instead of copying every subtree.
std::optional<QList<UserHierarchyNode>> withoutAdmins(const QList<UserHierarchyNode>& nodes) {
    std::optional<QList<UserHierarchyNode>> out;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const UserHierarchyNode& node = nodes[i];
        // Reduced before the node's own role is looked at, because an administrator's children
        // take its place and may hold administrators themselves.
        std::optional<QList<UserHierarchyNode>> children = withoutAdmins(node.children);
        const bool admin = UserHierarchyRoles::isAdmin(node.user);
        if (!out && !admin && !children)
            continue;
        // The first change in this list: the nodes before it were passed over uncopied and are
        // taken in now. For [A, B, Admin > [C], D] two rounds do nothing, the third starts with
        // [A, B] and adds C, and the fourth adds D because `out` exists by then.
        if (!out)
            out = nodes.mid(0, i);
        if (admin) {
            out->append(children ? *children : node.children);
            continue;
        }
        UserHierarchyNode copy = node;
        if (children)
            copy.children = std::move(*children);
        out->append(std::move(copy));
    }
    return out;
}

} // namespace

namespace {

// The display types as the readers write them answer at once; any other spelling goes through
// the shared role rules. Trees of a hundred thousand users ask this for every node.
enum class TreeRole { admin, master, client, other, unknown };

TreeRole exactTreeRole(const QString& type) {
    // UTF-16 literals: a length check first, then the characters.
    if (type == u"Master")
        return TreeRole::master;
    if (type == u"Client" || type == u"Master's Client")
        return TreeRole::client;
    if (type == u"Admin" || type == u"Super Admin")
        return TreeRole::admin;
    // `other` is a final answer, none of the three roles; `unknown` only says that no exact
    // spelling fitted and the shared rules must decide.
    if (type == u"Broker")
        return TreeRole::other;
    return TreeRole::unknown;
}

} // namespace

bool UserHierarchyRoles::isAdmin(const User& user) {
    const TreeRole role = exactTreeRole(user.type);
    return role == TreeRole::unknown ? UserRoles::isAdminOrSuperAdminSessionRole(user.type) : role == TreeRole::admin;
}

bool UserHierarchyRoles::isMaster(const User& user) {
    if (exactTreeRole(user.type) != TreeRole::unknown)
        return isMasterDisplay(user);
    // The raw type counts here too: " MASTER " passes the trimmed, lower-case comparison whatever
    // its display type is, whereas isMasterDisplay goes by the display type alone.
    return isMasterDisplay(user) || user.type.trimmed().toLower() == QLatin1String("master");
}

bool UserHierarchyRoles::isClient(const User& user) {
    const TreeRole role = exactTreeRole(user.type);
    if (role != TreeRole::unknown)
        return role == TreeRole::client;
    const QString display = UserRoles::displayTypeFromApiRole(user.type);
    return display == QLatin1String("Client") || display == QLatin1String("Master's Client");
}

bool UserHierarchyRoles::isMasterDisplay(const User& user) {
    const TreeRole role = exactTreeRole(user.type);
    if (role != TreeRole::unknown)
        return role == TreeRole::master;
    return UserRoles::displayTypeFromApiRole(user.type) == QLatin1String("Master");
}

qint64 UserHierarchyRoleCounts::countOf(UserHierarchyRoleFilter filter) const {
    switch (filter) {
    case UserHierarchyRoleFilter::admin:
        return adminCount;
    case UserHierarchyRoleFilter::mainMaster:
        return mainMasterCount;
    case UserHierarchyRoleFilter::master:
        return subMasterCount;
    case UserHierarchyRoleFilter::client:
        return clientCount;
    case UserHierarchyRoleFilter::myClients:
        return myClientCount;
    }
    // Reached only by a value outside the enumerators; without a default in the switch, a compiler
    // can warn when a new filter is left out.
    return 0;
}

UserHierarchyRoleCounts UserHierarchyRoleCounts::fromNodes(const QList<UserHierarchyNode>& nodes, bool underMaster) {
    UserHierarchyRoleCounts out;
    // Administrators are counted on the full tree, since the next step works without them. Taking
    // them out lifts their children: Admin > [C1, M1 > C2] becomes [C1, M1 > C2], so C1 stands at
    // the display root. The result is 1 admin, 1 main master, 2 clients and 1 my client, who is
    // one of those 2.
    out.adminCount = countAdmins(nodes);
    countRoleNodes(excludeAdmins(nodes), underMaster, !underMaster, out);
    return out;
}

UserHierarchyRoleCounts UserHierarchyRoleCounts::fromApiCounts(const UserHierarchyApiCounts& counts, qint64 myClients) {
    // The values fill the fields by position and the five share one type, so reordering the
    // struct's fields would swap counts without an error.
    return {counts.adminCount, counts.rootMasterCount, counts.subMasterCount, counts.clientCount, myClients};
}

// The roots themselves are not counted. The single root M1 > [C1, M2] gives one sub master and one
// client.
UserHierarchyRoleCounts UserHierarchyRoleCounts::fromMasterDownline(const QList<UserHierarchyNode>& roots) {
    QList<UserHierarchyNode> children;
    for (const UserHierarchyNode& root : roots)
        children.append(root.children);
    return fromNodes(children, true);
}

QList<UserHierarchyNode> UserHierarchyRoleCounts::excludeAdmins(const QList<UserHierarchyNode>& nodes) {
    std::optional<QList<UserHierarchyNode>> reduced = withoutAdmins(nodes);
    return reduced ? std::move(*reduced) : nodes;
}

QList<UserHierarchyNode> UserHierarchyRoleCounts::filterNodes(const QList<UserHierarchyNode>& nodes,
                                                              std::optional<UserHierarchyRoleFilter> filter,
                                                              bool isRoot, bool includeRootMastersAsSubMasters) {
    (void)isRoot; // the root flag takes part in no present rule
    if (!filter)
        return nodes;
    switch (*filter) {
    case UserHierarchyRoleFilter::myClients:
        return filterMyClients(nodes);
    case UserHierarchyRoleFilter::master:
        return filterSubMasters(nodes, includeRootMastersAsSubMasters);
    default:
        return filterRoleNodes(nodes, *filter, false, includeRootMastersAsSubMasters);
    }
}

QList<UserHierarchyNode> UserHierarchyRoleCounts::filterSubMasters(const QList<UserHierarchyNode>& nodes,
                                                                   bool includeRootMastersAsSubMasters) {
    QList<UserHierarchyNode> out;
    collectSubMasters(nodes, false, includeRootMastersAsSubMasters, out);
    return out;
}

// Looks at the first level only and keeps a client's whole subtree. A client below an
// administrator is found only once the administrators are taken out, as displayForSearchUser does
// beforehand.
QList<UserHierarchyNode> UserHierarchyRoleCounts::filterMyClients(const QList<UserHierarchyNode>& nodes) {
    QList<UserHierarchyNode> out;
    for (const UserHierarchyNode& node : nodes)
        if (UserHierarchyRoles::isClient(node.user))
            out.append(node);
    return out;
}

// Sorts each level of the tree; within a group the incoming order stays. [M1, Broker, C1, M2, C2]
// becomes [C1, C2, M1, M2, Broker].
QList<UserHierarchyNode> UserHierarchyRoleCounts::sortClientsBeforeMasters(const QList<UserHierarchyNode>& nodes) {
    QList<UserHierarchyNode> clients, masters, others;
    for (const UserHierarchyNode& node : nodes) {
        UserHierarchyNode copy = node;
        copy.children = sortClientsBeforeMasters(node.children);
        if (UserHierarchyRoles::isClient(node.user))
            clients.append(std::move(copy));
        else if (UserHierarchyRoles::isMaster(node.user))
            masters.append(std::move(copy));
        else
            others.append(std::move(copy));
    }
    clients.append(masters);
    clients.append(others);
    return clients;
}

QList<UserHierarchyNode> UserHierarchyRoleCounts::displayForSearchUser(const QList<UserHierarchyNode>& nodes,
                                                                       UserHierarchyRoleFilter filter,
                                                                       bool includeRootMastersAsSubMasters) {
    QList<UserHierarchyNode> shown;
    if (filter == UserHierarchyRoleFilter::admin) {
        // Has to run on the unreduced list, as excludeAdmins would leave nothing to match.
        shown = filterNodes(nodes, filter);
    } else {
        const QList<UserHierarchyNode> base = excludeAdmins(nodes);
        if (filter == UserHierarchyRoleFilter::myClients)
            shown = filterMyClients(base);
        else if (filter == UserHierarchyRoleFilter::master)
            shown = filterSubMasters(base, includeRootMastersAsSubMasters);
        else if (filter == UserHierarchyRoleFilter::mainMaster && includeRootMastersAsSubMasters)
            shown = {};
        else
            shown = filterNodes(base, filter, true, includeRootMastersAsSubMasters);
    }
    return sortClientsBeforeMasters(shown);
}

ColorRole UserHierarchyRoleColors::forRole(const QString& type, bool isMainMaster) {
    const QString display = UserRoles::displayTypeFromApiRole(type);
    // The fallback for a display type that no branch below names. `isMainMaster` matters for
    // masters alone.
    ColorRole role = ColorRole::roleMyClients;
    if (display == QLatin1String("Admin") || display == QLatin1String("Super Admin"))
        role = ColorRole::roleAdmin;
    else if (display == QLatin1String("Master"))
        role = isMainMaster ? ColorRole::roleMainMaster : ColorRole::roleSubMaster;
    else if (display == QLatin1String("Client") || display == QLatin1String("Master's Client"))
        role = ColorRole::roleClient;
    else if (display == QLatin1String("Broker"))
        role = ColorRole::roleBroker;
    return role;
}

} // namespace brakenvale
