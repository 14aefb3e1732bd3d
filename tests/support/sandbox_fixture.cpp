#include "tests/support/sandbox_fixture.h"

#include "sandbox/sandbox_routes.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace brakenvale::test {

void finishRequestsInFlight(QNetworkAccessManager& network) {
    const auto unfinished = [&network] {
        QList<QNetworkReply*> out;
        for (QNetworkReply* r : network.findChildren<QNetworkReply*>()) {
            if (!r->isFinished())
                out.append(r);
        }
        return out;
    };
    waitUntil([&] { return unfinished().isEmpty(); }, std::chrono::seconds(2));
    // A reply the server never answers (a stalled route) is ended here, as a cancel would.
    for (QNetworkReply* r : unfinished())
        r->abort();
    waitUntil([&] { return unfinished().isEmpty(); }, std::chrono::seconds(1));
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
