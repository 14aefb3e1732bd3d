#include "features/user_wizard/data/create_user_draft_offline_store.h"

#include "core/session/session_cache_cleaner.h"
#include "core/storage/hive_storage.h"
#include "core/utils/worker_pool.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace brakenvale {

CreateUserDraftOfflineStore::CreateUserDraftOfflineStore(std::shared_ptr<HiveStorage> storage,
                                                         std::function<QDateTime()> now)
    : m_shared(std::make_shared<Shared>(Shared{std::move(storage), std::move(now)})) {}

QCoro::Task<> CreateUserDraftOfflineStore::store(std::shared_ptr<Shared> shared, quint64 call,
                                                 std::optional<QDateTime> expiresAt, QCborMap form, bool minimized,
                                                 QString title, CreateUserDraftOfflineOwner owner) {
    if (call != shared->lastCall)
        co_return; // overtaken
    const QCborMap envelope =
        CreateUserDraftOfflineEnvelope::encode(expiresAt, form, minimized, shared->now(), title, owner);
    std::shared_ptr<HiveStorage> storage = shared->storage;
    co_await storage->save(QLatin1String(kKey), envelope);
}

QCoro::Task<> CreateUserDraftOfflineStore::writeState(UserFormState state, std::optional<QDateTime> expiresAt,
                                                      bool minimized, QString title,
                                                      CreateUserDraftOfflineOwner owner) {
    std::shared_ptr<Shared> shared = m_shared;
    if (!shared->storage || title.isEmpty())
        co_return;
    const quint64 call = ++shared->lastCall;
    // Only plain values cross to the worker, and only the encoded map comes back.
    auto encoding = QtConcurrent::run(workerPool(), [input = CreateUserDraftOfflineCodec::offlineInput(state)] {
        return CreateUserDraftOfflineCodec::encode(input);
    });
    QCborMap form = co_await encoding;
    co_await store(std::move(shared), call, std::move(expiresAt), std::move(form), minimized, std::move(title),
                   std::move(owner));
}

QCoro::Task<> CreateUserDraftOfflineStore::write(std::optional<QDateTime> expiresAt, QCborMap form, bool minimized,
                                                 QString title, CreateUserDraftOfflineOwner owner) {
    std::shared_ptr<Shared> shared = m_shared;
    if (!shared->storage || title.isEmpty())
        co_return;
    const quint64 call = ++shared->lastCall;
    co_await store(std::move(shared), call, std::move(expiresAt), std::move(form), minimized, std::move(title),
                   std::move(owner));
}

QCoro::Task<std::optional<CreateUserDraftOfflineRecord>>
CreateUserDraftOfflineStore::readValid(CreateUserDraftOfflineOwner owner) {
    std::shared_ptr<Shared> shared = m_shared;
    if (!shared->storage)
        co_return std::nullopt;
    std::shared_ptr<HiveStorage> storage = shared->storage;
    const std::optional<QCborValue> stored = storage->read<QCborValue>(QLatin1String(kKey));
    if (!stored)
        co_return std::nullopt;
    std::optional<CreateUserDraftOfflineRecord> record =
        CreateUserDraftOfflineEnvelope::tryParse(*stored, shared->now());
    // Another user's wizard (or one from another server or environment) is never shown: the
    // record goes, as an invalid one does, and with it the allowed exchanges kept for its
    // draft (there is one record at a time, so any such entry belongs to a draft now gone).
    if (!record || record->owner != owner || owner.userId.isEmpty()) {
        co_await storage->remove(QLatin1String(kKey));
        for (const QString& key : storage->keys()) {
            if (key.startsWith(QLatin1String(SessionCacheCleaner::kCreateUserAllowedExchangesPrefix)))
                co_await storage->remove(key);
        }
        co_return std::nullopt;
    }
    co_return record;
}

QCoro::Task<> CreateUserDraftOfflineStore::save(const UserFormState& state, std::optional<QDateTime> expiresAt,
                                                bool minimized, QString title, CreateUserDraftOfflineOwner owner) {
    // Not a coroutine: the map is made before this returns, so `state` need not outlive the call.
    return write(std::move(expiresAt), CreateUserDraftOfflineCodec::encode(state), minimized, std::move(title),
                 std::move(owner));
}

QCoro::Task<std::optional<CreateUserDraftOfflineDraft>>
CreateUserDraftOfflineStore::readValidDraft(CreateUserDraftOfflineOwner owner) {
    auto reading = readValid(std::move(owner));
    const std::optional<CreateUserDraftOfflineRecord> record = co_await reading;
    if (!record)
        co_return std::nullopt;
    co_return CreateUserDraftOfflineDraft{.minimized = record->minimized,
                                          .expiresAt = record->expiresAt,
                                          .title = record->title,
                                          .state = CreateUserDraftOfflineCodec::toState(record->form)};
}

QCoro::Task<> CreateUserDraftOfflineStore::remove() {
    std::shared_ptr<Shared> shared = m_shared;
    if (!shared->storage)
        co_return;
    ++shared->lastCall; // a write still on its way stores nothing
    std::shared_ptr<HiveStorage> storage = shared->storage;
    co_await storage->remove(QLatin1String(kKey));
}

} // namespace brakenvale
