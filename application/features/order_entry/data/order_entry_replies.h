#pragma once

#include "core/errors/result.h"
#include "features/order_entry/domain/order_entry_repositories.h"

#include <QJsonObject>
#include <QJsonValue>

namespace brakenvale {

// The reply's "data" record read into a placed order.
PlacedOrder placedOrderFromJson(const QJsonObject& map);

// The reply of a placed order: its "data" record when "success" is true; a 2xx body that is no
// object, a success without a record, or a refusal (its message, or "Failed to place order.")
// fail. A reply that never came (status 0) gives `noAnswer`, the request layer's words on
// whether the order reached the server.
Result<PlacedOrder> placedOrderFromReply(int status, const QJsonValue& body, const QString& noAnswer);

// The readers of the three wallet replies' "data" objects (lenient: numbers may come as texts).
SymbolTradeContext symbolTradeContextFromApiData(const QJsonObject& data);
MarginSummary marginSummaryFromJson(const QJsonObject& data);
WalletBalance walletBalanceFromJson(const QJsonObject& data);
// A wallet reply's envelope: its "data" object when "success" is true (`missingPayload` when it
// has none), else the reply's message (none for a reply that never came, status 0) or `failed`;
// a body that is no object is `failed`.
Result<QJsonObject> walletEnvelope(int status, const QJsonValue& body, const QString& missingPayload,
                                   const QString& failed);

} // namespace brakenvale
