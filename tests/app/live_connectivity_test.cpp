#include "root/live_connectivity.h"

#include "core/widgets/desktop/common/failure_words.h"
#include "features/market_watch/domain/connectivity_repository.h"

#include "tests/support/answer_gate.h"
#include "tests/support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using Seen = ConnectivityStatus;

// The machine's connectivity as the repository answers it: each check waits until the test
// answers it, in the order asked; changes of the platform's network state are reported at will.
class HeldConnectivity final : public ConnectivityRepository {
public:
    QCoro::Task<bool> isConnected() override {
        test::PendingCall<bool> call;
        m_waiting.append(call);
        ++asked;
        auto answering = test::answerOf(call);
        const Result<bool> answer = co_await answering;
        co_return answer.isOk() && answer.value();
    }
    QCoro::Task<bool> hasInternetAccess() override { return isConnected(); }
    // Answers the oldest check still waiting.
    void answer(bool online) {
        ASSERT_FALSE(m_waiting.isEmpty());
        m_waiting.takeFirst().reply(online);
    }
    void change(bool online) { Q_EMIT connectivityChanged(online); }
    int asked = 0;

private:
    QList<test::PendingCall<bool>> m_waiting;
};

// The rail's dot and the no-internet notice read the look-up's answers: unknown before the first,
// then each change of the platform's network state as the repository answers it.
TEST(LiveConnectivityStates, FollowTheMachinesNetworkAndNameLookUp) {
    LiveConnectivity source;
    EXPECT_EQ(source.state().status, Seen::unknown) << "before it follows anything";
    auto repository = std::make_shared<HeldConnectivity>();
    source.follow(repository);
    ASSERT_TRUE(test::waitUntil([&] { return repository->asked == 1; }))
        << "a first check once the platform's network information is in";
    EXPECT_EQ(source.state().status, Seen::unknown) << "until it answers";
    repository->answer(true);
    ASSERT_TRUE(test::waitUntil([&] { return source.state().status == Seen::online; }));
    repository->change(false);
    EXPECT_EQ(source.state().status, Seen::offline);
    repository->change(true);
    EXPECT_EQ(source.state().status, Seen::online);
    EXPECT_FALSE(source.state().checking);

    // A first check answered after a change does not undo it.
    LiveConnectivity late;
    auto slow = std::make_shared<HeldConnectivity>();
    late.follow(slow);
    slow->change(false);
    ASSERT_TRUE(test::waitUntil([&] { return slow->asked == 1; }));
    slow->answer(true); // the gate's waiter resumes at once
    QCoreApplication::processEvents();
    EXPECT_EQ(late.state().status, Seen::offline) << "the later change stands";
}

// A recheck keeps the status with the checking flag on until its answer; a second press while it
// runs asks nothing more; the dialog's view reads the same flag.
TEST(LiveConnectivityStates, ARecheckAsksOnceAndEndsWithItsAnswer) {
    LiveConnectivity source;
    LiveDialogConnectivity dialog(source);
    QSignalSpy checking(&dialog, &DialogConnectivity::checkingChanged);
    auto repository = std::make_shared<HeldConnectivity>();
    source.follow(repository);
    ASSERT_TRUE(test::waitUntil([&] { return repository->asked == 1; }));
    repository->answer(false);
    ASSERT_TRUE(test::waitUntil([&] { return source.state().status == Seen::offline; }));

    dialog.requestRecheck();
    source.requestRecheck();
    EXPECT_EQ(repository->asked, 2);
    EXPECT_TRUE(source.state().checking);
    EXPECT_TRUE(dialog.isChecking());
    EXPECT_EQ(source.state().status, Seen::offline);
    repository->answer(true);
    ASSERT_TRUE(test::waitUntil([&] { return !source.state().checking; }));
    EXPECT_EQ(source.state().status, Seen::online);
    EXPECT_FALSE(dialog.isChecking());
    EXPECT_GE(checking.size(), 2);

    // The same answer again is not news.
    QSignalSpy changes(&source, &ConnectivityStateSource::stateChanged);
    repository->change(true);
    EXPECT_EQ(changes.size(), 0);
}

// A source gone while its checks wait for their answers (its window closed): the answers that come
// later, and a change reported after, reach nothing of it. The source lives on the heap, so that a
// reach into it once gone is a use after free under the sanitizer.
TEST(LiveConnectivityStates, AnswersAfterTheSourceWentReachNothing) {
    auto repository = std::make_shared<HeldConnectivity>();
    auto source = std::make_unique<LiveConnectivity>();
    source->follow(repository);
    ASSERT_TRUE(test::waitUntil([&] { return repository->asked == 1; }));
    source->requestRecheck();
    ASSERT_EQ(repository->asked, 2);
    source.reset();
    repository->answer(true);
    repository->answer(false);
    QCoreApplication::processEvents();
    repository->change(true);
    EXPECT_EQ(repository->asked, 2) << "nothing asks again";
}

// A transport failure has no status; the message says what happened instead of "(0)".
TEST(PlainFailureWords, AStatusZeroBecomesWordsAndOtherTextStays) {
    const QString words = QString::fromUtf8(kUnreachableServerWords);
    const struct {
        const char* in;
        QString out;
    } cases[] = {
        {"Failed to load servers (0)", QStringLiteral("Failed to load servers") + words},
        {"Failed to load servers (0).", QStringLiteral("Failed to load servers") + words},
        {"Sign-in failed: ( 0 ) ", QStringLiteral("Sign-in failed") + words},
        {"(0)", QStringLiteral("The server could not be reached. Check the connection and try again.")},
        {"Failed to load servers (500)", QStringLiteral("Failed to load servers (500)")},
        {"Wrong password (10) tries left", QStringLiteral("Wrong password (10) tries left")},
        {"Code (0) in the middle stays", QStringLiteral("Code (0) in the middle stays")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const QString out = withPlainFailureWords(QString::fromUtf8(c.in));
        EXPECT_EQ(out, c.out);
    }
    EXPECT_TRUE(words.startsWith(QStringLiteral(": ")));
}

} // namespace
} // namespace brakenvale
