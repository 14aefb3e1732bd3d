#pragma once

#include "core/network/api_response.h"
#include "core/usecases/use_case.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace brakenvale {

class ApiType;
class Api;

struct GetSettlementReportParams {
    qint64 settlementPeriodId = 0;
    std::optional<qint64> profileId;
    bool operator==(const GetSettlementReportParams&) const = default;
};

// Reads "/reports/settlement/statement" of one period, for the signed-in account or (with a
// profile id above 0) one user below it.
class SettlementReportRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(std::optional<qint64> profileId, qint64 periodId)>;
    SettlementReportRemoteDataSource(Get get, Url url) : m_get(std::move(get)), m_url(std::move(url)) {}
    SettlementReportRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<SettlementReport>> getSettlementReport(std::optional<qint64> profileId, qint64 periodId);

private:
    Get m_get;
    Url m_url;
};

// The statement use case: one call into the data source with the parameters' period and profile.
class GetSettlementReport final : public UseCase<SettlementReport, GetSettlementReportParams> {
public:
    explicit GetSettlementReport(std::shared_ptr<SettlementReportRemoteDataSource> source)
        : m_source(std::move(source)) {}
    QCoro::Task<Result<SettlementReport>> operator()(GetSettlementReportParams params) override;

private:
    std::shared_ptr<SettlementReportRemoteDataSource> m_source;
};

} // namespace brakenvale
