#pragma once

#include "features/user_directory/presentation/user_hierarchy_role_counts.h"

#include <QWidget>

#include <optional>

class QAbstractButton;

namespace brakenvale {

// Which chips the strip shows and how it counts. The sub-master and client chips always show.
struct UserHierarchyRoleCountsFooterOptions {
    bool showMyClients = false;
    bool showAdmins = false;
    bool showMainMaster = false;
    // The nodes are the roots of a master's downline: their children are counted, every master
    // as a sub master, and the server counts are not used.
    bool masterDownline = false;
};

// A strip of role chips under a user tree that act as role filters: a top border line, then the
// chips sharing the width equally, each the count in bold above its label in the role's colour.
// A chip with a count of 0 is disabled; the chosen filter's chip is drawn selected; tapping an
// enabled chip reports its filter, or none when it is the chosen one. It keeps no state of its
// own: every change comes in through `setInputs`.
class UserHierarchyRoleCountsFooter final : public QWidget {
    Q_OBJECT
public:
    explicit UserHierarchyRoleCountsFooter(UserHierarchyRoleCountsFooterOptions options, QWidget* parent = nullptr);

    void setInputs(const QList<UserHierarchyNode>& nodes, const std::optional<UserHierarchyApiCounts>& serverCounts,
                   std::optional<UserHierarchyRoleFilter> chosen);

    const UserHierarchyRoleCounts& counts() const { return m_counts; }
    // The chip of a filter; null when the options leave it out.
    QAbstractButton* chip(UserHierarchyRoleFilter filter) const;

Q_SIGNALS:
    void filterChanged(std::optional<UserHierarchyRoleFilter> filter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserHierarchyRoleCountsFooterOptions m_options;
    UserHierarchyRoleCounts m_counts;
    std::optional<UserHierarchyRoleFilter> m_chosen;
    QList<std::pair<UserHierarchyRoleFilter, QAbstractButton*>> m_chips;
};

} // namespace brakenvale
