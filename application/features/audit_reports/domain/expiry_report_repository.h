#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/expiry_report_records.h"

#include <QCoroTask>
#include <QString>

namespace brakenvale {

// The expiry report's pages: one exchange's contracts expiring in a month. The data layer
// implements it; the page sees only this.
class ExpiryReportRepository {
public:
    virtual ~ExpiryReportRepository() = default;
    virtual QCoro::Task<Result<ExpiryReportPage>> getExpiryReport(QString exchange, QString monthLabel, int page) = 0;
};

} // namespace brakenvale
