#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/activity_log_records.h"
#include "features/audit_reports/domain/activity_report_repository.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// One page (20) of GET "/admin/activity-logs" for a range of days, narrowed to the profile the
// shared user filter holds (when above 0). Failures read the server's message or "Failed to
// fetch activity logs.".
class ActivityReportRemoteDataSource final : public ActivityReportRepository {
public:
    ActivityReportRemoteDataSource(ApiType& api, const Api& endpoints,
                                   std::function<std::optional<qint64>()> chosenProfile = {})
        : m_api(api), m_endpoints(endpoints), m_chosenProfile(std::move(chosenProfile)) {}

    QCoro::Task<Result<ActivityReportPage>> getActivityReport(QDate from, QDate to, int page) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
    std::function<std::optional<qint64>()> m_chosenProfile;
};

} // namespace brakenvale
