/*
 * Builds the URLs of the activity tabs' calls by joining fixed paths to the shared API root, with
 * the settlement list and single-payment URLs derived from one base path.
 */
#include "features/user_activity/data/user_activity_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

using api_path::num;

QString UserActivityEndpoints::walletTransferCredit() const {
    return apiAt(m_api, QStringLiteral("/wallet/transfer-credit"));
}

QString UserActivityEndpoints::walletWithdrawClientCredit() const {
    return apiAt(m_api, QStringLiteral("/wallet/withdraw-client-credit"));
}

QString UserActivityEndpoints::adminTradesImport() const {
    return apiAt(m_api, QStringLiteral("/admin/trades/import"));
}

QString UserActivityEndpoints::accountingSettlementPayments() const {
    return apiAt(m_api, QStringLiteral("/accounting/settlement-payments"));
}

// The page size of 100 is also the number readSettlementPaymentsPage compares with when a reply
// has no "hasNextPage".
QString UserActivityEndpoints::accountingSettlementPaymentsList(int page, OptionalId profileId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 100)
        .ifPositive("profile_id", profileId)
        .appendTo(accountingSettlementPayments());
}

// Payment 17 gives a path ending in "/accounting/settlement-payments/17".
QString UserActivityEndpoints::accountingSettlementPaymentById(qint64 paymentId) const {
    return accountingSettlementPayments() + u'/' + num(paymentId);
}

} // namespace brakenvale
