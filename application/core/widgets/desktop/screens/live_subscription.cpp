#include "core/widgets/desktop/screens/live_subscription.h"

#include <utility>

namespace brakenvale {

LiveSubscription::LiveSubscription(std::function<void()> release) : m_release(std::move(release)) {}

LiveSubscription::~LiveSubscription() {
    release();
}

LiveSubscription::LiveSubscription(LiveSubscription&& other) noexcept : m_release(std::exchange(other.m_release, {})) {}

LiveSubscription& LiveSubscription::operator=(LiveSubscription&& other) noexcept {
    if (this != &other) {
        release();
        m_release = std::exchange(other.m_release, {});
    }
    return *this;
}

void LiveSubscription::release() {
    // Taken out first: a release action that ends up here again finds nothing to run.
    if (auto action = std::exchange(m_release, {}))
        action();
}

} // namespace brakenvale
