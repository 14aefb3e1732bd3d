/*
 * Fetches one page of credit history, cleaning the filters before the request and checking the
 * reply before its records are read.
 */
#include "features/audit_reports/data/credit_history_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "features/audit_reports/data/audit_report_query.h"

#include <algorithm>

namespace brakenvale {

QCoro::Task<Result<CreditHistoryPage>>
CreditHistoryRemoteDataSource::getCreditHistory(int page, std::optional<qint64> profileId,
                                                std::optional<QString> search, std::optional<QString> userType) {
    WalletTransactionsOptions options;
    // A missing text and one made of spaces both end as an empty string, so the options have a
    // single form for "no filter".
    options.search = search ? search->trimmed() : QString();
    options.userType = userType ? userType->trimmed() : QString();
    // Pages below 1 are raised, so 0 and -3 both ask for page 1.
    auto request = m_api.getApi(
        m_endpoints.walletTransactions(std::max(1, page), kPageSize, audit_query::profileFilter(profileId), options));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> checked = audit_query::replyRoot(reply, QStringLiteral("Failed to fetch credit history"));
    if (checked.isFailure())
        co_return checked.failure();
    const QJsonObject root = checked.value();
    // No value here means the root passed the check but could not be read as a page.
    std::optional<CreditHistoryPage> read = credit_history::pageFromApiRoot(root);
    if (!read)
        co_return ServerFailure(QStringLiteral("Wallet transactions response is missing data."));
    co_return std::move(*read);
}

} // namespace brakenvale
