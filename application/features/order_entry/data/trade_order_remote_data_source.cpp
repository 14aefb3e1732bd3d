/*
 * Builds an order's JSON body, posts it with the device headers and reads the reply into a placed
 * order. The repository normalises the type and turns away incomplete orders first, then hands
 * over to the data source, which waits for the device details before it sends. Those details sit
 * in a state block held by shared pointer, so one resolution serves every caller that arrives
 * while it runs, and a running resolution does not depend on the data source object staying alive.
 */
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "features/order_entry/data/order_entry_replies.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/utils/checked_number.h"
#include "core/utils/decimal_amount.h"
#include "features/order_entry/data/order_entry_endpoints.h"

#include <QJsonValue>

#include <cmath>
#include <coroutine>
#include <limits>
#include <vector>

namespace brakenvale {

// Shared by the data source, the running resolution and each waiting caller. `details` is empty
// until the resolution ends, and `waiters` holds coroutines suspended until then.
struct TradeOrderRemoteDataSourceImpl::DeviceState {
    std::optional<LoginDeviceDetails> details;
    bool resolving = false;
    std::vector<std::coroutine_handle<>> waiters;
};

namespace {

using OrderDeviceState = TradeOrderRemoteDataSourceImpl::DeviceState;

// Suspends a caller only while the details are absent. A suspended caller is resumed by
// resolveOrderDevice() after the details are stored, so await_resume() then finds them.
struct OrderDeviceAwaiter {
    std::shared_ptr<OrderDeviceState> state;
    bool await_ready() const noexcept { return state->details.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
    LoginDeviceDetails await_resume() const { return state->details.value_or(LoginDeviceDetails{}); }
};

QCoro::Task<> resolveOrderDevice(std::shared_ptr<OrderDeviceState> state,
                                 TradeOrderRemoteDataSourceImpl::DeviceResolver resolver) {
    // Set before the first wait, so a warmDeviceInfo() call during that wait does not start a
    // second resolution.
    state->resolving = true;
    LoginDeviceDetails details;
    // With no resolver the default details are stored and count as resolved, so callers still
    // proceed.
    if (resolver) {
        auto resolving = resolver();
        details = co_await resolving;
    }
    // Must be stored before the waiters are resumed, because each of them reads it at once.
    state->details = details;
    state->resolving = false;
    // A resumed coroutine runs inside handle.resume(), so the list is emptied first and the loop
    // walks a local vector that the resumed code cannot change.
    auto woken = std::move(state->waiters);
    state->waiters.clear();
    for (auto handle : woken)
        handle.resume();
}

QString normalisedOrderType(const QString& type) {
    return type.trimmed().toUpper();
}

} // namespace

QString formatPlaceOrderPrice(std::optional<double> value) {
    // The negated comparison also catches NaN, which gives an empty text like zero or a negative
    // price.
    if (!value || !(*value > 0))
        return QString();
    const std::optional<qint64> whole = checkedRoundedNumber(*value);
    // The tolerance absorbs binary noise around a whole price: 250.0 gives "250", while 250.5 goes
    // on to give "250.50".
    if (whole && std::abs(*value - std::round(*value)) < 1e-9)
        return QString::number(*whole);
    // Rounded once, as the ticket shows the price (a binary pre-rounding could send another paisa).
    return realToFixed(*value);
}

QJsonObject buildPlaceOrderBody(const PlaceOrderParams& params) {
    const QString type = normalisedOrderType(params.orderType);
    const qint64 whole = roundedWithin(params.volume, 1, std::numeric_limits<qint64>::max());
    QJsonObject body;
    body.insert(QStringLiteral("symbol"), params.symbol);
    body.insert(QStringLiteral("side"), params.isSell ? QStringLiteral("SELL") : QStringLiteral("BUY"));
    body.insert(QStringLiteral("order_type"), type);
    body.insert(QStringLiteral("time_in_force"), QStringLiteral("GTC"));
    // A body built without the repository's checks still asks for at least 1 unit.
    body.insert(QStringLiteral("quantity"), QString::number(whole <= 0 ? 1 : whole));
    // Chosen by type and not by which values are filled in: a "MARKET" order that carries a price
    // of 100 still sends both texts empty.
    body.insert(QStringLiteral("price"), type == u"LIMIT" ? formatPlaceOrderPrice(params.price) : QString());
    body.insert(QStringLiteral("stop_price"), type == u"SL" ? formatPlaceOrderPrice(params.stopPrice) : QString());
    if (params.profileId && *params.profileId > 0)
        body.insert(QStringLiteral("profile_id"), *params.profileId);
    if (params.remark && !params.remark->trimmed().isEmpty())
        body.insert(QStringLiteral("remark"), params.remark->trimmed());
    return body;
}

TradeOrderRemoteDataSourceImpl::TradeOrderRemoteDataSourceImpl(ApiType& api, const Api& endpoints,
                                                               DeviceResolver resolveDevice)
    : m_api(api), m_endpoints(endpoints), m_resolveDevice(std::move(resolveDevice)),
      m_device(std::make_shared<DeviceState>()) {}

void TradeOrderRemoteDataSourceImpl::warmDeviceInfo() {
    // Repeated calls cost nothing once the details are known or on their way. The returned task is
    // dropped because the result arrives through the shared state.
    if (!m_device->details && !m_device->resolving)
        resolveOrderDevice(m_device, m_resolveDevice);
}

QCoro::Task<LoginDeviceDetails> TradeOrderRemoteDataSourceImpl::deviceInfo() {
    warmDeviceInfo();
    // A local reference keeps the state alive through the wait, and no member is read after it.
    std::shared_ptr<DeviceState> state = m_device;
    OrderDeviceAwaiter waiting{state};
    LoginDeviceDetails details = co_await waiting;
    co_return details;
}

QCoro::Task<Result<PlacedOrder>> TradeOrderRemoteDataSourceImpl::placeOrder(PlaceOrderParams params) {
    const QJsonObject body = buildPlaceOrderBody(params);
    const QString url = OrderEntryEndpoints(m_endpoints).orders();
    // The ticket the order is placed from, taken before the wait for the device.
    const ActingForm::Weak ticket = ActingForm::current();
    auto resolving = deviceInfo();
    const LoginDeviceDetails device = co_await resolving;
    // The lambda refers to locals of this coroutine, which live in its frame through the wait. It
    // also reads `m_api` after the device wait, so the data source must outlive a pending order.
    auto sending = ActingForm::sendFrom(
        ticket, [&] { return m_api.postApi(url, ApiBody(QJsonValue(body)), device.toApiHeaders()); });
    const ApiResponse reply = co_await sending;
    // No answer: the request layer's message says whether the order reached the server.
    Result<PlacedOrder> placed =
        placedOrderFromReply(reply.status(), reply.data,
                             reply.status() == 0 ? ApiType::networkFailureMessageFromResponse(reply) : QString());
    // The replay mark comes from the response itself and not from the JSON record; a failure has
    // no order to carry it.
    if (placed.isOk())
        placed.value().replayed = reply.replayed;
    co_return placed;
}

QCoro::Task<Result<PlacedOrder>> TradeOrderRepositoryImpl::placeOrder(PlaceOrderParams params) {
    // Done before the checks, which compare exact texts: " limit " becomes "LIMIT" and so needs
    // its price.
    params.orderType = normalisedOrderType(params.orderType);
    // Tested before any rounding, so a volume of 0.6 is refused and not raised to 1.
    if (params.volume < 1)
        co_return Failure(ValidationFailure(QStringLiteral("Volume must be at least 1 lot.")));
    if (params.orderType == u"LIMIT" && !(params.price && *params.price > 0))
        co_return Failure(ValidationFailure(QStringLiteral("Limit price is required.")));
    if (params.orderType == u"SL" && !(params.stopPrice && *params.stopPrice > 0))
        co_return Failure(ValidationFailure(QStringLiteral("Stop price is required.")));
    auto placing = m_source.placeOrder(std::move(params));
    Result<PlacedOrder> result = co_await placing;
    co_return result;
}

} // namespace brakenvale
