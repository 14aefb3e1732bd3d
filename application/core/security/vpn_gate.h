#pragma once

#include "core/security/vpn_probe.h"
#include "core/socket/live_session_sources.h"

#include <QCoroTask>
#include <QList>
#include <QLoggingCategory>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcDeviceSecurity)

namespace brakenvale {

class VpnBlockOverlay;

// The kinds of threat; the desktop detects one.
enum class DeviceSecurityThreat { vpn };

inline size_t qHash(DeviceSecurityThreat threat, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(threat), seed);
}

// The set of present threats (immutable). Two states are equal when their sets are.
class DeviceSecurityState {
public:
    DeviceSecurityState() = default;
    explicit DeviceSecurityState(QSet<DeviceSecurityThreat> threats) : m_threats(std::move(threats)) {}

    const QSet<DeviceSecurityThreat>& threats() const { return m_threats; }
    bool isBlocked() const { return !m_threats.isEmpty(); }
    // Empty without threats; "VPN detected" for the VPN threat.
    QString headline() const;
    // One line per present threat.
    QStringList messages() const;

    bool operator==(const DeviceSecurityState& other) const { return m_threats == other.m_threats; }

private:
    QSet<DeviceSecurityThreat> m_threats;
};

// DeviceSecurityService: watches for an active VPN (a check every poll interval,
// on every connectivity change and on request) and publishes the present threats. One check
// at a time: a tick or a request that comes while a check runs is dropped, not queued. Runs on
// the engine's UI thread; the probe's child programs never block it.
class DeviceSecurityService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultPollInterval{2000};

    // `connectivity`: none means the platform's (QNetworkInformation); not owned when given.
    explicit DeviceSecurityService(std::shared_ptr<VpnProbe> probe, ConnectivitySource* connectivity = nullptr,
                                   std::chrono::milliseconds pollInterval = defaultPollInterval,
                                   QObject* parent = nullptr);
    ~DeviceSecurityService() override;

    // Starts watching: a check now, then every poll interval and on every connectivity
    // change. Later calls do nothing.
    void start();
    // One check now when started (nothing otherwise, and nothing while a check runs);
    // completes when that check ended.
    QCoro::Task<> recheck();

    const DeviceSecurityState& state() const { return m_state; }
    bool isStarted() const { return m_started; }
    bool isCheckInFlight() const { return m_inFlight; }

Q_SIGNALS:
    void stateChanged(const brakenvale::DeviceSecurityState& state);

private:
    QCoro::Task<> refresh();

    std::shared_ptr<VpnProbe> m_probe;
    QPointer<ConnectivitySource> m_connectivity;
    bool m_connectivityGiven = false;
    std::chrono::milliseconds m_pollInterval;
    QTimer* m_poll = nullptr;
    std::optional<QList<ConnectionKind>> m_lastConnectivity;
    DeviceSecurityState m_state;
    QSet<DeviceSecurityThreat> m_threats;
    bool m_started = false;
    bool m_inFlight = false;
};

// DeviceSecurityGate, for the main window only: while the service reports a
// threat, the block screen covers the window, and no click, key, shortcut, scroll or touch
// reaches the window or any window it owns. There is no way to dismiss it; it goes when a
// check finds no VPN. It starts the service, rechecks it at once and whenever the application
// comes back to the foreground. Lives as long as the window (a child of it).
class DeviceSecurityGate : public QObject {
    Q_OBJECT
public:
    // `service`: none means nothing is registered and the gate never blocks. `lifecycle`: the
    // application's foreground changes (none: not watched). Neither is owned.
    DeviceSecurityGate(QWidget& window, DeviceSecurityService* service, LifecycleSource* lifecycle = nullptr);
    ~DeviceSecurityGate() override;

    bool isBlocking() const { return m_blocking; }
    VpnBlockOverlay* overlay() const { return m_overlay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void react();
    QCoro::Task<> recheckAndReact();
    bool belongsToWindow(QObject* object) const;

    QPointer<QWidget> m_window;
    QPointer<DeviceSecurityService> m_service;
    VpnBlockOverlay* m_overlay = nullptr;
    QPointer<QWidget> m_focusBefore;
    bool m_blocking = false;
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::DeviceSecurityState)
