#include "core/network/api_environment_store.h"

namespace brakenvale {
namespace {

// Whether the environment may be read or saved: both ends are there and the build is not held to
// production (which it is then locked to).
bool mayChange(ApiEnvironmentState* state, const EnvironmentStore* store) {
    if (!state || !store)
        return false;
    if (state->isProdTrue()) {
        state->lockToProdIfNeeded();
        return false;
    }
    return true;
}

} // namespace

QCoro::Task<> ApiEnvironmentStore::applySaved() {
    QPointer<ApiEnvironmentState> state = m_state;
    const std::shared_ptr<EnvironmentStore> store = m_store;
    if (!mayChange(state, store.get()))
        co_return;
    const std::optional<QString> saved = co_await store->read();
    if (!state)
        co_return;
    if (const auto environment = apiEnvironmentFromStorageKey(saved))
        state->setCurrent(*environment);
}

QCoro::Task<> ApiEnvironmentStore::save(ApiEnvironment environment) {
    QPointer<ApiEnvironmentState> state = m_state;
    const std::shared_ptr<EnvironmentStore> store = m_store;
    if (!mayChange(state, store.get()))
        co_return;
    co_await store->write(apiEnvironmentName(environment));
    if (state)
        state->setCurrent(environment);
}

} // namespace brakenvale
