// A session ended by an administrator from Active Sessions, as the person at the ended window
// meets it: the window goes back to the sign-in page and the session asks nothing more of the
// server that it answers.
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

// A request staff send about another user, with an administrator's token (by default the
// administrator's); its status.
QCoro::Task<int> actAsAdministrator(QNetworkAccessManager& nam, QByteArray method, QUrl url, QJsonObject body,
                                    QString who = QStringLiteral("admin")) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const auto admin = sandbox::SandboxAccounts::byUserName(who);
    request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*admin).toUtf8());
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, QJsonDocument(body).toJson()));
    co_await reply.get();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

using SessionJourney = JourneyTest;

// A session ended by staff while its window is open (the user deactivated, locked, or its
// session logged out from Active Sessions) ends in that window at once: with nothing pressed
// there, it returns to the sign-in page and says why.
TEST_F(SessionJourney, ASessionEndedByStaffLeavesItsOpenWindowAtOnceWithTheReason) {
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    const QString users = baseUrl().toString() + QStringLiteral("/api/v1/admin/users/%1/").arg(clientId);
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QJsonObject body;
        QString reason;
        QByteArray undoMethod;
        QString undoPath;
        QJsonObject undoBody;
    };
    const QString direct = baseUrl().toString() + QStringLiteral("/api/v1/users/%1/").arg(clientId);
    const QList<Case> cases{
        {"deactivated", "PUT", users + QStringLiteral("status"), QJsonObject{{"is_active", false}},
         QStringLiteral("Your account is inactive. Contact your administrator."), "PUT",
         users + QStringLiteral("status"), QJsonObject{{"is_active", true}}},
        {"locked",
         "PUT",
         direct + QStringLiteral("lock"),
         {},
         QStringLiteral("Your account is locked. Contact your administrator."),
         "PUT",
         direct + QStringLiteral("unlock"),
         {}},
        {"logged out",
         "POST",
         QString(),
         {},
         QStringLiteral("This session was logged out from Active Sessions."),
         {},
         {},
         {}},
    };
    QNetworkAccessManager nam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(signIn(QStringLiteral("client")));
        ASSERT_TRUE(waitUntil([&] {
            return !server().sockets(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath)).isEmpty();
        }));
        QString path = c.path;
        QJsonObject body = c.body;
        if (path.isEmpty()) {
            path = baseUrl().toString() + QStringLiteral("/api/v1/auth/logout-session");
            qint64 live = 0;
            for (const sandbox::SandboxSession& session : sandbox::SandboxSessions::of(clientId))
                if (session.loggedOutAt == 0)
                    live = std::max(live, session.id); // the newest: this window's
            ASSERT_GT(live, 0);
            body = QJsonObject{{"session_ids", QJsonArray{live}}};
        }
        ASSERT_EQ(runTask(actAsAdministrator(nam, c.method, QUrl(path), body)), std::optional<int>(200));
        EXPECT_TRUE(waitForNamed(QStringLiteral("username_input"))) << "the window returns to sign-in";
        EXPECT_TRUE(waitForToast(c.reason));
        if (!c.undoMethod.isEmpty()) {
            ASSERT_EQ(runTask(actAsAdministrator(nam, c.undoMethod, QUrl(c.undoPath), c.undoBody)),
                      std::optional<int>(200));
        }
    }
}

