#pragma once

#include "core/network/acting_form.h"
#include "features/user_activity/domain/user_settlement_payments.h"

#include <QList>

#include <functional>

namespace brakenvale {

class Api;
class ApiType;

// The settlement payments over the request layer. Listing reads pages from 1 until one says no
// more follow, one without elements, or `kMaxPages`, which marks the list as truncated. A profile
// id below 1 is refused before anything is sent. A caller that is gone (`stillWanted` false after
// a page) ends the reading there.
class UserAccountingRemoteDataSourceImpl {
public:
    static constexpr int kMaxPages = 200;
    // Seconds since 1970 for the remark of a new payment.
    using Clock = std::function<qint64()>;

    UserAccountingRemoteDataSourceImpl(ApiType& api, const Api& endpoints, Clock clock = {});

    QCoro::Task<Result<SettlementPaymentList>> getSettlementPayments(qint64 profileId,
                                                                     std::function<bool()> stillWanted = {});
    QCoro::Task<Result<QString>> submitSettlementPayment(SubmitSettlementPaymentParams params);
    QCoro::Task<Result<QString>> modifySettlementPayment(ModifySettlementPaymentParams params);

private:
    ApiType& m_api;
    const Api& m_endpoints;
    Clock m_clock;
    // A new payment whose outcome is not known, with the form it was pressed in and the time of
    // its remark: the same payment saved again from that form is the same request (so it goes
    // under the same key) until an answer settles it, whatever other forms save meanwhile.
    struct Unsettled {
        ActingForm::Weak form{};
        SubmitSettlementPaymentParams params{};
        qint64 epochSeconds = 0;
    };
    QList<Unsettled> m_unsettled;
};

class UserAccountingRepositoryImpl : public UserAccountingRepository {
public:
    explicit UserAccountingRepositoryImpl(std::shared_ptr<UserAccountingRemoteDataSourceImpl> remote)
        : m_remote(std::move(remote)) {}

    QCoro::Task<Result<SettlementPaymentList>> getSettlementPayments(GetSettlementPaymentsParams params) override;
    QCoro::Task<Result<SettlementPaymentList>> readSettlementPayments(GetSettlementPaymentsParams params,
                                                                      std::function<bool()> stillWanted) override;
    QCoro::Task<Result<QString>> submitSettlementPayment(SubmitSettlementPaymentParams params) override;
    QCoro::Task<Result<QString>> modifySettlementPayment(ModifySettlementPaymentParams params) override;

private:
    std::shared_ptr<UserAccountingRemoteDataSourceImpl> m_remote;
};

} // namespace brakenvale
