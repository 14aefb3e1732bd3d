#pragma once

#include "core/state/bloc.h"
#include "core/state/request_generation.h"
#include "features/user_directory/presentation/user_list_export.h"
#include "features/users/domain/user_repository.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

struct LoadInactiveUsersEvent {
    std::optional<QString> userType{};
    QString status{};
    std::optional<QString> userName{};
    std::optional<qint64> profileId{};
    bool useAdminEndpoint = false;
};
struct SortInactiveByColumnEvent {
    QString column{};
    bool ascending = true;
};
struct SelectInactiveUserEvent {
    QString userId{};
};
struct ToggleInactiveUserStatusEvent {
    QString userId{};
    bool isActive = false; // the new value
};
struct ToggleInactiveUserLockEvent {
    QString userId{};
    bool lock = false; // the new value
};
struct ResetInactiveFiltersEvent {};
struct ExportInactiveToPdfEvent {};
struct ExportInactiveToExcelEvent {};
struct FilterInactiveByUserTypeEvent {};
struct FilterInactiveByUserStatusEvent {};
struct ApplyInactiveFiltersEvent {};

struct InactiveUserListState {
    LoadStatus status = LoadStatus::initial;
    QList<User> allUsers{};
    QList<User> filteredUsers{}; // shown, in display order
    QStringList userTypes{};
    QStringList userStatuses{};
    std::optional<QString> userType{};
    QString selectedUserStatus{};
    std::optional<QString> userName{};
    std::optional<qint64> profileId{};
    std::optional<QString> sortColumn{};
    bool sortAscending = true;
    std::optional<QString> selectedUserId{};
    int totalRecords = 0;
    bool useAdminEndpoint = false;
    QSet<QString> statusUpdatingUserIds{};
    QSet<QString> lockUpdatingUserIds{};
    std::optional<QString> statusActionMessage{};
    bool statusActionFailed = false;
    std::optional<QString> exportingFormat{};   // "excel" or "pdf" while the shown users are saved
    std::optional<UserListExported> exported{}; // once a save wrote its file
    std::optional<QString> errorMessage{};      // set only with LoadStatus::failure
    bool operator==(const InactiveUserListState&) const = default;
};

// The use cases the inactive users holder works with.
struct InactiveUserListUseCases {
    std::shared_ptr<GetUsersWithFilters> getUsersWithFilters{};
    std::shared_ptr<GetUserTypes> getUserTypes{};
    std::shared_ptr<GetUserStatuses> getUserStatuses{};
    std::shared_ptr<ExportUsersToPdf> exportToPdf{};
    std::shared_ptr<ExportUsersToExcel> exportToExcel{};
    std::shared_ptr<UpdateUserActiveStatus> updateActiveStatus{};
    std::shared_ptr<UpdateUserLockStatus> updateLockStatus{};
};

// The In-Active User page's list: a filtered user list (deactivated users at first), sorted by
// a column, with the selected row, and single users locked, unlocked, activated and
// deactivated by patching the lists in place. Only the newest load's reply is shown.
class InactiveUserListBloc final
    : public Bloc<InactiveUserListState, LoadInactiveUsersEvent, SortInactiveByColumnEvent, SelectInactiveUserEvent,
                  ToggleInactiveUserStatusEvent, ToggleInactiveUserLockEvent, ResetInactiveFiltersEvent,
                  ExportInactiveToPdfEvent, ExportInactiveToExcelEvent, FilterInactiveByUserTypeEvent,
                  FilterInactiveByUserStatusEvent, ApplyInactiveFiltersEvent> {
    Q_OBJECT
public:
    explicit InactiveUserListBloc(InactiveUserListUseCases useCases, QObject* parent = nullptr);

    const InactiveUserListState* loaded() const { return state().status == LoadStatus::loaded ? &state() : nullptr; }
    // Lets go of the lists held on a worker, signalling nothing: for a page that closes with a
    // broker's 50,000 users, whose release would otherwise hold the UI thread.
    void letGoOfListsOffThread();

    // `users` sorted by a column key; keys outside the table leave every pair equal.
    static QList<User> sortedUsers(QList<User> users, const QString& column, bool ascending);

private:
    QCoro::Task<> onLoad(LoadInactiveUsersEvent event, Emitter<InactiveUserListState> emit);
    QCoro::Task<> onStatus(ToggleInactiveUserStatusEvent event, Emitter<InactiveUserListState> emit);
    QCoro::Task<> onLock(ToggleInactiveUserLockEvent event, Emitter<InactiveUserListState> emit);
    // A lock or status change of one user: the user is marked in `busy` while `send` runs; on the
    // state current when it answers the mark goes and the failure shows, or `applied` runs.
    QCoro::Task<> changeUser(QString userId, QSet<QString> InactiveUserListState::*busy,
                             std::function<QCoro::Task<Result<Unit>>()> send,
                             std::function<void(InactiveUserListState&)> applied, Emitter<InactiveUserListState> emit);
    QCoro::Task<> onReset(Emitter<InactiveUserListState> emit);
    QCoro::Task<> onExport(bool pdf, Emitter<InactiveUserListState> emit);

    InactiveUserListUseCases m_useCases;
    RequestGeneration m_loads;
};

} // namespace brakenvale
