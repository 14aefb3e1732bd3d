#pragma once

#include "features/account_stream/domain/account_stream_messages.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale {

// "market_status.updated": exchanges opened or closed.
class WsMarketStatusPayloadMapper {
public:
    static std::optional<MarketStatusStreamMessage> fromEventMap(const QJsonObject& event);
};

// "script_quantity.updated": a profile's per-symbol quantity limits.
class WsScriptQuantityPayloadMapper {
public:
    static std::optional<ScriptQuantityStreamMessage> fromEventMap(const QJsonObject& event);
};

// "brokerage.updated": a profile's per-exchange brokerage.
class WsBrokeragePayloadMapper {
public:
    static std::optional<BrokerageStreamMessage> fromEventMap(const QJsonObject& event);
};

// Binary trade events are read by the binary-trading screens; the stream hands them the payload.
class WsBinaryTradePayloadMapper {
public:
    static std::optional<BinaryTradeStreamMessage> fromEventMap(const QJsonObject& event, const QString& name,
                                                                std::optional<qint64> sequenceId);
};

} // namespace brakenvale
