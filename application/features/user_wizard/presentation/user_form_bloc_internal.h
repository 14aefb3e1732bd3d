#pragma once

// What the user form's handler groups share inside the feature: the kind names of the form,
// the guarded service call and the display form of failures. Not for use outside them.

#include "core/errors/api_error_message.h"
#include "core/errors/failure.h"
#include "core/utils/user_roles.h"
#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QCoroTask>

namespace brakenvale::user_form {

inline const QString kMaster = QStringLiteral("Master");
inline const QString kClient = QStringLiteral("Client");
inline const QString kMastersClient = QStringLiteral("Master's Client");
inline const QString kAdmin = QStringLiteral("Admin");

inline const QString kSomethingWentWrong = QStringLiteral("Something Went Wrong.");
inline const QString kDraftNotReady = QStringLiteral("User draft is not ready. Please try again.");
inline const QString kStartFailed = QStringLiteral("Failed to start user creation. Please try again.");

// Emits the state with one change applied.
template <class Change>
void emitChange(const UserFormEmitter& emit, Change&& change) {
    emit.update([&](const UserFormState& s) { return s.copyWith(change); });
}

// How a request that failed ends: the state current now with the busy flag `busy` off and `text`
// shown as its error.
inline void emitFailed(const UserFormEmitter& emit, bool UserFormState::*busy, const QString& text) {
    emitChange(emit, [&](UserFormState& n) {
        n.*busy = false;
        n.error = text;
    });
}

inline bool isClientKind(const QString& kind) {
    return kind == kClient || kind == kMastersClient;
}
inline bool isDraftKind(const QString& kind) {
    return kind == kMaster || kind == kAdmin || isClientKind(kind);
}
inline bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}
inline UserRoleKind roleKind(const std::optional<QString>& role) {
    return UserRoles::kindOf(role.value_or(QString()));
}

// The failure's message for people, or the fallback when it has none.
inline QString failureText(const Failure& failure, const QString& fallback) {
    const QString message = failure.message().trimmed();
    return message.isEmpty() ? fallback : ApiErrorMessage::userFacing(message, fallback);
}

// Calls a service; an absent one fails as the server would with no message.
template <class T, class F, class... Args>
QCoro::Task<Result<T>> call(F service, Args... args) {
    if (!service)
        co_return Result<T>(UnknownFailure(QString()));
    auto pending = service(std::move(args)...);
    co_return co_await pending;
}

// A Master's spread rows as its details give them, as the spread section sends them back.
inline QList<SpreadSettingsSymbolPayload> spreadRowsOf(const QList<UserDetailsSpreadSettingEntry>& entries) {
    QList<SpreadSettingsSymbolPayload> rows;
    rows.reserve(entries.size());
    for (const UserDetailsSpreadSettingEntry& entry : entries) {
        const SpreadSettingsSymbolPayload row{int(entry.exchangeId), int(entry.symbolId), entry.spreadPct};
        rows.append(row);
    }
    return rows;
}

} // namespace brakenvale::user_form
