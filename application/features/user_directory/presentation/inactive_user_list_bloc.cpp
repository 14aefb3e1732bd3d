/*
 * Holds the state of the inactive users page and changes it in answer to events. Loads and resets
 * fetch a list and share m_loads, so starting either makes the earlier one's reply stale. Lock and
 * status changes both run through changeUser, which marks the user as busy, waits for the answer
 * and then patches the lists held by that time. Sorting, selecting, changing a user, resetting and
 * exporting all need a loaded state and do nothing without one. After each wait the code checks
 * again that its result may still be shown, since the state can have changed meanwhile.
 */
#include "features/user_directory/presentation/inactive_user_list_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/let_go_off_thread.h"
#include "features/user_directory/presentation/inactive_user_sort.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace brakenvale {

namespace {

// Whether a user whose status became `activated` stays among the shown users of `filter`.
bool staysUnderStatusFilter(const QString& filter, bool activated) {
    // Compared in lower case, so "In-Active" matches "in-active". An empty filter or "all" keeps
    // the user either way; a filter with some other unknown text keeps the user in neither case.
    const QString f = filter.toLower();
    if (f.isEmpty() || f == u"all")
        return true;
    if (activated)
        return f == u"active";
    return f == u"inactive" || f == u"in-active";
}

} // namespace

InactiveUserListBloc::InactiveUserListBloc(InactiveUserListUseCases useCases, QObject* parent)
    : Bloc(InactiveUserListState{}, parent), m_useCases(std::move(useCases)), m_loads(this) {
    using E = Emitter<InactiveUserListState>;
    on<LoadInactiveUsersEvent>([this](LoadInactiveUsersEvent e, E emit) { return onLoad(std::move(e), emit); });
    on<SortInactiveByColumnEvent>([this](SortInactiveByColumnEvent e, E emit) {
        const InactiveUserListState* current = loaded();
        if (!current)
            return;
        InactiveUserListState next = *current;
        // Only the shown list is reordered; allUsers keeps the order of the reply.
        next.filteredUsers = sortedUsers(current->filteredUsers, e.column, e.ascending);
        next.sortColumn = e.column;
        next.sortAscending = e.ascending;
        emit(std::move(next));
    });
    on<SelectInactiveUserEvent>([this](SelectInactiveUserEvent e, E emit) {
        const InactiveUserListState* current = loaded();
        if (!current)
            return;
        InactiveUserListState next = *current;
        next.selectedUserId = e.userId;
        emit(std::move(next));
    });
    on<ToggleInactiveUserStatusEvent>(
        [this](ToggleInactiveUserStatusEvent e, E emit) { return onStatus(std::move(e), emit); });
    on<ToggleInactiveUserLockEvent>(
        [this](ToggleInactiveUserLockEvent e, E emit) { return onLock(std::move(e), emit); });
    on<ResetInactiveFiltersEvent>([this](ResetInactiveFiltersEvent, E emit) { return onReset(emit); });
    on<ExportInactiveToPdfEvent>([this](ExportInactiveToPdfEvent, E emit) { return onExport(true, emit); });
    on<ExportInactiveToExcelEvent>([this](ExportInactiveToExcelEvent, E emit) { return onExport(false, emit); });
    // Sent by no screen: the page filters by loading again. Beyond the guard they do nothing.
    on<FilterInactiveByUserTypeEvent>([](FilterInactiveByUserTypeEvent, E) {});
    on<FilterInactiveByUserStatusEvent>([](FilterInactiveByUserStatusEvent, E) {});
    on<ApplyInactiveFiltersEvent>([](ApplyInactiveFiltersEvent, E) {});
}

void InactiveUserListBloc::letGoOfListsOffThread() {
    editState([](InactiveUserListState& state) {
        // After a load both lists share one buffer through QList's implicit sharing, and it is
        // freed when its last holder goes, so letting go of just one would leave the release to
        // the other.
        letGoOffThreadIfLong(state.allUsers, std::size_t(state.allUsers.size()));
        letGoOffThreadIfLong(state.filteredUsers, std::size_t(state.filteredUsers.size()));
        return false;
    });
}

QList<User> InactiveUserListBloc::sortedUsers(QList<User> users, const QString& column, bool ascending) {
    return inactiveUsersSortedBy(std::move(users), column, ascending);
}

