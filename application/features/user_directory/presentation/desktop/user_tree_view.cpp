/*
 * Shows a forest of users as a flat, scrolling list and turns clicks on it into signals. setNodes
 * hands the forest to the model, which flattens the visible nodes into rows. The delegate paints
 * from those rows, and the view's event filter reads the same rows to tell a click on the arrow
 * from one on the icon or label. The view expands nothing itself: it emits toggleRequested, and
 * the tree changes when setNodes brings new nodes. Painting and hit testing both rely on arrowRect
 * and leadingWidth, so a change of layout belongs there.
 */
#include "features/user_directory/presentation/desktop/user_tree_view.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/mobile/tree_line_painter.h"
#include "features/hierarchy/domain/session_user_scope.h"

#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr double kTreeRowHeight = 28;
constexpr double kTreeIconSize = 16;

// The triangle points down when expanded and right when collapsed, 8 px along its base and 5 px
// from base to tip. Pen and brush stay changed, so the caller has to save the painter.
void paintTreeArrow(QPainter& p, const QRectF& cell, bool expanded, const QColor& color) {
    const QPointF c = cell.center();
    const double s = 4;
    QPolygonF tri;
    if (expanded)
        tri << QPointF(c.x() - s, c.y() - s / 2) << QPointF(c.x() + s, c.y() - s / 2)
            << QPointF(c.x(), c.y() + s / 2 + 1);
    else
        tri << QPointF(c.x() - s / 2, c.y() - s) << QPointF(c.x() - s / 2, c.y() + s)
            << QPointF(c.x() + s / 2 + 1, c.y());
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(tri);
}

} // namespace

void paintUserRoleIcon(QPainter& p, const QRectF& box, bool group, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // `at` is the top centre of the head, while the body reaches the bottom of the box at either
    // scale. In a 16 px box at scale 1 the head radius is 4.16 and the body spreads 5.76 to each
    // side.
    const auto person = [&](QPointF at, double scale) {
        const double head = box.height() * 0.26 * scale;
        p.drawEllipse(QPointF(at.x(), at.y() + head), head, head);
        QPainterPath body;
        const double w = box.height() * 0.36 * scale;
        const double top = at.y() + head * 2 + 1;
        body.moveTo(at.x() - w, box.bottom());
        body.cubicTo(at.x() - w, top, at.x() + w, top, at.x() + w, box.bottom());
        body.closeSubpath();
        p.drawPath(body);
    };
    // In a 16 px box the two smaller figures centre on x 5.12 and 11.2 and spread 4.61 to each
    // side, so they overlap in the middle but stay inside the box, from 0.51 to 15.81.
    if (group) {
        person(QPointF(box.left() + box.width() * 0.32, box.top() + box.height() * 0.1), 0.8);
        person(QPointF(box.left() + box.width() * 0.7, box.top() + box.height() * 0.1), 0.8);
    } else {
        person(QPointF(box.center().x(), box.top()), 1);
    }
    p.restore();
}

UserTreeModel::UserTreeModel(QObject* parent) : QAbstractListModel(parent) {}

void UserTreeModel::setNodes(QList<UserHierarchyNode> nodes, std::optional<User> ownUser, bool ownIsSignedIn) {
    beginResetModel();
    m_nodes = std::move(nodes);
    m_ownUser = std::move(ownUser);
    m_ownIsSignedIn = ownIsSignedIn;
    // The rows point into m_nodes, so flattening has to follow the assignment, and both belong
    // inside the reset because the old rows end with the old nodes. as_const keeps the shared list
    // from detaching into a copy.
    m_rows = UserTreeRows::flattenVisible(std::as_const(m_nodes));
    endResetModel();
}

int UserTreeModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows have no children in this flat list; depth is just a
    // value they carry.
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool UserTreeModel::isOwnUser(int r) const {
    return m_ownUser && SessionUserScope::isSameUser(row(r).node->user, *m_ownUser);
}

QVariant UserTreeModel::data(const QModelIndex& index, int role) const {
    // The range is checked here because row() uses at(), which throws for a row out of range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const UserTreeFlatRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return r.node->rowLabel(m_ownIsSignedIn && isOwnUser(index.row()));
    case DepthRole:
        return r.depth;
    case ExpandableRole:
        return r.expandable;
    case ExpandedRole:
        return r.node->isExpanded;
    case UserIdRole:
        return r.node->user.id;
    case OwnUserRole:
        return isOwnUser(index.row());
    default:
        return {};
    }
}

