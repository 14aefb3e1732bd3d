/*
 * Follows live surveillance alerts from the socket to the screen. One group sends alerts through a
 * stream into the cubit and reads its state, with toast times moved by a hand-driven clock. A
 * table of cases checks the rules that insert, drop or ignore an alert in the inbox. The inbox
 * page is then run on a repository that answers at once, to count its reads and see that it
 * releases its services. The last test connects a stream service to the sandbox server and checks
 * which frames become alerts and which get a reply.
 */
#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_service.h"
#include "features/surveillance/domain/surveillance_alert_repository.h"
#include "features/surveillance/presentation/desktop/surveillance_inbox_page.h"
#include "features/surveillance/presentation/desktop/surveillance_screen_services.h"
#include "features/surveillance/presentation/surveillance_alert_stream_service.h"
#include "features/surveillance/presentation/surveillance_inbox_rules.h"
#include "features/surveillance/presentation/surveillance_live_alerts_cubit.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/surveillance/surveillance_fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::surveillance {
namespace {

using namespace std::chrono_literals;

// Builds an alert stamped with the current time, so two calls with the same arguments still differ
// in createdAt. Tests that need equal times set the field afterwards.
LiveSurveillanceAlert live(qint64 id, const char* type, const char* key = "", const char* message = "m") {
    LiveSurveillanceAlert a;
    a.id = id;
    a.alertType = QString::fromLatin1(type);
    a.dedupKey = QString::fromLatin1(key);
    a.message = QString::fromLatin1(message);
    a.createdAt = QDateTime::currentDateTime();
    return a;
}

// The cubit is declared last and so destroyed first, while the clock its timer refers to and the
// stream it was given still exist. It is started in SetUp, so each test begins with it listening.
class LiveAlertsTest : public ::testing::Test {
protected:
    test::HandClock clock;
    SurveillanceAlertStream stream;
    SurveillanceLiveAlertsCubit cubit{&stream, std::make_unique<test::HandTimer>(clock)};
    void SetUp() override { cubit.start(); }
};

// Five alerts leave three rows. Ids 1 and 3 share the key "k", so 3 takes the place of 1; the last
// two have neither id nor key and are told apart by id and type together. A replacement moves to
// the top.
TEST_F(LiveAlertsTest, OneRowPerKeyNewestOnTop) {
    Q_EMIT stream.alertReceived(live(1, "SAME_IP", "k"));
    Q_EMIT stream.alertReceived(live(2, "SAME_DEVICE"));
    Q_EMIT stream.alertReceived(live(3, "OPPOSITE_TRADES", "k"));
    Q_EMIT stream.alertReceived(live(0, "SAME_IP"));
    Q_EMIT stream.alertReceived(live(0, "SAME_IP", "", "second"));
    const auto& alerts = cubit.state().alerts;
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts.at(0).message, u"second"); // "0:SAME_IP" replaced its first copy
    EXPECT_EQ(alerts.at(1).id, 3);              // "k": the newer one only
    EXPECT_EQ(alerts.at(2).id, 2);
    // Outside the section: collected, unread, without a toast or anything on screen.
    EXPECT_FALSE(cubit.state().latestToast);
    EXPECT_FALSE(cubit.state().shouldShowOverlay());
    // Counts the rows kept, not the five alerts received.
    EXPECT_EQ(cubit.state().unreadCount(), 3);
}

