#pragma once

#include "core/state/bloc.h"
#include "features/user_directory/presentation/user_list_export.h"
#include "features/users/domain/user_repository.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brakenvale {

struct LoadUsersEvent {};
struct FilterByUserTypeEvent {};
struct FilterByUserStatusEvent {};
struct ApplyFiltersEvent {};
struct ResetFiltersEvent {};
struct SortByColumnEvent {};
struct ExportToPdfEvent {};
struct ExportToExcelEvent {};
struct SelectUserEvent {};

struct UserListState {
    LoadStatus status = LoadStatus::initial;
    QList<User> allUsers{};
    QList<User> filteredUsers{};
    QStringList userTypes{};
    QStringList userStatuses{};
    std::optional<QString> selectedUserType{};
    std::optional<QString> selectedUserStatus{};
    std::optional<QString> sortColumn{};
    bool sortAscending = true;
    std::optional<QString> selectedUserId{};
    int totalRecords = 0;
    std::optional<QString> exportingFormat{};   // "excel" or "pdf" while the shown users are saved
    std::optional<UserListExported> exported{}; // once a save wrote its file
    std::optional<QString> errorMessage{};      // set only with LoadStatus::failure
    bool operator==(const UserListState&) const = default;
};

struct UserListUseCases {
    std::shared_ptr<GetUsers> getUsers{};
    std::shared_ptr<GetUsersWithFilters> getUsersWithFilters{}; // held; no present handler uses it
    std::shared_ptr<GetUserTypes> getUserTypes{};
    std::shared_ptr<GetUserStatuses> getUserStatuses{};
    std::shared_ptr<ExportUsersToPdf> exportToPdf{};
    std::shared_ptr<ExportUsersToExcel> exportToExcel{};
};

// A general user list (every active user) with reset and exports. No screen drives it; it is in
// the registry so that its entry resolves. The filter, sort and select events only check that a
// list is loaded.
class UserListBloc final
    : public Bloc<UserListState, LoadUsersEvent, FilterByUserTypeEvent, FilterByUserStatusEvent, ApplyFiltersEvent,
                  ResetFiltersEvent, SortByColumnEvent, ExportToPdfEvent, ExportToExcelEvent, SelectUserEvent> {
    Q_OBJECT
public:
    explicit UserListBloc(UserListUseCases useCases, QObject* parent = nullptr);

private:
    QCoro::Task<> onLoad(Emitter<UserListState> emit);
    QCoro::Task<> onReset(Emitter<UserListState> emit);
    QCoro::Task<> onExport(bool pdf, Emitter<UserListState> emit);
    UserListState loadedFrom(QList<User> users, QStringList types, QStringList statuses) const;

    UserListUseCases m_useCases;
};

struct LoadNestedUsers {
    QString parentId{};
    bool allMasters = false;
};

struct NestedUsersState {
    LoadStatus status = LoadStatus::initial;
    QList<User> users{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const NestedUsersState&) const = default;
};

// The masters below a parent (or every master). No screen obtains it; the wizard reads the
// masters through `GetNestedUsers` directly.
class NestedUsersBloc final : public Bloc<NestedUsersState, LoadNestedUsers> {
    Q_OBJECT
public:
    explicit NestedUsersBloc(std::shared_ptr<GetNestedUsers> getNestedUsers, QObject* parent = nullptr);

private:
    std::shared_ptr<GetNestedUsers> m_getNestedUsers;
};

} // namespace brakenvale
