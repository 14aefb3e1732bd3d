/*
 * Declares the network-backed source of the administrators' completed trades, which builds a URL
 * from the borrowed endpoints, sends it through the borrowed request layer and keeps nothing
 * between calls.
 */
#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/data/binary_replies.h"
#include "features/binary_trading/domain/admin_binary_trades_repository.h"
#include "features/binary_trading/domain/binary_records.h"

#include <QCoroTask>
#include <QJsonValue>

#include <memory>

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::binary {

// GET "/admin/binary/trades"; failures are ServerFailures with a message ready for display.
class AdminBinaryTradesRemoteDataSourceImpl final : public AdminBinaryTradesRepository {
public:
    AdminBinaryTradesRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<BinaryPage<AdminBinaryTrade>>> getTrades(GetAdminBinaryTradesParams params) override;

private:
    // Both references are borrowed, so their owners must outlive this object.
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::binary
