/*
 * Fetches one page of the spread report, leaving the address to the endpoints class and the checks
 * on the reply to spreadReportFromReply.
 */
#include "features/audit_reports/data/spread_report_data_source.h"

#include "core/network/api_type.h"
#include "features/audit_reports/data/audit_report_query.h"
#include "features/audit_reports/data/audit_report_replies.h"
#include "features/audit_reports/data/audit_reports_endpoints.h"

namespace brakenvale {

QCoro::Task<Result<SpraedReportPage>>
SpraedReportRemoteDataSource::getSpraedReportPage(qint64 exchangeId, int page, std::optional<qint64> profileId) {
    auto request = m_api.getApi(
        AuditReportsEndpoints(m_endpoints).adminSpreadReport(exchangeId, page, audit_query::profileFilter(profileId)));
    const ApiResponse reply = co_await request;
    // The reader sees only the body, so a failure's text comes from there or is the fixed one.
    co_return spreadReportFromReply(reply.data);
}

} // namespace brakenvale
