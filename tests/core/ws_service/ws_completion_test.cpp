#include "core/ws_service/ws_completion.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

using Outcome = WsCompletion::Outcome;

// The first waiter gives the completion up when its time runs out, as a connect does with its
// attempt; the second waiter's time runs out in the same pass of the event loop.
QCoro::Task<Outcome> waitThenFail(std::shared_ptr<WsCompletion> completion, std::chrono::milliseconds limit) {
    QCoro::Task<Outcome> waiting = completion->wait(limit);
    const Outcome outcome = co_await waiting;
    completion->fail(QStringLiteral("gave up"));
    co_return outcome;
}

TEST(WsCompletion, TwoWaitersThatTimeOutTogetherWhileOneFailsIt) {
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        auto completion = std::make_shared<WsCompletion>();
        const auto limit = std::chrono::milliseconds(1 + round % 3);
        QCoro::Task<Outcome> first = waitThenFail(completion, limit);
        QCoro::Task<Outcome> second = completion->wait(limit);
        const std::optional<Outcome> firstOutcome = runTask(std::move(first));
        const std::optional<Outcome> secondOutcome = runTask(std::move(second));
        ASSERT_TRUE(firstOutcome && secondOutcome);
        EXPECT_EQ(*firstOutcome, Outcome::timedOut);
        EXPECT_NE(*secondOutcome, Outcome::completed);
        // Whatever the last resumption left behind runs before the next round.
        QCoreApplication::processEvents();
    }
}

TEST(WsCompletion, EveryWaiterSeesTheOutcomeAndADestroyedCompletionFailsItsWaiters) {
    auto completion = std::make_shared<WsCompletion>();
    QCoro::Task<Outcome> a = completion->wait(std::chrono::seconds(5));
    QCoro::Task<Outcome> b = completion->wait(std::chrono::seconds(5));
    completion->complete();
    completion->fail(QStringLiteral("too late"));
    EXPECT_EQ(runTask(std::move(a)), Outcome::completed);
    EXPECT_EQ(runTask(std::move(b)), Outcome::completed);
    EXPECT_EQ(runTask(completion->wait(std::chrono::seconds(5))), Outcome::completed);

    auto doomed = std::make_shared<WsCompletion>();
    QCoro::Task<Outcome> waiting = doomed->wait(std::chrono::seconds(5));
    doomed.reset();
    EXPECT_EQ(runTask(std::move(waiting), std::chrono::seconds(1)), Outcome::failed);
}

} // namespace
} // namespace brakenvale::test
