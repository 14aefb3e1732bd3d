// One outcome several coroutines wait for: waiters resume in their order with a copy of the
// first settled outcome; a later settle is ignored; a waiter after the settle needs no wait.
#include "core/errors/result.h"
#include "core/state/shared_outcome.h"

#include <QCoroTask>
#include <QStringList>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using SharedNumber = SharedOutcome<Result<int>>;

QCoro::Task<> noteOutcome(std::shared_ptr<SharedNumber> shared, std::shared_ptr<QStringList> log, QString name) {
    auto wait = SharedNumber::wait(std::move(shared));
    const Result<int> got = co_await wait;
    log->append(name + u'=' + (got ? QString::number(got.value()) : got.failure().message()));
}

TEST(SharedOutcome, WaitersResumeInTheirOrderWithTheFirstOutcome) {
    struct Case {
        const char* name;
        Result<int> first;
        const char* expected;
    };
    const Case cases[] = {{"a value", Result<int>(7), "7"},
                          {"a failure", Result<int>(ServerFailure(QStringLiteral("down"))), "down"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shared = std::make_shared<SharedNumber>();
        auto log = std::make_shared<QStringList>();
        QCoro::Task<> a = noteOutcome(shared, log, QStringLiteral("a"));
        QCoro::Task<> b = noteOutcome(shared, log, QStringLiteral("b"));
        EXPECT_TRUE(log->isEmpty());
        EXPECT_FALSE(shared->settled());
        shared->settle(c.first);
        shared->settle(Result<int>(99)); // too late: the first outcome stands
        EXPECT_TRUE(shared->settled());
        QCoro::Task<> late = noteOutcome(shared, log, QStringLiteral("late"));
        const QString want = QString::fromLatin1(c.expected);
        EXPECT_EQ(*log, (QStringList{"a=" + want, "b=" + want, "late=" + want}));
    }
}

} // namespace
} // namespace brakenvale
