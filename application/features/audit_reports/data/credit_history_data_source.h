#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/credit_history_records.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// The credit movements of GET "/wallet/transactions?type=CREDIT", 20 a request. Page 1 (or
// less) reads every page in turn and gives them joined as page 1 without a next page; the walk
// stops at a page that says there is no more, at an empty page, at a page number that does not
// advance, or after `kMaxPages` pages, keeping what it read. A page that fails fails the call.
// Failures read "Failed to fetch credit history (<status>).", the server's message or
// "Failed to fetch credit history.", and "Wallet transactions response is missing data.".
class CreditHistoryRemoteDataSource {
public:
    static constexpr int kPageSize = 20;
    static constexpr int kMaxPages = 500;

    CreditHistoryRemoteDataSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<CreditHistoryPage>> getCreditHistory(int page, std::optional<qint64> profileId,
                                                            std::optional<QString> search,
                                                            std::optional<QString> userType);

private:
    QCoro::Task<Result<CreditHistoryPage>> fetchPage(int page, std::optional<qint64> profileId, QString search,
                                                     QString userType);

    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
