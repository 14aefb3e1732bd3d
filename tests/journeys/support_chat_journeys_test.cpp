// The support chat as a signed-in person meets it against the sandbox: there is no chat screen,
// so a message from the support desk plays the notification sound and sets the toast (read from
// the program's log); the person's own messages stay silent; "/tools/support" moves on.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/platform/trading_alert_sound.h"
#include "sandbox/account_stream.h"
#include "tests/support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace brakenvale::test {
namespace {

QStringList* g_supportLog = nullptr;
QtMessageHandler g_previous = nullptr;

void captureSupportLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_supportLog && context.category && QLatin1String(context.category) == QLatin1String("support_chat"))
        g_supportLog->append(message);
    if (g_previous)
        g_previous(type, context, message);
}

class SupportChatJourney : public JourneyTest {
protected:
    void SetUp() override {
        g_supportLog = &m_log;
        g_previous = qInstallMessageHandler(captureSupportLog);
        JourneyTest::SetUp();
    }
    void TearDown() override {
        JourneyTest::TearDown();
        qInstallMessageHandler(g_previous);
        g_supportLog = nullptr;
    }
    // The program's alert sound, counted.
    void registerBeforeStart(ServiceRegistry& sl) override {
        sl.registerInstance<TradingAlertSound>(std::make_shared<TradingAlertSound>([this] { ++m_beeps; }));
    }
    bool streamListens() {
        return waitUntil([&] {
            auto* stream = sandbox::AccountStream::of(sandbox());
            return stream && stream->subscribedChannels().contains(QStringLiteral("support_chat"));
        });
    }
    void sendAs(int from, int to, const QString& text) {
        QNetworkRequest request(
            QUrl(baseUrl().toString() +
                 QStringLiteral("/api/v1/test/support/message?from=%1&to=%2&text=%3").arg(from).arg(to).arg(text)));
        QNetworkReply* reply = m_http.post(request, QByteArray());
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
    }
    int toasts() const { return int(m_log.filter(QStringLiteral("support toast for conversation")).size()); }

    int m_beeps = 0;
    QStringList m_log;
    QNetworkAccessManager m_http;
};

TEST_F(SupportChatJourney, ADeskMessageSoundsAndToastsOnceAndOwnMessagesStaySilent) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    ASSERT_TRUE(streamListens());

    // The client's own message to the desk comes back on its stream and raises nothing.
    sendAs(5, 0, QStringLiteral("my question"));
    waitForStill();
    EXPECT_EQ(m_beeps, 0);
    EXPECT_EQ(toasts(), 0);

    // The administrator answers: one sound, one toast.
    sendAs(2, 5, QStringLiteral("we are on it"));
    ASSERT_TRUE(waitUntil([&] { return m_beeps == 1 && toasts() == 1; }));

    // After a sign-out the desk's messages reach nobody here.
    ASSERT_TRUE(signOut());
    sendAs(2, 5, QStringLiteral("still there?"));
    waitForStill();
    EXPECT_EQ(m_beeps, 1);
}

TEST_F(SupportChatJourney, TheSupportRouteIsAnEmptyPageThatMovesOn) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    openRoute(QStringLiteral("/tools/support"));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; }));
}

} // namespace
} // namespace brakenvale::test
