/*
 * Shows a searchable list of user names whose contents and selection live in a shared cubit. Loads
 * and choices go to the cubit, and its stateChanged signal brings the result back through
 * render(), which sets the items, the value and the enabled state anew. The session callback
 * decides whether the control is visible at all. A failed load is told in a toast, and pressing
 * the closed, empty dropdown then starts the load again.
 */
#include "features/account_stream/presentation/desktop/view_username_filter_dropdown.h"

#include "core/utils/json_readers.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

// Covers the four fields that requestLoad() sends to the cubit, so a change of width or colour
// alone causes no new load. A field added to the request has to be compared here too.
bool sameUsernameFilters(const ViewUsernameFilterOptions& a, const ViewUsernameFilterOptions& b) {
    return a.userType == b.userType && a.filterType == b.filterType && a.filterByRole == b.filterByRole &&
           a.includeAdmins == b.includeAdmins;
}

} // namespace

ViewUsernameFilterDropdown::ViewUsernameFilterDropdown(ViewUserFilterCubit& cubit,
                                                       std::function<std::optional<ViewFilterSessionView>()> session,
                                                       ViewUsernameFilterOptions options, QWidget* parent)
    : QWidget(parent), m_cubit(cubit), m_session(std::move(session)), m_options(std::move(options)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppDropdownOptions dropdownOptions;
    dropdownOptions.type = AppDropdownType::search;
    dropdownOptions.label = QStringLiteral("Username");
    dropdownOptions.searchHint = QStringLiteral("Search User");
    dropdownOptions.showAllOption = m_options.showAllOption;
    dropdownOptions.width = m_options.width.value_or(200);
    dropdownOptions.height = m_options.height.value_or(35);
    dropdownOptions.forceDark = m_options.forceDarkStyle;
    dropdownOptions.borderColor = m_options.borderColor;
    dropdownOptions.focusedBorderColor = m_options.focusedBorderColor;
    // The dropdown's keyboard selection is turned on only when there is a callback to receive it.
    dropdownOptions.keyboardSelect = bool(m_options.onSubmitted);
    m_dropdown = new AppDropdown(dropdownOptions, this);
    layout->addWidget(m_dropdown);
    m_dropdown->installEventFilter(this);
    connect(m_dropdown, &AppDropdown::changed, this, [this](const QString& value) { choose(value); });
    connect(m_dropdown, &AppDropdown::keyboardSelected, this, [this](const QString& value) {
        if (m_options.onSubmitted)
            m_options.onSubmitted(normalizeFilterValue(value));
    });
    m_stateConnection = connect(&m_cubit, &StateHolder::stateChanged, this, &ViewUsernameFilterDropdown::render);
    render();
    if (m_options.autoLoad) {
        QPointer<ViewUsernameFilterDropdown> self(this);
        // Runs on a later pass of the event loop, once the constructor has returned, so the load's
        // state changes do not arrive in a half-built widget.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->requestLoad(false);
        });
    }
}

ViewUsernameFilterDropdown::~ViewUsernameFilterDropdown() {
    // Cut before the members go, so a state change during teardown cannot reach render().
    QObject::disconnect(m_stateConnection);
}

void ViewUsernameFilterDropdown::requestLoad(bool force) {
    ViewUserFilterCubit::LoadRequest request;
    request.userType = m_options.userType;
    request.filterType = m_options.filterType;
    request.filterByRole = m_options.filterByRole;
    request.includeAdmins = m_options.includeAdmins;
    request.force = force;
    m_loadedOnce = true;
    // The cubit owns the load; the control does not wait for it.
    [](ViewUserFilterCubit* cubit, ViewUserFilterCubit::LoadRequest r) -> QCoro::Task<> {
        // The lambda captures nothing because its closure is gone once this statement ends, while
        // the coroutine may still be waiting. The cubit pointer and the request are parameters, so
        // they live in the coroutine's own frame.
        auto task = cubit->loadUsers(std::move(r));
        co_await task;
    }(&m_cubit, request);
}

void ViewUsernameFilterDropdown::tellFailedLoad() {
    const std::optional<Failure>& failed = m_cubit.loadFailure();
    // The call arrives deferred, so the conditions are checked afresh: a new load may have started
    // meanwhile, and a hidden control, such as one in a client's session, shows no toast.
    if (!failed || m_cubit.state().isLoading || !isVisible())
        return;
    AppToast::show(this, {.message = failed->message(), .tone = SnackBarTone::error});
}

