#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The lenient reader of one order as the orders list and the account stream report it: snake
// or camel case, fallbacks from key to key, and never a failure for a missing or odd value.
class OrderRecordModel {
public:
    static OrderRecord fromJson(const QJsonObject& map);
    // The acting user of a rejection, deletion or cancellation: the first non-blank name key,
    // else the actor value (a text, or an object with a user name, first and last name, a
    // nested actor or an id).
    static QString actorUsername(const QJsonValue& value, const QString& fallbackUsername);
};

bool orderIsBuy(const OrderRecord& order);
bool orderIsEquity(const OrderRecord& order);

// One page of the orders list.
struct OrdersPage {
    QList<OrderRecord> records{};
    int pageNumber = 1;
    int pageSize = 100;
    int totalRecordCount = 0;
    bool hasNextPage = false;
    bool operator==(const OrdersPage&) const = default;
};

class OrdersPageModel {
public:
    // The whole reply of the orders list; a failure "Orders response is missing data." when its
    // "data" is not an object.
    static Result<OrdersPage> fromApiRoot(const QJsonObject& root);
};

// The query of one page of the orders list.
struct GetOrdersParams {
    int pageNumber = 1;
    int pageSize = 100;
    QString status{};
    QString symbol{};
    QString username{};
    QString exchange{};  // empty or "All": none
    QString orderType{}; // empty or "All": none
    std::optional<qint64> profileId{};
    QList<qint64> profileIds{};
    std::optional<QString> fromDate{}; // yyyy-MM-dd
    std::optional<QString> toDate{};
    bool operator==(const GetOrdersParams&) const = default;
};

} // namespace brakenvale
