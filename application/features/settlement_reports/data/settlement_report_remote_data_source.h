#pragma once

#include "core/network/one_get_source.h"
#include "core/usecases/use_case.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"

#include <optional>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/settlement/statement" of one period, for the signed-in account or (with a
// profile id above 0) one user below it.
class SettlementReportRemoteDataSource : public OneGetSource<SettlementReport, std::optional<qint64>, qint64> {
public:
    SettlementReportRemoteDataSource(Get get, Url url);
    SettlementReportRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<SettlementReport>> getSettlementReport(std::optional<qint64> profileId, qint64 periodId);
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
// profile id above 0) one user below it. The server says why it has no sharing for a period.
class SettlementSharingRemoteDataSource
    : public OneGetSource<SettlementSharingReport, SettlementSharingPeriod, std::optional<qint64>> {
public:
    SettlementSharingRemoteDataSource(Get get, Url url);
    SettlementSharingRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<SettlementSharingReport>> getSettlementSharing(SettlementSharingPeriod period,
                                                                      std::optional<qint64> profileId);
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
