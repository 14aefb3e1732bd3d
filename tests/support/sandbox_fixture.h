#pragma once

#include "core/network/http_network.h"
#include "sandbox/sandbox_server.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {

// Lets the requests a test left in flight on `network` finish (up to two seconds, then ends
// them) and the requests awaiting them resume, before the test tears `network` down: a reply
// destroyed with its manager never finishes, so whatever awaits it would wait for ever and its
// frames would leak.
void finishRequestsInFlight(QNetworkAccessManager& network);
void finishRequestsInFlight(HttpNetwork& network);

// The access manager of an engine's HTTP access (made if it is not yet): its replies in flight
// are its children. The network module must load.
QNetworkAccessManager& accessManager(HttpNetwork& network);

// A concrete path for a route pattern of the sandbox's table, for tests that walk the table: "{id}"
// becomes `id` (by default an id nobody holds, so that no walk changes a seeded user), "{key}" a
// section key, the exchange, group and symbol segments "1", the other names "sample".
QString sandboxSamplePath(const QString& pattern, const QString& id = QStringLiteral("999999"));

// A sandbox server on a free loopback port with every feature's routes, fresh per test.
class SandboxFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    sandbox::SandboxServer& server() { return *m_server; }
    QUrl baseUrl() const { return m_server->baseUrl(); }
    // The environment file of a program pointed at this sandbox: its REST and socket addresses,
    // off production, and its connectivity check looking up a loopback name.
    QString programEnvText() {
        return QStringLiteral("Live_URL=%1\nLive_Socket_URL=%2\nisProdTrue=false\n"
                              "connectivity_check_host=localhost\nconnectivity_check_host_fallback=localhost\n")
            .arg(baseUrl().toString(), server().socketUrl().toString());
    }

    // The server goes away (listening ends, every stream closes) and comes back on the same
    // port with fresh state, as a restarted server does.
    void stopServer();
    bool restartServer();

private:
    std::unique_ptr<sandbox::SandboxServer> m_server;
    quint16 m_port = 0;
};

} // namespace brakenvale::test
