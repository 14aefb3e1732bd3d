#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale {

// Finds the deal of a deal event (directly, under an envelope key, nested, or as JSON text),
// rewrites it into the deals-list keys and reads it. Nothing when the event carries no deal.
class WsDealPayloadMapper {
public:
    static std::optional<DealModel> fromEventMap(const QJsonObject& event, const QString& eventName);
    // The normalised deal payload, or nothing (for tests and the sandbox).
    static std::optional<QJsonObject> dealPayload(const QJsonObject& event, const QString& eventName);
    // The profile the event's deal belongs to ("profile_id" or "profileId" of the deal); none
    // when it names none.
    static std::optional<qint64> profileIdOf(const QJsonObject& event, const QString& eventName);
};

// Reads a rejection event into both rejection rows; nothing without a "data" map or a positive id.
class WsRejectionLogPayloadMapper {
public:
    static std::optional<RejectionLogStreamMessage> fromEventMap(const QJsonObject& event,
                                                                 std::optional<qint64> sequenceId);
};

} // namespace brakenvale
