// A session ended by an administrator from Active Sessions, as the person at the ended window
// meets it: the next request is refused and the window goes back to the sign-in page.
#include "tests/journeys/journey_harness.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/session_routes.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// The request an administrator's Active Sessions screen sends to end one session.
QCoro::Task<int> endSessionAsAdministrator(QNetworkAccessManager& nam, QUrl url, qint64 sessionId) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const auto admin = sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"));
    request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*admin).toUtf8());
    const QByteArray body = QJsonDocument(QJsonObject{{"session_ids", QJsonArray{sessionId}}}).toJson();
    std::unique_ptr<QNetworkReply> reply(nam.post(request, body));
    co_await reply.get();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

using SessionJourney = JourneyTest;

TEST_F(SessionJourney, ASessionLoggedOutByAnAdministratorIsRefusedAndItsWindowReturnsToSignIn) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Trades")}));
    ASSERT_TRUE(waitForNamed(QStringLiteral("trades_tabs")));
    // The person has been at the trades book a while: the screens' first reads are back.
    qsizetype asked = -1;
    QElapsedTimer quiet;
    waitUntil(
        [&] {
            if (server().captured().size() != asked) {
                asked = server().captured().size();
                quiet.restart();
            }
            return quiet.elapsed() >= 500;
        },
        10s);
    // The window's session, as Active Sessions lists it: the client's newest one still open.
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    qint64 live = 0;
    for (const sandbox::SandboxSession& session : sandbox::SandboxSessions::of(clientId))
        if (session.loggedOutAt == 0) {
            live = session.id;
            break;
        }
    ASSERT_GT(live, 0);
    QNetworkAccessManager nam;
    const std::optional<int> ended = runTask(endSessionAsAdministrator(
        nam, QUrl(baseUrl().toString() + QStringLiteral("/api/v1/auth/logout-session")), live));
    ASSERT_EQ(ended, std::optional<int>(200));

    // The person turns to the net position: its read is refused and the window returns to sign-in.
    const qsizetype before = server().captured().size();
    EXPECT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    EXPECT_TRUE(waitForNamed(QStringLiteral("username_input"), nullptr, 15s)) << "the window returns to sign-in";
    bool refused = false;
    const QList<sandbox::SandboxRequest> seen = server().captured();
    for (qsizetype i = before; i < seen.size(); ++i)
        refused = refused || sandbox::SandboxSessions::ofRequest(seen.at(i)) == live;
    EXPECT_TRUE(refused) << "the ended session asked the server again";
    EXPECT_TRUE(sandbox::SandboxSessions::isEnded(live));

    // Signing in again opens a session of its own.
    ASSERT_TRUE(signIn(QStringLiteral("client")));
}

} // namespace
} // namespace brakenvale::test
