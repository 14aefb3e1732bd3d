#pragma once

#include "tests/journeys/journey_harness.h"
#include "tests/support/reply_dropping_proxy.h"

#include <memory>

namespace brakenvale::test {

// A journey of `Base` whose program sends its REST requests through a link that can lose the
// answer of a request the server carried out, and the look-up of its outcome too (`link`); its
// streams go straight to the sandbox.
template <class Base>
class OverALossyLink : public Base {
protected:
    void seedSandbox(sandbox::SandboxServer& server) override {
        link = std::make_unique<ReplyDroppingProxy>(server.port());
        ASSERT_TRUE(link->start());
    }
    // The sandbox's own environment with its REST address moved onto the lossy link.
    QString programEnv() override {
        QString env = this->programEnvText();
        env.replace(QStringLiteral("Live_URL=") + this->baseUrl().toString(),
                    QStringLiteral("Live_URL=") + link->baseUrl().toString());
        return env;
    }
    void TearDown() override {
        Base::TearDown();
        link.reset();
    }

    std::unique_ptr<ReplyDroppingProxy> link;
};

} // namespace brakenvale::test
