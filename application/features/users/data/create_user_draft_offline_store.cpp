#include "features/users/data/create_user_draft_offline_store.h"

#include "core/session/session_cache_cleaner.h"
#include "core/storage/hive_storage.h"

namespace brakenvale {

CreateUserDraftOfflineStore::CreateUserDraftOfflineStore(std::shared_ptr<HiveStorage> storage,
                                                         std::function<QDateTime()> now)
    : m_storage(std::move(storage)), m_now(std::move(now)) {}

QCoro::Task<> CreateUserDraftOfflineStore::write(std::optional<QDateTime> expiresAt, QCborMap form, bool minimized,
                                                 QString title, CreateUserDraftOfflineOwner owner) {
    if (!m_storage || title.isEmpty())
        co_return;
    std::shared_ptr<HiveStorage> storage = m_storage;
    co_await storage->save(QLatin1String(kKey),
                           CreateUserDraftOfflineEnvelope::encode(expiresAt, form, minimized, m_now(), title, owner));
}

QCoro::Task<std::optional<CreateUserDraftOfflineRecord>>
CreateUserDraftOfflineStore::readValid(CreateUserDraftOfflineOwner owner) {
    if (!m_storage)
        co_return std::nullopt;
    std::shared_ptr<HiveStorage> storage = m_storage;
    const std::optional<QCborValue> stored = storage->read<QCborValue>(QLatin1String(kKey));
    if (!stored)
        co_return std::nullopt;
    std::optional<CreateUserDraftOfflineRecord> record = CreateUserDraftOfflineEnvelope::tryParse(*stored, m_now());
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

QCoro::Task<> CreateUserDraftOfflineStore::remove() {
    if (!m_storage)
        co_return;
    std::shared_ptr<HiveStorage> storage = m_storage;
    co_await storage->remove(QLatin1String(kKey));
}

} // namespace brakenvale
