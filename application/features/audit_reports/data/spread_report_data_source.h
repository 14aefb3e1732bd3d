#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/spread_report_records.h"
#include "features/audit_reports/domain/spread_report_repository.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// One page (100) of GET "/admin/spread-report" for an exchange id and a master's profile (sent
// when above 0). Failures read the server's message or "Failed to fetch spread report.", and
// "Spread report response is missing payload.".
class SpraedReportRemoteDataSource final : public SpraedReportRepository {
public:
    SpraedReportRemoteDataSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<SpraedReportPage>> getSpraedReportPage(qint64 exchangeId, int page,
                                                              std::optional<qint64> profileId) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
