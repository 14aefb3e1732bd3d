#include "core/socket/qt_live_session_sources.h"

#include <QEvent>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace brakenvale {

QtConnectivitySource::QtConnectivitySource(QObject* parent) : ConnectivitySource(parent) {
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    if (QNetworkInformation* info = QNetworkInformation::instance()) {
        const auto report = [this] { Q_EMIT changed(current()); };
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, this, report);
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, this, report);
    }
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
