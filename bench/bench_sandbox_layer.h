#pragma once

// The request layer over a fresh sandbox on loopback, signed in as one of its demo users, for
// benches of real screens and requests. The sandbox runs on a thread of its own, so that the UI
// thread pays only for the client's work; `prepare` runs on that thread before it starts (to seed
// what a bench needs).
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/network/session_end.h"
#include "core/network/session_value_store.h"
#include "core/utils/env_file.h"
#include "sandbox/auth_refresh_routes.h"
#include "sandbox/sandbox_routes.h"
#include "sandbox/sandbox_server.h"

#include <QThread>

#include <functional>
#include <memory>

namespace brakenvale::bench {

class BenchSandboxLayer {
public:
    BenchSandboxLayer(const QString& token, const QString& userName,
                      std::function<void(sandbox::SandboxServer&)> prepare = {}) {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this, &prepare] {
                m_server = new sandbox::SandboxServer;
                sandbox::registerAllRoutes(*m_server);
                if (prepare)
                    prepare(*m_server);
                m_server->start();
            },
            Qt::BlockingQueuedConnection);
        m_environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + m_server->baseUrl().toString()));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
        m_store.set(SessionKeys::authToken, token);
        m_store.set(SessionKeys::refreshToken, sandbox::sandboxRefreshTokenFor(userName));
        m_store.set(SessionKeys::tokenExpiresAt, now.addSecs(3600).toString(Qt::ISODate));
        m_layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{m_store, m_environment, m_handover});
    }
    ~BenchSandboxLayer() {
        m_layer.reset();
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    BenchSandboxLayer(const BenchSandboxLayer&) = delete;
    BenchSandboxLayer& operator=(const BenchSandboxLayer&) = delete;

    RequestLayer& layer() { return *m_layer; }

private:
    QThread m_thread;
    QObject m_home;
    sandbox::SandboxServer* m_server = nullptr;
    MemorySessionValueStore m_store;
    ApiEnvironmentState m_environment;
    SessionEndHandover m_handover;
    std::unique_ptr<RequestLayer> m_layer;
};

} // namespace brakenvale::bench
