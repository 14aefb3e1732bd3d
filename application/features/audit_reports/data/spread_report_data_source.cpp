#include "features/audit_reports/data/spread_report_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "features/audit_reports/data/audit_report_query.h"
#include "features/audit_reports/data/audit_reports_endpoints.h"

namespace brakenvale {

QCoro::Task<Result<SpraedReportPage>>
SpraedReportRemoteDataSource::getSpraedReportPage(qint64 exchangeId, int page, std::optional<qint64> profileId) {
    auto request = m_api.getApi(
        AuditReportsEndpoints(m_endpoints).adminSpreadReport(exchangeId, page, audit_query::profileFilter(profileId)));
    const ApiResponse reply = co_await request;
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("API must return a JSON object."));
    const QJsonObject root = reply.data.toObject();
    if (root.value(u"success") != QJsonValue(true))
        co_return ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch spread report.")));
    const QJsonValue data = root.value(u"data");
    if (!data.isObject())
        co_return ServerFailure(QStringLiteral("Spread report response is missing payload."));
    co_return SpraedReportPage::fromApiData(data.toObject());
}

} // namespace brakenvale
