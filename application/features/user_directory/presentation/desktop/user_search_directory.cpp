/*
 * Builds and drives a user search panel: role chips with counts, a query box, a status menu, and a
 * list that shows a user tree as rows. Data enters through setInputs, which shapes the tree into
 * counts, rows and own-row flags, inline for small trees and on a worker for large ones, and
 * showInputs then installs the result in the widgets. Control goes the other way as signals:
 * clicks and keys change no filter, status or expansion here, and the panel looks different only
 * once new inputs arrive. The rows point into the node list held in the inputs, so the old inputs
 * must outlive the old rows, and replacement follows that order. Painting and hit testing share
 * one column geometry, so a tap lands on the part that was drawn there.
 */
#include "features/user_directory/presentation/desktop/user_search_directory.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/hand_back.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "features/user_directory/create_user_dialog_header.h"
#include "features/user_directory/presentation/desktop/user_tree_view.h"
#include "features/user_directory/user_busy_spinner.h"

#include <algorithm>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace brakenvale {

namespace {

// The administrators of a tree, at every level.
qsizetype searchUserAdminCount(const QList<UserHierarchyNode>& nodes) {
    qsizetype n = 0;
    for (const UserHierarchyNode& node : nodes)
        n += (UserHierarchyRoles::isAdmin(node.user) ? 1 : 0) + searchUserAdminCount(node.children);
    return n;
}

// Shared by the delegate's sizeHint and by the row rectangles that tapRow and rowKey rebuild for
// hit testing, so a change here moves painting and taps together.
constexpr double kDirectoryRowHeight = 38;

// One role chip: "<count> <label>" in the role's colour; disabled at 0, tinted when chosen.
class SearchUserRoleChip final : public QAbstractButton {
public:
    SearchUserRoleChip(ColorRole color, QWidget* parent) : QAbstractButton(parent), m_color(color) {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(28);
    }
    void setChosen(bool chosen) {
        m_chosen = chosen;
        update();
    }
    bool chosen() const { return m_chosen; }
    // The font size and weight must stay the same as in paintEvent, or the text would no longer
    // fit the measured width. The 20 extra pixels give 10 on each side: text 60 wide makes a chip
    // of 80 by 28.
    QSize sizeHint() const override {
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        return QSize(QFontMetrics(f).horizontalAdvance(text()) + 20, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = palette.color(m_color);
        // Moved in by half a pixel so that the one-pixel outline falls on pixel centres and is not
        // cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withOpacity(color, m_chosen ? 1.0 : 0.35), m_chosen ? 1.6 : 1));
        p.setBrush(withOpacity(color, m_chosen ? kRoleChipTint : 0.06));
        // The radius is half of the fixed height of 28, which makes both ends half circles.
        p.drawRoundedRect(box, 14, 14);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(isEnabled() ? color : withOpacity(color, 0.4));
        p.drawText(box, Qt::AlignCenter, text());
    }

private:
    ColorRole m_color;
    bool m_chosen = false;
};

// One chip's fixed description. The name becomes the widget's object name, `one` is the label for
// a count of exactly 1, and `many` serves the other counts, 0 included.
struct SearchUserChipKind {
    const char* name;
    UserHierarchyRoleFilter filter;
    ColorRole color;
    const char* one;
    const char* many;
};

// The order here is the order of the chips from left to right, and setCounts pairs chip i with
// entry i. Adding or moving an entry needs no other change as long as the constructor makes one
// chip per entry.
const SearchUserChipKind kSearchUserChips[] = {
    {"chip_admin", UserHierarchyRoleFilter::admin, ColorRole::roleAdmin, "Admin", "Admins"},
    {"chip_main_master", UserHierarchyRoleFilter::mainMaster, ColorRole::roleMainMaster, "Main Master", "Main Master"},
    {"chip_sub_master", UserHierarchyRoleFilter::master, ColorRole::roleSubMaster, "Sub Master", "Sub Masters"},
    {"chip_client", UserHierarchyRoleFilter::client, ColorRole::roleClient, "Client", "Clients"},
    {"chip_my_clients", UserHierarchyRoleFilter::myClients, ColorRole::roleMyClients, "My Clients", "My Clients"},
};

// Leaves the painter with no pen and a filled brush, so a caller has to set its own pen before
// drawing text or lines.
void paintDirectoryDots(QPainter& p, const QRectF& cell, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(cell.center().x() + i * 6, cell.center().y()), 1.8, 1.8);
}

// Draws an open polyline around the slot's centre: pointing down, 8 wide and 4 high, when
// expanded; pointing right, 4 wide and 8 high, when collapsed. The painter's pen and brush stay
// changed afterwards.
void paintDirectoryChevron(QPainter& p, const QRectF& slot, bool expanded, const QColor& color) {
    const QPointF c = slot.center();
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPolygonF line;
    if (expanded)
        line << QPointF(c.x() - 4, c.y() - 2) << QPointF(c.x(), c.y() + 2) << QPointF(c.x() + 4, c.y() - 2);
    else
        line << QPointF(c.x() - 2, c.y() - 4) << QPointF(c.x() + 2, c.y()) << QPointF(c.x() - 2, c.y() + 4);
    p.drawPolyline(line);
}

} // namespace

