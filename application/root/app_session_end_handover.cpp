/*
 * Clears the session's caches, or finishes at once when no cleaner is registered.
 */
#include "root/app_session_end_handover.h"

#include "core/di/service_registry.h"
#include "core/session/session_cache_cleaner.h"

namespace brakenvale {

QCoro::Task<> AppSessionEndHandover::clearSessionCaches() {
    if (!m_registry.isRegistered<SessionCacheCleaner>())
        co_return;
    // The local shared pointer keeps the cleaner alive while clearAll is suspended.
    std::shared_ptr<SessionCacheCleaner> cleaner = m_registry.get<SessionCacheCleaner>();
    co_await cleaner->clearAll();
}

} // namespace brakenvale
