#pragma once

#include "features/surveillance/domain/surveillance_alert_stream.h"

#include <QDateTime>
#include <QMetaObject>
#include <QPointer>

#include <functional>

namespace brakenvale {
class WSService;
struct WsFrame;
} // namespace brakenvale

namespace brakenvale::surveillance {

// Listens to the surveillance connection while a session is signed in, answers the server's
// pings with {"event":"pong"} and puts every "surveillance_alert" on the stream. The live
// session's socket manager opens and closes the connection itself; this service only decides
// whether frames are heard. One per engine.
class SurveillanceAlertStreamService : public SurveillanceAlertStream {
    Q_OBJECT
public:
    SurveillanceAlertStreamService(
        WSService* connection, std::function<bool()> signedIn,
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); }, QObject* parent = nullptr);
    ~SurveillanceAlertStreamService() override;

    // Starts listening when a session is signed in (again: a single subscription).
    void connect();
    // Stops listening; frames that arrive afterwards are ignored.
    void disconnect();
    bool isActive() const { return m_active; }

    // One frame as the connection hands it over.
    void handleFrame(const WsFrame& frame);

private:
    QPointer<WSService> m_connection;
    std::function<bool()> m_signedIn;
    std::function<QDateTime()> m_now;
    QMetaObject::Connection m_subscription;
    bool m_active = false;
};

} // namespace brakenvale::surveillance