SearchUserListModel::~SearchUserListModel() {
    // The rows of a big tree are handed over rather than freed in this destructor, which runs on
    // the UI thread.
    letGoOffThread(std::move(m_directory));
}

// Asks the predicate once per row, so that painting and taps later read a ready flag. An empty
// predicate leaves each flag false. The result is index for index with directory.rows and is valid
// for those rows alone.
std::vector<bool> SearchUserListModel::ownRows(const SearchUserDirectoryModel& directory,
                                               const std::function<bool(const User&)>& isSessionUser) {
    std::vector<bool> own(directory.rows.size(), false);
    if (isSessionUser)
        for (std::size_t i = 0; i < directory.rows.size(); ++i)
            own[i] = isSessionUser(directory.rows[i].node->user);
    return own;
}

// Replaces rows and flags inside one model reset, so views drop their indexes, the current one
// included. The caller keeps the nodes behind the old rows alive until this returns, and the nodes
// behind the new rows for as long as they are shown.
void SearchUserListModel::setDirectory(SearchUserDirectoryModel directory, bool allInactive, std::vector<bool> own) {
    beginResetModel();
    SearchUserDirectoryModel was = std::exchange(m_directory, std::move(directory));
    letGoOffThread(std::move(was));
    m_allInactive = allInactive;
    m_own = std::move(own);
    // isOwn reads with at(), which throws past the end. Padding with false gives each row a flag
    // even when the caller passes a shorter or empty list: 3 flags for 5 rows become 5, the last
    // two false.
    m_own.resize(m_directory.rows.size(), false);
    endResetModel();
}

int SearchUserListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children; depth is only a value the
    // row carries.
    return parent.isValid() ? 0 : int(m_directory.rows.size());
}

SearchUserRoleLabel SearchUserListModel::label(int r) const {
    const SearchUserRow& sr = row(r);
    return SearchUserDirectoryModel::roleLabel(*sr.node, sr.isMainMaster, isOwn(r));
}

QString SearchUserListModel::statusText(int r) const {
    // With the list marked all-inactive, a user whose own record is active still reads Inactive.
    // The delegate compares this text with "Active" to pick the colour, so the two literals must
    // change together.
    return m_allInactive || !row(r).node->user.isActive() ? QStringLiteral("Inactive") : QStringLiteral("Active");
}

QVariant SearchUserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SearchUserRow& r = row(index.row());
    switch (role) {
    case SerialRole:
        // A row without a serial gives an invalid variant rather than 0, so a reader can tell "no
        // number" from a number.
        return r.serial ? QVariant(*r.serial) : QVariant();
    case PrefixRole:
        return label(index.row()).prefix;
    case Qt::DisplayRole:
        return label(index.row()).fullText();
    case LabelTextRole:
        return label(index.row()).text;
    case StatusTextRole:
        return statusText(index.row());
    case DepthRole:
        return r.depth;
    case ExpandableRole:
        return r.expandable;
    case ExpandedRole:
        return r.node->isExpanded;
    case OwnUserRole:
        return isOwn(index.row());
    case MainMasterRole:
        return r.isMainMaster;
    case UserNameRole:
        return r.node->user.userName;
    default:
        return {};
    }
}

