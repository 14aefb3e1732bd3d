#pragma once

#include "features/user_directory/presentation/user_tree_rows.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

class QListView;

namespace brakenvale {

// The visible rows of a user forest as a list: the forest is held as given (shared, never
// changed) and the rows point into it, so a new forest after a toggle costs one walk over the
// visible rows and no copy of the subtrees it leaves alone.
class UserTreeModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LabelRole = Qt::UserRole + 1, DepthRole, ExpandableRole, ExpandedRole, UserIdRole, OwnUserRole };

    explicit UserTreeModel(QObject* parent = nullptr);

    // A new forest and the tree's own user (drawn grey, never opened), marked "(You)" when
    // `ownIsSignedIn`.
    void setNodes(QList<UserHierarchyNode> nodes, std::optional<User> ownUser = std::nullopt,
                  bool ownIsSignedIn = true);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const UserTreeFlatRow& row(int r) const { return m_rows.at(std::size_t(r)); }
    const QList<UserHierarchyNode>& nodes() const { return m_nodes; }
    bool isOwnUser(int r) const;

private:
    QList<UserHierarchyNode> m_nodes;
    std::vector<UserTreeFlatRow> m_rows;
    std::optional<User> m_ownUser;
    bool m_ownIsSignedIn = true;
};

// Paints one tree row: the dashed connectors, the expand arrow, the role icon and the label.
class UserTreeDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The arrow cell of a row of `depth` in a row rectangle.
    static QRectF arrowRect(const QRect& row, int depth);
};

// A scrolling, expandable tree of users with dashed connectors, painted by one delegate over a
// list model (no widget per row). The arrow of a row asks for its expansion through
// `toggleRequested`; a tap on the icon or label of any user but the own one asks to open it.
class UserTreeView final : public QWidget {
    Q_OBJECT
public:
    explicit UserTreeView(QWidget* parent = nullptr);

    void setNodes(QList<UserHierarchyNode> nodes, std::optional<User> ownUser = std::nullopt,
                  bool ownIsSignedIn = true);
    UserTreeModel& model() { return *m_model; }
    QListView& list() { return *m_list; }

Q_SIGNALS:
    void toggleRequested(const QString& userId);
    void openRequested(const User& user);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UserTreeModel* m_model = nullptr;
    QListView* m_list = nullptr;
};

// The small role glyphs of the user screens, painted (a person, a group).
void paintUserRoleIcon(QPainter& painter, const QRectF& box, bool group, const QColor& color);

} // namespace brakenvale
