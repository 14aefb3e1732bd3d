#pragma once

#include <functional>

namespace brakenvale {

// A live feed a screen listens to (an account stream's messages, quotes of the shown symbols),
// held by the screen and released when it closes or is destroyed. Releasing runs the feed's
// release action once; a released or empty subscription does nothing. Move-only.
class LiveSubscription {
public:
    LiveSubscription() = default;
    explicit LiveSubscription(std::function<void()> release);
    ~LiveSubscription();
    LiveSubscription(LiveSubscription&& other) noexcept;
    LiveSubscription& operator=(LiveSubscription&& other) noexcept;
    LiveSubscription(const LiveSubscription&) = delete;
    LiveSubscription& operator=(const LiveSubscription&) = delete;

    void release();
    bool isActive() const { return bool(m_release); }

private:
    std::function<void()> m_release;
};

} // namespace brakenvale