QRectF UserTreeDelegate::arrowRect(const QRect& row, int depth) {
    return QRectF(row.left() + depth * UserTreeRows::kSlot, row.top(), UserTreeRows::kSlot, row.height());
}

QSize UserTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), int(kTreeRowHeight));
}

void UserTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Rows are read straight from the model, so behind a proxy model the cast gives null and
    // nothing is painted.
    const auto* model = qobject_cast<const UserTreeModel*>(index.model());
    if (!model)
        return;
    const UserTreeFlatRow& r = model->row(index.row());
    const bool own = model->isOwnUser(index.row());
    const ThemePalette palette = ThemePalette::of(option.widget);
    QPainter& p = *painter;
    p.save();
    // Icon and label use a box 2 px shorter at top and bottom, 24 of the 28 px, while the
    // connectors get the full row height so that they can meet those of the next row.
    const QRect rect = option.rect.adjusted(0, 2, 0, -2);
    const double slot = UserTreeRows::kSlot;
    const double leading = UserTreeRows::leadingWidth(r.depth, r.expandable);
    const QColor roleColor = palette.color(UserHierarchyRoleColors::forRole(r.node->user.type, false));
    if (r.depth > 0) {
        const double elbow = r.expandable ? std::clamp(slot - slot / 2, 2.0, 20.0) : 5;
        const TreeLinePainter lines(r.ancestorHasNext, r.isLastSibling, slot, slot / 2, elbow,
                                    withOpacity(palette.color(ColorRole::treeConnector), 0.65));
        p.save();
        p.translate(option.rect.topLeft());
        lines.paint(p, QSizeF(leading, option.rect.height()));
        p.restore();
    }
    if (r.expandable)
        paintTreeArrow(p, arrowRect(option.rect, r.depth), r.node->isExpanded, roleColor);
    const QRectF icon(rect.left() + leading, rect.center().y() - kTreeIconSize / 2, kTreeIconSize, kTreeIconSize);
    paintUserRoleIcon(p, icon, UserHierarchyRoles::isMasterDisplay(r.node->user), roleColor);
    QFont font = option.font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(own ? palette.color(ColorRole::treeConnector) : roleColor);
    const QRectF text(icon.right() + 6, rect.top(), rect.right() - icon.right() - 6, rect.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(model->data(index, UserTreeModel::LabelRole).toString(), Qt::ElideRight,
                                             int(text.width())));
    p.restore();
}

UserTreeView::UserTreeView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new UserTreeModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("user_tree_list"));
    m_list->setModel(m_model);
    // The view takes no ownership of a delegate; its parent, the list, deletes it.
    m_list->setItemDelegate(new UserTreeDelegate(m_list));
    // Holds only while sizeHint gives every row the same height, as Qt may then measure one row
    // for all.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setFrameShape(QFrame::NoFrame);
    // An item view receives its mouse events on the viewport, so a filter on the list itself would
    // miss the clicks.
    m_list->viewport()->installEventFilter(this);
    layout->addWidget(m_list);
}

void UserTreeView::setNodes(QList<UserHierarchyNode> nodes, std::optional<User> ownUser, bool ownIsSignedIn) {
    // The scroll position is kept across new nodes (a toggle rebuilds the rows).
    const int scroll = m_list->verticalScrollBar()->value();
    m_model->setNodes(std::move(nodes), std::move(ownUser), ownIsSignedIn);
    m_list->verticalScrollBar()->setValue(scroll);
}

bool UserTreeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (!index.isValid() || mouse->button() != Qt::LeftButton)
            return false;
        const UserTreeFlatRow& r = m_model->row(index.row());
        const QRect rect = m_list->visualRect(index);
        if (r.expandable && UserTreeDelegate::arrowRect(rect, r.depth).contains(mouse->position())) {
            Q_EMIT toggleRequested(r.node->user.id);
            return true;
        }
        // Clicks left of the icon, on the connectors, and clicks on the own user match neither
        // case and pass on unhandled.
        if (mouse->position().x() >= rect.left() + UserTreeRows::leadingWidth(r.depth, r.expandable) &&
            !m_model->isOwnUser(index.row())) {
            const User user = r.node->user; // the rows may be rebuilt by what the signal opens
            Q_EMIT openRequested(user);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brakenvale
