/*
 * Runs the loading, resetting and exporting of a user list, and the loading of nested users, as
 * coroutines that emit whole states. Each emitted state replaces the one before, so fields it does
 * not set fall back to their defaults. Once a reply has come, a handler checks that its emitter is
 * still active and otherwise drops the reply.
 */
#include "features/user_directory/presentation/user_list_bloc.h"

#include <exception>

namespace brakenvale {

UserListBloc::UserListBloc(UserListUseCases useCases, QObject* parent)
    : Bloc(UserListState{}, parent), m_useCases(std::move(useCases)) {
    using E = Emitter<UserListState>;
    on<LoadUsersEvent>([this](LoadUsersEvent, E emit) { return onLoad(emit); });
    on<ResetFiltersEvent>([this](ResetFiltersEvent, E emit) { return onReset(emit); });
    on<ExportToPdfEvent>([this](ExportToPdfEvent, E emit) { return onExport(true, emit); });
    on<ExportToExcelEvent>([this](ExportToExcelEvent, E emit) { return onExport(false, emit); });
    // Defined only as far as the check that a list is loaded: they change nothing.
    on<FilterByUserTypeEvent>([](FilterByUserTypeEvent, E) {});
    on<FilterByUserStatusEvent>([](FilterByUserStatusEvent, E) {});
    on<ApplyFiltersEvent>([](ApplyFiltersEvent, E) {});
    on<SortByColumnEvent>([](SortByColumnEvent, E) {});
    on<SelectUserEvent>([](SelectUserEvent, E) {});
}

// Selection, sorting, export and error fields return to their defaults. `users` is copied into
// `allUsers` before it is moved on, and the total is taken from the moved-to list.
UserListState UserListBloc::loadedFrom(QList<User> users, QStringList types, QStringList statuses) const {
    UserListState next;
    next.status = LoadStatus::loaded;
    next.allUsers = users;
    next.filteredUsers = std::move(users);
    next.userTypes = std::move(types);
    next.userStatuses = std::move(statuses);
    next.totalRecords = int(next.filteredUsers.size());
    return next;
}

QCoro::Task<> UserListBloc::onLoad(Emitter<UserListState> emit) {
    emit(UserListState{.status = LoadStatus::loading});
    // A placeholder, since the result is needed beyond the try block; the awaited reply replaces
    // it before it is read.
    Result<QList<User>> result = Failure(FailureKind::unknown, QString());
    try {
        auto request = (*m_useCases.getUsers)(NoParams{});
        result = co_await request;
    } catch (const std::exception& e) {
        emit(UserListState{.status = LoadStatus::failure, .errorMessage = QString::fromUtf8(e.what())});
        co_return;
    }
    if (!emit.isActive())
        co_return;
    if (result.isFailure()) {
        emit(UserListState{.status = LoadStatus::failure, .errorMessage = result.failure().message()});
        co_return;
    }
    // The types and statuses are optional and give empty lists when their use case is null;
    // `getUsers` must be set.
    emit(loadedFrom(result.value(), m_useCases.getUserTypes ? (*m_useCases.getUserTypes)() : QStringList(),
                    m_useCases.getUserStatuses ? (*m_useCases.getUserStatuses)() : QStringList()));
}

QCoro::Task<> UserListBloc::onReset(Emitter<UserListState> emit) {
    if (state().status != LoadStatus::loaded)
        co_return;
    auto request = (*m_useCases.getUsers)(NoParams{});
    const Result<QList<User>> result = co_await request;
    if (!emit.isActive())
        co_return;
    if (result.isFailure()) {
        emit(UserListState{.status = LoadStatus::failure, .errorMessage = result.failure().message()});
        co_return;
    }
    // Read after the wait, because the state may have changed meanwhile: if a load has begun, the
    // status is no longer loaded and the types and statuses start empty.
    const UserListState& current = state();
    const bool loaded = current.status == LoadStatus::loaded;
    emit(loadedFrom(result.value(), loaded ? current.userTypes : QStringList(),
                    loaded ? current.userStatuses : QStringList()));
}

QCoro::Task<> UserListBloc::onExport(bool pdf, Emitter<UserListState> emit) {
    // Also turns away a second export during the first, as the state then holds only
    // `exportingFormat` and its status is `initial`. The list survives in the copy handed to
    // exportShownUsers, which emits it again at the end.
    if (state().status != LoadStatus::loaded)
        co_return;
    auto exporting = exportShownUsers(state(), pdf, m_useCases.exportToPdf, m_useCases.exportToExcel, emit);
    co_await exporting;
}

NestedUsersBloc::NestedUsersBloc(std::shared_ptr<GetNestedUsers> getNestedUsers, QObject* parent)
    : Bloc(NestedUsersState{}, parent), m_getNestedUsers(std::move(getNestedUsers)) {
    // After the wait the body uses only parameters and locals, which live in the coroutine frame;
    // the captured `this` belongs to the lambda object instead.
    on<LoadNestedUsers>([this](LoadNestedUsers e, Emitter<NestedUsersState> emit) -> QCoro::Task<> {
        emit(NestedUsersState{.status = LoadStatus::loading});
        auto request = (*m_getNestedUsers)(GetNestedUsersParams{e.parentId, e.allMasters});
        const Result<QList<User>> result = co_await request;
        if (!emit.isActive())
            co_return;
        if (result.isFailure())
            emit(NestedUsersState{.status = LoadStatus::failure, .errorMessage = result.failure().message()});
        else
            emit(NestedUsersState{.status = LoadStatus::loaded, .users = result.value()});
    });
}

} // namespace brakenvale