TEST_F(LiveAlertsTest, ToastsLastSixSecondsInsideTheSectionOnly) {
    cubit.setSurveillanceSection(true);
    Q_EMIT stream.alertReceived(live(1, "SAME_IP"));
    ASSERT_TRUE(cubit.state().latestToast);
    clock.advance(4s);
    Q_EMIT stream.alertReceived(live(2, "SAME_IP"));
    clock.advance(4s);
    ASSERT_TRUE(cubit.state().latestToast); // the second has its own six seconds
    EXPECT_EQ(cubit.state().latestToast->id, 2);
    // The second toast came at 4 seconds and is due at 10. This step brings the clock from 8 to
    // exactly 10, which already counts as due.
    clock.advance(2s);
    EXPECT_FALSE(cubit.state().latestToast);
    EXPECT_TRUE(cubit.state().shouldShowOverlay()); // the button stays

    Q_EMIT stream.alertReceived(live(3, "SAME_IP"));
    // Opening the panel marks what it holds as read and takes down the toast that alert 3 has just
    // raised.
    cubit.togglePanel();
    EXPECT_TRUE(cubit.state().panelOpen);
    EXPECT_EQ(cubit.state().unreadCount(), 0);
    EXPECT_FALSE(cubit.state().latestToast);
    // Leaving the section closes the panel but keeps the alerts, so they are still there on
    // return.
    cubit.setSurveillanceSection(false);
    EXPECT_FALSE(cubit.state().panelOpen);
    EXPECT_EQ(cubit.state().alerts.size(), 3);
    cubit.togglePanel(); // outside: nothing
    EXPECT_FALSE(cubit.state().panelOpen);
}

TEST_F(LiveAlertsTest, RemovingTheLastClosesThePanelAndStopEmptiesEverything) {
    cubit.setSurveillanceSection(true);
    Q_EMIT stream.alertReceived(live(1, "SAME_IP"));
    cubit.togglePanel();
    // The alert passed in is a new one with a later createdAt, so removal has to go by the alert's
    // identity and not by comparing all fields.
    cubit.removeAlert(live(1, "SAME_IP"));
    EXPECT_FALSE(cubit.state().panelOpen);
    EXPECT_TRUE(cubit.state().alerts.isEmpty());
    Q_EMIT stream.alertReceived(live(2, "SAME_IP"));
    cubit.stop();
    // Compared with a fresh state, so a field that takes part in the comparison and outlives stop
    // fails here.
    EXPECT_EQ(cubit.state(), SurveillanceLiveAlertsState{});
    Q_EMIT stream.alertReceived(live(3, "SAME_IP")); // stopped: not listening
    EXPECT_TRUE(cubit.state().alerts.isEmpty());
}

