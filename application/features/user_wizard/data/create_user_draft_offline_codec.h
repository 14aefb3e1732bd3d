#pragma once

#include "features/user_wizard/domain/create_user_draft_repository.h"
#include "features/users/domain/user_form_state.h"

#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QString>

#include <optional>

namespace brakenvale {

// Between a create wizard's state and the form map of its offline record. The map holds the
// entered input and the catalogues it was entered against; passwords are never written (a
// record that holds them is still read), and loading flags, parent limits and equity values
// are not carried: a restore reloads them.
class CreateUserDraftOfflineCodec {
public:
    static QCborMap encode(const UserFormState& state);
    // The state without what the map never carries (the edit data, the draft preview, the
    // parent limits, the loaded trade settings): it encodes to the same map and holds no JSON
    // value, so it may be encoded on another thread.
    static UserFormState offlineInput(const UserFormState& state);
    // A create-mode state; never fails: a malformed value reads as its field's fallback.
    static UserFormState toState(const QCborMap& form);
};

// A valid record as read back.
struct CreateUserDraftOfflineRecord {
    bool minimized = false;
    std::optional<QDateTime> expiresAt{};
    QString title{};
    QCborMap form{};
    CreateUserDraftOfflineOwner owner{};
};

// The stored envelope around the form map: version, save time, the minimised wizard's expiry,
// its title and its owner. A record not minimised lives 30 minutes from its save.
class CreateUserDraftOfflineEnvelope {
public:
    static constexpr int kVersion = 1;
    static constexpr qint64 kOnScreenLifetimeSeconds = 1800;

    static QCborMap encode(const std::optional<QDateTime>& expiresAt, const QCborMap& form, bool minimized,
                           const QDateTime& savedAt, const QString& title, const CreateUserDraftOfflineOwner& owner);
    // None when `stored` is not a record valid at `now`.
    static std::optional<CreateUserDraftOfflineRecord> tryParse(const QCborValue& stored, const QDateTime& now);
};

} // namespace brakenvale
