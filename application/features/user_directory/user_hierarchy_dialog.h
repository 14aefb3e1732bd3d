#pragma once

#include "core/utils/search_debouncer.h"
#include "features/user_directory/domain/user_dialog_openers.h"
#include "features/user_directory/presentation/search_user_bloc.h"
#include "features/user_directory/presentation/user_hierarchy_role_counts.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace brakenvale {

class CommonDialog;
class UserHierarchyRoleCountsFooter;
class UserTreeView;

struct UserHierarchyDialogDeps {
    std::function<std::unique_ptr<SearchUserBloc>()> makeBloc;
    // Opens another user's details from the tree, with that user's Action and Edit; `saved` runs
    // once either saved (the tree reads the users again).
    std::function<void(QWidget* context, const User& user, std::function<void()> saved)> openDetails;
    // Whether a user is the signed-in one (its row reads "(You)"); none marks no row.
    std::function<bool(const User& user)> isSignedInUser;
    std::function<std::unique_ptr<DebounceTimer>()> makeTimer = [] { return makeQtDebounceTimer(); };
};

// The body of "<name>'s User list": a master's downline as a searchable tree with its master
// and client chips; a click on any user but the master opens that user's details.
class UserHierarchyContent final : public QWidget {
    Q_OBJECT
public:
    UserHierarchyContent(UserHierarchyDialogDeps deps, const User& master, UserDetailsDialogActions actions,
                         QWidget* parent = nullptr);
    ~UserHierarchyContent() override;

    SearchUserBloc& bloc() { return *m_bloc; }
    UserTreeView* tree() const { return m_tree; }
    QString message() const;

private:
    void render();

    UserHierarchyDialogDeps m_deps;
    User m_master;
    UserDetailsDialogActions m_actions;
    std::unique_ptr<SearchUserBloc> m_bloc;
    std::unique_ptr<SearchInputDebouncer> m_debouncer;
    std::optional<UserHierarchyRoleFilter> m_filter;
    QLabel* m_message = nullptr;
    UserTreeView* m_tree = nullptr;
    UserHierarchyRoleCountsFooter* m_footer = nullptr;
};

struct UserHierarchyDialog {
    static QString title(const User& master) { return master.userName + QStringLiteral("'s User list"); }
    static CommonDialog* show(QWidget* context, UserHierarchyDialogDeps deps, const User& master,
                              UserDetailsDialogActions actions);
};

} // namespace brakenvale