TEST(SurveillanceInboxRules, LiveAlertsAgainstTheFiltersAndTheRows) {
    SurveillanceAlert shown;
    shown.id = 7;
    shown.alertType = QStringLiteral("SAME_IP");
    shown.message = QStringLiteral("m");
    // One moment shared by the stored alert and the live ones meant to match it, since the match
    // by message, type and time needs equal times.
    const QDateTime at = QDateTime::currentDateTime();
    shown.createdAt = at;
    // Stands in for the loaded inbox rows: the rule passes a test, and the answer says whether a
    // row meets it. Here the inbox holds the single alert with id 7.
    const auto rows = [&shown](const std::function<bool(const SurveillanceAlert&)>& test) { return test(shown); };
    SurveillanceInboxApplied none;
    SurveillanceInboxApplied nse;
    // The filter has spaces and small letters and must still match "NSE"; "tc" needs to match just
    // a part of "TCS".
    nse.exchange = QStringLiteral(" nse ");
    nse.symbol = QStringLiteral("tc");
    SurveillanceInboxApplied yesterday;
    yesterday.datesApplied = true;
    // A range of a single day, yesterday, which leaves out an alert stamped now.
    yesterday.from = yesterday.to = QDate::currentDate().addDays(-1);

    LiveSurveillanceAlert byKey = live(0, "SAME_IP", "k");
    byKey.createdAt = at;
    LiveSurveillanceAlert other = live(8, "SAME_IP");
    other.exchange = QStringLiteral("NSE");
    other.script = QStringLiteral("TCS");
    struct Case {
        const char* what;
        LiveSurveillanceAlert alert;
        SurveillanceInboxApplied applied;
        SurveillanceLiveOutcome expected;
    };
    // The same id is enough for a duplicate even with another type. An alert without an id is
    // compared by its content, provided it has a key; with neither it is ignored. The alert with
    // id 9 has no exchange at all and so fails the exchange filter.
    const Case cases[] = {
        {"no id, no key", live(0, "SAME_IP"), none, SurveillanceLiveOutcome::ignored},
        {"same id", live(7, "SAME_DEVICE"), none, SurveillanceLiveOutcome::duplicate},
        {"same message, type and time by key", byKey, none, SurveillanceLiveOutcome::duplicate},
        {"new", other, none, SurveillanceLiveOutcome::inserted},
        {"exchange and symbol in the script", other, nse, SurveillanceLiveOutcome::inserted},
        {"another exchange", live(9, "SAME_IP"), nse, SurveillanceLiveOutcome::ignored},
        {"outside the dates", other, yesterday, SurveillanceLiveOutcome::ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(surveillanceLiveOutcome(c.alert, c.applied, rows), c.expected);
    }
    // A live alert brings no investigation status or update time, so the converted row starts as
    // NEW and counts as updated when it was created.
    const SurveillanceAlert made = surveillanceAlertFromLive(other);
    EXPECT_EQ(made.investigateStatus, u"NEW");
    EXPECT_EQ(made.updatedAt, made.createdAt);

    // A live alert with a key and no id stands in for the stored alert until a page brings it.
    LiveSurveillanceAlert keyed = live(surveillanceDedupId(QStringLiteral("k")), "SAME_IP", "k");
    // Its id is derived from the key, which is how it is told from an alert with a server id. The
    // time must equal that of the stored alert: one second later, as below, is already a different
    // alert.
    keyed.createdAt = at;
    EXPECT_TRUE(surveillanceIsStandIn(keyed));
    EXPECT_FALSE(surveillanceIsStandIn(other)) << "a server id";
    const SurveillanceAlert standIn = surveillanceAlertFromLive(keyed);
    EXPECT_TRUE(surveillanceStandsFor(standIn, shown)) << "the same message, type and time";
    SurveillanceAlert later = shown;
    later.createdAt = at.addSecs(1);
    EXPECT_FALSE(surveillanceStandsFor(standIn, later));
    EXPECT_FALSE(surveillanceStandsFor(standIn, standIn)) << "itself";
}

// Answers every read at once, with no alerts; counts the inbox reads.
class ImmediateAlerts final : public SurveillanceAlertRepository {
public:
    int inboxReads = 0;
    QCoro::Task<Result<SurveillanceAlertPage>> getAlerts(GetSurveillanceAlertsParams) override {
        co_return SurveillanceAlertPage{};
    }
    QCoro::Task<Result<SurveillanceAlertPage>> getInboxAlerts(GetSurveillanceInboxAlertsParams) override {
        // Counted as the read begins, so a test can wait for the number of reads the page has
        // asked for.
        ++inboxReads;
        co_return SurveillanceAlertPage{};
    }
    QCoro::Task<Result<SurveillanceAlert>> investigateAlert(InvestigateSurveillanceAlertParams) override {
        co_return SurveillanceAlert{};
    }
    QCoro::Task<Result<qint64>> markAlertRead(qint64) override { co_return qint64(0); }
    QCoro::Task<Result<qint64>> markAllAlertsRead() override { co_return qint64(0); }
};

TEST(SurveillanceInboxPage, ALiveAlertRefreshesQuietlyAndTheClosedPageLetsGoOfItsServices) {
    auto window = brakenvale::test::makeWindow();
    SurveillanceAlertStream stream;
    auto alerts = std::make_shared<ImmediateAlerts>();
    // Watches the repository without keeping it alive; it expires when the last owner lets go.
    const std::weak_ptr<ImmediateAlerts> held = alerts;
    SurveillanceScreenServices services;
    services.alerts = alerts;
    services.stream = &stream;
    QWidget* page = makeSurveillanceInboxPage(services, {}, makeQtDebounceTimer(), window.get());
    page->show();
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return alerts->inboxReads == 1; }));
    Q_EMIT stream.alertReceived(live(8, "SAME_IP"));
    // This page has a real Qt timer and not the hand-driven one, so the second read comes after an
    // actual delay and has to be waited for.
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return alerts->inboxReads == 2; }));

    // The refresh timer keeps its last callback; the page's state must still go with the page.
    services = {};
    // The test drops its own two owners, the services and this pointer, before the page is
    // deleted. Whatever still holds the repository afterwards is something the page left behind.
    alerts.reset();
    delete page;
    // Runs the event loop for up to a second so that clean-up put off until later can happen. The
    // result is not used here; the next line decides.
    brakenvale::test::waitUntil([&] { return held.expired(); }, 1s);
    EXPECT_TRUE(held.expired());
}

