#pragma once

#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "sandbox/auth_refresh_routes.h"
#include "sandbox/test_controls.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>

namespace brakenvale::test {

// Collects the log lines of the categories whose name starts with `prefix` while it lives.
class LogCapture {
public:
    explicit LogCapture(QString prefix);
    ~LogCapture();
    const QStringList& lines() const { return m_lines; }
    int count(const QString& text) const;
    bool containsText(const QString& text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QString m_prefix;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// A handover that records what the session end asked of it.
struct RecordingHandover : SessionEndHandover {
    bool holderAlive = false;
    int handedOver = 0;
    int cachesCleared = 0;
    int navigatedToSignIn = 0;
    bool handOverToSessionHolder() override {
        if (!holderAlive)
            return false;
        ++handedOver;
        return true;
    }
    QCoro::Task<> clearSessionCaches() override {
        ++cachesCleared;
        co_return;
    }
    void navigateToSignIn() override { ++navigatedToSignIn; }

    bool signedInWithUser = false;
    QList<QObject*> movedToMarketWatch;
    bool sessionHolderHasSignedInUser() override { return signedInWithUser; }
    void replacePageRouteWithMarketWatch(QObject* page) override { movedToMarketWatch.append(page); }
};

struct RecordingReconnector : LiveConnectionsReconnector {
    int reconnects = 0;
    QCoro::Task<> reconnectAllLiveConnections() override {
        ++reconnects;
        co_return;
    }
};

// A JWT-shaped token with the given claims (the signature is not checked by the client).
QString makeJwt(const QJsonObject& claims);

// A request layer against the sandbox, with short time-outs, a signed-in session of "admin"
// and a fixed clock that tests may move.
class RequestLayerFixture : public SandboxFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lets every request still in flight finish: a fixture calls it before it lets go of what
    // those requests resume into (a data source, a repository).
    void endRequestsInFlight();

    // Builds (or rebuilds) the layer; call after changing `config` or `chartEngine`.
    void build();
    // Signs the layer in as sandbox user `user` with tokens the sandbox issued for it (an access
    // and a refresh token of no session), as a sign-in would store them.
    void signIn(const QString& user = QStringLiteral("admin"));
    // Signs the layer in holding `accessToken` as it is (a token the sandbox may never have
    // issued: tests of what the layer does with the token it holds) beside the administrator's
    // refresh token.
    void signInHolding(const QString& accessToken);
    // The access token of the last `signIn`.
    const QString& signedInToken() const { return m_signedInToken; }
    QString url(const QString& path) const;

    RequestLayer& layer() { return *m_layer; }
    ApiType& api() { return m_layer->apiType(); }
    sandbox::TestControls& controls() { return *m_controls; }

    MemorySessionValueStore store;
    ApiEnvironmentState environment;
    RecordingHandover handover;
    RecordingReconnector reconnector;
    NetworkConfig config;
    bool chartEngine = false;
    // Whole seconds, as the stored expiry texts carry them.
    QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);

private:
    std::unique_ptr<RequestLayer> m_layer;
    std::unique_ptr<sandbox::TestControls> m_controls;
    QString m_signedInToken;
};

} // namespace brakenvale::test
