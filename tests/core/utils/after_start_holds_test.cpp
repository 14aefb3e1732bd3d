#include "core/utils/after_start_holds.h"

#include <QString>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// The holds end once per process, so one test walks their whole life.
TEST(AfterStartHoldsTest, StepsWaitForTheEndInTheirOrderAndRunAtOnceAfterIt) {
    QString ran;
    runAfterStartHolds([&ran] { ran += QLatin1Char('a'); });
    runAfterStartHolds([&ran] {
        ran += QLatin1Char('b');
        // Held from a step, once the holds have ended: at once.
        runAfterStartHolds([&ran] { ran += QLatin1Char('c'); });
    });
    runAfterStartHolds({});
    EXPECT_EQ(ran, QString()) << "nothing runs before the end";

    endHeldSteps();
    EXPECT_EQ(ran, QStringLiteral("abc"));

    runAfterStartHolds([&ran] { ran += QLatin1Char('d'); });
    EXPECT_EQ(ran, QStringLiteral("abcd")) << "a step given after the end runs at once";
    endHeldSteps();
    EXPECT_EQ(ran, QStringLiteral("abcd")) << "ending again runs nothing twice";
}

} // namespace
} // namespace brakenvale
