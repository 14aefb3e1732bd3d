#include "features/settlement/data/settlement_root_summary_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale {

namespace {

qint64 rootSummaryWhole(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    return value.toString().trimmed().toLongLong();
}

} // namespace

Result<SettlementRootSummaryPage> readSettlementRootSummaryPage(const QJsonValue& reply) {
    const QString fallback = QStringLiteral("Failed to fetch settlement summaries.");
    if (!reply.isObject())
        return ServerFailure(fallback);
    const QJsonObject body = reply.toObject();
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(body).value_or(fallback));
    const QJsonValue data = body.value(QLatin1String("data"));
    QJsonArray rows = data.isArray() ? data.toArray() : data.toObject().value(QLatin1String("rows")).toArray();
    if (rows.isEmpty() && data.isObject())
        rows = data.toObject().value(QLatin1String("items")).toArray();
    SettlementRootSummaryPage page;
    for (const QJsonValue& row : rows) {
        if (!row.isObject())
            continue;
        const QJsonObject item = row.toObject();
        page.rows.append(
            {rootSummaryWhole(item.value(QLatin1String("root_master_profile_id"))),
             DecimalAmount::fromJson(item.value(QLatin1String("current_balance"))).value_or(DecimalAmount())});
    }
    return page;
}

QCoro::Task<Result<SettlementRootSummaryPage>>
SettlementRootSummaryRemoteDataSourceImpl::getRootSummaries(GetSettlementRootSummariesParams params) {
    const QString url =
        m_endpoints.accountingSettlementSummaryRoots(params.pageNumber, params.pageSize, params.rootMasterProfileId);
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    co_return readSettlementRootSummaryPage(reply.data);
}

} // namespace brakenvale
