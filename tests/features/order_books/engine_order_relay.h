#pragma once

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/orders/domain/order_record_model.h"
#include "sandbox/trading_engine.h"

#include <QObject>

namespace brakenvale::test {

// What the account stream does with the sandbox engine's order changes: each goes to `pages` as
// a typed message (filled, cancelled, rejected, otherwise updated) for as long as `context` lives.
inline void relayEngineOrders(sandbox::TradingEngine& engine, QObject& context, OrdersStreamPageRegistry& pages) {
    QObject::connect(&engine, &sandbox::TradingEngine::orderChanged, &context, [&pages](const sandbox::EngineOrder& o) {
        OrderStreamMessage m;
        m.kind = o.status == sandbox::EngineOrderStatus::filled      ? OrderStreamEventKind::filled
                 : o.status == sandbox::EngineOrderStatus::cancelled ? OrderStreamEventKind::cancelled
                 : o.status == sandbox::EngineOrderStatus::rejected  ? OrderStreamEventKind::rejected
                                                                     : OrderStreamEventKind::updated;
        m.order = OrderRecordModel::fromJson(sandbox::TradingEngine::orderRecord(o));
        pages.dispatch(m);
    });
}

} // namespace brakenvale::test
