#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace brakenvale {

// The short alert that accompanies order and chat notifications: the system's alert sound,
// at most one per 900 ms. This platform has no haptics. One per engine; each throttles on its
// own.
class TradingAlertSound {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kMinimumGap{900};

    // `beep` plays the system alert (QApplication::beep unless a test says otherwise).
    explicit TradingAlertSound(std::function<void()> beep = {}, Clock clock = {});

    QCoro::Task<> playNotificationAlert();

private:
    std::function<void()> m_beep;
    Clock m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_last;
};

} // namespace brakenvale
