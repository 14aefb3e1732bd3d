#include "core/utils/let_go_in_turns.h"

#include <QCoreApplication>
#include <QHash>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

// Every entry holds the same token: what a hash still holds is the token's owners but ours.
QHash<int, std::shared_ptr<int>> entriesHolding(const std::shared_ptr<int>& token, int entries) {
    QHash<int, std::shared_ptr<int>> held;
    for (int i = 0; i < entries; ++i)
        held.insert(i, token);
    return held;
}

// A long hash is freed from the next turn of the loop on, no more than a slice at each turn,
// until nothing of it is left; a short one at once.
TEST(LetGoInTurns, ALongHashGoesASliceATurnAndAShortOneAtOnce) {
    const auto token = std::make_shared<int>(0);
    const auto held = [&] { return token.use_count() - 1; };

    letGoInTurns(entriesHolding(token, 1300), 512);
    EXPECT_EQ(held(), 1300) << "freed in the turn that let it go";
    int turns = 0;
    for (long before = held(); held() > 0 && turns < 100; ++turns) {
        QCoreApplication::processEvents();
        EXPECT_LE(before - held(), 512) << "more than a slice in one turn";
        before = held();
    }
    EXPECT_EQ(held(), 0) << "a part of it was kept";
    EXPECT_GE(turns, 3);

    letGoInTurns(entriesHolding(token, 512), 512);
    EXPECT_EQ(held(), 0);
}

} // namespace
} // namespace brakenvale
