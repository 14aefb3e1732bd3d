#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale {

struct WsFrame;

// A tick that reaches a depth panel as an object rather than as the stream worker's tick: the
// symbol it names and the object to read the tick from (WsTickModel::fromJson).
struct DepthTickObject {
    QString symbol{};
    QJsonObject tick{};
};

// The tick object of a frame: an object, or text holding one, whose "event" is "tick" and that
// names a symbol in "symbol", else in "data"."symbol" (not null; tickValueText gives its text).
// None for any other frame (a list, text that is no object, another event, no symbol).
std::optional<DepthTickObject> readDepthTickObject(const WsFrame& frame);

} // namespace brakenvale
