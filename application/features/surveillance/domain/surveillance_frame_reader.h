#pragma once

#include <QJsonObject>

namespace brakenvale {
struct WsFrame;
} // namespace brakenvale

namespace brakenvale::surveillance {

// What one frame of the surveillance connection asks of the client.
struct SurveillanceFrame {
    enum class Kind {
        ignored, // not an object (or text of one), or an event the client does not take
        ping,    // the server's ping, answered with {"event":"pong"}
        alert    // a "surveillance_alert" whose "data" is an object
    };
    Kind kind = Kind::ignored;
    QJsonObject alertData{}; // an alert's "data"
};

// Reads a frame as the connection hands it over: an object, or text holding one. The event is
// "event" when present and not null (an empty one stays empty), else "type": a text in any case,
// or a number by its text form.
SurveillanceFrame readSurveillanceFrame(const WsFrame& frame);

} // namespace brakenvale::surveillance
