/*
 * Reads a profile's credit history and sends credit deposits and withdrawals. The wallet source
 * makes the single HTTP calls, while the credit source on top checks the profile id, loops over
 * the pages, maps the records and hands sorting and removal of duplicates to a worker thread. A
 * history is returned whole or not at all: a failed page, a caller that has gone or too many pages
 * ends it with a failure.
 */
#include "features/user_activity/data/user_credit_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/worker_pool.h"
#include "features/user_activity/data/user_activity_endpoints.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <algorithm>

namespace brakenvale {

namespace {

// Text that is not a whole number gives 0, which the callers refuse with their test for ids below
// 1: " 42 " gives 42, "12a" gives 0.
qint64 creditProfileId(const QString& text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

Failure invalidCreditProfile() {
    return ServerFailure(QStringLiteral("Exception: Invalid profile id."));
}

} // namespace

QCoro::Task<Result<WalletTransactionsPageApiModel>>
UserWalletRemoteDataSourceImpl::fetchTransactions(int page, qint64 profileId) {
    auto request = m_api.getApi(m_endpoints.walletTransactions(page, 100, profileId));
    const ApiResponse reply = co_await request;
    co_return readWalletTransactionsPage(reply.data);
}

QCoro::Task<Result<QString>> UserWalletRemoteDataSourceImpl::submit(UserCreditWriteRequest write) {
    const QString url = write.isTransfer ? UserActivityEndpoints(m_endpoints).walletTransferCredit()
                                         : UserActivityEndpoints(m_endpoints).walletWithdrawClientCredit();
    auto request = m_api.postApi(url, QJsonValue(write.body));
    const ApiResponse reply = co_await request;
    // The second argument tells the reader whether the reply carried an HTTP status at all; 0
    // stands for none.
    co_return readUserCreditWriteReply(reply.data, reply.status() != 0,
                                       write.isTransfer ? QStringLiteral("Credit deposited successfully.")
                                                        : QStringLiteral("Credit withdrawn successfully."));
}

QCoro::Task<Result<UserCreditHistoryResult>>
UserCreditDataSourceImpl::getUserCreditHistory(GetUserCreditParams params, std::function<bool()> stillWanted) {
    const qint64 profileId = creditProfileId(params.profileId);
    if (profileId < 1)
        co_return invalidCreditProfile();
    UserCreditHistoryResult result;
    QList<UserCreditTransaction> rows;
    qsizetype recordsRead = 0;
    for (int page = 1;; ++page) {
        // Going past the limit is a failure here, not a shortened list. With a limit of 3, a third
        // page that announces more ends the read before a fourth request, and the sentence names
        // the records read so far.
        if (page > m_maxPages)
            co_return ServerFailure(cutShortText(u"The list holds", recordsRead, u"credit entries"));
        auto fetching = m_remote->fetchTransactions(page, profileId);
        const Result<WalletTransactionsPageApiModel> read = co_await fetching;
        // A closed tab's read ends here: no next page is asked for and nothing read is kept.
        if (stillWanted && !stillWanted())
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        if (read.isFailure())
            co_return read.failure();
        // The totals are taken from the first page only; summaries on later pages are ignored.
        if (page == 1) {
            const WalletCreditSummaryApiModel& summary = read.value().creditSummary;
            result.summary = {summary.totalReceived, summary.totalSent, summary.totalWithdrawn};
        }
        recordsRead += read.value().records.size();
        for (const WalletTransactionRecordApiModel& record : read.value().records)
            rows.append(WalletTransactionToUserCreditMapper::fromApiRecord(record, profileId));
        // An empty page ends the loop even if it announces another, so such replies cannot run the
        // read up to the page limit.
        if (!read.value().hasNextPage || read.value().records.isEmpty())
            break;
    }
    // A big master's ledger runs to tens of thousands of rows: they are ordered and made unique on
    // a worker, which also lets go of the rows as read.
    auto ordering = QtConcurrent::run(workerPool(), [rows = std::move(rows)]() mutable {
        // Sorts in place, which is why the lambda is mutable; it owns the rows by move, so nothing
        // is shared with the waiting coroutine. Stable sorting keeps entries of the same time in
        // the order they were read.
        std::stable_sort(rows.begin(), rows.end(), [](const UserCreditTransaction& a, const UserCreditTransaction& b) {
            return a.dateTime > b.dateTime;
        });
        return uniqueUserCreditTransactions(rows);
    });
    result.transactions = co_await ordering;
    co_return result;
}

// The id is checked before the request is built, so a refused profile causes no network call. The
// outcome of the write is passed on unchanged.
QCoro::Task<Result<QString>> UserCreditDataSourceImpl::submitUserCredit(SubmitUserCreditParams params) {
    const qint64 profileId = creditProfileId(params.profileId);
    if (profileId < 1)
        co_return invalidCreditProfile();
    auto sending = m_remote->submit(userCreditWriteRequest(profileId, params));
    co_return co_await sending;
}

} // namespace brakenvale
