/*
 * Turns a sandbox engine position into an account stream message by passing the engine's record
 * through the stream's own payload mapper, so the position and the net position both come from one
 * payload.
 */
#pragma once

#include "features/account_stream/data/ws_order_payload_mapper.h"
#include "features/account_stream/domain/account_stream_messages.h"

#include "sandbox/trading_engine.h"

namespace brakenvale::test {

// The message the account stream makes of the engine's live record of `position`.
inline PositionStreamMessage enginePositionMessage(const sandbox::TradingEngine& engine,
                                                   const sandbox::EnginePosition& position) {
    const QJsonObject payload = engine.positionRecord(position);
    const QString name = QStringLiteral("position.updated");
    PositionStreamMessage m;
    // The kind follows the position itself, while the event name given to the mapper stays
    // "position.updated" even for a closed one.
    m.kind = position.isOpen() ? PositionStreamEventKind::updated : PositionStreamEventKind::closed;
    m.position = WsPositionPayloadMapper::toPositionRecord(payload, name);
    m.netPosition = WsPositionPayloadMapper::toNetPosition(payload, name);
    return m;
}

} // namespace brakenvale::test
