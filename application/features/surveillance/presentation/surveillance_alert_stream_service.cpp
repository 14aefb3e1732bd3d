#include "features/surveillance/presentation/surveillance_alert_stream_service.h"

#include "core/ws_service/ws_frame.h"
#include "core/ws_service/ws_service.h"

#include <QJsonDocument>

namespace brakenvale::surveillance {

SurveillanceAlertStreamService::SurveillanceAlertStreamService(WSService* connection, std::function<bool()> signedIn,
                                                               std::function<QDateTime()> now, QObject* parent)
    : SurveillanceAlertStream(parent), m_connection(connection), m_signedIn(std::move(signedIn)),
      m_now(std::move(now)) {}

SurveillanceAlertStreamService::~SurveillanceAlertStreamService() {
    disconnect();
}

void SurveillanceAlertStreamService::connect() {
    if (!m_signedIn || !m_signedIn())
        return;
    m_active = true;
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
    QJsonObject message;
    if (frame.isObject()) {
        message = frame.object;
    } else if (frame.isText()) {
        const QJsonDocument document = QJsonDocument::fromJson(frame.text.toUtf8());
        if (!document.isObject())
            return;
        message = document.object();
    } else {
        return;
    }
    // "event" when present and not null (an empty one stays empty), else "type".
    QJsonValue name = message.value(QLatin1String("event"));
    if (name.isUndefined() || name.isNull())
        name = message.value(QLatin1String("type"));
    const QString event = name.isString()   ? name.toString().toLower()
                          : name.isDouble() ? QString::number(name.toDouble())
                                            : QString();
    if (event == u"ping") {
        if (m_connection)
            m_connection->send(QJsonObject{{QStringLiteral("event"), QStringLiteral("pong")}});
        return;
    }
    if (event != u"surveillance_alert")
        return;
    const QJsonValue data = message.value(QLatin1String("data"));
    if (!data.isObject())
        return;
    Q_EMIT alertReceived(LiveSurveillanceAlert::fromWsData(data.toObject(), m_now()));
}

} // namespace brakenvale::surveillance
