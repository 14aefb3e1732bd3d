#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/spread_report_records.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale {

// The spread report's pages: one exchange's spreads, for a master's profile when given. The data
// layer implements it; the page sees only this.
class SpraedReportRepository {
public:
    virtual ~SpraedReportRepository() = default;
    virtual QCoro::Task<Result<SpraedReportPage>> getSpraedReportPage(qint64 exchangeId, int page,
                                                                      std::optional<qint64> profileId) = 0;
};

} // namespace brakenvale
