#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/domain/binary_price_steer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::operations {

// The binary symbols' price steers: GET "/admin/binary/price-steer". "success" is read leniently
// (a boolean, a number other than 0, or the text "true", "1" or "yes").
class BinaryPriceSteerRepository {
public:
    BinaryPriceSteerRepository(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<binary::BinaryPriceSteer>>> getPriceSteers();

    static bool successIsLenient(const QJsonObject& body);
    // The records of a reply's "data" (a list, a list under "records", "items", "data", "steers"
    // or "results", or one steer object), without those of an empty symbol, the latest start
    // first, those without a start after them by id, highest first.
    static QList<binary::BinaryPriceSteer> priceSteersFromRoot(const QJsonObject& body);
    // The whole reply: a failed status gives its "message" (or a text with the status), a body
    // that is no object or whose "success" is not given says so, else the steers of its root.
    static Result<QList<binary::BinaryPriceSteer>> priceSteersFromReply(int status, const QJsonValue& body);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::operations
