/*
 * Checks how live support events become toasts, sounds and notifications, and how logo images are
 * fetched and recognised. The first fixture puts the toast cubit and the notification coordinator
 * on one bus and session, with a hand-fired timer and a settable clock, so a test publishes an
 * event and reads the outcome straight away. The second runs the logo cache against two local
 * servers and compares the requests they captured. The last test covers the pure helper functions
 * without a fixture.
 */
#include "features/support_chat/presentation/support_live_alerts.h"
#include "features/support_chat/presentation/support_logo_cache.h"
#include "sandbox/support_routes.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::support {
namespace {

using brakenvale::test::runTask;

// The timer is moved into the cubit, so it writes its start count and callback through pointers to
// fields of the fixture, where the test can still reach them. Those fields must outlive it.
struct FakeTimer final : DebounceTimer {
    int* starts;
    std::function<void()>* pending;
    FakeTimer(int* s, std::function<void()>* p) : starts(s), pending(p) {}
    // The duration is ignored and a new start replaces the waiting callback, so at most one is
    // pending, and it runs when the test calls it.
    void start(std::chrono::milliseconds, std::function<void()> fire) override {
        ++*starts;
        *pending = std::move(fire);
    }
    void stop() override { *pending = nullptr; }
};

// The sender in the event is set apart from the payload, so a payload that names no sender still
// comes from user 9.
SupportChatWsEvent event(const QString& conversation, const char* payload, qint64 sender = 9,
                         SupportChatWsKind kind = SupportChatWsKind::message) {
    SupportChatWsEvent e;
    e.conversationId = conversation;
    e.senderProfileId = sender;
    e.kind = kind;
    e.payload = QJsonDocument::fromJson(QByteArray(payload)).object();
    return e;
}

class SupportLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        SupportLiveAlertsCubit::Dependencies toastDeps;
        toastDeps.bus = &bus;
        toastDeps.session = &session;
        // User 5 is signed in for both objects; the default sender 9 is therefore someone else.
        toastDeps.profileId = [] { return qint64(5); };
        toastDeps.toastTimer = std::make_unique<FakeTimer>(&timerStarts, &fire);
        toasts = std::make_unique<SupportLiveAlertsCubit>(std::move(toastDeps));
        SupportChatNotificationCoordinator::Dependencies deps;
        deps.bus = &bus;
        deps.session = &session;
        deps.profileId = [] { return qint64(5); };
        deps.playSound = [this] { ++sounds; };
        deps.notify = [this](const QString& title, const QString& body, int, const QString& payload) {
            notes.append(title + u'|' + body + u'|' + payload);
        };
        // Reads the field on each call, so a test moves time on by assigning to now.
        deps.clock = [this] { return now; };
        coordinator = std::make_unique<SupportChatNotificationCoordinator>(std::move(deps));
        coordinator->start();
        toasts->start();
    }
    SupportChatRealtimeBus bus;
    SupportChatActiveSession session;
    int timerStarts = 0;
    std::function<void()> fire;
    int sounds = 0;
    QStringList notes;
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    // Both objects come after the bus, the session and the timer's fields, so they are destroyed
    // before what they point to.
    std::unique_ptr<SupportLiveAlertsCubit> toasts;
    std::unique_ptr<SupportChatNotificationCoordinator> coordinator;
};

TEST_F(SupportLiveTest, OwnMessagesTheOpenConversationAndEmptyIdsRaiseWhatTheyShould) {
    bus.publish(event("c1", R"({"data":{"message_id":"m0","sender_profile_id":5,"body":"mine"}})", 5));
    session.setActive("peer_9", QStringLiteral("c2"));
    bus.publish(event("c2", R"({"data":{"message_id":"m1","sender_profile_id":9,"body":"seen"}})"));
    EXPECT_EQ(sounds, 0);
    EXPECT_TRUE(toasts->state().alerts.isEmpty());

    // No conversation id: a sound, no toast.
    bus.publish(event("", R"({"data":{"message_id":"m2","sender_profile_id":9,"body":"hi"}})"));
    EXPECT_EQ(sounds, 1);
    EXPECT_TRUE(toasts->state().alerts.isEmpty());

    session.clear();
    session.upsertTitles({{"c3", "Desk"}});
    bus.publish(event("c3", R"({"data":{"message_id":"m3","sender_profile_id":9,"body":"hi"}})", 9,
                      SupportChatWsKind::mention));
    ASSERT_TRUE(toasts->state().latestToast);
    EXPECT_EQ(toasts->state().latestToast->title, u"Desk");
    EXPECT_EQ(toasts->state().latestToast->body, u"You were mentioned: hi");
    // The notification carries the plain text, while the toast adds the mention words; the payload
    // names the conversation.
    EXPECT_EQ(notes.last(), u"Desk|hi|support:c3");
    // A blank text raises nothing, unless it is a mention.
    bus.publish(event("c4", R"({"data":{"message_id":"m4","body":" "}})"));
    EXPECT_EQ(toasts->state().alerts.size(), 1);
    bus.publish(event("c4", R"({"data":{"message_id":"m5","body":" "}})", 9, SupportChatWsKind::mention));
    EXPECT_EQ(toasts->state().latestToast->body, u"You were mentioned: ");
    // The session was given a title for c3 but none for c4, so the general one is used.
    EXPECT_EQ(toasts->state().latestToast->title, u"Support");
    // m2 made the first sound, and the three later events add just one between them although two
    // of them raised a toast: sounds and toasts follow separate rules.
    EXPECT_EQ(sounds, 2);
}

