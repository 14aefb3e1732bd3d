/*
 * Fetches one page of the activity log: the days, page number and profile make up the endpoint,
 * and the reply's data becomes the page or a failure in activityReportFromReply.
 */
#include "features/audit_reports/data/activity_log_data_source.h"

#include "core/network/api_type.h"
#include "features/audit_reports/data/audit_report_query.h"
#include "features/audit_reports/data/audit_report_replies.h"
#include "features/audit_reports/data/audit_reports_endpoints.h"

namespace brakenvale {

QCoro::Task<Result<ActivityReportPage>> ActivityReportRemoteDataSource::getActivityReport(QDate from, QDate to,
                                                                                          int page) {
    // Asked anew for each request; with no callback, or an id of 0 or below, no profile is passed
    // on.
    const std::optional<qint64> profile =
        audit_query::profileFilter(m_chosenProfile ? m_chosenProfile() : std::nullopt);
    auto request =
        m_api.getApi(AuditReportsEndpoints(m_endpoints)
                         .adminActivityLogs(audit_query::apiDate(from), audit_query::apiDate(to), page, profile));
    const ApiResponse reply = co_await request;
    co_return activityReportFromReply(reply.data, page);
}

} // namespace brakenvale
