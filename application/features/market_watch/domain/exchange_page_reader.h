#pragma once

#include "features/market_watch/domain/exchange_rules.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace brakenvale {

// One page of the exchange list as the server sent it: the records kept (an id, a name, not
// deleted, active), how many records the page held, and the server's next-page flag.
struct ExchangePage {
    QList<ExchangeModel> kept{};
    int rawCount = 0;
    std::optional<bool> hasNextPage{};
};

// Reads a page body ({"data": {"records": [...], "hasNextPage": ...}}).
ExchangePage exchangePageFromJson(const QJsonObject& body);

} // namespace brakenvale
