#pragma once

#include "core/network/api_environment.h"
#include "core/network/api_environment_state.h"
#include "core/network/environment_store.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>

namespace brakenvale {

// Applies and saves the environment chosen at sign-in. Under the production lock the saved
// value is neither read nor written and production stays current.
class ApiEnvironmentStore {
public:
    ApiEnvironmentStore(ApiEnvironmentState* state, std::shared_ptr<EnvironmentStore> store)
        : m_state(state), m_store(std::move(store)) {}

    // Makes the saved environment current; an absent or unrecognised value changes nothing.
    QCoro::Task<> applySaved();
    // Stores the environment's name, waits for the store, then makes it current.
    QCoro::Task<> save(ApiEnvironment environment);

private:
    QPointer<ApiEnvironmentState> m_state;
    std::shared_ptr<EnvironmentStore> m_store;
};

} // namespace brakenvale
