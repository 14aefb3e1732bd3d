#include "core/utils/while_alive.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale {
namespace {

class StepCountingOwner : public QObject {
public:
    explicit StepCountingOwner(int* steps) : m_steps(steps) {}
    void step() { ++*m_steps; }

private:
    int* m_steps;
};

// The callback runs the step on every call while its owner lives, and once the owner is gone a
// call runs nothing.
TEST(WhileAlive, RunsTheStepOnlyWhileTheOwnerLives) {
    int steps = 0;
    auto* owner = new StepCountingOwner(&steps);
    const std::function<void()> callback = whileAlive(owner, &StepCountingOwner::step);
    callback();
    callback();
    EXPECT_EQ(steps, 2);
    delete owner;
    callback();
    EXPECT_EQ(steps, 2);
}

} // namespace
} // namespace brakenvale