bool ViewUsernameFilterDropdown::loadsAgainOn(const QEvent* event) const {
    if (!m_dropdown || m_dropdown->isOpen() || !m_dropdown->isEnabled())
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
    } else if (event->type() == QEvent::KeyPress) {
        // The keys that open the closed dropdown.
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up && key != Qt::Key_Return && key != Qt::Key_Enter &&
            key != Qt::Key_Space)
            return false;
    } else {
        return false;
    }
    const ViewUserFilterState& state = m_cubit.state();
    // All three must hold. If a load failed but earlier names are still listed, the press goes
    // through to the dropdown as usual.
    return m_cubit.loadFailure() && !state.isLoading && state.usernames.isEmpty();
}

bool ViewUsernameFilterDropdown::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_dropdown || !loadsAgainOn(event))
        return QWidget::eventFilter(watched, event);
    // The list loads again instead of opening empty; the load disables the dropdown, so a
    // second press does nothing until it ends.
    [](ViewUserFilterCubit* cubit) -> QCoro::Task<> {
        auto task = cubit->retryFailedLoad();
        co_await task;
    }(&m_cubit);
    // Consumes the event, so the dropdown never receives this press.
    return true;
}

void ViewUsernameFilterDropdown::setOptions(ViewUsernameFilterOptions options) {
    // Compared before the move, while m_options still holds the old filters.
    const bool filtersChanged = !sameUsernameFilters(m_options, options);
    m_options = std::move(options);
    render();
    if (m_options.autoLoad && filtersChanged) {
        QPointer<ViewUsernameFilterDropdown> self(this);
        // requestLoad() reads m_options when it runs, so after two quick calls to setOptions()
        // both loads ask for the latest filters.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->requestLoad(true);
        });
    }
}

void ViewUsernameFilterDropdown::refreshSession() {
    render();
}

// Loading blocks a choice even with alwaysEnabled. Otherwise a control with neither autoLoad nor
// alwaysEnabled needs a user type, and one made only of spaces counts as none. render() uses this
// for the enabled state and choose() checks it again.
bool ViewUsernameFilterDropdown::acceptsChoice() const {
    const bool blankType = !m_options.userType || m_options.userType->trimmed().isEmpty();
    return !m_cubit.state().isLoading && (m_options.autoLoad || m_options.alwaysEnabled || !blankType);
}

void ViewUsernameFilterDropdown::render() {
    const std::optional<ViewFilterSessionView> session = m_session ? m_session() : std::nullopt;
    // A missing session hides the control, as does the client role in any letter case or with
    // spaces around it: " Client " is hidden too.
    const bool visible = session && session->signedInWithUser && session->roleName.trimmed().toLower() != u"client";
    setVisible(visible);
    setSizePolicy(QSizePolicy::Preferred, visible ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    if (!m_dropdown)
        return;
    const ViewUserFilterState& state = m_cubit.state();
    // Only the step from loading to not loading counts, so later renders do not repeat the toast
    // for the same failure. This needs m_wasLoading to be updated after the test.
    if (m_wasLoading && !state.isLoading) {
        // The filter holds a failed load's failure only once it has said that the load ended.
        QPointer<ViewUsernameFilterDropdown> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->tellFailedLoad();
        });
    }
    m_wasLoading = state.isLoading;
    m_dropdown->setItems(state.usernames);
    // An explicit choice of all takes precedence over any selected name.
    m_dropdown->setValue(state.explicitAllSelected ? std::optional<QString>(QStringLiteral("All"))
                                                   : normalizeFilterValue(state.selectedUserName));
    m_dropdown->setEnabled(acceptsChoice());
}

void ViewUsernameFilterDropdown::choose(const QString& text) {
    if (!acceptsChoice())
        return;
    const std::optional<QString> value = normalizeFilterValue(text);
    if (!value) {
        // With no name, the third argument tells the cubit whether this control offers "All" as a
        // choice.
        m_cubit.selectUser(std::nullopt, std::nullopt, m_options.showAllOption);
    } else {
        const ViewUserFilterState& state = m_cubit.state();
        std::optional<qint64> id;
        // The exact spelling is tried before the lower-case one: "Anna" looks up "Anna", then
        // "anna". If neither is a key, the name is still selected, without an id.
        if (state.profileIdsByUsername.contains(*value))
            id = state.profileIdsByUsername.value(*value);
        else if (state.profileIdsByUsername.contains(value->toLower()))
            id = state.profileIdsByUsername.value(value->toLower());
        m_cubit.selectUser(value, id);
    }
    // Called after selectUser(), and with nullopt when no single user was chosen.
    if (m_options.onChanged)
        m_options.onChanged(value);
}

} // namespace brakenvale
