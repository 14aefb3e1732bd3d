/*
 * Flattens forests of users into row lists that a view can paint from top to bottom.
 * flattenVisible lays out the top level and passes expanded nodes to flattenTreeChildren, which
 * works out indentation and connector flags; the width helpers build on that result.
 * SearchUserDirectoryModel::build takes the other path: it picks the forest, then sets the two
 * modes, then lets walkDirectory fill the rows from them. The rows hold plain pointers to nodes,
 * so the list they came from must stay in place for as long as they are used.
 */
#include "features/user_directory/presentation/user_tree_rows.h"

#include "core/themes/theme_colors.h"

#include <algorithm>

namespace brakenvale {

namespace {

// Appends the children in pre-order, each followed by its own open subtree. Depth follows the
// roles: under a master at depth 0 a master child gets max(0, 1) = 1, a master below that stays at
// max(1, 1) = 1, and a client below that gets min(1 + 1, 2) = 2.
void flattenTreeChildren(const UserHierarchyNode& parent, const UserTreeFlatRow& parentRow,
                         std::vector<UserTreeFlatRow>& out) {
    const bool parentMaster = UserHierarchyRoles::isMasterDisplay(parent.user);
    const qsizetype n = parent.children.size();
    for (qsizetype i = 0; i < n; ++i) {
        const UserHierarchyNode& child = parent.children[i];
        UserTreeFlatRow row;
        row.node = &child;
        if (parentMaster && UserHierarchyRoles::isMasterDisplay(child.user))
            row.depth = std::max(parentRow.depth, 1);
        else
            row.depth = std::min(parentRow.depth + 1, 2);
        if (row.depth == 0) {
            row.ancestorHasNext = {};
        } else if (row.depth == parentRow.depth) {
            // A child drawn at its parent's depth adds no level, so it takes the parent's flags as
            // they are. This keeps the list as long as the depth.
            row.ancestorHasNext = parentRow.ancestorHasNext;
        } else {
            // One level deeper, the parent's own flag joins the list. A last sibling at depth 1
            // with flags [true] gives its children [true, false], so no line is drawn on past that
            // parent.
            row.ancestorHasNext = parentRow.ancestorHasNext;
            row.ancestorHasNext.append(!parentRow.isLastSibling);
        }
        row.isLastSibling = i == n - 1;
        row.expandable = !child.children.isEmpty() && !UserHierarchyRoles::isClient(child.user);
        out.push_back(row);
        // The local row is passed on, not a reference to the last element of `out`: the recursion
        // pushes to `out`, which may reallocate it.
        if (row.expandable && child.isExpanded)
            flattenTreeChildren(child, row, out);
    }
}

// Appends rows in pre-order under two regimes. In flat mode all nodes are visited, open or not,
// and numbered; in tree mode closed nodes hide their children and only the top level is numbered.
// Two roots, the first open with three children, give serials 1 and 2 in tree mode and 1 to 5 in
// flat mode.
void walkDirectory(const QList<UserHierarchyNode>& nodes, int depth, bool underMaster,
                   const SearchUserDirectoryModel& model, std::vector<SearchUserRow>& rows, int& serial) {
    for (const UserHierarchyNode& node : nodes) {
        const bool master = UserHierarchyRoles::isMasterDisplay(node.user);
        SearchUserRow row;
        row.node = &node;
        row.depth = model.treeMode ? depth : 0;
        row.expandable = model.treeMode && !node.children.isEmpty();
        // Only the topmost master of a branch qualifies. `underMaster` stays true for everything
        // below it, even through nodes that are not masters.
        row.isMainMaster = model.mainMasterLabelling && master && !underMaster;
        if (row.depth == 0)
            row.serial = ++serial;
        rows.push_back(row);
        if (!node.children.isEmpty() && (!model.treeMode || node.isExpanded))
            walkDirectory(node.children, depth + 1, underMaster || master, model, rows, serial);
    }
}

QString labelSuffix(bool isSessionUser) {
    return isSessionUser ? QStringLiteral(" (You)") : QString();
}

} // namespace

// Order counts: the same users in another order make a different shape. The share percentages are
// compared besides the user, so a changed share also returns false.
bool sameUserTreeShape(const QList<UserHierarchyNode>& a, const QList<UserHierarchyNode>& b) {
    if (a.size() != b.size())
        return false;
    // QList shares its buffer between copies, so equal data pointers, with the sizes already found
    // equal, mean equal contents without a walk.
    if (a.constData() == b.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const UserHierarchyNode& x = a[i];
        const UserHierarchyNode& y = b[i];
        if (!(x.user == y.user) || x.plSharePct != y.plSharePct || x.upperPlSharePct != y.upperPlSharePct ||
            x.brokerageSharePct != y.brokerageSharePct || !sameUserTreeShape(x.children, y.children))
            return false;
    }
    return true;
}

std::vector<UserTreeFlatRow> UserTreeRows::flattenVisible(const QList<UserHierarchyNode>& nodes) {
    std::vector<UserTreeFlatRow> out;
    out.reserve(std::size_t(nodes.size()));
    const qsizetype n = nodes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const UserHierarchyNode& node = nodes[i];
        UserTreeFlatRow row;
        // A top-level row keeps the default depth 0 and an empty flag list, which is the base that
        // flattenTreeChildren extends.
        row.node = &node;
        row.isLastSibling = i == n - 1;
        row.expandable = !node.children.isEmpty() && !UserHierarchyRoles::isClient(node.user);
        out.push_back(row);
        if (row.expandable && node.isExpanded)
            flattenTreeChildren(node, row, out);
    }
    return out;
}

