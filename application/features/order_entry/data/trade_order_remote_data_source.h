#pragma once

#include "core/errors/result.h"
#include "core/network/device_identity.h"
#include "features/order_entry/data/order_entry_replies.h"
#include "features/order_entry/domain/order_entry_repositories.h"

#include <QCoroTask>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace brakenvale {

class Api;
class ApiType;

// The order request body, keys in the server's order: "symbol", "side", "order_type",
// "time_in_force" "GTC", "quantity" (whole units as text), "price" and "stop_price" (texts, empty
// unless used), then "profile_id" and "remark" only when given.
QJsonObject buildPlaceOrderBody(const PlaceOrderParams& params);
// A price as the server takes it: none or not above 0 is empty; whole without decimals, else two.
QString formatPlaceOrderPrice(std::optional<double> value);

// Sends orders on POST "/orders/" with the request layer's headers and the device headers.
// The device details are resolved once for the data source's life; callers while it runs share
// the one resolution.
class TradeOrderRemoteDataSourceImpl {
public:
    using DeviceResolver = std::function<QCoro::Task<LoginDeviceDetails>()>;

    TradeOrderRemoteDataSourceImpl(ApiType& api, const Api& endpoints, DeviceResolver resolveDevice);

    // A failure carries the message to show.
    QCoro::Task<Result<PlacedOrder>> placeOrder(PlaceOrderParams params);
    QCoro::Task<LoginDeviceDetails> deviceInfo();
    void warmDeviceInfo();

    struct DeviceState;

private:
    ApiType& m_api;
    const Api& m_endpoints;
    DeviceResolver m_resolveDevice;
    std::shared_ptr<DeviceState> m_device;
};

// Checks the order (volume of at least 1; a limit price for "LIMIT", a stop price for "SL")
// before the data source sends it with the normalised order type.
class TradeOrderRepositoryImpl : public TradeOrderRepository {
public:
    explicit TradeOrderRepositoryImpl(TradeOrderRemoteDataSourceImpl& source) : m_source(source) {}
    QCoro::Task<Result<PlacedOrder>> placeOrder(PlaceOrderParams params) override;
    void warmDeviceInfo() override { m_source.warmDeviceInfo(); }

private:
    TradeOrderRemoteDataSourceImpl& m_source;
};

} // namespace brakenvale
