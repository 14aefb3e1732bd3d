#include "features/audit_reports/data/credit_history_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "features/audit_reports/data/audit_report_query.h"

#include <algorithm>

namespace brakenvale {

QCoro::Task<Result<CreditHistoryPage>>
CreditHistoryRemoteDataSource::fetchPage(int page, std::optional<qint64> profileId, QString search, QString userType) {
    WalletTransactionsOptions options;
    options.search = search;
    options.userType = userType;
    auto request =
        m_api.getApi(m_endpoints.walletTransactions(page, kPageSize, audit_query::profileFilter(profileId), options));
    const ApiResponse reply = co_await request;
    const int status = reply.status();
    if (status < 200 || status > 299)
        co_return ServerFailure(QStringLiteral("Failed to fetch credit history (%1).").arg(status));
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("API must return a JSON object."));
    const QJsonObject root = reply.data.toObject();
    if (root.value(u"success") == QJsonValue(false))
        co_return ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch credit history.")));
    std::optional<CreditHistoryPage> read = credit_history::pageFromApiRoot(root);
    if (!read)
        co_return ServerFailure(QStringLiteral("Wallet transactions response is missing data."));
    co_return std::move(*read);
}

QCoro::Task<Result<CreditHistoryPage>>
CreditHistoryRemoteDataSource::getCreditHistory(int page, std::optional<qint64> profileId,
                                                std::optional<QString> search, std::optional<QString> userType) {
    const QString searchText = search ? search->trimmed() : QString();
    const QString typeText = userType ? userType->trimmed() : QString();
    if (page > 1) {
        auto one = fetchPage(page, profileId, searchText, typeText);
        Result<CreditHistoryPage> single = co_await one;
        co_return single;
    }
    CreditHistoryPage joined;
    int next = 1;
    for (int read = 0; read < kMaxPages; ++read) {
        auto request = fetchPage(next, profileId, searchText, typeText);
        Result<CreditHistoryPage> reply = co_await request;
        if (reply.isFailure())
            co_return Result<CreditHistoryPage>(reply.failure());
        const CreditHistoryPage& part = reply.value();
        // A page number that does not move on repeats a page already read.
        if (read > 0 && part.pageNumber < next)
            break;
        if (read == 0)
            joined.summary = part.summary;
        joined.items += part.items;
        joined.totalRecordCount = part.totalRecordCount;
        // An empty page ends the walk as the last one would.
        if (!part.hasNextPage || part.items.isEmpty())
            break;
        next = std::max(next, part.pageNumber) + 1;
    }
    joined.pageNumber = 1;
    joined.hasNextPage = false;
    co_return joined;
}

} // namespace brakenvale