TEST_F(SupportLiveTest, TheSameMessageSoundsOnceIn30Seconds) {
    const char* payload = R"({"data":{"message_id":"m1","body":"hello"}})";
    bus.publish(event("c1", payload));
    bus.publish(event("c1", payload));
    EXPECT_EQ(sounds, 1);
    // One second past the 30, so the same key may sound again.
    now = now.addSecs(31);
    bus.publish(event("c1", payload));
    EXPECT_EQ(sounds, 2);
    // Without ids: conversation, millisecond and text make the key.
    const char* bare = R"({"data":{"body":"same","created_at":"2026-01-01T00:00:00.123Z"}})";
    bus.publish(event("c1", bare));
    bus.publish(event("c1", bare));
    // Two sounds came before; the pair without ids adds one, since both copies give the same key.
    EXPECT_EQ(sounds, 3);
}

TEST_F(SupportLiveTest, ToastsAThenBThenAAndTheTimerAndSignOut) {
    bus.publish(event("A", R"({"data":{"message_id":"1","body":"a1"}})"));
    bus.publish(event("B", R"({"data":{"message_id":"2","body":"b1"}})"));
    bus.publish(event("A", R"({"data":{"message_id":"3","body":"a2"}})"));
    // Three messages make two alerts: a2 replaces a1 and brings A back in front of B.
    ASSERT_EQ(toasts->state().alerts.size(), 2);
    EXPECT_EQ(toasts->state().alerts.at(0).conversationId, u"A");
    EXPECT_EQ(toasts->state().alerts.at(1).conversationId, u"B");
    EXPECT_EQ(toasts->state().latestToast->body, u"a2");
    EXPECT_EQ(timerStarts, 3);
    ASSERT_TRUE(fire);
    // Takes the callback out before running it, as an elapsed timer would, so that fire is empty
    // unless the call itself starts the timer again.
    auto fired = std::exchange(fire, nullptr);
    fired(); // 8 s later
    ASSERT_TRUE(toasts->state().latestToast);
    EXPECT_EQ(toasts->state().latestToast->conversationId, u"B");
    EXPECT_EQ(timerStarts, 3); // B took over without a timer of its own

    toasts->dismissConversation("B");
    // B was the last alert, so removing it brings back the default state, with no latest toast
    // left behind.
    EXPECT_EQ(toasts->state(), SupportLiveAlertsState{});

    session.upsertTitles({{"A", "Alpha"}});
    bus.publish(event("A", R"({"data":{"message_id":"4","body":"a3"}})"));
    coordinator->stop();
    toasts->stop();
    EXPECT_EQ(toasts->state(), SupportLiveAlertsState{});
    EXPECT_TRUE(session.titles().isEmpty());
    const int before = sounds;
    bus.publish(event("A", R"({"data":{"message_id":"5","body":"a4"}})"));
    EXPECT_EQ(sounds, before);
    EXPECT_TRUE(toasts->state().alerts.isEmpty());
    coordinator->start();
    toasts->start();
    // The clock has not moved since this message first sounded, so within the 30 seconds a
    // remembered key would have kept it silent.
    bus.publish(event("A", R"({"data":{"message_id":"4","body":"a3"}})")); // seen keys were forgotten
    EXPECT_EQ(sounds, before + 1);
}

