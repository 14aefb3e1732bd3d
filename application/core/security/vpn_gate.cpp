/*
 * Turns a probe's answers into a published threat state and blocks a window's input while a threat
 * is present. Timer ticks, connectivity changes and requests all lead to refresh(), which emits
 * stateChanged only when the threat set changes. The gate answers in react(), which shows or hides
 * the overlay and installs or removes an application-wide event filter. m_inFlight keeps checks
 * from overlapping, and m_blocking records whether that filter is installed.
 */
#include "core/security/vpn_gate.h"

#include "core/security/vpn_gate_overlay.h"
#include "core/socket/qt_live_session_sources.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <exception>

Q_LOGGING_CATEGORY(lcDeviceSecurity, "device_security")

namespace brakenvale {

QString DeviceSecurityState::headline() const {
    if (m_threats.contains(DeviceSecurityThreat::vpn))
        return QStringLiteral("VPN detected");
    return {};
}

QStringList DeviceSecurityState::messages() const {
    QStringList out;
    if (m_threats.contains(DeviceSecurityThreat::vpn))
        out.append(QStringLiteral("Turn off your VPN to continue."));
    return out;
}

DeviceSecurityService::DeviceSecurityService(std::shared_ptr<VpnProbe> probe, ConnectivitySource* connectivity,
                                             std::chrono::milliseconds pollInterval, QObject* parent)
    : QObject(parent), m_probe(std::move(probe)), m_connectivity(connectivity),
      m_connectivityGiven(connectivity != nullptr), m_pollInterval(pollInterval) {
    // The static runs the registration once per process, however many services are created; the
    // type can then travel through queued signal connections.
    static const int id = qRegisterMetaType<DeviceSecurityState>();
    Q_UNUSED(id);
}

DeviceSecurityService::~DeviceSecurityService() = default;

void DeviceSecurityService::start() {
    if (m_started)
        return;
    m_started = true;
    // The flag, not the pointer, decides here: a given source destroyed before start() leaves the
    // pointer null and is not replaced by the platform's.
    if (!m_connectivityGiven)
        m_connectivity = new QtConnectivitySource(this);
    if (m_connectivity) {
        // Recorded before connecting, so a first signal that only repeats the present kinds starts
        // no check.
        m_lastConnectivity = m_connectivity->current();
        QObject::connect(m_connectivity, &ConnectivitySource::changed, this,
                         [this](const QList<ConnectionKind>& kinds) {
                             if (m_lastConnectivity == kinds)
                                 return; // the same report again
                             m_lastConnectivity = kinds;
                             refresh();
                         });
    }
    m_poll = new QTimer(this);
    QObject::connect(m_poll, &QTimer::timeout, this, [this] { refresh(); });
    m_poll->start(m_pollInterval);
    // The first check does not wait for the first tick. The returned task is dropped here and in
    // the callbacks; a QCoro task starts at once and runs on without its handle. If this check
    // takes 5000 ms at the default interval, the ticks at 2000 and 4000 ms are dropped and the one
    // at 6000 ms starts the next.
    refresh();
}

QCoro::Task<> DeviceSecurityService::recheck() {
    if (!m_started)
        co_return;
    // While another check runs, refresh() returns at once, so the caller resumes with the previous
    // state; the running check's result then arrives through stateChanged.
    co_await refresh();
}

QCoro::Task<> DeviceSecurityService::refresh() {
    if (m_inFlight)
        co_return; // one check at a time; this tick is dropped
    m_inFlight = true;
    // The service can be destroyed while the probe is awaited, so self is tested after the wait
    // before a member is touched.
    QPointer<DeviceSecurityService> self(this);
    std::shared_ptr<VpnProbe> probe = m_probe; // alive for the whole check
    try {
        const bool active = probe ? co_await probe->isVpnActive() : false;
        if (!self)
            co_return;
        const QSet<DeviceSecurityThreat> before = m_threats;
        if (active)
            m_threats.insert(DeviceSecurityThreat::vpn);
        else
            m_threats.remove(DeviceSecurityThreat::vpn);
        if (m_threats != before) {
            // Stored before the signal, because receivers such as react() read state() instead of
            // the argument.
            m_state = DeviceSecurityState(m_threats);
            Q_EMIT stateChanged(m_state);
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        // The set stays as it was; the next tick tries again.
        qCWarning(lcDeviceSecurity).noquote() << "DeviceSecurityService desktop VPN check failed: " +
                                                     QString::fromUtf8(e.what());
    }
    // Reached after a result and after a failure alike; a flag left set would drop later checks.
    // self is tested again because a slot on stateChanged may have destroyed the service.
    if (self)
        m_inFlight = false;
}

namespace {

// Everything by which a person acts on a window.
bool isInputEvent(QEvent::Type type) {
    // ShortcutOverride and Shortcut are not listed: eventFilter() handles them earlier under rules
    // of their own.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

} // namespace

DeviceSecurityGate::DeviceSecurityGate(QWidget& window, DeviceSecurityService* service, LifecycleSource* lifecycle)
    : QObject(&window), m_window(&window), m_service(service), m_overlay(new VpnBlockOverlay(&window)) {
    // This filter on the window stays for the gate's lifetime and follows resizes and new
    // children; the application-wide one exists only while blocking.
    window.installEventFilter(this);
    if (lifecycle) {
        QObject::connect(lifecycle, &LifecycleSource::stateChanged, this, [this](AppLifecycleState state) {
            if (state == AppLifecycleState::resumed)
                recheckAndReact();
        });
    }
    if (!m_service)
        return; // nothing registered: never blocks
    m_service->start();
    QObject::connect(m_service, &DeviceSecurityService::stateChanged, this, [this] { react(); });
    // The service may have been started earlier, or its first check may have ended before the
    // connection above existed, so the present state is read directly.
    react();
    recheckAndReact();
}

DeviceSecurityGate::~DeviceSecurityGate() {
    if (m_blocking && qApp)
        qApp->removeEventFilter(this);
}

QCoro::Task<> DeviceSecurityGate::recheckAndReact() {
    if (!m_service)
        co_return;
    QPointer<DeviceSecurityGate> self(this);
    QPointer<DeviceSecurityService> service = m_service;
    co_await service->recheck();
    if (self)
        react();
}

void DeviceSecurityGate::react() {
    if (!m_window)
        return;
    // A service that no longer exists counts as no threat.
    const bool blocked = m_service && m_service->state().isBlocked();
    if (blocked) {
        m_overlay->setState(m_service->state());
        if (!m_blocking) {
            m_blocking = true;
            QWidget* focus = QApplication::focusWidget();
            // Taken only on the change to blocking; on later calls the overlay itself would hold
            // the focus. Focus in an unrelated window is not remembered, so unblocking does not
            // pull it back.
            m_focusBefore = belongsToWindow(focus) && focus != m_overlay ? focus : nullptr;
            // Application-wide, so that input sent straight to a widget under the block screen
            // (and shortcuts of the window) is caught as well as what is clicked on it.
            qApp->installEventFilter(this);
        }
        // The overlay is in no layout of the window, so its size is set by hand here and on each
        // Resize.
        m_overlay->setGeometry(m_window->rect());
        m_overlay->show();
        m_overlay->raise();
        m_overlay->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!m_blocking)
        return;
    m_blocking = false;
    qApp->removeEventFilter(this);
    m_overlay->hide();
    // A QPointer: null when the widget was destroyed during the block, and then no focus is
    // restored.
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

// Null falls through both loops to false, which matters for activeWindow() when no window of the
// application is active.
bool DeviceSecurityGate::belongsToWindow(QObject* object) const {
    if (!m_window)
        return false;
    // A non-widget receiver (a shortcut, an action) belongs where its nearest widget does.
    while (object && !object->isWidgetType())
        object = object->parent();
    // parentWidget() crosses window borders: a dialog of the main window belongs to it.
    for (auto* widget = static_cast<QWidget*>(object); widget; widget = widget->parentWidget())
        if (widget == m_window)
            return true;
    return false;
}

bool DeviceSecurityGate::eventFilter(QObject* watched, QEvent* event) {
    // While blocking, a resize passes both filters and sets the same geometry twice, without harm.
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            m_overlay->setGeometry(m_window->rect());
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            if (m_blocking)
                m_overlay->raise(); // a widget added later does not cover the block screen
            break;
        default:
            break;
        }
    }
    if (!m_blocking)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        if (!belongsToWindow(watched))
            return false;
        // Accepted and eaten: the shortcut map then triggers no shortcut for this key.
        event->accept();
        return true;
    }
    // The receiver may have no widget among its parents, so the active window is tested too.
    if (type == QEvent::Shortcut)
        return belongsToWindow(watched) || belongsToWindow(QApplication::activeWindow());
    if (isInputEvent(type) && belongsToWindow(watched)) {
        // Accepted as well as eaten, since Qt may offer an ignored key or mouse event to the
        // parent widget next. The overlay belongs to the window, so input aimed at it also ends
        // here.
        event->accept();
        return true;
    }
    return false;
}

} // namespace brakenvale
