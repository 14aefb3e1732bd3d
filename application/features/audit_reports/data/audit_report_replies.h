#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/activity_log_records.h"
#include "features/audit_reports/domain/spread_report_records.h"

#include <QJsonValue>

namespace brakenvale {

// The readers of the activity log's and the spread report's replies, apart from their requests:
// the body must be a JSON object with "success" true (else its message, or the read's fixed
// text); the spread report then needs a "data" object.
Result<ActivityReportPage> activityReportFromReply(const QJsonValue& body, int page);
Result<SpraedReportPage> spreadReportFromReply(const QJsonValue& body);

} // namespace brakenvale
