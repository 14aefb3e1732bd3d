#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

// A condition that moves things on while it is asked (a test's reply clock, the event loop it
// runs) may hold at one look and no longer at the next: the wait answers with the look that
// held, and looks no more.
TEST(WaitUntil, AnswersWithTheLookThatHeldAndLooksNoMore) {
    int looks = 0;
    const bool held = waitUntil([&] { return ++looks == 3; }, std::chrono::seconds(10));
    EXPECT_TRUE(held);
    EXPECT_EQ(looks, 3);
}

} // namespace
} // namespace brakenvale::test
