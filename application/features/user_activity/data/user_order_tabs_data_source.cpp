#include "features/user_activity/data/user_order_tabs_data_source.h"

#include "core/utils/cut_short_text.h"
#include "features/orders/domain/orders_repository.h"

#include <algorithm>

namespace brakenvale {

namespace {

std::optional<qint64> orderTabsProfileId(const QString& text) {
    bool read = false;
    const qint64 id = text.trimmed().toLongLong(&read);
    return read && id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

Failure orderTabsInvalidProfile() {
    return ServerFailure(QStringLiteral("Exception: Invalid profile id."));
}

} // namespace

QCoro::Task<Result<QList<UserPendingOrder>>>
UserOrderTabsDataSourceImpl::getUserPendingOrders(GetUserPendingOrdersParams params) {
    return readUserPendingOrders(std::move(params), {});
}

QCoro::Task<Result<QList<UserPendingOrder>>>
UserOrderTabsDataSourceImpl::readUserPendingOrders(GetUserPendingOrdersParams params,
                                                   std::function<bool()> stillWanted) {
    const std::optional<qint64> profileId = orderTabsProfileId(params.profileId);
    if (!profileId)
        co_return orderTabsInvalidProfile();
    QList<UserPendingOrder> rows;
    for (int page = 1; page <= kMaxPages; ++page) {
        GetOrdersParams query;
        query.pageNumber = page;
        query.pageSize = kPageSize;
        query.status = QStringLiteral("pending");
        query.profileId = profileId;
        auto reading = m_orders.fetchOrders(query);
        const Result<OrdersPage> read = co_await reading;
        // A closed tab's read, or one its tab has asked again since, ends here.
        if (stillWanted && !stillWanted())
            co_return ServerFailure(QStringLiteral("Request was cancelled."));
        if (read.isFailure())
            co_return read.failure();
        const OrdersPage& reply = read.value();
        for (const OrderRecord& record : reply.records)
            rows.append(OrderToUserPendingOrderMapper::fromOrderRecord(record));
        const qint64 seen = qint64(reply.pageNumber - 1) * reply.pageSize + reply.records.size();
        if (reply.records.isEmpty() || seen >= reply.totalRecordCount)
            break;
        if (page == kMaxPages)
            co_return ServerFailure(cutShortText(u"The list holds", rows.size(), u"orders"));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UserPendingOrder& a, const UserPendingOrder& b) { return a.time > b.time; });
    co_return rows;
}

QCoro::Task<Result<UserTradesPage>> UserOrderTabsDataSourceImpl::getUserTrades(GetUserTradesParams params) {
    const std::optional<qint64> profileId = orderTabsProfileId(params.profileId);
    if (!profileId)
        co_return orderTabsInvalidProfile();
    const QString today = DateFilterDefaults::apiDate(DateFilterDefaults::today());
    GetOrdersParams query;
    query.pageNumber = params.pageNumber < 1 ? 1 : params.pageNumber;
    query.pageSize = params.pageSize < 1 ? kPageSize : params.pageSize;
    query.status = QStringLiteral("FILLED");
    query.profileId = profileId;
    query.fromDate = params.fromDate.trimmed().isEmpty() ? today : params.fromDate.trimmed();
    query.toDate = params.toDate.trimmed().isEmpty() ? today : params.toDate.trimmed();
    auto reading = m_orders.fetchOrders(query);
    const Result<OrdersPage> read = co_await reading;
    if (read.isFailure())
        co_return read.failure();
    const OrdersPage& reply = read.value();
    UserTradesPage page;
    for (const OrderRecord& record : reply.records)
        page.trades.append(OrderToUserTradeMapper::fromOrderRecord(record, params.userName));
    page.pageNumber = reply.pageNumber > 0 ? reply.pageNumber : query.pageNumber;
    page.pageSize = reply.pageSize > 0 ? reply.pageSize : query.pageSize;
    page.totalRecords = reply.totalRecordCount > 0 ? reply.totalRecordCount : int(page.trades.size());
    co_return page;
}

} // namespace brakenvale
