#pragma once

#include "core/ws_service/ws_frame.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Turns one frame of the account connection into its event maps, and names them. Pure; never
// fails: what cannot be read gives no event map.
namespace brakenvale {

// One event map from a value: a map; a text holding a JSON map; a list of byte values holding
// UTF-8 JSON text of a map (malformed sequences replaced); nothing for anything else.
std::optional<QJsonObject> decodeOrdersStreamMessage(const QJsonValue& value);
// A text (parsed first), a list (each element, one level), or a map, opened when it is a
// nameless envelope whose "events" (else "items") list starts with a map.
QList<QJsonObject> decodeOrdersStreamMessages(const QJsonValue& raw);
// The same for a frame as the connection's worker delivers it.
QList<QJsonObject> decodeOrdersStreamFrame(const WsFrame& frame);

// The event name, trimmed and lower-cased: "event", "type", "event_type", "eventName", else the
// same (but "eventName") inside a "data" map; empty when none.
QString resolveOrdersStreamEventName(const QJsonObject& map);
bool hasOrdersStreamIdentity(const QJsonObject& map);
// The tests of the routing table.
bool hasAccountFeedChannel(const QJsonObject& map);
bool isAccountFeedEvent(const QString& name);
bool hasSupportChatChannel(const QJsonObject& map);
bool isBinaryTradesChannel(const QString& text);
// The event payload: "data" when it is a non-empty map, else "payload" when it is one, else {}.
QJsonObject ordersStreamEventPayload(const QJsonObject& map);

} // namespace brakenvale
