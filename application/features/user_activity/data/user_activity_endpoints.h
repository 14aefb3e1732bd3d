#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The activity tabs' endpoints: credit transfers, the trade import and the settlement payments.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class UserActivityEndpoints {
public:
    explicit UserActivityEndpoints(const Api& api) : m_api(api) {}

    QString walletTransferCredit() const;
    QString walletWithdrawClientCredit() const;
    QString adminTradesImport() const;
    QString accountingSettlementPayments() const;
    QString accountingSettlementPaymentsList(int page, OptionalId profileId) const;
    QString accountingSettlementPaymentById(qint64 paymentId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
