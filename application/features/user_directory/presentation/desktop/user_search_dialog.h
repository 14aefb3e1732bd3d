#pragma once

#include "core/utils/search_debouncer.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/user_directory/domain/user_dialog_openers.h"
#include "features/user_directory/presentation/search_user_bloc.h"
#include "features/user_directory/presentation/user_hierarchy_role_counts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class CommonDialog;
class UserSearchDirectory;

// The per-user actions of the hierarchy screens: the access dialog and the edit wizard of a
// row's user (never for the signed-in user). A change they save reaches the tree as any save of
// a user does: its holder follows the session's user writes.
struct UserTreeViewActions {
    static void showAction(QWidget* context, const User& user, const UserDialogOpeners& openers,
                           const SessionUserScope* scope);
    static void showEdit(QWidget* context, const User& user, const UserDialogOpeners& openers,
                         const SessionUserScope* scope);
};

struct UserSearchDialogDeps {
    std::function<std::unique_ptr<SearchUserBloc>()> makeBloc;
    std::shared_ptr<const SessionUserScope> scope{};
    bool isSuperAdminSession = false;
    bool isMasterSession = false;
    UserDialogOpeners openers{};
    // The search box's timer (tests give one they fire by hand).
    std::function<std::unique_ptr<DebounceTimer>()> makeTimer = [] { return makeQtDebounceTimer(); };
};

// The Search User dialog's content: one search state holder and one debouncer for as long as
// the dialog is open, the chosen role chip, and the directory rendered from both.
class UserSearchContent final : public QWidget {
    Q_OBJECT
public:
    UserSearchContent(UserSearchDialogDeps deps, std::function<void()> onClose, QWidget* parent = nullptr);
    ~UserSearchContent() override;

    SearchUserBloc& bloc() { return *m_bloc; }
    UserSearchDirectory& directory() { return *m_directory; }
    std::optional<UserHierarchyRoleFilter> roleFilter() const { return m_roleFilter; }
    // As tall as the dialog lets it be: the rows take the height the frame has left.
    QSize sizeHint() const override;

private:
    void render();
    void openUser(const User& user, bool isMainMaster);

    UserSearchDialogDeps m_deps;
    std::function<void()> m_onClose;
    std::unique_ptr<SearchUserBloc> m_bloc;
    std::unique_ptr<SearchInputDebouncer> m_debouncer;
    std::optional<UserHierarchyRoleFilter> m_roleFilter;
    UserSearchDirectory* m_directory = nullptr;
};

// The "Search User" dialog: 720 × 640, fixed, one copy per window (key "search_user"; opening
// it again brings the open one to the front). It hands nothing back.
struct UserSearchDialog {
    static constexpr double kWidth = 720;
    static constexpr double kHeight = 640;
    static CommonDialog* show(QWidget* context, UserSearchDialogDeps deps);
};

} // namespace brakenvale
