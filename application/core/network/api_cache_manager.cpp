/*
 * Keeps a reply and its time in two maps under one key; storing and clearing touch both maps, so a
 * key is in both or in neither.
 */
#include "core/network/api_cache_manager.h"

#include "core/network/api_diagnostics.h"

namespace brakenvale {

// A second store under the same key replaces both the reply and its time.
void ApiCacheManager::store(const QString& key, QJsonValue value, QDateTime at) {
    m_values.insert(key, std::move(value));
    m_storedAt.insert(key, std::move(at));
}

// An empty result means no entry, which differs from a stored JSON null.
std::optional<QJsonValue> ApiCacheManager::cached(const QString& key) const {
    const auto found = m_values.constFind(key);
    return found == m_values.constEnd() ? std::nullopt : std::optional<QJsonValue>(*found);
}

std::optional<QDateTime> ApiCacheManager::storedAt(const QString& key) const {
    const auto found = m_storedAt.constFind(key);
    return found == m_storedAt.constEnd() ? std::nullopt : std::optional<QDateTime>(*found);
}

void ApiCacheManager::clearAll() {
    m_values.clear();
    m_storedAt.clear();
    ApiDiagnostics::apiPrint(QStringLiteral("Cleared all cache"));
}

} // namespace brakenvale
