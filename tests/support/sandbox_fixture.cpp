#include "tests/support/sandbox_fixture.h"

#include "sandbox/sandbox_routes.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QNetworkReply>

#include <algorithm>

namespace brakenvale::test {

void finishRequestsInFlight(QNetworkAccessManager& network) {
    waitUntil(
        [&network] {
            const QList<QNetworkReply*> replies = network.findChildren<QNetworkReply*>();
            return std::none_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return !r->isFinished(); });
        },
        std::chrono::seconds(5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SandboxFixture::SetUp() {
    m_server = std::make_unique<sandbox::SandboxServer>();
    sandbox::registerAllRoutes(*m_server);
    ASSERT_TRUE(m_server->start()) << "sandbox could not listen on loopback";
    m_port = m_server->port();
}

void SandboxFixture::stopServer() {
    m_server.reset();
}

bool SandboxFixture::restartServer() {
    m_server = std::make_unique<sandbox::SandboxServer>();
    sandbox::registerAllRoutes(*m_server);
    return m_server->start(m_port);
}

void SandboxFixture::TearDown() { m_server.reset(); }

} // namespace brakenvale::test
