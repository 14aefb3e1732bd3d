#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/users/domain/user_repository.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// The file a user list's save of its shown users wrote.
struct UserListExported {
    QString message{};
    QString filePath{};
    bool operator==(const UserListExported&) const = default;
};

// Saves the shown users of the loaded list `remembered` as a PDF or a workbook. While it runs the
// holder's state holds only the `exportingFormat`; then comes the failure (the list's failure
// state) or only the saved file (`exported`), and then `remembered` again. A cancelled save is
// neither success nor failure.
template <class State>
QCoro::Task<> exportShownUsers(State remembered, bool pdf, std::shared_ptr<ExportUsersToPdf> toPdf,
                               std::shared_ptr<ExportUsersToExcel> toExcel, Emitter<State> emit) {
    State exporting;
    exporting.exportingFormat = pdf ? QStringLiteral("pdf") : QStringLiteral("excel");
    emit(std::move(exporting));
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
    if (result.isFailure()) {
        State failed;
        failed.status = LoadStatus::failure;
        failed.errorMessage = result.failure().message();
        emit(std::move(failed));
    } else if (result.value()) {
        State saved;
        saved.exported = UserListExported{pdf ? QStringLiteral("PDF exported successfully")
                                              : QStringLiteral("Excel exported successfully"),
                                          *result.value()};
        emit(std::move(saved));
    }
    emit(remembered);
}

} // namespace brakenvale