// The serial and action columns keep fixed widths, and the rest is split 5 to 3. A row 928 wide
// leaves 928 - 56 - 72 = 800, so the name gets 500 and the status 300. In a row narrower than 128
// both of these shrink to zero instead of going negative.
SearchUserColumns SearchUserColumns::forRow(const QRectF& row) {
    SearchUserColumns c;
    const double free = std::max(0.0, row.width() - kSerial - kActions);
    c.serial = QRectF(row.left(), row.top(), kSerial, row.height());
    c.userName = QRectF(c.serial.right(), row.top(), free * 5 / 8, row.height());
    c.status = QRectF(c.userName.right(), row.top(), free * 3 / 8, row.height());
    c.actions = QRectF(c.status.right(), row.top(), kActions, row.height());
    return c;
}

// Each level shifts the slot by 16. With the name cell starting at 56, depth 2 gives 56 + 32 = 88,
// and the slot spans 88 to 116.
QRectF SearchUserColumns::expander(int depth) const {
    return QRectF(userName.left() + depth * kIndent, userName.top(), kExpander, userName.height());
}

QSize SearchUserRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), int(kDirectoryRowHeight));
}

void SearchUserRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Rows are read straight from the model, not through data(), so the view must hold a
    // SearchUserListModel itself; an index from a proxy model would paint nothing.
    const auto* model = qobject_cast<const SearchUserListModel*>(index.model());
    if (!model)
        return;
    const int r = index.row();
    const SearchUserRow& row = model->row(r);
    const bool own = model->isOwn(r);
    const ThemePalette palette = ThemePalette::of(option.widget);
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The row the keyboard stands on, while the list has the focus.
    if (option.state.testFlag(QStyle::State_HasFocus))
        p.fillRect(option.rect, palette.color(ColorRole::selectedFill));
    const SearchUserColumns cols = SearchUserColumns::forRow(option.rect);
    const QColor text = palette.color(own ? ColorRole::secondaryText : ColorRole::cellText);
    QFont font = option.font;
    font.setPixelSize(13);
    p.setFont(font);
    if (row.serial) {
        p.setPen(text);
        p.drawText(cols.serial, Qt::AlignCenter, QString::number(*row.serial));
    }
    // The label starts after the expander slot whether or not a chevron is drawn, so rows of the
    // same depth line up.
    const QRectF slot = cols.expander(row.depth);
    if (row.expandable)
        paintDirectoryChevron(p, slot, row.node->isExpanded, palette.color(ColorRole::mutedText));
    const SearchUserRoleLabel label = model->label(r);
    double x = slot.right();
    // The prefix is measured and drawn in bold, in its role's colour, and x then moves on by its
    // width so that the rest of the label follows it directly. The normal font has to be put back
    // before that rest is drawn.
    if (!label.prefix.isEmpty()) {
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        p.setFont(bold);
        p.setPen(own ? text : palette.color(label.prefixRole));
        const double w = QFontMetrics(bold).horizontalAdvance(label.prefix);
        p.drawText(QRectF(x, cols.userName.top(), w + 1, cols.userName.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   label.prefix);
        x += w;
        p.setFont(font);
    }
    p.setPen(text);
    // Keeps 4 pixels free before the status column. Deep indents or long prefixes can use up the
    // cell, and the width then stays at zero instead of turning negative.
    const QRectF rest(x, cols.userName.top(), std::max(0.0, cols.userName.right() - x - 4), cols.userName.height());
    p.drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(label.text, Qt::ElideRight, int(rest.width())));
    const bool active = model->statusText(r) == QLatin1String("Active");
    const QColor statusColor = palette.color(active ? ColorRole::statusActive : ColorRole::statusInactive);
    p.setPen(Qt::NoPen);
    p.setBrush(statusColor);
    p.drawEllipse(QPointF(cols.status.left() + 8, cols.status.center().y()), 3.5, 3.5);
    p.setPen(own ? text : statusColor);
    p.drawText(cols.status.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, model->statusText(r));
    paintDirectoryDots(p, cols.actions, own ? withOpacity(text, 0.4) : palette.color(ColorRole::mutedText));
    p.setPen(palette.color(ColorRole::divider));
    // QRect::bottom() is top + height - 1, so for a row at 0 with height 38 the line lies at 37.5,
    // the centre of the row's last pixel line and still inside the row.
    p.drawLine(QPointF(option.rect.left(), option.rect.bottom() + 0.5),
               QPointF(option.rect.right(), option.rect.bottom() + 0.5));
    p.restore();
}