QCoro::Task<> InactiveUserListBloc::onLoad(LoadInactiveUsersEvent event, Emitter<InactiveUserListState> emit) {
    std::optional<QString> userName = event.userName;
    // The name is not part of the request below, only of the new state. A name of blanks becomes
    // an empty string, which still counts as set.
    if (userName)
        userName = userName->trimmed();
    // Zero and negative ids count as no profile: 7 is passed on, 0 becomes an empty optional.
    const std::optional<qint64> profileId =
        event.profileId && *event.profileId > 0 ? event.profileId : std::optional<qint64>();
    const RequestTicket ticket = m_loads.begin();
    // This replaces the whole state, so lists, selection and busy marks are gone and loaded() is
    // null until the reply. The ticket is taken first, which makes any load or reset still running
    // stale.
    emit(InactiveUserListState{.status = LoadStatus::loading});
    UserFilterParams params;
    params.userType = event.userType;
    params.status = event.status;
    params.useAdminEndpoint = event.useAdminEndpoint;
    params.profileId = profileId;
    // Only a starting value so that the result can be assigned inside the try; the catch leaves
    // the coroutine, so this failure is never shown.
    Result<QList<User>> result = Failure(FailureKind::unknown, QString());
    try {
        auto request = (*m_useCases.getUsersWithFilters)(params);
        result = co_await request;
    } catch (const std::exception& e) {
        // An exception from a load that has been replaced is dropped, so it can't cover the newer
        // load's state with an error.
        if (ticket.isCurrent())
            emit(InactiveUserListState{.status = LoadStatus::failure, .errorMessage = QString::fromUtf8(e.what())});
        co_return;
    }
    // A newer load (another filter) owns the screen now.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (result.isFailure()) {
        emit(InactiveUserListState{.status = LoadStatus::failure, .errorMessage = result.failure().message()});
        co_return;
    }
    // Starts from a default state rather than the present one, so no sort column, selection or
    // action message outlives a load.
    InactiveUserListState next;
    next.status = LoadStatus::loaded;
    next.allUsers = result.value();
    next.filteredUsers = result.value();
    // These two use cases are optional and fall back to the repository's own lists;
    // getUsersWithFilters is called without a check and must be set.
    next.userTypes = m_useCases.getUserTypes ? (*m_useCases.getUserTypes)() : UserRepository::userTypes();
    next.userStatuses = m_useCases.getUserStatuses ? (*m_useCases.getUserStatuses)() : UserRepository::userStatuses();
    next.userType = event.userType;
    next.selectedUserStatus = event.status;
    next.userName = userName;
    next.profileId = profileId;
    next.totalRecords = int(next.filteredUsers.size());
    next.useAdminEndpoint = event.useAdminEndpoint;
    emit(std::move(next));
}

// `busy` picks which set of ids carries the mark, so a lock change and a status change of the same
// user are tracked apart. The parameters are taken by value because they are needed after the
// wait, and the coroutine keeps its own copies.
QCoro::Task<> InactiveUserListBloc::changeUser(QString userId, QSet<QString> InactiveUserListState::*busy,
                                               std::function<QCoro::Task<Result<Unit>>()> send,
                                               std::function<void(InactiveUserListState&)> applied,
                                               Emitter<InactiveUserListState> emit) {
    const InactiveUserListState* current = loaded();
    if (!current)
        co_return;
    InactiveUserListState marked = *current;
    (marked.*busy).insert(userId);
    marked.statusActionMessage.reset();
    emit(std::move(marked));
    auto request = send();
    const Result<Unit> result = co_await request;
    // If a load is running or has failed by now, the outcome is not shown; that load's state was
    // built without the mark, so none is left behind.
    if (!emit.isActive() || !loaded())
        co_return;
    // Going on from `marked` would bring back old lists and marks: if user B was marked while A's
    // request ran, B's mark would be lost.
    InactiveUserListState next = *loaded(); // the state current now, not the one before the wait
    (next.*busy).remove(userId);
    if (result.isFailure()) {
        next.statusActionMessage = result.failure().message();
        next.statusActionFailed = true;
    } else {
        applied(next);
        next.statusActionFailed = false;
    }
    // The mark goes and the outcome appears in one emit, so no state shows the user idle with the
    // change still missing.
    emit(std::move(next));
}

