#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/activity_log_records.h"

#include <QCoroTask>
#include <QDate>

namespace brakenvale {

// The activity log's pages: one page (20) for a range of days. The data layer implements it;
// the log's holder sees only this.
class ActivityReportRepository {
public:
    virtual ~ActivityReportRepository() = default;
    virtual QCoro::Task<Result<ActivityReportPage>> getActivityReport(QDate from, QDate to, int page) = 0;
};

} // namespace brakenvale
