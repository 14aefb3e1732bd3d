#include "core/platform/trading_alert_sound.h"

#include <QApplication>

namespace brakenvale {

TradingAlertSound::TradingAlertSound(std::function<void()> beep, Clock clock)
    : m_beep(beep ? std::move(beep) : std::function<void()>([] { QApplication::beep(); })),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

QCoro::Task<> TradingAlertSound::playNotificationAlert() {
    const auto now = m_clock();
    if (m_last && now - *m_last < kMinimumGap)
        co_return;
    m_last = now;
    // The system alert cannot fail to its caller; nothing is reported.
    m_beep();
}

} // namespace brakenvale
