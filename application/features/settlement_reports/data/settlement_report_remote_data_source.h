#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "core/usecases/use_case.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/settlement/statement" of one period, for the signed-in account or (with a
// profile id above 0) one user below it. A master's statement holds a row for each client
// (50,000 at a broker's size): the reply is read into its rows, and let go, on the worker pool.
class SettlementReportRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(const std::optional<qint64>& profileId, const qint64& periodId)>;

    SettlementReportRemoteDataSource(Get get, Url url);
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

// Reads "/reports/settlement/sharing" of a period ("This Week", "Previous Week", one settlement
// week by its id, or a custom period by its two days), for the signed-in account or (with a
// profile id above 0) one user below it. The server says why it has no sharing for a period. Its
// rows are one for each child, as the statement's: read, and let go, on the worker pool.
class SettlementSharingRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(const SettlementSharingPeriod& period, const std::optional<qint64>& profileId)>;

    SettlementSharingRemoteDataSource(Get get, Url url);
    SettlementSharingRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<SettlementSharingReport>> getSettlementSharing(SettlementSharingPeriod period,
                                                                      std::optional<qint64> profileId);

private:
    Get m_get;
    Url m_url;
};

// One call into the data source with the parameters' period choice and user (a user id that is
// not a number asks for the signed-in account's own report).
class GetSettlementSharingReport final : public SettlementSharingUseCase {
public:
    explicit GetSettlementSharingReport(std::shared_ptr<SettlementSharingRemoteDataSource> source)
        : m_source(std::move(source)) {}
    QCoro::Task<Result<SettlementSharingReport>> operator()(GetSettlementSharingReportParams params) override;

private:
    std::shared_ptr<SettlementSharingRemoteDataSource> m_source;
};

} // namespace brakenvale
