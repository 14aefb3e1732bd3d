#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/credit_history_records.h"
#include "features/audit_reports/domain/credit_history_repository.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// The credit movements of GET "/wallet/transactions?type=CREDIT", one page of `kPageSize` a
// request (page 1 for anything below it), read as the list is scrolled: the server's record count
// and credit summary come with every page. Failures read "Failed to fetch credit history
// (<status>).", the server's message or "Failed to fetch credit history.", and "Wallet
// transactions response is missing data.".
class CreditHistoryRemoteDataSource final : public CreditHistoryRepository {
public:
    CreditHistoryRemoteDataSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<CreditHistoryPage>> getCreditHistory(int page, std::optional<qint64> profileId,
                                                            std::optional<QString> search,
                                                            std::optional<QString> userType) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
