#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/expiry_report_records.h"
#include "features/audit_reports/domain/expiry_report_repository.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// One page (100) of an exchange's contracts expiring in a month, from the symbol master. An
// exchange the filter source knows is sent by id; any other is kept locally by its normalised
// name (the server's total stays). Failures read "Failed to fetch expiry report (<status>).",
// the server's message or "Failed to fetch expiry report.", or "Failed to fetch expiry report: "
// and the reason.
class ExpiryReportRemoteDataSource final : public ExpiryReportRepository {
public:
    using ExchangeIdLookup = std::function<QCoro::Task<Result<std::optional<qint64>>>(QString name)>;

    ExpiryReportRemoteDataSource(ApiType& api, const Api& endpoints, ExchangeIdLookup exchangeId,
                                 std::function<QDate()> today = &QDate::currentDate)
        : m_api(api), m_endpoints(endpoints), m_exchangeId(std::move(exchangeId)), m_today(std::move(today)) {}

    QCoro::Task<Result<ExpiryReportPage>> getExpiryReport(QString exchange, QString monthLabel, int page) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
    ExchangeIdLookup m_exchangeId;
    std::function<QDate()> m_today;
};

} // namespace brakenvale