int UserTreeRows::maxVisibleDepth(const QList<UserHierarchyNode>& nodes) {
    int depth = 0;
    for (const UserTreeFlatRow& row : flattenVisible(nodes))
        depth = std::max(depth, row.depth);
    return depth;
}

// With depth 2 and extra 30 the wish is 380 + 40 + 30 = 450. An available width of 460 caps it at
// 437, and one of 300 gives 380.
double UserTreeRows::preferredDialogWidth(const QList<UserHierarchyNode>& nodes, double extra, double available) {
    const double wanted = kBaseDialogWidth + kSlot * std::clamp(maxVisibleDepth(nodes), 0, 2) + extra;
    // Below the base width the window is smaller than its own minimum; the base width wins.
    return std::max(kBaseDialogWidth, std::min(wanted, available * 0.95));
}

// A row below the top without an expander needs room only for its connector: depth 1 gives 0 + 10
// + 5 = 15 and depth 2 gives 35. With an expander, depth 1 takes 40.
double UserTreeRows::leadingWidth(int depth, bool expandable) {
    if (!expandable && depth > 0)
        return (depth - 1) * kSlot + kSlot / 2 + 5;
    return depth * kSlot + kSlot;
}

SearchUserDirectoryModel SearchUserDirectoryModel::build(const QList<UserHierarchyNode>& nodes, const QString& status,
                                                         std::optional<UserHierarchyRoleFilter> filter,
                                                         const std::optional<UserHierarchyApiCounts>& serverCounts,
                                                         bool rootMastersAsSubMasters,
                                                         std::optional<qsizetype> knownUserCount) {
    SearchUserDirectoryModel model;
    if (!filter)
        model.forest = mastersBeforeClients(UserHierarchyRoleCounts::excludeAdmins(nodes));
    else
        model.forest = UserHierarchyRoleCounts::displayForSearchUser(nodes, *filter, rootMastersAsSubMasters);
    model.treeMode = !filter && !status.trimmed().isEmpty();
    // The mainMaster filter turns the labels on and the master filter turns them off. For the
    // other filters, or none, the server must have counted at least one root master.
    model.mainMasterLabelling =
        filter == UserHierarchyRoleFilter::mainMaster ||
        (filter != UserHierarchyRoleFilter::master && serverCounts && serverCounts->rootMasterCount >= 1);
    int serial = 0;
    model.rows.reserve(std::size_t(model.forest.size()));
    // Both modes must be set before this call, since walkDirectory reads them from the model. The
    // rows point into the buffer of model.forest, so changing that list afterwards can leave them
    // dangling.
    walkDirectory(model.forest, 0, false, model, model.rows, serial);
    model.userCount = knownUserCount ? *knownUserCount : countNodes(model.forest);
    return model;
}

// Each group keeps its incoming order. The master test comes first, so a user that passed both
// tests would go with the masters.
QList<UserHierarchyNode> SearchUserDirectoryModel::mastersBeforeClients(const QList<UserHierarchyNode>& nodes) {
    QList<UserHierarchyNode> masters, clients, others;
    for (const UserHierarchyNode& node : nodes) {
        if (UserHierarchyRoles::isMasterDisplay(node.user))
            masters.append(node);
        else if (UserHierarchyRoles::isClient(node.user))
            clients.append(node);
        else
            others.append(node);
    }
    masters.append(clients);
    masters.append(others);
    return masters;
}

qsizetype SearchUserDirectoryModel::countNodes(const QList<UserHierarchyNode>& nodes) {
    qsizetype n = nodes.size();
    for (const UserHierarchyNode& node : nodes)
        n += countNodes(node.children);
    return n;
}

SearchUserRoleLabel SearchUserDirectoryModel::roleLabel(const UserHierarchyNode& node, bool isMainMaster,
                                                        bool isSessionUser) {
    SearchUserRoleLabel label;
    const User& user = node.user;
    // A master with no user name shows just the prefix, as in "SM (You)"; with one it reads "SM -
    // (bob) (You)". A client shows its name, or its user name when the name is blank.
    if (UserHierarchyRoles::isMasterDisplay(user)) {
        label.prefix = isMainMaster ? QStringLiteral("Main M") : QStringLiteral("SM");
        label.prefixRole = isMainMaster ? ColorRole::roleMainMaster : ColorRole::roleSubMaster;
        const QString userName = user.userName.trimmed();
        label.text = userName.isEmpty() ? labelSuffix(isSessionUser)
                                        : QStringLiteral(" - (") + userName + u')' + labelSuffix(isSessionUser);
    } else if (UserHierarchyRoles::isClient(user)) {
        label.prefix = QStringLiteral("CL");
        label.prefixRole = ColorRole::roleClient;
        const QString name = user.name.trimmed().isEmpty() ? user.userName.trimmed() : user.name.trimmed();
        label.text = QStringLiteral(" - (") + name + u')' + labelSuffix(isSessionUser);
    } else {
        label.text = node.rowLabel(isSessionUser);
    }
    return label;
}

QString SearchUserDirectoryModel::userCountText(qsizetype count) {
    return count == 1 ? QStringLiteral("1 user") : QString::number(count) + QStringLiteral(" users");
}

} // namespace brakenvale
