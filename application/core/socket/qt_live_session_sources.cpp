#include "core/socket/qt_live_session_sources.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <chrono>
#include <utility>
#include <vector>

namespace brakenvale {
namespace {

// When no window draws (minimised, or none shown), the backend is asked for after this.
constexpr std::chrono::milliseconds kNetworkInformationWait{500};

// Waits for the first paint pass of any window of the program, then for what that pass queued,
// and loads the backend; lives with the application.
class NetworkInformationStart final : public QObject {
public:
    static NetworkInformationStart* of(QCoreApplication& app) {
        static QPointer<NetworkInformationStart> start;
        if (!start)
            start = new NetworkInformationStart(app);
        return start;
    }

    bool loaded() const { return m_loaded; }

    void hold() { m_held = true; }

    void release() {
        if (!m_held)
            return;
        m_held = false;
        load();
    }

    void add(QObject* context, std::function<void()> ready) {
        m_waiting.push_back(Waiting{QPointer<QObject>(context), std::move(ready)});
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (!m_seen && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
            m_seen = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { load(); }); });
        }
        return false;
    }

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> ready;
    };

    explicit NetworkInformationStart(QCoreApplication& app) : QObject(&app) {
        app.installEventFilter(this);
        QTimer::singleShot(kNetworkInformationWait, this, [this] { load(); });
    }

    void load() {
        if (m_loaded || m_held)
            return;
        m_loaded = true;
        QCoreApplication::instance()->removeEventFilter(this);
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadDefaultBackend();
        for (Waiting& waiting : std::exchange(m_waiting, {})) {
            if (waiting.context)
                waiting.ready();
        }
    }

    std::vector<Waiting> m_waiting;
    bool m_seen = false;
    bool m_loaded = false;
    // While held, neither a frame nor the wait loads the backend; the release does.
    bool m_held = false;
};

} // namespace

void holdNetworkInformation() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !QNetworkInformation::instance())
        NetworkInformationStart::of(*app)->hold();
}

void releaseNetworkInformation() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app)
        NetworkInformationStart::of(*app)->release();
}

void whenNetworkInformationLoaded(QObject* context, std::function<void()> ready) {
    QCoreApplication* app = QCoreApplication::instance();
    NetworkInformationStart* start = app ? NetworkInformationStart::of(*app) : nullptr;
    if (QNetworkInformation::instance() || !start || start->loaded()) {
        ready();
        return;
    }
    start->add(context, std::move(ready));
}

QtConnectivitySource::QtConnectivitySource(QObject* parent) : ConnectivitySource(parent) {
    whenNetworkInformationLoaded(this, [this] {
        QNetworkInformation* info = QNetworkInformation::instance();
        if (!info)
            return;
        const auto report = [this] { Q_EMIT changed(current()); };
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, this, report);
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, this, report);
        const QList<ConnectionKind> kinds = current();
        if (kinds != QList<ConnectionKind>{ConnectionKind::other})
            Q_EMIT changed(kinds);
    });
}

QList<ConnectionKind> QtConnectivitySource::current() const {
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return {ConnectionKind::other};
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {ConnectionKind::none};
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi: return {ConnectionKind::wifi};
    case QNetworkInformation::TransportMedium::Ethernet: return {ConnectionKind::ethernet};
    case QNetworkInformation::TransportMedium::Cellular: return {ConnectionKind::mobile};
    case QNetworkInformation::TransportMedium::Bluetooth: return {ConnectionKind::bluetooth};
    default: return {ConnectionKind::other};
    }
}

QtLifecycleSource::QtLifecycleSource(QObject* parent) : LifecycleSource(parent) {
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive: Q_EMIT stateChanged(AppLifecycleState::resumed); break;
        case Qt::ApplicationInactive: Q_EMIT stateChanged(AppLifecycleState::inactive); break;
        case Qt::ApplicationHidden: Q_EMIT stateChanged(AppLifecycleState::hidden); break;
        case Qt::ApplicationSuspended: Q_EMIT stateChanged(AppLifecycleState::paused); break;
        }
    });
}

QtWindowWakeSource::QtWindowWakeSource(QWidget& window) : WindowWakeSource(&window) { window.installEventFilter(this); }

bool QtWindowWakeSource::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        Q_EMIT focused();
    } else if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const auto* window = qobject_cast<QWidget*>(watched);
        if (window && (change->oldState() & Qt::WindowMinimized) && !(window->windowState() & Qt::WindowMinimized))
            Q_EMIT restored();
    }
    return false;
}

} // namespace brakenvale
