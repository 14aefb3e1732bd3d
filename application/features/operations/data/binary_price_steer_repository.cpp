#include "features/operations/data/binary_price_steer_repository.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/json_readers.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/domain/operations_reply_rules.h"

namespace brakenvale::operations {

QCoro::Task<Result<QList<binary::BinaryPriceSteer>>> BinaryPriceSteerRepository::getPriceSteers() {
    auto request = m_api.getApi(OperationsEndpoints(m_endpoints).adminBinaryPriceSteer());
    const ApiResponse reply = co_await request;
    const QJsonObject body = reply.data.toObject();
    if (reply.status() != 200) {
        if (reply.data.isObject() && body.contains(QLatin1String("message")))
            co_return ServerFailure(jsonScalarText(body.value(QLatin1String("message"))));
        co_return ServerFailure(QStringLiteral("Failed to load price settles (%1).").arg(reply.status()));
    }
    if (!reply.data.isObject())
        co_return ServerFailure(notAnObjectText(reply.data));
    if (!successIsLenient(body)) {
        const QString message = jsonScalarText(body.value(QLatin1String("message"))).trimmed();
        co_return ServerFailure(message.isEmpty() ? QStringLiteral("Failed to load price settles.") : message);
    }
    co_return priceSteersFromRoot(body);
}

} // namespace brakenvale::operations
