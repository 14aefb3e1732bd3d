#include "core/network/environment_store.h"

namespace brakenvale {

QCoro::Task<std::optional<QString>> InMemoryEnvironmentStore::read() {
    // A copy: co_return of an lvalue moves from it, and the value is read again later.
    co_return std::optional<QString>(m_value);
}

QCoro::Task<> InMemoryEnvironmentStore::write(QString name) {
    m_value = std::move(name);
    ++m_writes;
    co_return;
}

} // namespace brakenvale
