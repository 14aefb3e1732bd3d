#pragma once

#include "features/user_activity/data/wallet_transaction_record.h"

namespace brakenvale {

class Api;
class ApiType;

// The wallet's REST calls: one page of credit transactions, a transfer and a withdrawal.
class UserWalletRemoteDataSourceImpl {
public:
    UserWalletRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<WalletTransactionsPageApiModel>> fetchTransactions(int page, qint64 profileId);
    QCoro::Task<Result<QString>> submit(UserCreditWriteRequest request);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

// One user's credit history (every page, newest first, without duplicates) and the credit and
// debit writes. Reading stops on a page that says no more follow or on an empty page; a history
// still going on after `maxPages` pages fails with "The list holds more than <n> credit entries;
// only those could be read." rather than showing part of it as the whole. A caller that is gone
// (`stillWanted` false after a page) ends the reading there.
class UserCreditDataSourceImpl : public UserCreditRepository {
public:
    static constexpr int kMaxPages = 200;

    explicit UserCreditDataSourceImpl(std::shared_ptr<UserWalletRemoteDataSourceImpl> remote, int maxPages = kMaxPages)
        : m_remote(std::move(remote)), m_maxPages(maxPages) {}

    QCoro::Task<Result<UserCreditHistoryResult>> getUserCreditHistory(GetUserCreditParams params,
                                                                      std::function<bool()> stillWanted) override;
    QCoro::Task<Result<QString>> submitUserCredit(SubmitUserCreditParams params) override;

private:
    std::shared_ptr<UserWalletRemoteDataSourceImpl> m_remote;
    int m_maxPages;
};

} // namespace brakenvale
