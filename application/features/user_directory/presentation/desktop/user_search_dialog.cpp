/*
 * Runs the user search inside a dialog by wiring a directory widget to a search bloc. Typed text
 * passes through a debouncer and becomes a bloc event, while status choices and expansion toggles
 * go to the bloc at once. The role filter is kept in the widget itself. Either kind of change ends
 * in `render`, which rebuilds the directory's inputs from the bloc's state and that filter.
 * Opening a user or acting on one goes through the openers, and does nothing for the signed-in
 * user.
 */
#include "features/user_directory/presentation/desktop/user_search_dialog.h"

#include "core/utils/freed_memory.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/user_directory/presentation/desktop/user_search_directory.h"

#include <QVBoxLayout>

namespace brakenvale {

namespace {

// Without a scope no user counts as the signed-in one, so the actions stay open for everyone.
bool isOwnUser(const User& user, const SessionUserScope* scope) {
    return scope && scope->matchesUser(user);
}

} // namespace

// What they save reaches the tree through the session's user writes, which its holder follows.
void UserTreeViewActions::showAction(QWidget* context, const User& user, const UserDialogOpeners& openers,
                                     const SessionUserScope* scope) {
    // Does nothing, without a message, when the user is the signed-in one or when the opener or
    // the parent widget is absent.
    if (isOwnUser(user, scope) || !openers.updateAccess || !context)
        return;
    openers.updateAccess->open(context, user, {});
}

void UserTreeViewActions::showEdit(QWidget* context, const User& user, const UserDialogOpeners& openers,
                                   const SessionUserScope* scope) {
    if (isOwnUser(user, scope) || !openers.edit || !context)
        return;
    openers.edit->open(context, user, {});
}

UserSearchContent::UserSearchContent(UserSearchDialogDeps deps, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("user_search_content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_directory = new UserSearchDirectory(this);
    layout->addWidget(m_directory);

    // `makeBloc` has no default, so the caller must set it, and it must return a bloc: `render`
    // and the handlers below use it without a check.
    m_bloc = m_deps.makeBloc();
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserSearchContent::render);
    // The debouncer's callback holds a weak pointer, so text delivered after the bloc is gone is
    // dropped.
    QPointer<SearchUserBloc> bloc = m_bloc.get();
    m_debouncer = std::make_unique<SearchInputDebouncer>(
        SearchInputDebouncer::kDefaultDelay, 1,
        [bloc](const QString& text) {
            if (bloc)
                bloc->add(SearchUserQueryEvent{text});
        },
        m_deps.makeTimer());

    connect(m_directory, &UserSearchDirectory::queryChanged, this,
            [this](const QString& text) { m_debouncer->onChanged(text); });
    connect(m_directory, &UserSearchDirectory::statusChosen, this, [this](const QString& choice) {
        m_bloc->add(FilterUserHierarchyStatusEvent{SearchUserBloc::normalizeStatus(choice)});
    });
    connect(m_directory, &UserSearchDirectory::roleFilterChanged, this,
            [this](std::optional<UserHierarchyRoleFilter> filter) {
                // The role filter is not part of the bloc's state, so no `stateChanged` follows
                // and the directory must be rendered from here.
                m_roleFilter = filter;
                render();
            });
    connect(m_directory, &UserSearchDirectory::toggleExpansionRequested, this,
            [this](const QString& userId) { m_bloc->add(ToggleNodeExpansionEvent{userId}); });
    connect(m_directory, &UserSearchDirectory::openUserRequested, this, &UserSearchContent::openUser);
    connect(m_directory, &UserSearchDirectory::userActionRequested, this, [this](const User& user) {
        UserTreeViewActions::showAction(this, user, m_deps.openers, m_deps.scope.get());
    });
    connect(m_directory, &UserSearchDirectory::closeRequested, this, [this] {
        if (m_onClose)
            m_onClose();
    });

    // Gives the directory its inputs before the first load. The load event comes last, when every
    // connection is in place, so that its state changes reach `render`.
    render();
    m_bloc->add(LoadUserHierarchyEvent{std::nullopt, true, true, m_deps.isSuperAdminSession, false,
                                       QStringLiteral("active"), true});
}

UserSearchContent::~UserSearchContent() {
    // The debouncer goes before the bloc is closed, so that no query can be added to a closed
    // bloc.
    m_debouncer.reset(); // a pending search is dropped
    if (m_bloc)
        m_bloc->close();
    // The bloc and the child widgets are destroyed only after this body ends, so their memory is
    // still held when this call is made.
    giveBackFreedMemorySoon(); // a directory of 100,000 users took hundreds of MB
}

QSize UserSearchContent::sizeHint() const {
    return {QWidget::sizeHint().width(), QWIDGETSIZE_MAX / 4};
}

// Starts from fresh inputs each time: outside the loaded state the nodes, status and server counts
// keep their defaults, so rows from an earlier load don't linger beside a spinner or an error.
void UserSearchContent::render() {
    UserSearchDirectoryInputs in;
    const SearchUserState& state = m_bloc->state();
    if (state.status == LoadStatus::loaded) {
        in.nodes = state.nodes;
        // A search within a loaded directory sets the loading flag while the rows stay in the
        // inputs.
        in.loading = state.isSearching;
        in.status = state.statusFilter;
        in.serverCounts = state.apiCounts;
    } else {
        in.loading = state.status == LoadStatus::loading;
        if (state.status == LoadStatus::failure)
            in.errorMessage = state.errorMessage.value_or(QString());
    }
    in.roleFilter = m_roleFilter;
    in.superAdminSession = m_deps.isSuperAdminSession;
    in.masterSession = m_deps.isMasterSession;
    // Must follow the branch above, which fills `serverCounts`. It is false only when the session
    // is not a master's and the server reports at least one root master: a count of 2 gives false,
    // while 0 or no counts give true.
    in.rootMastersAsSubMasters = m_deps.isMasterSession || !in.serverCounts || in.serverCounts->rootMasterCount < 1;
    // The session is read once for the whole directory (a broker's holds 100,000 rows), not once
    // for each row.
    if (m_deps.scope)
        in.isSessionUser = [match = m_deps.scope->sessionMatch()](const User& user) { return match.matches(user); };
    m_directory->setInputs(std::move(in));
}

void UserSearchContent::openUser(const User& user, bool isMainMaster) {
    if (isOwnUser(user, m_deps.scope.get()) || !m_deps.openers.details)
        return;
    // The details dialog's actions may run after this content is gone, so they hold a weak pointer
    // to it and their own copy of the user. The openers and the scope are read when the action
    // runs.
    QPointer<UserSearchContent> self = this;
    UserDetailsDialogActions actions;
    actions.onAction = [self, user] {
        if (self)
            UserTreeViewActions::showAction(self, user, self->m_deps.openers, self->m_deps.scope.get());
    };
    actions.onEdit = [self, user] {
        if (self)
            UserTreeViewActions::showEdit(self, user, self->m_deps.openers, self->m_deps.scope.get());
    };
    m_deps.openers.details->open(this, user, isMainMaster, std::move(actions));
}

CommonDialog* UserSearchDialog::show(QWidget* context, UserSearchDialogDeps deps) {
    if (!context)
        return nullptr;
    CommonDialogOptions options;
    options.title = QStringLiteral("Search User");
    // The frame brings neither header nor buttons, so the directory's `closeRequested` closes the
    // dialog, through the `close` function given to the content builder.
    options.showHeader = false;
    options.width = kWidth;
    options.height = kHeight;
    options.resizable = false;
    options.showButtons = false;
    options.scrollable = false;
    options.dragFromBody = false;
    options.duplicateKey = QStringLiteral("search_user");
    options.preventDuplicate = true;
    options.contentPadding = QMargins(0, 0, 0, 0);
    // The deps sit behind a shared pointer because a lambda's own captured copy would be const and
    // could not be moved from.
    auto shared = std::make_shared<UserSearchDialogDeps>(std::move(deps));
    options.contentBuilder = [shared](std::function<void()> close) -> QWidget* {
        // This empties the shared deps, so the builder can make the content only once for each
        // `show` call.
        return new UserSearchContent(std::move(*shared), std::move(close));
    };
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