// An announcement card open over the window when staff end the session goes with it: the
// sign-in page and the next person's session show nothing of it.
TEST_F(SessionJourney, AnAnnouncementOpenWhenTheSessionEndsGoesWithIt) {
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    const QString status = baseUrl().toString() + QStringLiteral("/api/v1/admin/users/%1/status").arg(clientId);
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(waitUntil(
        [&] { return !server().sockets(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath)).isEmpty(); }));
    QNetworkAccessManager nam;
    const std::optional<int> told = runTask(
        actAsAdministrator(nam, "POST", QUrl(baseUrl().toString() + QStringLiteral("/api/v1/test/feed/announcement")),
                           QJsonObject{{"id", "for-clients"},
                                       {"title", "Client margin notice"},
                                       {"body", "Read before trading"},
                                       {"audience_type", "client"}}));
    ASSERT_EQ(told, std::optional<int>(200));
    ASSERT_TRUE(waitForNamed(QStringLiteral("announcementCard")));

    ASSERT_EQ(runTask(actAsAdministrator(nam, "PUT", QUrl(status), QJsonObject{{"is_active", false}})),
              std::optional<int>(200));
    ASSERT_TRUE(waitForNamed(QStringLiteral("username_input"))) << "the window returns to sign-in";
    settle();
    EXPECT_FALSE(visibleNamed(QStringLiteral("announcementCard"))) << "the card is gone from the sign-in page";
    EXPECT_FALSE(showsText(QStringLiteral("Client margin notice")));
    ASSERT_EQ(runTask(actAsAdministrator(nam, "PUT", QUrl(status), QJsonObject{{"is_active", true}})),
              std::optional<int>(200));

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    settle();
    EXPECT_FALSE(showsText(QStringLiteral("Client margin notice"))) << "nor shows in the next session";
}

// A calendar open on a page when the session ends goes with the page: the sign-in page is not
// left under it.
TEST_F(SessionJourney, ADateRangeCalendarOpenWhenTheSessionEndsGoesWithItsPage) {
    const int adminId = sandbox::SandboxAccounts::byUserName(QStringLiteral("admin"))->id;
    const QString status = baseUrl().toString() + QStringLiteral("/api/v1/admin/users/%1/status").arg(adminId);
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(waitUntil(
        [&] { return !server().sockets(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath)).isEmpty(); }));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Settlement With % Sharing")}));
    QWidget* page = waitForNamed(QStringLiteral("settlement_sharing_page"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("sharing_period"), page) != nullptr; }));
    ASSERT_TRUE(
        chooseFromDropdown(visibleNamed(QStringLiteral("sharing_period"), page), QStringLiteral("Custom Period")));
    ASSERT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("custom_date_range_box")) != nullptr; }));

    QNetworkAccessManager nam;
    const QString superadmin = QStringLiteral("superadmin");
    ASSERT_EQ(runTask(actAsAdministrator(nam, "PUT", QUrl(status), QJsonObject{{"is_active", false}}, superadmin)),
              std::optional<int>(200));
    ASSERT_TRUE(waitForNamed(QStringLiteral("username_input"))) << "the window returns to sign-in";
    settle();
    EXPECT_FALSE(visibleNamed(QStringLiteral("custom_date_range_box"))) << "the calendar is gone";
    ASSERT_EQ(runTask(actAsAdministrator(nam, "PUT", QUrl(status), QJsonObject{{"is_active", true}}, superadmin)),
              std::optional<int>(200));
    EXPECT_TRUE(signIn(QStringLiteral("client"))) << "the sign-in page is free to use";
}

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
    const qsizetype before = server().captured().size();
    const std::optional<int> ended = runTask(endSessionAsAdministrator(
        nam, QUrl(baseUrl().toString() + QStringLiteral("/api/v1/auth/logout-session")), live));
    ASSERT_EQ(ended, std::optional<int>(200));

    // With nothing pressed, the window returns to sign-in; what the ended session still asks
    // (its sign-out) is refused.
    EXPECT_TRUE(waitForNamed(QStringLiteral("username_input"), nullptr, 15s)) << "the window returns to sign-in";
    EXPECT_TRUE(waitUntil([&] {
        const QList<sandbox::SandboxRequest> seen = server().captured();
        for (qsizetype i = before; i < seen.size(); ++i)
            if (sandbox::SandboxSessions::ofRequest(seen.at(i)) == live)
                return true;
        return false;
    })) << "the ended session's sign-out reached the server";
    EXPECT_TRUE(sandbox::SandboxSessions::isEnded(live));

    // Signing in again opens a session of its own.
    ASSERT_TRUE(signIn(QStringLiteral("client")));
}

} // namespace
} // namespace brakenvale::test