// The stream against the sandbox's surveillance socket.
class SurveillanceStreamTest : public brakenvale::test::SandboxFixture {};

TEST_F(SurveillanceStreamTest, PongsAlertsAndSilenceAfterDisconnect) {
    const QUrl url(server().socketUrl().toString() + QLatin1String(sandbox::SandboxServer::kSurveillanceStreamPath));
    WSService socket(
        QStringLiteral("surveillance"), [url] { return url; },
        []() -> QCoro::Task<WsHeaders> {
            co_return WsHeaders{
                {QStringLiteral("Authorization"),
                 QStringLiteral("Bearer ") + sandbox::SandboxAccounts::tokenFor(
                                                 *sandbox::SandboxAccounts::byUserName(QStringLiteral("admin")))}};
        });
    bool signedIn = true;
    // The service gets a callback and not a value, so changing signedIn near the end of the test
    // reaches it without a new service.
    SurveillanceAlertStreamService service(&socket, [&signedIn] { return signedIn; });
    QList<qint64> alerts;
    QObject::connect(&service, &SurveillanceAlertStream::alertReceived,
                     [&alerts](const LiveSurveillanceAlert& alert) { alerts.append(alert.id); });
    QStringList received;
    // Records what the server receives from the client, which is where the replies to pings show
    // up.
    QObject::connect(&server(), &sandbox::SandboxServer::socketTextReceived,
                     [&received](const QString&, const QString& text) { received.append(text); });
    // The service is connected before the socket, so it is already listening when the first frame
    // can arrive.
    service.connect();
    ASSERT_TRUE(brakenvale::test::runTask(socket.connect()));
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return socket.isConnected(); }));
    const QString path = QString::fromLatin1(sandbox::SandboxServer::kSurveillanceStreamPath);
    // Sent in capitals, yet the reply is expected: the event name is matched whatever its case.
    server().broadcast(path, QJsonObject{{"event", "PING"}});
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(QJsonDocument::fromJson(received.first().toUtf8()).object(), (QJsonObject{{"event", "pong"}}));

    // Four frames, two alerts. The first has no event and the second an empty one, so the type
    // names them, in either case. Empty data and data that is not an object are dropped. A valid
    // frame comes last on purpose: frames arrive in order, so once 5 is in, the two bad ones have
    // been handled, and an alert made from them would stand between 4 and 5.
    server().broadcast(path, QJsonObject{{"type", "SURVEILLANCE_ALERT"}, {"data", QJsonObject{{"id", 4}}}});
    server().broadcast(path, QJsonObject{{"event", ""}, {"type", "surveillance_alert"}, {"data", QJsonObject{}}});
    server().broadcast(path, QJsonObject{{"event", "surveillance_alert"}, {"data", "not an object"}});
    server().broadcast(path, QJsonObject{{"event", "surveillance_alert"}, {"data", QJsonObject{{"id", 5}}}});
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return alerts.size() >= 2; }));
    EXPECT_EQ(alerts, (QList<qint64>{4, 5}));

    service.disconnect();
    server().broadcast(path, QJsonObject{{"event", "surveillance_alert"}, {"data", QJsonObject{{"id", 6}}}});
    server().broadcast(path, QJsonObject{{"event", "ping"}});
    // The condition never holds, so this just keeps the event loop running for 200 milliseconds.
    // That nothing arrives can be checked only after giving it time to arrive.
    brakenvale::test::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(alerts.size(), 2);
    // Still just the first pong: the ping sent after disconnecting got no answer.
    EXPECT_EQ(received.size(), 1);

    signedIn = false; // signed out: connecting starts nothing
    service.connect();
    EXPECT_FALSE(service.isActive());
    // The socket belongs to the test and not to the service, so the test closes it.
    brakenvale::test::runTask(socket.disconnect());
}

} // namespace
} // namespace brakenvale::surveillance
