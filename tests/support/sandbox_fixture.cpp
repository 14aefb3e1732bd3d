#include "tests/support/sandbox_fixture.h"

#include "sandbox/sandbox_routes.h"

namespace brakenvale::test {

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
