/*
 * Fetches one page of order rejections and turns its records into rows for the rejection log. The
 * dates and profile are settled first, then a single request is awaited, and OrderRejectionsPage
 * judges status and body together. A failure is reworded for this screen.
 */
#include "features/histories/data/rejection_log_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/date_filter_defaults.h"
#include "features/account_stream/domain/order_rejection_record.h"

namespace brakenvale {
namespace {

// The reason gets its own "Exception: " after the prefix, so a reason "timeout" reads "Exception:
// Failed to fetch rejection logs: Exception: timeout".
Failure rejectionLogFetchError(const QString& reason) {
    return ServerFailure(QStringLiteral("Exception: Failed to fetch rejection logs: Exception: ") + reason);
}

} // namespace

QCoro::Task<Result<RejectionLogPageData>>
RejectionLogRemoteSource::getRejectionLogsPage(std::optional<QDate> startDate, std::optional<QDate> endDate,
                                               int pageNumber, int pageSize, std::optional<qint64> profileId) {
    const DateRange range = DateFilterDefaults::resolveOrderListRange(startDate, endDate);
    // An id below 1 is sent as no profile.
    const std::optional<qint64> profile = profileId && *profileId >= 1 ? profileId : std::nullopt;
    auto request = m_api.getApi(m_endpoints.orderRejectionsList(DateFilterDefaults::apiDate(range.start),
                                                                DateFilterDefaults::apiDate(range.end), pageNumber,
                                                                pageSize, profile));
    const ApiResponse reply = co_await request;
    const Result<OrderRejectionsPage> page = OrderRejectionsPage::fromReply(reply.status(), reply.data);
    if (page.isFailure())
        co_return rejectionLogFetchError(page.failure().message());
    RejectionLogPageData rows;
    for (const OrderRejectionRecord& record : page.value().records)
        rows.records.append(rejectionrows::fromRecord(record));
    // The paging values come from the parsed page, not from the arguments, so they can differ from
    // what was asked for.
    rows.pageNumber = page.value().pageNumber;
    rows.pageSize = page.value().pageSize;
    rows.totalRecordCount = page.value().totalRecordCount;
    rows.hasNextPage = page.value().hasNextPage;
    co_return rows;
}

} // namespace brakenvale
