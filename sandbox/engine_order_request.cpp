#include "sandbox/trading_engine.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace brakenvale::sandbox {

namespace {

std::optional<double> engineNumberOf(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

} // namespace

std::optional<EngineOrderRequest> engineOrderRequestFromJson(const QJsonObject& body, int fallbackProfile) {
    const QJsonValue typeValue = body.value(QLatin1String("order_type"));
    const std::optional<EngineOrderType> type = typeValue.isUndefined() || typeValue.isNull()
                                                    ? EngineOrderType::market
                                                    : TradingEngine::parseType(typeValue.toString());
    if (!type)
        return std::nullopt;
    EngineOrderRequest request;
    request.type = *type;
    request.symbol = body.value(QLatin1String("symbol")).toString();
    request.symbolId = qint64(engineNumberOf(body.value(QLatin1String("symbol_id"))).value_or(0));
    request.side = body.value(QLatin1String("side")).toString().trimmed().toUpper() == u"SELL" ? EngineOrderSide::sell
                                                                                               : EngineOrderSide::buy;
    if (const std::optional<double> quantity = engineNumberOf(body.value(QLatin1String("quantity"))))
        request.quantity = qint64(std::llround(*quantity));
    request.lots = engineNumberOf(body.value(QLatin1String("lots")));
    const double price = engineNumberOf(body.value(QLatin1String("price"))).value_or(0);
    const double stop = engineNumberOf(body.value(QLatin1String("stop_price"))).value_or(0);
    request.price = *type == EngineOrderType::stop && stop > 0 ? stop : price;
    const int profile = int(engineNumberOf(body.value(QLatin1String("profile_id"))).value_or(0));
    request.profileId = profile > 0 ? profile : fallbackProfile;
    request.remark = body.value(QLatin1String("remark")).toString();
    const QString timeInForce = body.value(QLatin1String("time_in_force")).toString().trimmed();
    if (!timeInForce.isEmpty())
        request.timeInForce = timeInForce.toUpper();
    return request;
}

} // namespace brakenvale::sandbox
