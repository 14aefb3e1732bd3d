#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/users/domain/user_repository.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// The states a user list passes through while it saves its shown users, named after the list's
// loaded state as the load states are: `using FooExporting = UserListExportingOf<FooLoaded>;`.
template <class Loaded>
struct UserListExportingOf {
    QString format; // "excel" or "pdf"
    bool operator==(const UserListExportingOf&) const = default;
};

template <class Loaded>
struct UserListExportedOf {
    QString message;
    QString filePath;
    bool operator==(const UserListExportedOf&) const = default;
};

// Saves the shown users of `remembered` as a PDF or a workbook: the holder shows that it exports,
// then the failure (as the list's `StateError`) or the saved file, and then `remembered` again. A
// cancelled save is neither success nor failure.
template <class Loaded, class State>
QCoro::Task<> exportShownUsers(Loaded remembered, bool pdf, std::shared_ptr<ExportUsersToPdf> toPdf,
                               std::shared_ptr<ExportUsersToExcel> toExcel, Emitter<State> emit) {
    emit(UserListExportingOf<Loaded>{pdf ? QStringLiteral("pdf") : QStringLiteral("excel")});
    ExportUsersParams params{remembered.filteredUsers};
    Result<std::optional<QString>> result = std::optional<QString>();
    if (pdf) {
        auto request = (*toPdf)(params);
        result = co_await request;
    } else {
        auto request = (*toExcel)(params);
        result = co_await request;
    }
    if (!emit.isActive())
        co_return;
    if (result.isFailure())
        emit(StateError<Loaded>{result.failure().message()});
    else if (result.value())
        emit(UserListExportedOf<Loaded>{pdf ? QStringLiteral("PDF exported successfully")
                                            : QStringLiteral("Excel exported successfully"),
                                        *result.value()});
    emit(remembered);
}

} // namespace brakenvale
