/*
 * Lets a test drive a debounce without waiting: the timer writes its deadline and callback into a
 * clock the test owns, and moving that clock to the deadline or past it runs the callback once.
 */
#pragma once

#include "core/utils/search_debouncer.h"

#include <chrono>
#include <functional>

namespace brakenvale::surveillance::test {

// A one-shot timer on a clock the test moves by hand.
class HandClock {
public:
    void advance(std::chrono::milliseconds by) {
        now += by;
        if (armed && now >= due) {
            armed = false;
            // Disarmed and moved out before the call, so a callback that starts the timer again
            // keeps its new deadline.
            auto fire = std::move(pending);
            if (fire)
                fire();
        }
    }
    std::chrono::milliseconds now{0};
    std::chrono::milliseconds due{0};
    bool armed = false;
    int starts = 0;
    std::function<void()> pending;
};

class HandTimer final : public DebounceTimer {
public:
    explicit HandTimer(HandClock& clock) : m_clock(clock) {}
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        m_clock.due = m_clock.now + delay;
        m_clock.armed = true;
        m_clock.pending = std::move(fire);
        ++m_clock.starts;
    }
    void stop() override {
        m_clock.armed = false;
        m_clock.pending = nullptr;
    }

private:
    HandClock& m_clock;
};

} // namespace brakenvale::surveillance::test
