#include "core/ws_service/ws_frame.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace brakenvale {

WsFrame WsFrame::fromObject(QJsonObject value) {
    WsFrame frame;
    frame.kind = Kind::object;
    frame.object = std::move(value);
    return frame;
}

WsFrame WsFrame::fromList(QJsonArray value) {
    WsFrame frame;
    frame.kind = Kind::list;
    frame.list = std::move(value);
    return frame;
}

WsFrame WsFrame::fromText(QString value) {
    WsFrame frame;
    frame.kind = Kind::text;
    frame.text = std::move(value);
    return frame;
}

WsFrame WsFrame::decode(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return fromObject(document.object());
        if (document.isArray())
            return fromList(document.array());
    }
    return fromText(text);
}

} // namespace brakenvale
