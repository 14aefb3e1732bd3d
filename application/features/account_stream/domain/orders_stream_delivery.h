#pragma once

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/support_chat_realtime_bus.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <variant>

namespace brakenvale {

// A ping, to be answered with {"event": "pong"}.
struct OrdersStreamPing {};
// The server ended this session; `reason` is its words for the person, never blank.
struct OrdersStreamSessionEnded {
    QString reason{};
};

// One typed message an account stream event stands for.
using OrdersStreamDelivery =
    std::variant<OrdersStreamPing, OrderStreamMessage, PositionStreamMessage, DealStreamMessage,
                 WalletCreditStreamMessage, WalletUpdatedStreamMessage, RejectionLogStreamMessage,
                 BinaryTradeStreamMessage, MarketStatusStreamMessage, ScriptQuantityStreamMessage,
                 BrokerageStreamMessage, OrdersStreamSessionEnded, SupportChatWsEvent, SupportChatReceiptEvent,
                 AccountStreamFeedItem>;

// The messages one decoded event of the account stream stands for, in the order they are to be
// delivered; `ownProfileId` is asked only for a support chat message. Never fails: an event it
// cannot read gives none.
using OrdersStreamEventReader =
    std::function<QList<OrdersStreamDelivery>(const QJsonObject& event, const std::function<qint64()>& ownProfileId)>;

} // namespace brakenvale
