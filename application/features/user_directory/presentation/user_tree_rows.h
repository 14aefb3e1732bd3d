#pragma once

#include "core/themes/theme_colors.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_directory/presentation/user_hierarchy_role_counts.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace brakenvale {

// One visible row of the user tree view. `node` points into the forest the rows were made
// from, which the holder of the rows keeps alive and unchanged.
struct UserTreeFlatRow {
    const UserHierarchyNode* node = nullptr;
    int depth = 0; // 0, 1 or 2
    bool isLastSibling = false;
    QList<bool> ancestorHasNext{}; // one per indentation level
    bool expandable = false;     // has children and is not a client
};

// The tree view's rules: children under expanded non-client nodes; a master under a master
// keeps its parent's indentation (at least 1); never deeper than 2.
struct UserTreeRows {
    static constexpr double kSlot = 20;
    static constexpr double kBaseDialogWidth = 380;

    static std::vector<UserTreeFlatRow> flattenVisible(const QList<UserHierarchyNode>& nodes);
    static int maxVisibleDepth(const QList<UserHierarchyNode>& nodes);
    // 380 + 20 × depth (0..2) + extra, at least 380, at most 95% of `available`.
    static double preferredDialogWidth(const QList<UserHierarchyNode>& nodes, double extra, double available);
    // Width of the leading area (connectors and expander) of a row.
    static double leadingWidth(int depth, bool expandable);
};

// Whether two forests hold the same users in the same places, expansion aside. Lists shared
// between them are equal at once, so a forest after a toggle is compared along the toggled
// node's path only.
bool sameUserTreeShape(const QList<UserHierarchyNode>& a, const QList<UserHierarchyNode>& b);

// One row of the search directory.
struct SearchUserRow {
    const UserHierarchyNode* node = nullptr;
    int depth = 0; // 0 for every row in flat mode
    bool expandable = false;
    bool isMainMaster = false;
    std::optional<int> serial{};
};

// A row label's coloured prefix and its text.
struct SearchUserRoleLabel {
    QString prefix{};                           // "Main M", "SM", "CL" or empty
    ColorRole prefixRole = ColorRole::cellText; // coloured in the theme the row is painted in
    QString text{};
    // "Main M - (alice)", the label as one text.
    QString fullText() const { return prefix + text; }
};

// What the directory shows for the dialog's inputs: the forest, its mode, its rows.
struct SearchUserDirectoryModel {
    QList<UserHierarchyNode> forest{}; // the shown forest (rows point into it)
    bool treeMode = false;
    bool mainMasterLabelling = false;
    std::vector<SearchUserRow> rows{};
    qsizetype userCount = 0; // every node of the forest, expanded or not

    // `knownUserCount`: the forest's count when the caller knows it (a tree of the same shape).
    static SearchUserDirectoryModel build(const QList<UserHierarchyNode>& nodes, const QString& status,
                                          std::optional<UserHierarchyRoleFilter> filter,
                                          const std::optional<UserHierarchyApiCounts>& serverCounts,
                                          bool rootMastersAsSubMasters,
                                          std::optional<qsizetype> knownUserCount = std::nullopt);
    // Masters first, then clients, then the others, at the top level only.
    static QList<UserHierarchyNode> mastersBeforeClients(const QList<UserHierarchyNode>& nodes);
    static qsizetype countNodes(const QList<UserHierarchyNode>& nodes);
    static SearchUserRoleLabel roleLabel(const UserHierarchyNode& node, bool isMainMaster, bool isSessionUser);
    // "1 user", "0 users", "12 users".
    static QString userCountText(qsizetype count);
};

} // namespace brakenvale
