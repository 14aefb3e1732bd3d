#pragma once

#include "core/socket/qt_live_session_sources.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/ws_service/ws_service.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace brakenvale {

class ApiEnvironmentState;
class HeaderType;

// The live session of one engine: the three WebSocket services ("market" for prices, "stream"
// for account events, "surveillance"), the socket manager that supervises them under the keys
// "price_feed", "orders" and "surveillance", and the live-session bootstrap with the
// platform's connectivity, lifecycle and window sources. Every connect asks again for the
// socket URL of the current environment and for freshly built request headers.
class LiveConnections : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        const ApiEnvironmentState& environment;
        HeaderType& headers;
        // Keeps what `environment` and `headers` belong to alive as long as the sockets.
        std::shared_ptr<void> keepAlive = {};
        // The window whose restore and focus wake the sockets (none: no wake reconnector).
        QPointer<QWidget> window = {};
        bool isChartWindowEngine = false;
        WsServiceOptions socketOptions = {};
        SocketManagerOptions managerOptions = {};
    };

    explicit LiveConnections(Dependencies dependencies, QObject* parent = nullptr);
    ~LiveConnections() override;

    WSService& market() { return *m_market; }
    WSService& stream() { return *m_stream; }
    WSService& surveillance() { return *m_surveillance; }
    SocketManager& manager() { return *m_manager; }
    SocketBootstrap& bootstrap() { return *m_bootstrap; }

private:
    std::shared_ptr<void> m_keepAlive;
    std::unique_ptr<WSService> m_market;
    std::unique_ptr<WSService> m_stream;
    std::unique_ptr<WSService> m_surveillance;
    std::unique_ptr<SocketManager> m_manager;
    std::unique_ptr<QtConnectivitySource> m_connectivity;
    std::unique_ptr<QtLifecycleSource> m_lifecycle;
    QPointer<QtWindowWakeSource> m_windowWake; // a child of the window
    std::unique_ptr<SocketBootstrap> m_bootstrap;
};

} // namespace brakenvale
