/*
 * Sorts a connection frame into ping, alert or ignored by unwrapping its object, reading the event
 * name and, for an alert, taking out its data. Whatever does not fit returns a default frame,
 * whose kind is ignored, so malformed input needs no error path.
 */
#include "features/surveillance/domain/surveillance_frame_reader.h"

#include "core/ws_service/ws_frame.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace brakenvale::surveillance {

SurveillanceFrame readSurveillanceFrame(const WsFrame& frame) {
    QJsonObject message;
    if (frame.isObject()) {
        message = frame.object;
    } else if (frame.isText()) {
        const QJsonDocument document = QJsonDocument::fromJson(frame.text.toUtf8());
        if (!document.isObject())
            return {};
        message = document.object();
    } else {
        return {};
    }
    QJsonValue name = message.value(QLatin1String("event"));
    if (name.isUndefined() || name.isNull())
        name = message.value(QLatin1String("type"));
    // "PING" is lowered and matches below; a number such as 5 becomes "5", which matches neither
    // event.
    const QString event = name.isString()   ? name.toString().toLower()
                          : name.isDouble() ? QString::number(name.toDouble())
                                            : QString();
    // Tested before "data" is looked at, so a ping needs none.
    if (event == u"ping")
        return {SurveillanceFrame::Kind::ping, {}};
    if (event != u"surveillance_alert")
        return {};
    const QJsonValue data = message.value(QLatin1String("data"));
    if (!data.isObject())
        return {};
    return {SurveillanceFrame::Kind::alert, data.toObject()};
}

} // namespace brakenvale::surveillance
