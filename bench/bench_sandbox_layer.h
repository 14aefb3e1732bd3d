#pragma once

// The request layer over a fresh sandbox on loopback (on a thread of its own, `prepare` seeding it
// there), signed in as one of its demo users, for benches of real screens and requests.
#include "bench/seeded_sandbox.h"
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/network/session_end.h"
#include "core/network/session_value_store.h"
#include "core/utils/env_file.h"
#include "sandbox/auth_refresh_routes.h"
#include "sandbox/sandbox_accounts.h"

#include <functional>
#include <memory>

namespace brakenvale::bench {

class BenchSandboxLayer {
public:
    explicit BenchSandboxLayer(const QString& userName,
                               const std::function<void(sandbox::SandboxServer&)>& prepare = {})
        : m_sandbox(prepare) {
        m_environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + m_sandbox.baseUrl().toString()));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
        const auto account = sandbox::SandboxAccounts::byUserName(userName);
        m_store.set(SessionKeys::authToken, account ? sandbox::SandboxAccounts::tokenFor(*account) : QString());
        m_store.set(SessionKeys::refreshToken, sandbox::sandboxRefreshTokenFor(userName));
        m_store.set(SessionKeys::tokenExpiresAt, now.addSecs(3600).toString(Qt::ISODate));
        m_layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{m_store, m_environment, m_handover});
    }
    ~BenchSandboxLayer() { m_layer.reset(); }
    BenchSandboxLayer(const BenchSandboxLayer&) = delete;
    BenchSandboxLayer& operator=(const BenchSandboxLayer&) = delete;

    RequestLayer& layer() { return *m_layer; }

private:
    SeededSandbox m_sandbox;
    MemorySessionValueStore m_store;
    ApiEnvironmentState m_environment;
    SessionEndHandover m_handover;
    std::unique_ptr<RequestLayer> m_layer;
};

} // namespace brakenvale::bench
