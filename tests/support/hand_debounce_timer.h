#pragma once

// A debounce timer the test fires by hand: whether a pause is over is the test's to say, not how
// fast the machine gets through what comes before it.
#include "core/utils/search_debouncer.h"

#include <chrono>
#include <functional>
#include <utility>

namespace brakenvale::test {

class HandTimer final : public DebounceTimer {
public:
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        lastDelay = delay;
        pending = std::move(fire);
    }
    void stop() override { pending = {}; }
    void fire() {
        if (auto f = std::exchange(pending, {}))
            f();
    }
    std::chrono::milliseconds lastDelay{0};
    std::function<void()> pending;
};

} // namespace brakenvale::test
