#pragma once

#include "features/account_stream/domain/orders_stream_delivery.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <functional>

namespace brakenvale {

// The messages one decoded event of the account stream stands for, in the order they are to be
// delivered: named by its event (else by its channel), routed by that name to the payload reader
// of its kind. Most events give one message; a "wallet.updated" that also moves credit gives the
// snapshot and then the transfer; a feed event with a list of items one per item; an event that
// is unnamed, of no known kind or unreadable gives none. `ownProfileId` is asked only for a
// support chat message (whether it is the user's own); `now` (UTC) stands in for times the
// payloads lack. Pure; never fails.
QList<OrdersStreamDelivery> readOrdersStreamEvent(const QJsonObject& event, const std::function<qint64()>& ownProfileId,
                                                  const QDateTime& now = QDateTime::currentDateTimeUtc());
// `readOrdersStreamEvent` at the present time, as the stream service is given its reader.
OrdersStreamEventReader ordersStreamEventReader();

} // namespace brakenvale
