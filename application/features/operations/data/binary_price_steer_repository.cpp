#include "features/operations/data/binary_price_steer_repository.h"

#include "core/network/api_type.h"
#include "features/operations/data/operations_endpoints.h"

namespace brakenvale::operations {

QCoro::Task<Result<QList<binary::BinaryPriceSteer>>> BinaryPriceSteerRepository::getPriceSteers() {
    auto request = m_api.getApi(OperationsEndpoints(m_endpoints).adminBinaryPriceSteer());
    const ApiResponse reply = co_await request;
    co_return priceSteersFromReply(reply.status(), reply.data);
}

} // namespace brakenvale::operations
