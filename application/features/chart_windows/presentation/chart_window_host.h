#pragma once

#include "core/platform/method_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QSizeF>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace brakenvale {

class MultiWindow;
class PlatformMessenger;

// A window engine's side of the native channel "corvantis/chart_window": titles, sizes,
// centres, shows and closes its own native window. A call made before the host has attached
// the native window is answered NO_WINDOW and tried again (20 attempts, 50 ms apart). Once
// the window's session has ended, nothing shows it again. One per window engine; never raises:
// failures are false results and log lines. Lives on the UI thread.
class ChartWindowHost : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds retryInterval{50};
        int attempts = 20;
        // How long the facility may take to name this engine's window (the fallbacks).
        std::chrono::milliseconds facilityLimit{2000};
    };

    ChartWindowHost(PlatformMessenger& messenger, std::shared_ptr<MultiWindow> windows, Timing timing,
                    QObject* parent = nullptr);
    ChartWindowHost(PlatformMessenger& messenger, std::shared_ptr<MultiWindow> windows, QObject* parent = nullptr)
        : ChartWindowHost(messenger, std::move(windows), Timing{}, parent) {}
    ~ChartWindowHost() override;

    QCoro::Task<bool> setTitle(QString title);
    QCoro::Task<bool> setMinimumSize(QSizeF size);
    QCoro::Task<bool> setSize(QSizeF size);
    QCoro::Task<bool> center();
    QCoro::Task<bool> show();
    // Size, centre, show.
    QCoro::Task<bool> presentAsNormalWindow(QSizeF size);
    QCoro::Task<> close(bool endSession = false);

    bool ended() const { return m_ended; }
    bool attached() const { return m_attached; }
    void markEnded() { m_ended = true; }

private:
    QCoro::Task<bool> invokeUntilAttached(QString method, QVariantMap arguments);
    QCoro::Task<bool> showLegacy();
    // Asks the facility for this engine's window and shows or hides it; the failure text.
    QCoro::Task<std::optional<QString>> throughFacility(bool showIt);

    PlatformMessenger& m_messenger;
    std::shared_ptr<MultiWindow> m_windows;
    Timing m_timing;
    bool m_ended = false;
    bool m_attached = false;
};

} // namespace brakenvale
