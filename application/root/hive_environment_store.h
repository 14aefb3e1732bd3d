#pragma once

#include "core/network/environment_store.h"

#include <memory>

namespace brakenvale {

class HiveStorage;

// The saved API environment under "brakenvale_api_environment" of the engine's box store.
// Failures are the store's: it logs and swallows them, and an unreadable value reads as none.
class HiveEnvironmentStore final : public EnvironmentStore {
public:
    explicit HiveEnvironmentStore(std::shared_ptr<HiveStorage> storage) : m_storage(std::move(storage)) {}

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<> write(QString name) override;

private:
    std::shared_ptr<HiveStorage> m_storage;
};

} // namespace brakenvale
