/*
 * Brings a frame to one JSON object, taken as it is or parsed from text, then looks for the symbol
 * in it. Symbol and object leave together, so the consumer need not parse the text again.
 */
#include "features/market_watch/domain/depth_frame_reader.h"

#include "core/ws_service/ws_frame.h"
#include "features/market_watch/domain/ws_tick_model.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <utility>

namespace brakenvale {

namespace {

// A present, non-null top-level symbol settles the answer, and "data" is then not consulted. With
// "symbol" null and "data" holding {"symbol": "ABC"}, the inner value is used.
std::optional<QString> tickObjectSymbol(const QJsonObject& frame) {
    if (frame.value(QLatin1String("event")).toString() != QLatin1String("tick"))
        return std::nullopt;
    const QJsonValue top = frame.value(QLatin1String("symbol"));
    if (!top.isUndefined() && !top.isNull())
        return tickValueText(top);
    const QJsonValue data = frame.value(QLatin1String("data"));
    if (data.isObject()) {
        const QJsonValue inner = data.toObject().value(QLatin1String("symbol"));
        if (!inner.isUndefined() && !inner.isNull())
            return tickValueText(inner);
    }
    return std::nullopt;
}

} // namespace

std::optional<DepthTickObject> readDepthTickObject(const WsFrame& frame) {
    QJsonObject object;
    if (frame.isObject()) {
        object = frame.object;
    } else if (frame.isText()) {
        const QJsonDocument document = QJsonDocument::fromJson(frame.text.toUtf8());
        // Malformed text parses to a null document, so it leaves here just as a JSON array does.
        if (!document.isObject())
            return std::nullopt;
        object = document.object();
    } else {
        return std::nullopt;
    }
    std::optional<QString> symbol = tickObjectSymbol(object);
    if (!symbol)
        return std::nullopt;
    return DepthTickObject{std::move(*symbol), std::move(object)};
}

} // namespace brakenvale
