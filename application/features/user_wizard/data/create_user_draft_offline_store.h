#pragma once

#include "features/user_wizard/data/create_user_draft_offline_codec.h"
#include "features/user_wizard/domain/create_user_draft_repository.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace brakenvale {

class HiveStorage;

// The one offline record of an open create wizard, under its key in the engine's key-value
// box. A write replaces the record; a read gives it back only while it is valid and only to
// its owner, and deletes it otherwise. Without a box store every operation does nothing.
//
// The last call wins: a write that a later write or a removal overtook before it reached the
// box stores nothing, so a wizard released while its state is still being encoded leaves no
// record behind. A store may go while a write is on its way; the write still completes.
class CreateUserDraftOfflineStore final : public CreateUserDraftRepository {
public:
    static constexpr auto kKey = "brakenvale_create_user_draft_offline_v1";

    explicit CreateUserDraftOfflineStore(std::shared_ptr<HiveStorage> storage,
                                         std::function<QDateTime()> now = &QDateTime::currentDateTime);

    // The record of `state`. The UI thread only takes the plain copy of the state's input
    // (`CreateUserDraftOfflineCodec::offlineInput`); the form map is encoded on a worker.
    // Nothing is written when the title is empty.
    QCoro::Task<> writeState(UserFormState state, std::optional<QDateTime> expiresAt, bool minimized, QString title,
                             CreateUserDraftOfflineOwner owner);
    // The record of an already encoded form map. Nothing is written when the title is empty.
    QCoro::Task<> write(std::optional<QDateTime> expiresAt, QCborMap form, bool minimized, QString title,
                        CreateUserDraftOfflineOwner owner);
    // The record when it is valid now and `owner` wrote it; any other stored value is deleted,
    // and so are the allowed exchanges kept for a draft.
    QCoro::Task<std::optional<CreateUserDraftOfflineRecord>> readValid(CreateUserDraftOfflineOwner owner);
    QCoro::Task<> remove() override;

    // `write` of the state's form map, encoded on the calling thread before the write starts.
    QCoro::Task<> save(const UserFormState& state, std::optional<QDateTime> expiresAt, bool minimized, QString title,
                       CreateUserDraftOfflineOwner owner) override;
    // `readValid`, its form map read back into a create-mode state.
    QCoro::Task<std::optional<CreateUserDraftOfflineDraft>> readValidDraft(CreateUserDraftOfflineOwner owner) override;

private:
    // What a write in flight needs after its wait, whether or not the store is still there.
    struct Shared {
        std::shared_ptr<HiveStorage> storage{};
        std::function<QDateTime()> now;
        quint64 lastCall = 0; // every write and removal takes the next number
    };
    static QCoro::Task<> store(std::shared_ptr<Shared> shared, quint64 call, std::optional<QDateTime> expiresAt,
                               QCborMap form, bool minimized, QString title, CreateUserDraftOfflineOwner owner);

    std::shared_ptr<Shared> m_shared;
};

} // namespace brakenvale
