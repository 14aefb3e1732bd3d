/*
 * Turns frames of the connection into alerts on the stream, but only between connect() and
 * disconnect(). A frame goes through handleFrame(), which answers a ping with a pong and passes
 * alert data on together with the time from the injected clock. Both the subscription and m_active
 * gate this path, so a direct call to handleFrame() while inactive has no effect either.
 */
#include "features/surveillance/presentation/surveillance_alert_stream_service.h"

#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_service.h"
#include "features/surveillance/domain/surveillance_frame_reader.h"

#include <QJsonObject>

namespace brakenvale::surveillance {

SurveillanceAlertStreamService::SurveillanceAlertStreamService(WSService* connection, std::function<bool()> signedIn,
                                                               std::function<QDateTime()> now, QObject* parent)
    : SurveillanceAlertStream(parent), m_connection(connection), m_signedIn(std::move(signedIn)),
      m_now(std::move(now)) {}

SurveillanceAlertStreamService::~SurveillanceAlertStreamService() {
    disconnect();
}

void SurveillanceAlertStreamService::connect() {
    // The session is asked only here, so a sign-out later on needs its own disconnect() to stop
    // the frames.
    if (!m_signedIn || !m_signedIn())
        return;
    m_active = true;
    // Dropping the previous subscription first keeps a repeated call from handling each frame
    // twice.
    QObject::disconnect(m_subscription);
    if (m_connection)
        m_subscription = QObject::connect(m_connection, &WSService::frameReceived, this,
                                          [this](const WsFrame& frame) { handleFrame(frame); });
}

void SurveillanceAlertStreamService::disconnect() {
    m_active = false;
    QObject::disconnect(m_subscription);
    m_subscription = {};
}

void SurveillanceAlertStreamService::handleFrame(const WsFrame& frame) {
    if (!m_active)
        return;
    const SurveillanceFrame read = readSurveillanceFrame(frame);
    if (read.kind == SurveillanceFrame::Kind::ping) {
        if (m_connection)
            m_connection->send(QJsonObject{{QStringLiteral("event"), QStringLiteral("pong")}});
        return;
    }
    if (read.kind == SurveillanceFrame::Kind::alert)
        Q_EMIT alertReceived(LiveSurveillanceAlert::fromWsData(read.alertData, m_now()));
}

} // namespace brakenvale::surveillance