UserHierarchyRoleCountChips::UserHierarchyRoleCountChips(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const SearchUserChipKind& kind : kSearchUserChips) {
        auto* chip = new SearchUserRoleChip(kind.color, this);
        chip->setObjectName(QString::fromLatin1(kind.name));
        const UserHierarchyRoleFilter filter = kind.filter;
        // A click only asks for a filter; m_chosen and the chip's look change when setCounts is
        // called with the new choice. With admin chosen, a click on client emits client, and a
        // click on admin emits an empty filter.
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            // The chosen chip again clears the filter.
            Q_EMIT filterChanged(m_chosen == filter ? std::nullopt : std::optional(filter));
        });
        layout->addWidget(chip);
        m_chips.append(chip);
    }
    layout->addStretch();
}

UserHierarchyRoleCounts
UserHierarchyRoleCountChips::countsOf(const QList<UserHierarchyNode>& nodes,
                                      const std::optional<UserHierarchyApiCounts>& serverCounts) {
    // The nodes are counted even when server counts exist, because the my-clients number is taken
    // from the nodes in both cases and passed on to the server's figures.
    UserHierarchyRoleCounts counts = UserHierarchyRoleCounts::fromNodes(nodes);
    if (serverCounts)
        counts = UserHierarchyRoleCounts::fromApiCounts(*serverCounts, counts.myClientCount);
    return counts;
}

void UserHierarchyRoleCountChips::setInputs(const QList<UserHierarchyNode>& nodes,
                                            const std::optional<UserHierarchyApiCounts>& serverCounts,
                                            std::optional<UserHierarchyRoleFilter> chosen, bool showMyClients,
                                            bool showAdmins) {
    setCounts(countsOf(nodes, serverCounts), chosen, showMyClients, showAdmins);
}

void UserHierarchyRoleCountChips::setCounts(UserHierarchyRoleCounts counts,
                                            std::optional<UserHierarchyRoleFilter> chosen, bool showMyClients,
                                            bool showAdmins) {
    m_counts = counts;
    m_chosen = chosen;
    // Chips and table entries run in parallel, and the static_cast holds because the constructor
    // appends nothing but SearchUserRoleChip objects to m_chips.
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const SearchUserChipKind& kind = kSearchUserChips[i];
        auto* chip = static_cast<SearchUserRoleChip*>(m_chips[i]);
        const qint64 count = m_counts.countOf(kind.filter);
        // A count of 1 reads "1 Admin", while 0 reads "0 Admins" and also disables the chip.
        chip->setText(QString::number(count) + u' ' + QString::fromLatin1(count == 1 ? kind.one : kind.many));
        chip->setEnabled(count > 0);
        chip->setChosen(chosen == kind.filter);
        const bool shown = kind.filter == UserHierarchyRoleFilter::admin       ? showAdmins
                           : kind.filter == UserHierarchyRoleFilter::myClients ? showMyClients
                                                                               : true;
        chip->setVisible(shown);
    }
}

UserSearchDirectory::~UserSearchDirectory() {
    // The node tree can be as large as the rows made from it, so it too is handed over instead of
    // being freed here with the widget.
    letGoOffThread(std::move(m_inputs));
}

