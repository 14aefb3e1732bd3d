/*
 * Checks that a Result holds either a value or a Failure, and that map, fold and valueOr act on
 * the side that is present.
 */
#include "core/errors/result.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(Result, HoldsAValueOrAFailureAndComparesByValue) {
    Result<int> ok = 5;
    Result<int> failed = ServerFailure(QStringLiteral("Failed to fetch orders. (500)"));
    EXPECT_TRUE(ok.isOk());
    EXPECT_EQ(ok.value(), 5);
    EXPECT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().kind(), FailureKind::server);
    EXPECT_EQ(failed.valueOr(-1), -1);
    EXPECT_EQ(failed, Result<int>(ServerFailure(QStringLiteral("Failed to fetch orders. (500)"))));
    // The messages are equal, so only the kind can tell these two apart.
    EXPECT_NE(Failure(ServerFailure(QStringLiteral("x"))), Failure(CacheFailure(QStringLiteral("x"))));

    const auto doubled = ok.map([](int v) { return v * 2; });
    EXPECT_EQ(doubled.value(), 10);
    // There is no int to double, so the failure must pass through map.
    EXPECT_TRUE(failed.map([](int v) { return v * 2; }).isFailure());
    EXPECT_EQ(failed.fold([](const Failure& f) { return f.message(); }, [](int) { return QString(); }),
              "Failed to fetch orders. (500)");
}

} // namespace
} // namespace brakenvale
