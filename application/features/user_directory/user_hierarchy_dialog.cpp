/*
 * Shows the users below one master as a searchable tree in a dialog. The content widget owns a
 * SearchUserBloc: typing, expanding and loading go to it as events, and each state it reports
 * comes back through render, which decides between message, tree and footer. The chosen role
 * filter lives in the widget, so changing it only draws again from the current state. Outside
 * services arrive as functions in the dependencies, of which makeBloc and makeTimer must be set.
 */
#include "features/user_directory/user_hierarchy_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/user_directory/presentation/desktop/user_hierarchy_role_counts_footer.h"
#include "features/user_directory/presentation/desktop/user_search_dialog.h"
#include "features/user_directory/presentation/desktop/user_tree_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale {

UserHierarchyContent::UserHierarchyContent(UserHierarchyDialogDeps deps, const User& master,
                                           UserDetailsDialogActions actions, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_master(master), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("user_hierarchy_content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("user_hierarchy_search"));
    search->setPlaceholderText(QStringLiteral("Search User"));
    search->setFixedSize(200, 30);
    layout->addWidget(search);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("user_hierarchy_message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color:%1;").arg(ThemePalette::of(this).role(VisualRole::muted).name()));
    // Message and tree have the same stretch, so whichever is visible fills the space above the
    // footer.
    layout->addWidget(m_message, 1);
    m_tree = new UserTreeView(this);
    layout->addWidget(m_tree, 1);
    m_footer = new UserHierarchyRoleCountsFooter({.masterDownline = true}, this);
    layout->addWidget(m_footer);

    // The widgets above must exist first, because render writes to them as soon as a state
    // arrives.
    m_bloc = m_deps.makeBloc();
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserHierarchyContent::render);
    // The debounced callback runs later, so it holds a guarded pointer that turns null if the
    // holder is gone.
    QPointer<SearchUserBloc> bloc = m_bloc.get();
    m_debouncer = std::make_unique<SearchInputDebouncer>(
        SearchInputDebouncer::kDefaultDelay, 1,
        [bloc](const QString& text) {
            if (bloc)
                bloc->add(SearchUserQueryEvent{text.trimmed()});
        },
        m_deps.makeTimer());
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { m_debouncer->onChanged(text); });
    connect(m_tree, &UserTreeView::toggleRequested, this,
            [this](const QString& userId) { m_bloc->add(ToggleNodeExpansionEvent{userId}); });
    connect(m_tree, &UserTreeView::openRequested, this, [this](const User& user) {
        // Without an opener a click does nothing. The `saved` callback is passed empty.
        if (!m_deps.openDetails)
            return;
        // What the details save reaches the tree through the user writes its holder follows.
        m_deps.openDetails(this, user, {});
    });
    connect(m_footer, &UserHierarchyRoleCountsFooter::filterChanged, this,
            [this](std::optional<UserHierarchyRoleFilter> filter) {
                m_filter = filter;
                render();
            });
    // The first render gives the widgets a consistent look before any answer. The load follows
    // once all the connections are in place, so none of its states is missed.
    render();
    m_bloc->add(LoadUserHierarchyEvent{m_master.userName, false, false, false, false, QString(), false});
}

UserHierarchyContent::~UserHierarchyContent() {
    // This must come before the close, or a late timer could still send a query to a closed
    // holder.
    m_debouncer.reset(); // a pending search is dropped
    m_bloc->close();
}

// isVisible is false until the whole dialog is on screen, so before that the result is empty even
// when a text has been set.
QString UserHierarchyContent::message() const {
    return m_message->isVisible() ? m_message->text() : QString();
}

// The first matching case wins: loading or searching, failure, no users, then no users for the
// filter. Only a loaded state with users left after filtering shows the tree.
void UserHierarchyContent::render() {
    const SearchUserState& state = m_bloc->state();
    QString text;
    const SearchUserState* loaded = state.status == LoadStatus::loaded ? &state : nullptr;
    QList<UserHierarchyNode> shown;
    if (state.status == LoadStatus::loading || (loaded && loaded->isSearching)) {
        text = QStringLiteral("Loading...");
    } else if (state.status == LoadStatus::failure) {
        text = state.errorMessage.value_or(QString());
    } else if (loaded && loaded->nodes.isEmpty()) {
        text = QStringLiteral("No users found");
    } else if (loaded) {
        shown = UserHierarchyRoleCounts::filterNodes(loaded->nodes, m_filter);
        if (shown.isEmpty())
            text = QStringLiteral("No users for this filter");
    }
    // True even when the filter leaves nothing, so the footer stays and another filter can be
    // chosen.
    const bool tree = loaded && !loaded->isSearching && !loaded->nodes.isEmpty();
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    m_tree->setVisible(tree && !shown.isEmpty());
    m_footer->setVisible(tree);
    if (tree) {
        // The master's own row is not a link; it reads "(You)" only when the master is signed in.
        const bool signedIn = m_deps.isSignedInUser && m_deps.isSignedInUser(m_master);
        m_tree->setNodes(shown, m_master, signedIn);
        // The counts come from the unfiltered lists, so the chips keep their numbers while one of
        // them is active.
        m_footer->setInputs(loaded->hierarchyNodes.isEmpty() ? loaded->nodes : loaded->hierarchyNodes, std::nullopt,
                            m_filter);
    }
}

CommonDialog* UserHierarchyDialog::show(QWidget* context, UserHierarchyDialogDeps deps, const User& master,
                                        UserDetailsDialogActions actions) {
    if (!context)
        return nullptr;
    CommonDialogOptions options;
    options.title = title(master);
    options.width = 380;
    options.minWidth = 380;
    options.height = 600;
    options.contentPadding = QMargins(16, 16, 16, 16);
    options.showButtons = false;
    options.scrollable = false;
    // The title contains the user name, so a second dialog for the same master counts as a
    // duplicate while other masters get their own.
    options.duplicateKey = options.title;
    options.preventDuplicate = true;
    // The builder outlives this call, so it shares the dependencies and copies the master and the
    // actions. Its first run moves the dependencies out, so it can serve only one content.
    auto shared = std::make_shared<UserHierarchyDialogDeps>(std::move(deps));
    options.contentBuilder = [shared, master, actions](std::function<void()>) -> QWidget* {
        return new UserHierarchyContent(std::move(*shared), master, actions);
    };
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
