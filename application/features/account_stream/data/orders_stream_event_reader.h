#pragma once

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/support_chat_realtime_bus.h"

#include <QDateTime>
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
// delivered: named by its event (else by its channel), routed by that name to the payload reader
// of its kind. Most events give one message; a "wallet.updated" that also moves credit gives the
// snapshot and then the transfer; a feed event with a list of items one per item; an event that
// is unnamed, of no known kind or unreadable gives none. `ownProfileId` is asked only for a
// support chat message (whether it is the user's own); `now` (UTC) stands in for times the
// payloads lack. Pure; never fails.
QList<OrdersStreamDelivery> readOrdersStreamEvent(const QJsonObject& event, const std::function<qint64()>& ownProfileId,
                                                  const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace brakenvale
