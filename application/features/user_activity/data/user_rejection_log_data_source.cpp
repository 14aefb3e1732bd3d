#include "features/user_activity/data/user_rejection_log_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "features/account_stream/domain/order_rejection_record.h"
#include "features/orders/domain/book_json.h"

#include <algorithm>

namespace brakenvale {

namespace {

Failure rejectionLogError(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

} // namespace

QCoro::Task<Result<QList<UserRejectionLog>>>
UserRejectionLogDataSourceImpl::getUserRejectionLogs(GetUserRejectionLogParams params) {
    return readUserRejectionLogs(std::move(params), {});
}

QCoro::Task<Result<QList<UserRejectionLog>>>
UserRejectionLogDataSourceImpl::readUserRejectionLogs(GetUserRejectionLogParams params,
                                                      std::function<bool()> stillWanted) {
    bool read = false;
    const qint64 profileId = params.profileId.trimmed().toLongLong(&read);
    if (!read || profileId < 1)
        co_return rejectionLogError(QStringLiteral("Invalid profile id."));
    const DateRange range = DateFilterDefaults::resolveOrderListRange(
        params.fromDate ? std::optional<QDate>(params.fromDate->date()) : std::nullopt,
        params.toDate ? std::optional<QDate>(params.toDate->date()) : std::nullopt);
    const QString from = DateFilterDefaults::apiDate(range.start);
    const QString to = DateFilterDefaults::apiDate(range.end);
    QList<UserRejectionLog> rows;
    for (int page = 1; page <= kMaxPages; ++page) {
        auto request = m_api.getApi(m_endpoints.orderRejectionsList(from, to, page, kPageSize, profileId));
        const ApiResponse reply = co_await request;
        // A closed tab's read, or one its tab has asked again since, ends here.
        if (stillWanted && !stillWanted())
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        const Result<OrderRejectionsPage> read = OrderRejectionsPage::fromReply(reply.status(), reply.data);
        if (read.isFailure())
            co_return rejectionLogError(read.failure().message());
        const OrderRejectionsPage& onePage = read.value();
        for (const OrderRejectionRecord& record : onePage.records) {
            const RejectionLogModel row = rejectionrows::fromRecord(record);
            rows.append(
                rejectionrows::userRowOf(row, params.userName, record.lots, bookjson::amountOf(record.referencePrice)));
        }
        if (onePage.records.isEmpty() || !onePage.hasNextPage)
            break;
        if (page == kMaxPages)
            co_return rejectionLogError(cutShortText(u"The list holds", rows.size(), u"rejections"));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UserRejectionLog& a, const UserRejectionLog& b) { return a.dateTime > b.dateTime; });
    co_return rows;
}

} // namespace brakenvale
