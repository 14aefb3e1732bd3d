/*
 * Reads and writes the saved API environment name under one fixed key of the box store.
 */
#include "root/hive_environment_store.h"

#include "core/storage/hive_storage.h"

namespace brakenvale {

QCoro::Task<std::optional<QString>> HiveEnvironmentStore::read() {
    std::optional<QString> value = m_storage->read<QString>(QLatin1String(kApiEnvironmentStorageKey));
    co_return value;
}

QCoro::Task<> HiveEnvironmentStore::write(QString name) {
    // This local share keeps the store alive until the save ends, even if this object goes first.
    std::shared_ptr<HiveStorage> storage = m_storage;
    co_await storage->save(QLatin1String(kApiEnvironmentStorageKey), QCborValue(name));
}

} // namespace brakenvale
