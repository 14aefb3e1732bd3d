#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace brakenvale {

// Completes an order payload of the account stream and reads it into an OrderRecord; holds the
// status tests every order book uses. Stateless; works on its own copy. `now` gives the instant
// written into times the payload lacks (UTC, ISO-8601); one call writes one instant.
class WsOrderPayloadMapper {
public:
    static OrderRecord fromWsPayload(const QJsonObject& payload, const QString& eventName,
                                     const QDateTime& now = QDateTime::currentDateTimeUtc());
    // The completed copy that fromWsPayload reads (for its own tests and the sandbox).
    static QJsonObject enrich(const QJsonObject& payload, const QString& eventName, const QDateTime& now);

    static bool isTerminalStatus(const QString& status);
    static bool isPendingOrderClosingEvent(const QString& status, OrderStreamEventKind kind);
    static bool isFilledStatus(const QString& status);
    static bool isRejectedStatus(const QString& status);
    static bool isDeletedStatus(const QString& status);
    static bool isCancelledStatus(const QString& status);
    static bool isPendingStatus(const QString& status);
};

// Rewrites a position payload into the keys of the position reader and of the net-position row.
class WsPositionPayloadMapper {
public:
    static QJsonObject normalise(const QJsonObject& payload, const QString& eventName);
    static PositionRecord toPositionRecord(const QJsonObject& payload, const QString& eventName);
    static NetPositionModel toNetPosition(const QJsonObject& payload, const QString& eventName);
};

// The lots of an order: its lots text when above 0, else its filled lots (0 when unreadable).
double resolveOrderLot(const OrderRecord& order);

// The first non-empty trimmed text of a user-name key, in the map and then in its "client",
// "user", "profile" and "actor" maps.
QString netPositionUsernameFromJson(const QJsonObject& map);

} // namespace brakenvale
