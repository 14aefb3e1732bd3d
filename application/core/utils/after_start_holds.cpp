#include "core/utils/after_start_holds.h"

#include <utility>
#include <vector>

namespace brakenvale {
namespace {

struct HeldSteps {
    bool ended = false;
    std::vector<std::function<void()>> steps{};
};

HeldSteps& heldSteps() {
    static HeldSteps held;
    return held;
}

} // namespace

void runAfterStartHolds(std::function<void()> step) {
    if (!step)
        return;
    HeldSteps& held = heldSteps();
    if (held.ended) {
        step();
        return;
    }
    held.steps.push_back(std::move(step));
}

void endHeldSteps() {
    HeldSteps& held = heldSteps();
    held.ended = true;
    // A step may hold another: it runs at once, since the holds have ended.
    std::vector<std::function<void()>> steps = std::exchange(held.steps, {});
    for (auto& step : steps)
        step();
}

} // namespace brakenvale
