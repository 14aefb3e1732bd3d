#pragma once

#include "features/user_directory/presentation/user_tree_rows.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace brakenvale {

class CreateUserDialogHeader;

// What the dialog gives the directory on every change of the search state or the role chip.
struct UserSearchDirectoryInputs {
    QList<UserHierarchyNode> nodes{};
    bool loading = false;
    std::optional<QString> errorMessage{};
    QString status = QStringLiteral("active");
    std::optional<UserHierarchyApiCounts> serverCounts{};
    std::optional<UserHierarchyRoleFilter> roleFilter{};
    bool superAdminSession = false;
    bool masterSession = false;
    bool rootMastersAsSubMasters = false;
    std::function<bool(const User&)> isSessionUser = [](const User&) { return false; };
};

// The directory's rows as a list for one delegate: serial, role label, status, action.
class SearchUserListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SerialRole = Qt::UserRole + 1,
        PrefixRole,
        LabelTextRole,
        StatusTextRole,
        DepthRole,
        ExpandableRole,
        ExpandedRole,
        OwnUserRole,
        MainMasterRole,
        UserNameRole,
    };

    using QAbstractListModel::QAbstractListModel;
    ~SearchUserListModel() override;

    // `own` marks the signed-in user's rows, one flag per row (made with the rows, on a worker
    // for a broker's tree).
    void setDirectory(SearchUserDirectoryModel directory, bool allInactive, std::vector<bool> own);
    // The flags of `setDirectory` for these rows.
    static std::vector<bool> ownRows(const SearchUserDirectoryModel& directory,
                                     const std::function<bool(const User&)>& isSessionUser);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const SearchUserDirectoryModel& directory() const { return m_directory; }
    const SearchUserRow& row(int r) const { return m_directory.rows.at(std::size_t(r)); }
    bool isOwn(int r) const { return m_own.at(std::size_t(r)); }
    SearchUserRoleLabel label(int r) const;
    QString statusText(int r) const;

private:
    SearchUserDirectoryModel m_directory;
    std::vector<bool> m_own;
    bool m_allInactive = false;
};

// The column geometry of the directory's header and rows.
struct SearchUserColumns {
    static constexpr double kSerial = 56;
    static constexpr double kActions = 72;
    static constexpr double kExpander = 28;
    static constexpr double kIndent = 16;
    QRectF serial, userName, status, actions;
    static SearchUserColumns forRow(const QRectF& row);
    // The expander slot of a row of `depth` in the user name cell.
    QRectF expander(int depth) const;
};

class SearchUserRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The role count chips of the search directory's strip.
class UserHierarchyRoleCountChips final : public QWidget {
    Q_OBJECT
public:
    explicit UserHierarchyRoleCountChips(QWidget* parent = nullptr);
    void setInputs(const QList<UserHierarchyNode>& nodes, const std::optional<UserHierarchyApiCounts>& serverCounts,
                   std::optional<UserHierarchyRoleFilter> chosen, bool showMyClients, bool showAdmins);
    // The same with the counts already taken from the nodes (on a worker, for a broker's tree).
    void setCounts(UserHierarchyRoleCounts counts, std::optional<UserHierarchyRoleFilter> chosen, bool showMyClients,
                   bool showAdmins);
    static UserHierarchyRoleCounts countsOf(const QList<UserHierarchyNode>& nodes,
                                            const std::optional<UserHierarchyApiCounts>& serverCounts);
    const UserHierarchyRoleCounts& counts() const { return m_counts; }

Q_SIGNALS:
    void filterChanged(std::optional<UserHierarchyRoleFilter> filter);

private:
    UserHierarchyRoleCounts m_counts;
    std::optional<UserHierarchyRoleFilter> m_chosen;
    QList<QWidget*> m_chips;
};

// The body of the Search User dialog: title bar, role chips with the user count, search box
// and status menu, then the users as a tree or a flat numbered list painted by one delegate.
// It keeps no state of its own: every change comes in through `setInputs`.
class UserSearchDirectory final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxQueryLength = 20;

    explicit UserSearchDirectory(QWidget* parent = nullptr);
    ~UserSearchDirectory() override;

    void setInputs(UserSearchDirectoryInputs inputs);
    const UserSearchDirectoryInputs& inputs() const { return m_inputs; }

    SearchUserListModel& model() { return *m_model; }
    QListView& list() { return *m_list; }
    QLineEdit* searchBox() const { return m_search; }
    QToolButton* statusButton() const { return m_statusButton; }
    QMenu* statusMenu() const { return m_statusMenu; }
    QLabel* countBadge() const { return m_badge; }
    QLabel* message() const { return m_message; }
    UserHierarchyRoleCountChips* chips() const { return m_chips; }
    CreateUserDialogHeader* header() const { return m_header; }
    // What the body shows: "loading", "message" or "rows".
    QString bodyShown() const;

    // A tap on a row part, as a mouse release there would report it (tests and keyboard).
    void tapRow(int row, const QPointF& inRow);

Q_SIGNALS:
    void queryChanged(const QString& text);
    void statusChosen(const QString& choice);
    void closeRequested();
    void openUserRequested(const User& user, bool isMainMaster);
    void userActionRequested(const User& user);
    void toggleExpansionRequested(const QString& userId);
    void roleFilterChanged(std::optional<UserHierarchyRoleFilter> filter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key on the rows (Up, Down, Home, End, Enter, Right, Left); false when it is not theirs.
    bool rowKey(int key);
    struct Shaped;
    void showInputs(UserSearchDirectoryInputs inputs, Shaped shaped);

    UserSearchDirectoryInputs m_inputs;
    bool m_hasInputs = false;
    int m_generation = 0; // the latest inputs win over a tree still shaped on a worker
    CreateUserDialogHeader* m_header = nullptr;
    UserHierarchyRoleCountChips* m_chips = nullptr;
    QLabel* m_badge = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_statusButton = nullptr;
    QMenu* m_statusMenu = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_message = nullptr;
    QListView* m_list = nullptr;
    SearchUserListModel* m_model = nullptr;
};

} // namespace brakenvale
