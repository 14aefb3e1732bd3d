#include "core/network/environment_store.h"

namespace brakenvale {

QCoro::Task<std::optional<QString>> InMemoryEnvironmentStore::read() { co_return m_value; }

QCoro::Task<> InMemoryEnvironmentStore::write(QString name) {
    m_value = std::move(name);
    ++m_writes;
    co_return;
}

} // namespace brakenvale