UserSearchDirectory::UserSearchDirectory(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("user_search_directory"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header =
        new CreateUserDialogHeader({QStringLiteral("Search User"), 14, CreateUserDialogHeader::Icon::group}, this);
    connect(m_header, &CreateUserDialogHeader::closeRequested, this, &UserSearchDirectory::closeRequested);
    layout->addWidget(m_header);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("search_user_chip_strip"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(16, 8, 16, 8);
    m_chips = new UserHierarchyRoleCountChips(strip);
    connect(m_chips, &UserHierarchyRoleCountChips::filterChanged, this, &UserSearchDirectory::roleFilterChanged);
    stripLayout->addWidget(m_chips, 1);
    m_badge = new QLabel(strip);
    m_badge->setObjectName(QStringLiteral("search_user_count"));
    m_badge->setTextFormat(Qt::PlainText);
    stripLayout->addWidget(m_badge);
    new DialogDragHandle(strip);
    layout->addWidget(strip);

    auto* controls = new QWidget(this);
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(16, 4, 16, 8);
    m_search = new QLineEdit(controls);
    m_search->setObjectName(QStringLiteral("search_user_query"));
    m_search->setPlaceholderText(QStringLiteral("Search by username..."));
    m_search->setMaxLength(kMaxQueryLength);
    m_search->setClearButtonEnabled(false);
    // textEdited fires for the user's edits but not for setText, so code that fills the box does
    // not send a query back to itself.
    connect(m_search, &QLineEdit::textEdited, this, &UserSearchDirectory::queryChanged);
    m_search->installEventFilter(this);
    controlsLayout->addWidget(m_search, 1);
    m_statusButton = new QToolButton(controls);
    m_statusButton->setObjectName(QStringLiteral("search_user_status"));
    // The choice, then the drop-down mark after it.
    m_statusButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_statusButton->setLayoutDirection(Qt::RightToLeft);
    m_statusButton->setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(m_statusButton);
    menu->setObjectName(QStringLiteral("search_user_status_menu"));
    for (const QString& choice : {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")}) {
        QAction* action = menu->addAction(choice);
        // Active and Inactive are sent in lower case, while "All" is sent exactly as shown; a
        // receiver has to expect "active", "inactive" and "All".
        const QString sent = choice == u"All" ? choice : choice.toLower();
        connect(action, &QAction::triggered, this, [this, sent] { Q_EMIT statusChosen(sent); });
    }
    // Opened without a nested event loop (no exec): a second tap closes it.
    connect(m_statusButton, &QToolButton::clicked, this, [this, menu] {
        if (menu->isVisible()) {
            menu->hide();
            return;
        }
        menu->popup(m_statusButton->mapToGlobal(QPoint(0, m_statusButton->height())));
    });
    m_statusMenu = menu;
    controlsLayout->addWidget(m_statusButton);
    layout->addWidget(controls);

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("search_user_table_header"));
    // This header repeats the row geometry by hand: the side margins of 16 match the list's box,
    // the outer columns use the same constants, and the stretches 5 and 3 match the split in
    // SearchUserColumns::forRow. A change to one has to be made in the other.
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(16, 0, 16, 0);
    headLayout->setSpacing(0);
    const auto headLabel = [head](const QString& text, Qt::Alignment align) {
        auto* l = new QLabel(text, head);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setFixedHeight(32);
        return l;
    };
    QLabel* serial = headLabel(QStringLiteral("Sr No."), Qt::AlignHCenter);
    serial->setFixedWidth(int(SearchUserColumns::kSerial));
    headLayout->addWidget(serial);
    QLabel* userName = headLabel(QStringLiteral("Username"), Qt::AlignLeft);
    // Indents the heading by the expander slot, so it starts where the labels of depth 0 start.
    userName->setIndent(int(SearchUserColumns::kExpander));
    headLayout->addWidget(userName, 5);
    headLayout->addWidget(headLabel(QStringLiteral("Status"), Qt::AlignLeft), 3);
    QLabel* actions = headLabel(QStringLiteral("Actions"), Qt::AlignHCenter);
    actions->setFixedWidth(int(SearchUserColumns::kActions));
    headLayout->addWidget(actions);
    layout->addWidget(head);

    // The pages are told apart by index: 0 spinner, 1 message, 2 rows. showInputs, bodyShown and
    // eventFilter rely on this order of the addWidget calls.
    m_body = new QStackedWidget(this);
    m_spinner = new UserBusySpinner(24, m_body);
    auto* spinnerBox = new QWidget(m_body);
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerBox);
    m_message = new QLabel(m_body);
    m_message->setObjectName(QStringLiteral("search_user_message"));
    // Error messages from the inputs are shown here; plain text keeps any markup in them as
    // literal characters.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_body->addWidget(m_message);
    m_model = new SearchUserListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("search_user_rows"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchUserRowDelegate(m_list));
    // Lets the view measure one row and reuse its size for the others, which holds because
    // sizeHint gives one height for all rows.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->installEventFilter(this);
    m_list->viewport()->setMouseTracking(true);
    // The keyboard reaches the rows by Tab or Down from the search box; Up and Down walk them,
    // Enter opens the user, Right and Left open and close a row's downline.
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->installEventFilter(this);
    auto* listBox = new QWidget(m_body);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(16, 0, 16, 0);
    listLayout->addWidget(m_list);
    m_body->addWidget(listBox);
    layout->addWidget(m_body, 1);

    // Runs the normal update path once with empty inputs, so chips, badge, status button and body
    // start out consistent, with "No users found" showing. It must come last, since showInputs
    // uses the widgets and the model made above.
    setInputs({});
}

namespace {

// Counts collapsed branches too, so the choice of thread depends on the whole tree and not on the
// rows visible. Three roots with two leaf children each give 3 + 6 = 9.
qsizetype userTreeSize(const QList<UserHierarchyNode>& nodes) {
    qsizetype n = nodes.size();
    for (const UserHierarchyNode& node : nodes)
        n += userTreeSize(node.children);
    return n;
}

// Above this many users the directory's rows and counts are made on a worker: a broker's
// 100,000 held the UI thread for 50-90 ms.
constexpr qsizetype kShapedOnWorkerUsers = 5000;

// A share of what a worker makes for a broker's tree, every owner of which lets go of it on a
// worker: the last one may be the continuation that shows it, the future that carried it, or a
// continuation dropped unrun (newer inputs came first, or the dialog closed meanwhile).
template <class T>
class OffThreadShare {
public:
    OffThreadShare() = default;
    explicit OffThreadShare(std::shared_ptr<T> held) : m_held(std::move(held)) {}
    OffThreadShare(const OffThreadShare&) = default;
    OffThreadShare(OffThreadShare&&) noexcept = default;
    // Takes its argument by value and swaps, so the share held before leaves with `other` and goes
    // through the destructor's worker path as well.
    OffThreadShare& operator=(OffThreadShare other) {
        std::swap(m_held, other.m_held);
        return *this;
    }
    ~OffThreadShare() {
        // A moved-from or default-made share holds nothing and has nothing to pass on.
        if (m_held)
            letGoOffThreadShared(std::move(m_held));
    }
    // There is no null check, so an empty share must not be dereferenced. It gives a mutable
    // reference from a const share, which lets the continuation, a non-mutable lambda, move the
    // value out.
    T& operator*() const { return *m_held; }

private:
    std::shared_ptr<T> m_held;
};

} // namespace

// What shaping hands to showInputs. `counts` is filled only when sameCounts is false, and the rows
// in `directory` point into the nodes of the inputs they were built from, so the two must travel
// together.
struct UserSearchDirectory::Shaped {
    bool sameCounts = false;
    UserHierarchyRoleCounts counts;
    SearchUserDirectoryModel directory;
    std::vector<bool> own; // the session user's rows, matched with the rows made
};

void UserSearchDirectory::setInputs(UserSearchDirectoryInputs inputs) {
    // Raised before the thread is chosen, so a small tree shown at once also outdates a large one
    // still on a worker. If inputs 4 are being shaped when inputs 5 arrive, the result for 4 finds
    // 4 != 5 and is dropped.
    const int generation = ++m_generation;
    // A toggle changes only expansion: the counts of the chips and of the badge stay.
    auto shape = [was = m_inputs, hasWas = m_hasInputs,
                  countWas = m_model->directory().userCount](const UserSearchDirectoryInputs& in) {
        Shaped out;
        out.sameCounts = hasWas && was.serverCounts == in.serverCounts && was.roleFilter == in.roleFilter &&
                         was.status == in.status && was.masterSession == in.masterSession &&
                         was.superAdminSession == in.superAdminSession &&
                         was.rootMastersAsSubMasters == in.rootMastersAsSubMasters &&
                         sameUserTreeShape(was.nodes, in.nodes);
        if (!out.sameCounts)
            out.counts = UserHierarchyRoleCountChips::countsOf(in.nodes, in.serverCounts);
        out.directory = SearchUserDirectoryModel::build(
            in.nodes, in.status, in.roleFilter, in.serverCounts, in.rootMastersAsSubMasters,
            out.sameCounts ? std::optional<qsizetype>(countWas) : std::nullopt);
        // Without a role chip the badge counts the users the chips count: the administrators,
        // whose rows give way to their children, are users of the directory where their chip shows.
        // A search's tree holds the administrators above what it found, whom its chip does not count.
        if (!out.sameCounts && !in.roleFilter && in.superAdminSession)
            out.directory.userCount +=
                std::min(searchUserAdminCount(in.nodes), qsizetype(out.counts.countOf(UserHierarchyRoleFilter::admin)));
        // For a large tree the isSessionUser predicate runs on the worker, so whatever it captures
        // must be usable from there.
        out.own = SearchUserListModel::ownRows(out.directory, in.isSessionUser);
        return out;
    };
    // Exactly 5000 users are still shaped inline, and showInputs has then run before setInputs
    // returns; from 5001 on, the old content stays until the worker's result comes back.
    if (userTreeSize(inputs.nodes) <= kShapedOnWorkerUsers) {
        Shaped shaped = shape(inputs);
        showInputs(std::move(inputs), std::move(shaped));
        return;
    }
    // The rows point into the nodes: the worker reads the same (shared) list the directory keeps.
    OffThreadShare<UserSearchDirectoryInputs> held(std::make_shared<UserSearchDirectoryInputs>(std::move(inputs)));
    runThenHandBack(
        this, [held, shape] { return OffThreadShare<Shaped>(std::make_shared<Shaped>(shape(*held))); },
        [this, held, generation](OffThreadShare<Shaped> shaped) {
            if (generation != m_generation)
                return;
            // Moving a QList hands over its buffer, so the nodes keep their addresses and the new
            // rows stay valid once the inputs are in m_inputs.
            showInputs(std::move(*held), std::move(*shaped));
        });
}

void UserSearchDirectory::showInputs(UserSearchDirectoryInputs inputs, Shaped shaped) {
    // The keyboard's row stays on its user when the rows are made again (a downline opened); read
    // while the rows still point into the old inputs.
    const QModelIndex current = m_list ? m_list->currentIndex() : QModelIndex();
    const QString currentUser = current.isValid() && current.row() < m_model->rowCount()
                                    ? m_model->row(current.row()).node->user.id
                                    : QString();
    const bool sameCounts = shaped.sameCounts;
    // The old rows point into the old inputs: they go once the new rows are in.
    UserSearchDirectoryInputs was = std::exchange(m_inputs, std::move(inputs));
    m_hasInputs = true;
    // Read through a const reference: non-const access to a shared QList could detach it and leave
    // the rows pointing at nodes of another copy.
    const UserSearchDirectoryInputs& in = m_inputs;
    // With the counts unchanged, shaped.counts was left empty, and passing it on would set the
    // chips to 0.
    if (!sameCounts)
        m_chips->setCounts(shaped.counts, in.roleFilter, in.masterSession, in.superAdminSession);
    SearchUserDirectoryModel directory = std::move(shaped.directory);
    const qsizetype count = directory.userCount;
    const bool hasRows = !directory.rows.empty();
    m_model->setDirectory(std::move(directory),
                          in.status.trimmed().compare(QLatin1String("inactive"), Qt::CaseInsensitive) == 0,
                          std::move(shaped.own));
    letGoOffThread(std::move(was));
    if (!currentUser.isEmpty()) {
        // The model reset cleared the current index, so the user is looked up again by id and the
        // first match wins. If the user is no longer listed, no row is current, and the next Down
        // starts at the first row.
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_model->row(r).node->user.id == currentUser) {
                m_list->setCurrentIndex(m_model->index(r));
                break;
            }
    }
    m_badge->setText(SearchUserDirectoryModel::userCountText(count));
    m_badge->setVisible(!in.loading && !in.errorMessage);
    const QString s = in.status.trimmed().toLower();
    m_statusButton->setText(s == u"inactive" ? QStringLiteral("Inactive")
                            : s.isEmpty()    ? QStringLiteral("All")
                                             : QStringLiteral("Active"));
    m_statusButton->setIcon(
        AppFonts::glyphIcon(IconGlyph::arrowDropDown, 16, m_statusButton->palette().color(QPalette::ButtonText)));
    // The order sets the priority: loading hides an error, and an error hides both rows and the
    // empty text. The rows are installed in the model even while another page covers them.
    if (in.loading) {
        m_body->setCurrentIndex(0);
    } else if (in.errorMessage) {
        m_message->setText(*in.errorMessage);
        m_body->setCurrentIndex(1);
    } else if (!hasRows) {
        m_message->setText(in.roleFilter ? QStringLiteral("No users for this filter")
                                         : QStringLiteral("No users found"));
        m_body->setCurrentIndex(1);
    } else {
        m_body->setCurrentIndex(2);
    }
}

