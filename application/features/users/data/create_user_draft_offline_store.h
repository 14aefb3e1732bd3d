#pragma once

#include "features/users/data/create_user_draft_offline_codec.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace brakenvale {

class HiveStorage;

// The one offline record of an open create wizard, under its key in the engine's key-value
// box. A write replaces the record; a read gives it back only while it is valid and only to
// its owner, and deletes it otherwise. Without a box store every operation does nothing.
class CreateUserDraftOfflineStore {
public:
    static constexpr auto kKey = "brakenvale_create_user_draft_offline_v1";

    explicit CreateUserDraftOfflineStore(std::shared_ptr<HiveStorage> storage,
                                         std::function<QDateTime()> now = &QDateTime::currentDateTime);

    // Nothing is written when the title is empty.
    QCoro::Task<> write(std::optional<QDateTime> expiresAt, QCborMap form, bool minimized, QString title,
                        CreateUserDraftOfflineOwner owner);
    // The record when it is valid now and `owner` wrote it; any other stored value is deleted,
    // and so are the allowed exchanges kept for a draft.
    QCoro::Task<std::optional<CreateUserDraftOfflineRecord>> readValid(CreateUserDraftOfflineOwner owner);
    QCoro::Task<> remove();

private:
    std::shared_ptr<HiveStorage> m_storage;
    std::function<QDateTime()> m_now;
};

} // namespace brakenvale
