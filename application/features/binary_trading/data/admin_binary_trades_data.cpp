#include "features/binary_trading/data/admin_binary_trades_data.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "features/binary_trading/data/binary_trading_endpoints.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale::binary {

namespace {

bool lenientSuccess(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed().toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

AdminBinaryTrade readAdminTrade(const QJsonObject& map) {
    return BinaryTradeModel::fromJson(map).toEntity();
}

} // namespace

namespace binary_readers {

Result<BinaryPage<AdminBinaryTrade>> adminTradesPage(const QJsonValue& body) {
    if (!body.isObject())
        return Failure(ServerFailure(
            QStringLiteral("API must return a JSON object (got %1).").arg(ApiJsonHelpers::typeName(body))));
    const QJsonObject root = body.toObject();
    if (!lenientSuccess(root.value(QLatin1String("success"))))
        return Failure(ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch admin binary trades."))));
    const QJsonValue data = root.value(QLatin1String("data"));
    if (data.isArray()) {
        BinaryPage<AdminBinaryTrade> page;
        for (const QJsonValue& item : data.toArray()) {
            if (item.isObject())
                page.items.append(readAdminTrade(item.toObject()));
        }
        page.pageNumber = 1;
        page.pageSize = page.items.size();
        page.totalRecords = page.items.size();
        return page;
    }
    if (data.isObject())
        return BinaryPagedPayload::fromDataMap(data.toObject()).toPage<AdminBinaryTrade>(readAdminTrade);
    return Failure(ServerFailure(QStringLiteral("Admin binary trades response is missing data.")));
}

} // namespace binary_readers

QCoro::Task<Result<BinaryPage<AdminBinaryTrade>>>
AdminBinaryTradesRemoteDataSourceImpl::getTrades(GetAdminBinaryTradesParams params) {
    const QString url = BinaryTradingEndpoints(m_endpoints).adminBinaryTrades(params.from, params.page, params.to);
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    co_return binary_readers::adminTradesPage(reply.data);
}

} // namespace brakenvale::binary