QString UserSearchDirectory::bodyShown() const {
    switch (m_body->currentIndex()) {
    case 0:
        return QStringLiteral("loading");
    case 1:
        return QStringLiteral("message");
    default:
        return QStringLiteral("rows");
    }
}

// inRow is measured from the row's own top left corner, not from the viewport. With a viewport 928
// wide and a row of depth 2, x = 100 falls in the expander (88 to 116), x = 300 opens the user,
// and x = 900 falls in the actions column (856 to 928).
void UserSearchDirectory::tapRow(int row, const QPointF& inRow) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const SearchUserRow& r = m_model->row(row);
    const QRectF rect(QPointF(0, 0), QSizeF(m_list->viewport()->width(), kDirectoryRowHeight));
    const SearchUserColumns cols = SearchUserColumns::forRow(rect);
    const User user = r.node->user; // what the signals open may rebuild the rows
    // Tested before the own-row check, so the session user's row can still be opened and closed.
    // On a row that cannot expand, a tap in this slot counts as a tap on the row.
    if (r.expandable && cols.expander(r.depth).contains(inRow)) {
        Q_EMIT toggleExpansionRequested(user.id);
        return;
    }
    if (m_model->isOwn(row))
        return;
    if (cols.actions.contains(inRow))
        Q_EMIT userActionRequested(user);
    else
        Q_EMIT openUserRequested(user, r.isMainMaster);
}

