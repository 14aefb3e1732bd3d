#include "tests/support/sandbox_fixture.h"

#include "sandbox/sandbox_routes.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QNetworkReply>

namespace brakenvale::test {

QString sandboxSamplePath(const QString& pattern, const QString& id) {
    QString path = pattern;
    path.replace(QStringLiteral("{id}"), id);
    path.replace(QStringLiteral("{key}"), QStringLiteral("brokerage_settings"));
    for (const char* name : {"{exchange}", "{group}", "{symbol}"})
        path.replace(QLatin1String(name), QStringLiteral("1"));
    for (const char* name : {"{code}", "{type}", "{file}", "{name}"})
        path.replace(QLatin1String(name), QStringLiteral("sample"));
    return path;
}

void finishRequestsInFlight(QNetworkAccessManager& network) {
    const auto unfinished = [&network] {
        QList<QNetworkReply*> out;
        for (QNetworkReply* r : network.findChildren<QNetworkReply*>()) {
            if (!r->isFinished())
                out.append(r);
        }
        return out;
    };
    // A reply goes once the request that awaited it has resumed and read it; one still here has
    // a request that has not seen its end (its resumption is queued), and a request that ends
    // may send another (a next page, a retry), so this goes round until none is left.
    const auto noReplyLeft = [&network] { return network.findChildren<QNetworkReply*>().isEmpty(); };
    waitUntil([&] { return unfinished().isEmpty(); }, std::chrono::seconds(2));
    for (int round = 0; round < 20 && !noReplyLeft(); ++round) {
        // A reply the server never answers (a stalled route) is ended here, as a cancel would.
        for (QNetworkReply* r : unfinished())
            r->abort();
        waitUntil(noReplyLeft, std::chrono::milliseconds(200));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void finishRequestsInFlight(HttpNetwork& network) {
    finishRequestsInFlight(accessManager(network));
}

QNetworkAccessManager& accessManager(HttpNetwork& network) {
    auto* manager = qobject_cast<QNetworkAccessManager*>(network.manager());
    if (!manager)
        qFatal("the network module did not load: %s", qPrintable(network.failure()));
    return *manager;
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
    auto next = std::make_unique<sandbox::SandboxServer>();
    sandbox::registerAllRoutes(*next);
    // A running sandbox hands its listening socket over, so no other test's server or connection
    // can take the port between the two; a stopped one left it free, and it is asked for again.
    const bool started = m_server ? next->startInPlaceOf(*m_server) : next->start(m_port);
    m_server = std::move(next);
    return started;
}

void SandboxFixture::TearDown() {
    m_server.reset();
}

} // namespace brakenvale::test
