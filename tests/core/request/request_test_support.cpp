/*
 * Gives the request tests their common ground: a capture of log lines, tokens with chosen claims,
 * and the fixture that runs a RequestLayer against the sandbox. SetUp points the environment at
 * the sandbox and shortens the time-outs before it builds the layer; TearDown lets the requests
 * finish before the layer goes. The layer works on the fixture's own store and clock, so tests
 * steer it by writing to those.
 */
#include "tests/core/request/request_test_support.h"

#include "sandbox/sandbox_accounts.h"

#include "core/network/device_identity.h"

namespace brakenvale::test {

namespace {

// Qt's message handler is a plain function without a user pointer, so it finds the living capture
// here. There is one slot, so captures must not overlap.
LogCapture* g_capture = nullptr;

struct FixedPlatform final : DevicePlatform {
    QString machineId() const override { return QStringLiteral("machine-1"); }
    QString productName() const override { return QStringLiteral("Test Box"); }
    QString hostName() const override { return QStringLiteral("test-host"); }
    QList<NetworkInterfaceAddresses> ipv4Interfaces() const override { return {}; }
};

} // namespace

LogCapture::LogCapture(QString prefix) : m_prefix(std::move(prefix)) {
    g_capture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() {
    // The handler is taken out before the pointer is cleared, the reverse of the constructor,
    // where the pointer is set before the handler can be called.
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

void LogCapture::handler(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // Lines of other categories are dropped, and the previous handler is not called, so nothing
    // reaches the usual log output while a capture lives.
    if (g_capture && context.category && QString::fromLatin1(context.category).startsWith(g_capture->m_prefix))
        g_capture->m_lines.append(QStringLiteral("[%1] %2").arg(QString::fromLatin1(context.category), message));
}

// Counts lines and not occurrences: a line holding the text twice adds one.
int LogCapture::count(const QString& text) const {
    int n = 0;
    for (const QString& line : m_lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

bool LogCapture::containsText(const QString& text) const {
    return count(text) > 0;
}

QString makeJwt(const QJsonObject& claims) {
    const auto part = [](const QByteArray& bytes) {
        // JWT parts use the URL alphabet of Base64 without the "=" padding.
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"none","typ":"JWT"})") + u'.' + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) +
           QStringLiteral(".sig");
}

void RequestLayerFixture::SetUp() {
    // The sandbox has to be up first, since its address and server are used below.
    SandboxFixture::SetUp();
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + baseUrl().toString()));
    config.transferTimeout = std::chrono::milliseconds(2000);
    config.overallTimeout = std::chrono::milliseconds(4000);
    m_controls = std::make_unique<sandbox::TestControls>(server());
    build();
}

void RequestLayerFixture::endRequestsInFlight() {
    if (m_layer)
        finishRequestsInFlight(m_layer->network());
}

void RequestLayerFixture::TearDown() {
    endRequestsInFlight();
    m_layer.reset();
    m_controls.reset();
    SandboxFixture::TearDown();
}

void RequestLayerFixture::build() {
    // The old layer goes before the new one is made; with the assignment alone both would live for
    // a moment over the same store and handover.
    m_layer.reset();
    // The clock reads `now` at each call, so a test that moves `now` moves the layer's time
    // without a rebuild.
    m_layer = std::make_unique<RequestLayer>(RequestLayer::Dependencies{store, environment, handover, &reconnector,
                                                                        chartEngine, config, [this] { return now; },
                                                                        std::make_unique<FixedPlatform>()});
}

void RequestLayerFixture::signIn(const QString& user) {
    const std::optional<sandbox::SandboxAccount> account = sandbox::SandboxAccounts::byUserName(user);
    // For an unknown user the test fails here and nothing is stored.
    ASSERT_TRUE(account.has_value()) << user.toStdString();
    m_signedInToken = sandbox::SandboxAccounts::tokenFor(*account);
    store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
    store.set(SessionKeys::authToken, m_signedInToken);
    store.set(SessionKeys::refreshToken, sandbox::SandboxAccounts::refreshTokenFor(*account));
    store.set(SessionKeys::tokenExpiresAt, now.addSecs(3600).toString(Qt::ISODate));
}

void RequestLayerFixture::signInHolding(const QString& accessToken) {
    m_signedInToken = accessToken;
    store.set(SessionKeys::isLoggedIn, QStringLiteral("true"));
    store.set(SessionKeys::authToken, accessToken);
    store.set(SessionKeys::refreshToken, sandbox::sandboxRefreshTokenFor(QStringLiteral("admin")));
    store.set(SessionKeys::tokenExpiresAt, now.addSecs(3600).toString(Qt::ISODate));
}

QString RequestLayerFixture::url(const QString& path) const {
    return baseUrl().toString() + path;
}

} // namespace brakenvale::test