// The logo cache against two loopback servers: the API's and a foreign one.
class SupportLogoCacheTest : public brakenvale::test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base goes first, since the server, the layer and the sign-in used below all come
        // from it.
        RequestLayerFixture::SetUp();
        sandbox::registerSupportLogoRoutes(server());
        signIn();
        foreign = std::make_unique<sandbox::SandboxServer>();
        ASSERT_TRUE(foreign->start());
        // The same routes on both servers leave the origin as the difference between the two
        // downloads.
        sandbox::registerSupportLogoRoutes(*foreign);
        SupportLogoBytesCache::Dependencies deps;
        deps.api = &layer().apiType();
        deps.network = &layer().network();
        deps.apiBase = [this] { return baseUrl().toString(); };
        cache = std::make_unique<SupportLogoBytesCache>(std::move(deps));
    }
    void TearDown() override {
        // The cache holds pointers into the request layer, so it goes before the base tears down.
        cache.reset();
        foreign.reset();
        RequestLayerFixture::TearDown();
    }
    std::unique_ptr<sandbox::SandboxServer> foreign;
    std::unique_ptr<SupportLogoBytesCache> cache;
};

TEST_F(SupportLogoCacheTest, OneDownloadPerAddressTokenOnlyToTheApiHostAndImagesOnly) {
    const QString own = baseUrl().toString() + "/uploads/logos/sandbox.png";
    // Both loads are created before either is awaited, so the single captured request shows that
    // the second shared the first one's download.
    auto first = cache->load(own);
    auto second = cache->load(own);
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    // Two layers to unwrap: the result of the task, then the bytes, which are absent when the
    // address gave no image.
    ASSERT_TRUE(a && *a && b && *b);
    EXPECT_EQ(**a, sandbox::supportLogoPng());
    EXPECT_EQ(server().captured("/uploads/logos/sandbox.png").size(), 1);
    EXPECT_TRUE(server().captured("/uploads/logos/sandbox.png").first().header("authorization").startsWith("Bearer"));

    const QString other = foreign->baseUrl().toString() + "/uploads/logos/sandbox.png";
    const auto plain = runTask(cache->load(other));
    ASSERT_TRUE(plain && *plain);
    ASSERT_EQ(foreign->captured("/uploads/logos/sandbox.png").size(), 1);
    // The user is signed in, yet the foreign server sees no authorization header: the token stays
    // with the API's own origin.
    EXPECT_TRUE(foreign->captured("/uploads/logos/sandbox.png").first().header("authorization").isEmpty());

    const QString html = baseUrl().toString() + "/uploads/logos/broken.png";
    const auto page = runTask(cache->load(html));
    ASSERT_TRUE(page);
    EXPECT_FALSE(*page);
    EXPECT_TRUE(cache->isFailed(html));
    // Compared with itself later, so the check holds however many requests the first load made: a
    // failed address is not asked again.
    const int asked = int(server().captured("/uploads/logos/broken.png").size());
    EXPECT_FALSE(*runTask(cache->load(html)));
    EXPECT_EQ(server().captured("/uploads/logos/broken.png").size(), asked);
    EXPECT_FALSE(*runTask(cache->load("file:///etc/passwd")));
}

TEST(SupportLogoBytes, SignaturesAndCandidates) {
    // The PNG signature is eight bytes long, so seven of them are not enough.
    EXPECT_FALSE(SupportLogoBytesCache::looksLikeImage(QByteArray("\x89PNG\r\n\x1a", 7)));
    EXPECT_TRUE(SupportLogoBytesCache::looksLikeImage(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    // The four bytes between RIFF and WEBP are a length field, so their content does not matter.
    EXPECT_TRUE(SupportLogoBytesCache::looksLikeImage(QByteArray("RIFF1234WEBP")));
    EXPECT_FALSE(SupportLogoBytesCache::looksLikeImage(QByteArray("<svg></svg>")));
    // Port 80 is the default for http and host names ignore case, so these two match; a different
    // scheme or port below does not.
    EXPECT_TRUE(SupportLogoBytesCache::sameOrigin("http://h:80/a", "http://H"));
    EXPECT_FALSE(SupportLogoBytesCache::sameOrigin("https://h/a", "http://h"));
    EXPECT_FALSE(SupportLogoBytesCache::sameOrigin("http://h:81/a", "http://h:80"));

    SupportConversationEntity row;
    EXPECT_TRUE(SupportPeerAvatar::candidateUrls(row, QString(), "http://api").isEmpty());
    row.serverLogo = "/uploads/logos/x.png";
    // The relative path is tried joined to the API base first, then as it was given.
    EXPECT_EQ(SupportPeerAvatar::candidateUrls(row, QString(), "http://api"),
              (QStringList{"http://api/uploads/logos/x.png", "/uploads/logos/x.png"}));
}

} // namespace
} // namespace brakenvale::support
