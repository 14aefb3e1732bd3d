#include "tests/core/request/request_test_support.h"

#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// Stands in for the process-wide lookup (Qt's system one makes the asking thread wait on a
// thread of its own): counts the queries that reach it.
class CountingProxyFactory final : public QNetworkProxyFactory {
public:
    explicit CountingProxyFactory(int& asked) : m_asked(asked) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override {
        ++m_asked;
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    int& m_asked;
};

class RequestLayerProxy : public RequestLayerFixture {
protected:
    void TearDown() override {
        QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
        RequestLayerFixture::TearDown();
    }
};

// The request layer's network (the one the REST calls and the pictures go through) answers each
// request's proxy itself: the UI thread never waits on the process-wide lookup.
TEST_F(RequestLayerProxy, ARequestNeverAsksTheProcessWideProxyLookup) {
    int asked = 0;
    QNetworkProxyFactory::setApplicationProxyFactory(new CountingProxyFactory(asked));
    // Not a loopback name, which Qt's own lookup answers without asking; yet the sandbox's host.
    QUrl address(url(QStringLiteral("/api/v1/servers")));
    address.setHost(QStringLiteral("0.0.0.0"));
    QNetworkReply* reply = accessManager(layer().network()).get(QNetworkRequest(address));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    EXPECT_TRUE(reply->isFinished() || finished.wait(10000));
    reply->deleteLater();
    EXPECT_EQ(asked, 0);
}

} // namespace
} // namespace brakenvale::test
