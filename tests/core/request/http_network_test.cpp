#include "core/network/api_transport.h"
#include "core/network/http_network.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

ApiTransport::Attempt attemptAt(const QString& method, const QString& url) {
    ApiTransport::Attempt attempt;
    attempt.method = method;
    attempt.url = url;
    attempt.body = QJsonValue(QJsonObject{{QStringLiteral("lots"), 1}});
    return attempt;
}

// Without the network module a request ends as a transport failure that names why; the access
// asks for the module once and keeps the reason.
TEST(HttpNetworkWithoutModule, ARequestFailsWithTheReason) {
    int loads = 0;
    HttpNetwork network([&loads](QString& failure) -> const wire::HttpFunctions* {
        ++loads;
        failure = QStringLiteral("libbrakenvale_network.so: cannot open shared object file");
        return nullptr;
    });
    const ApiTransport transport(network, NetworkConfig{});
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        const auto outcome = runTask(transport.send(attemptAt(QString::fromLatin1(method), "http://127.0.0.1:9/x")));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, TransportEnd::transport);
        EXPECT_EQ(outcome->response.statusCode, 0);
        const QString error = outcome->response.data.toObject().value("error").toString();
        EXPECT_TRUE(error.contains(QStringLiteral("network module"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("cannot open shared object file"))) << error.toStdString();
    }
    EXPECT_EQ(network.manager(), nullptr);
    EXPECT_EQ(loads, 1);
}

class HttpNetworkGoing : public SandboxFixture {};

// An engine's access that goes while a request is out ends that request as cancelled, on a
// later turn, and the request's reply goes with the access.
TEST_F(HttpNetworkGoing, ARequestOutWhenTheAccessGoesEndsCancelled) {
    sandbox::SandboxReply never = sandbox::SandboxReply::ok(QJsonValue(1));
    never.delayMs = 600'000;
    server().script("POST", "/api/v1/stalled", never);
    auto network = std::make_unique<HttpNetwork>();
    const ApiTransport transport(*network, NetworkConfig{});
    auto result = std::make_shared<std::optional<TransportOutcome>>();
    auto sending = [](const ApiTransport& via, QString url,
                      std::shared_ptr<std::optional<TransportOutcome>> out) -> QCoro::Task<> {
        *out = co_await via.send(attemptAt(QStringLiteral("POST"), url));
    }(transport, baseUrl().toString() + QStringLiteral("/api/v1/stalled"), result);
    ASSERT_TRUE(waitUntil([&] { return !server().captured("/api/v1/stalled").isEmpty(); }));
    network.reset();
    EXPECT_FALSE(result->has_value()); // not from inside the access's destruction
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ((*result)->end, TransportEnd::transport);
    EXPECT_EQ((*result)->label, ApiFailureLabel::cancelled);
    EXPECT_EQ((*result)->response.statusCode, 0);
}

} // namespace
} // namespace brakenvale::test