QCoro::Task<> InactiveUserListBloc::onLock(ToggleInactiveUserLockEvent event, Emitter<InactiveUserListState> emit) {
    const auto send = [this, event] {
        return (*m_useCases.updateLockStatus)(UpdateUserLockStatusParams{event.userId, event.lock});
    };
    // A switch pressed again after an outcome not known is answered with what the earlier press did.
    const auto applied = [event, form = emit.form()](InactiveUserListState& next) {
        // Locking does not affect the status filter, so the user stays in both lists and
        // totalRecords needs no update.
        for (QList<User>* list : {&next.allUsers, &next.filteredUsers})
            for (User& u : *list)
                if (u.id == event.userId)
                    u.isLocked = event.lock;
        next.statusActionMessage = event.lock
                                       ? ActingForm::toldOfAnswer(form, QStringLiteral("User locked successfully"),
                                                                  QStringLiteral("locked this user"))
                                       : ActingForm::toldOfAnswer(form, QStringLiteral("User unlocked successfully"),
                                                                  QStringLiteral("unlocked this user"));
    };
    auto changing = changeUser(event.userId, &InactiveUserListState::lockUpdatingUserIds, send, applied, emit);
    co_await changing;
}

QCoro::Task<> InactiveUserListBloc::onStatus(ToggleInactiveUserStatusEvent event, Emitter<InactiveUserListState> emit) {
    const auto send = [this, event] {
        return (*m_useCases.updateActiveStatus)(UpdateUserActiveStatusParams{event.userId, event.isActive});
    };
    const auto applied = [event, form = emit.form()](InactiveUserListState& next) {
        const QString status = event.isActive ? QStringLiteral("Active") : QStringLiteral("In-Active");
        for (User& u : next.allUsers)
            if (u.id == event.userId)
                u.status = status;
        // With the filter "In-Active", activating a user gives false here: the user leaves the
        // shown list, and 20 records become 19, but stays in allUsers with the new status. With
        // "all" the user stays shown and only the status changes.
        if (staysUnderStatusFilter(next.selectedUserStatus, event.isActive)) {
            for (User& u : next.filteredUsers)
                if (u.id == event.userId)
                    u.status = status;
        } else {
            next.filteredUsers.removeIf([&](const User& u) { return u.id == event.userId; });
        }
        next.totalRecords = int(next.filteredUsers.size());
        next.statusActionMessage = event.isActive
                                       ? ActingForm::toldOfAnswer(form, QStringLiteral("User activated successfully"),
                                                                  QStringLiteral("activated this user"))
                                       : ActingForm::toldOfAnswer(form, QStringLiteral("User deactivated successfully"),
                                                                  QStringLiteral("deactivated this user"));
    };
    auto changing = changeUser(event.userId, &InactiveUserListState::statusUpdatingUserIds, send, applied, emit);
    co_await changing;
}

QCoro::Task<> InactiveUserListBloc::onReset(Emitter<InactiveUserListState> emit) {
    const InactiveUserListState* current = loaded();
    if (!current)
        co_return;
    // No loading state is emitted, so the present list stays on screen and usable during the
    // request. A load started meanwhile takes a newer ticket, and this reply is then dropped.
    const RequestTicket ticket = m_loads.begin();
    UserFilterParams params;
    params.status = QStringLiteral("In-Active");
    params.useAdminEndpoint = current->useAdminEndpoint;
    auto request = (*m_useCases.getUsersWithFilters)(params);
    const Result<QList<User>> result = co_await request;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (result.isFailure()) {
        // A failed reset replaces the whole state, so the list shown until now goes too.
        emit(InactiveUserListState{.status = LoadStatus::failure, .errorMessage = result.failure().message()});
        co_return;
    }
    if (!loaded())
        co_return;
    // Unlike onLoad this builds on the present state, so the type and status choices, the
    // selection and the busy marks of running changes are kept.
    InactiveUserListState next = *loaded();
    next.allUsers = result.value();
    next.filteredUsers = result.value();
    // Must match the status sent in the request above, because onStatus uses it to decide whether
    // a changed user stays in the shown list.
    next.selectedUserStatus = QStringLiteral("In-Active");
    next.totalRecords = int(next.filteredUsers.size());
    next.userType.reset();
    next.userName.reset();
    next.profileId.reset();
    next.statusActionMessage.reset();
    emit(std::move(next));
}

QCoro::Task<> InactiveUserListBloc::onExport(bool pdf, Emitter<InactiveUserListState> emit) {
    const InactiveUserListState* current = loaded();
    if (!current)
        co_return;
    // `pdf` tells which of the two use cases applies; both are handed over, so the choice between
    // them is not made here.
    auto exporting = exportShownUsers(*current, pdf, m_useCases.exportToPdf, m_useCases.exportToExcel, emit);
    co_await exporting;
}

} // namespace brakenvale
