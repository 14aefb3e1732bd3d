#include "core/network/api_environment_store.h"

namespace brakenvale {

QCoro::Task<> ApiEnvironmentStore::applySaved() {
    QPointer<ApiEnvironmentState> state = m_state;
    const std::shared_ptr<EnvironmentStore> store = m_store;
    if (!state || !store)
        co_return;
    if (state->isProdTrue()) {
        state->lockToProdIfNeeded();
        co_return;
    }
    const std::optional<QString> saved = co_await store->read();
    if (!state)
        co_return;
    if (const auto environment = apiEnvironmentFromStorageKey(saved))
        state->setCurrent(*environment);
}

QCoro::Task<> ApiEnvironmentStore::save(ApiEnvironment environment) {
    QPointer<ApiEnvironmentState> state = m_state;
    const std::shared_ptr<EnvironmentStore> store = m_store;
    if (!state || !store)
        co_return;
    if (state->isProdTrue()) {
        state->lockToProdIfNeeded();
        co_return;
    }
    co_await store->write(apiEnvironmentName(environment));
    if (state)
        state->setCurrent(environment);
}

} // namespace brakenvale
