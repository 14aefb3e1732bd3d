#pragma once

#include "core/themes/theme_colors.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QColor>
#include <QList>

#include <optional>

namespace brakenvale {

// The role groups of a user tree that the chips filter by. No filter is the absence of one.
enum class UserHierarchyRoleFilter { admin, mainMaster, master, client, myClients };

// Role tests on a user's type as displayed.
struct UserHierarchyRoles {
    static bool isAdmin(const User& user);
    // "Master" as displayed, or the type reading "master".
    static bool isMaster(const User& user);
    // "Client" or "Master's Client" as displayed.
    static bool isClient(const User& user);
    // The display type only (the tree view's test).
    static bool isMasterDisplay(const User& user);
};

// The five role counts of a tree and the reductions of a tree for a role filter. Every
// operation returns a new forest; kept nodes are copies carrying their reduced children.
struct UserHierarchyRoleCounts {
    qint64 adminCount = 0;
    qint64 mainMasterCount = 0;
    qint64 subMasterCount = 0;
    qint64 clientCount = 0;
    qint64 myClientCount = 0;
    bool operator==(const UserHierarchyRoleCounts&) const = default;

    // The count a role chip shows.
    qint64 countOf(UserHierarchyRoleFilter filter) const;

    // Admins at every level; then, without them, masters below a master as sub masters and the
    // others as main masters, clients, and clients at the display root as "my clients".
    static UserHierarchyRoleCounts fromNodes(const QList<UserHierarchyNode>& nodes, bool underMaster = false);
    static UserHierarchyRoleCounts fromApiCounts(const UserHierarchyApiCounts& counts, qint64 myClients);
    // The roots' children counted as under a master: every master a sub master, no "my clients".
    static UserHierarchyRoleCounts fromMasterDownline(const QList<UserHierarchyNode>& roots);

    static QList<UserHierarchyNode> excludeAdmins(const QList<UserHierarchyNode>& nodes);
    static QList<UserHierarchyNode> filterNodes(const QList<UserHierarchyNode>& nodes,
                                                std::optional<UserHierarchyRoleFilter> filter, bool isRoot = false,
                                                bool includeRootMastersAsSubMasters = false);
    // Sub masters (or every master with the flag) as a flat list, without their children.
    static QList<UserHierarchyNode> filterSubMasters(const QList<UserHierarchyNode>& nodes,
                                                     bool includeRootMastersAsSubMasters);
    static QList<UserHierarchyNode> filterMyClients(const QList<UserHierarchyNode>& nodes);
    static QList<UserHierarchyNode> sortClientsBeforeMasters(const QList<UserHierarchyNode>& nodes);
    static QList<UserHierarchyNode> displayForSearchUser(const QList<UserHierarchyNode>& nodes,
                                                         UserHierarchyRoleFilter filter,
                                                         bool includeRootMastersAsSubMasters);
};

// The colour of a role (from the theme's role colours), in the dark theme's tone when `dark`.
struct UserHierarchyRoleColors {
    // The theme role a user's type is drawn in; the caller takes its colour from its palette.
    static ColorRole forRole(const QString& type, bool isMainMaster);
};

} // namespace brakenvale
