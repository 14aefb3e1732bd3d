#pragma once

#include "features/users/domain/user_form_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace brakenvale {

// Whose wizard a record is: a record is given back only to the same user on the same server
// and API environment.
struct CreateUserDraftOfflineOwner {
    QString userId{};
    QString serverId{};
    QString apiEnvironment{};
    bool operator==(const CreateUserDraftOfflineOwner&) const = default;
};

// A stored wizard as read back: its state and how it was left.
struct CreateUserDraftOfflineDraft {
    bool minimized = false;
    std::optional<QDateTime> expiresAt{};
    QString title{};
    UserFormState state{};
};

// The one offline record of an open create wizard, kept across sign-outs and restarts. A write
// replaces the record and the last call wins: a write that a later write or a removal overtook
// stores nothing. The data layer implements it over the engine's key-value box; the wizard's
// module gives it to the draft session.
class CreateUserDraftRepository {
public:
    virtual ~CreateUserDraftRepository() = default;

    // The record of `state`, taken as it is at the call (the caller may change it at once).
    // Nothing is written when the title is empty.
    virtual QCoro::Task<> save(const UserFormState& state, std::optional<QDateTime> expiresAt, bool minimized,
                               QString title, CreateUserDraftOfflineOwner owner) = 0;
    // The stored wizard when its record is valid now and `owner` wrote it; any other stored
    // record is deleted.
    virtual QCoro::Task<std::optional<CreateUserDraftOfflineDraft>>
    readValidDraft(CreateUserDraftOfflineOwner owner) = 0;
    virtual QCoro::Task<> remove() = 0;
};

} // namespace brakenvale
