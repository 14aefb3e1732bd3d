/*
 * Feeds the live session with connectivity, application state and window wake-ups taken from Qt.
 * The network part is deferred: one start object, created at first use, waits for a paint pass or
 * a timer, loads the backend once and then runs the callbacks queued on it. A process-wide flag
 * keeps state reads from loading the module earlier. The lifecycle and window sources only
 * translate Qt signals and events.
 */
#include "core/socket/qt_live_session_sources.h"

#include "core/network/network_wire.h"
#include "core/socket/socket_logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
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

// Whether the backend was asked for in this process: before that, nothing loads the network
// module to read it. Read and written on the UI thread only.
bool networkInformationAsked = false;

// Null both before the backend was asked for and when the module cannot be loaded, so callers need
// one check for the two cases.
const wire::Functions* networkModuleOnceAsked() {
    return networkInformationAsked ? wire::networkFunctions() : nullptr;
}

// Waits for the first paint pass of any window of the program, then for what that pass queued,
// and loads the backend; lives with the application.
class NetworkInformationStart final : public QObject {
public:
    // The first call also starts the wait and installs the event filter, through the constructor.
    // The object is a child of the application and the QPointer turns null with it, so a later
    // application gets a new one.
    static NetworkInformationStart* of(QCoreApplication& app) {
        static QPointer<NetworkInformationStart> start;
        if (!start)
            start = new NetworkInformationStart(app);
        return start;
    }

    bool loaded() const { return m_loaded; }

    void hold() { m_held = true; }

    // Loads directly, because load() may have turned away the paint pass and the wait while held,
    // and neither comes a second time.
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
            // The event has not reached its window yet, so a direct load would run ahead of the
            // painting. The second zero timer is queued only when the first fires, which lets work
            // posted by the paint go first.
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
        // Both flags are set before the callbacks run: these read the state through
        // networkModuleOnceAsked(), and a nested whenNetworkInformationLoaded() then runs at once
        // instead of joining the queue.
        m_loaded = true;
        networkInformationAsked = true;
        QCoreApplication::instance()->removeEventFilter(this);
        if (const wire::Functions* functions = wire::networkFunctions())
            functions->link.loadNetworkInformation();
        else
            qCWarning(lcSocket).noquote() << "No network information:" << wire::networkModuleFailure();
        // The callbacks run even when the module failed to load, so none is left waiting. An entry
        // whose context has died is skipped.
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
    if (app && !networkInformationAsked)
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
    // Without an application nothing would ever run the queue, so the callback runs now.
    if (networkInformationAsked || !start || start->loaded()) {
        ready();
        return;
    }
    start->add(context, std::move(ready));
}

wire::NetworkState currentNetworkState() {
    const wire::Functions* functions = networkModuleOnceAsked();
    return functions ? functions->link.networkState() : wire::NetworkState{};
}

void followNetworkState(QObject* owner, std::function<void(bool atStart)> report) {
    whenNetworkInformationLoaded(owner, [owner, report = std::move(report)] {
        // A missing module or a refused follow ends here with no report at all, not even the
        // first.
        const wire::Functions* functions = networkModuleOnceAsked();
        if (!functions || !functions->link.followNetworkInformation(owner, [report] { report(false); }))
            return;
        report(true);
    });
}

QtConnectivitySource::QtConnectivitySource(QObject* parent) : ConnectivitySource(parent) {
    followNetworkState(this, [this](bool atStart) {
        const QList<ConnectionKind> kinds = current();
        // Listeners have had "other" until now, so a first reading of "other" is no news. A start
        // on wifi emits {wifi}; later reports are emitted even when the kinds are the same as
        // before.
        if (!atStart || kinds != QList<ConnectionKind>{ConnectionKind::other})
            Q_EMIT changed(kinds);
    });
}

QList<ConnectionKind> QtConnectivitySource::current() const {
    const wire::NetworkState state = currentNetworkState();
    // Unknown counts as "other", not "none": ConnectivityWatcher takes a list of only "none" as
    // offline and would not reconnect.
    if (!state.available)
        return {ConnectionKind::other};
    if (state.reachability == wire::Reachability::disconnected)
        return {ConnectionKind::none};
    switch (state.medium) {
    case wire::TransportMedium::wifi:
        return {ConnectionKind::wifi};
    case wire::TransportMedium::ethernet:
        return {ConnectionKind::ethernet};
    case wire::TransportMedium::cellular:
        return {ConnectionKind::mobile};
    case wire::TransportMedium::bluetooth:
        return {ConnectionKind::bluetooth};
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
        // Needs the minimised bit in the old state and not in the new: minimised to maximised
        // counts, maximised to normal does not.
        if (window && (change->oldState() & Qt::WindowMinimized) && !(window->windowState() & Qt::WindowMinimized))
            Q_EMIT restored();
    }
    return false;
}

} // namespace brakenvale
