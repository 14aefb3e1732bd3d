#pragma once

#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/security/secure_storage.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/utils/env_file.h"
#include "features/market_watch/domain/connectivity_repository.h"
#include "tests/support/run_task.h"

#include <QString>

#include <memory>

namespace brakenvale::test {

// The machine's network as the platform reports it, set by the test: a network at first.
class TestNetworkKinds final : public NetworkKindsSource {
public:
    QList<NetworkConnectionKind> currentKinds() const override { return m_kinds; }
    // The platform reports a change of the machine's network.
    void report(QList<NetworkConnectionKind> kinds) {
        m_kinds = std::move(kinds);
        Q_EMIT kindsChanged(m_kinds);
    }

private:
    QList<NetworkConnectionKind> m_kinds{NetworkConnectionKind::ethernet};
};

// What the program's start leaves in `engine` before its container starts: the key-value store
// (opened) and the database (in memory) in `folder` over `secure`, the environment that `envText`
// names, and the machine's network as the test sets it (`TestNetworkKinds`), so that what the
// window shows of it does not hang on the machine the tests run on.
inline void registerProgramStores(Engine& engine, const QString& folder, const std::shared_ptr<SecureStorage>& secure,
                                  const QString& envText) {
    auto path = std::make_shared<HivePath>(folder);
    auto hive = std::make_shared<HiveStorage>(path, secure);
    runTask(hive->init(true, false));
    auto environment = std::make_shared<ApiEnvironmentState>();
    environment->setEnvFile(EnvFile::parse(envText));
    ServiceRegistry& sl = engine.registry();
    sl.registerInstance<ApiEnvironmentState>(environment);
    sl.registerInstance<HiveStorage>(hive);
    sl.registerInstance<DatabaseHelper>(std::make_shared<DatabaseHelper>(path, secure, true));
    sl.registerInstance<NetworkKindsSource>(std::make_shared<TestNetworkKinds>());
}

// The machine's network the program in `engine` reads (registered by `registerProgramStores`).
inline TestNetworkKinds& testNetworkKinds(Engine& engine) {
    return static_cast<TestNetworkKinds&>(*engine.registry().get<NetworkKindsSource>());
}

} // namespace brakenvale::test
