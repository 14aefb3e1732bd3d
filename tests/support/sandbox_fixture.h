#pragma once

#include "sandbox/sandbox_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {

// A sandbox server on a free loopback port with every feature's routes, fresh per test.
class SandboxFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    sandbox::SandboxServer& server() { return *m_server; }
    QUrl baseUrl() const { return m_server->baseUrl(); }

private:
    std::unique_ptr<sandbox::SandboxServer> m_server;
};

} // namespace brakenvale::test
