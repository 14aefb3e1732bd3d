#pragma once

#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/security/secure_storage.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/utils/env_file.h"
#include "tests/support/run_task.h"

#include <QString>

#include <memory>

namespace brakenvale::test {

// What the program's start leaves in `engine` before its container starts: the key-value store
// (opened) and the database (in memory) in `folder` over `secure`, and the environment that
// `envText` names.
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
}

} // namespace brakenvale::test