bool UserSearchDirectory::rowKey(int key) {
    const int rows = m_model->rowCount();
    if (rows == 0)
        return false;
    // With no current row, -1 makes Down land on row 0; Up gives -2, which the clamp also turns
    // into 0. At either end the clamp keeps the row where it is.
    const int current = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
    const auto stand = [&](int row) {
        const QModelIndex index = m_model->index(std::clamp(row, 0, rows - 1));
        m_list->setCurrentIndex(index);
        m_list->scrollTo(index);
    };
    switch (key) {
    case Qt::Key_Down:
        stand(current + 1);
        return true;
    case Qt::Key_Up:
        stand(current - 1);
        return true;
    case Qt::Key_Home:
        stand(0);
        return true;
    case Qt::Key_End:
        stand(rows - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
    case Qt::Key_Left: {
        if (current < 0)
            return false;
        const SearchUserRow& r = m_model->row(current);
        const QRectF rect(QPointF(0, 0), QSizeF(m_list->viewport()->width(), kDirectoryRowHeight));
        const SearchUserColumns cols = SearchUserColumns::forRow(rect);
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is played as a tap on the middle of the name cell, so tapRow's rule for the
            // session user's own row applies to the keyboard too.
            tapRow(current, cols.userName.center());
            return true;
        }
        // Right opens a closed downline, Left closes an open one.
        if (r.expandable && r.node->isExpanded == (key == Qt::Key_Left))
            tapRow(current, cols.expander(r.depth).center());
        return true;
    }
    default:
        return false;
    }
}

bool UserSearchDirectory::eventFilter(QObject* watched, QEvent* event) {
    // The model can hold rows while the spinner or a message covers them, so page 2 has to be
    // showing before the focus moves to the list.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && m_model->rowCount() > 0 &&
        m_body->currentIndex() == 2) {
        m_list->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Gives the keyboard a row to stand on when the list gains focus without one. The event is not
    // consumed, so the view still handles its own focus change.
    if (watched == m_list && event->type() == QEvent::FocusIn && !m_list->currentIndex().isValid() &&
        m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0));
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys with Shift, Ctrl or Alt are left to the view. The keypad modifier is let through
        // because Enter and the arrows on the number pad carry it.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (rowKey(key->key()))
                return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            const QRect rect = m_list->visualRect(index);
            // visualRect includes scrolling, so the difference is the position inside the row. In
            // an unscrolled list a release at y = 100 hits row 2, whose top is at 76, and gives y
            // = 24.
            tapRow(index.row(), mouse->position() - QPointF(rect.topLeft()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brakenvale
