/*
 * Sends the dashboard's requests and turns the replies into typed results. The three reports share
 * one path: build the URL, await the GET, and hand the reply's body to its reader, which decides
 * between value and failure. The exchange list is read page by page through a loader, then merged
 * by id and sorted. No result is kept between calls; the object holds only references to the
 * request layer and the endpoint catalogue, which must outlive it and its running tasks.
 */
#include "features/dashboard/data/dashboard_repository_impl.h"
#include "features/dashboard/data/dashboard_replies.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "core/state/paged_list_loader.h"
#include "features/dashboard/data/dashboard_endpoints.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace brakenvale {

namespace {

using dashboard_readers::kExchangesFailed;

// Carries the sequence beside the exchange until the final sort; the returned list drops it.
struct KeptExchange {
    DashboardExchange exchange;
    int sequence = 0;
};

// The URL is taken by value so that it lives in the coroutine's frame across the await. `api` is a
// bare pointer and must stay valid until the task ends.
QCoro::Task<Result<ListPage<KeptExchange>>> fetchDashboardExchangePage(ApiType* api, QString url) {
    auto request = api->getApi(url);
    ApiResponse reply = co_await request;
    Result<dashboard_readers::ExchangePageRead> read = dashboard_readers::exchangePage(reply.data);
    if (read.isFailure())
        co_return Failure(read.failure());
    ListPage<KeptExchange> page;
    // The server's own next-page answer comes before the count. Without one, 100 records sent with
    // 60 kept asks for another page, while 40 sent ends the list.
    const dashboard_readers::ExchangePageRead& value = read.value();
    for (qsizetype i = 0; i < value.kept.size(); ++i)
        page.rows.push_back(KeptExchange{value.kept.at(i), value.keptSequence.at(i)});
    // A page that kept nothing adds nothing: the end. Otherwise the raw count decides, so active
    // exchanges behind an inactive one on a full page are still read.
    if (page.rows.empty())
        page.hasNextPage = false;
    else
        page.hasNextPage = value.hasNextPage.value_or(value.rawCount >= DashboardRepositoryImpl::kExchangePageSize);
    co_return page;
}

} // namespace

DashboardRepositoryImpl::DashboardRepositoryImpl(ApiType& api, const Api& endpoints, QObject* parent)
    : QObject(parent), m_api(api), m_endpoints(endpoints) {}

QCoro::Task<Result<OrderStatusSummary>>
DashboardRepositoryImpl::getOrderStatusSummary(std::optional<QString> exchangeIds, QString period,
                                               std::optional<qint64> profileId) {
    // An unset id list reaches the builder as empty text. The endpoints object is a temporary that
    // only borrows the catalogue; the finished URL does not depend on it.
    const QString url = DashboardEndpoints(m_endpoints)
                            .reportsOrderStatusSummary(exchangeIds.value_or(QString()).trimmed(), period, profileId);
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    // Only the body is looked at, with no separate check of the response's status: a body that is
    // not an object ends in the reader's fixed text.
    co_return dashboard_readers::orderStatusSummary(reply.data);
}

QCoro::Task<Result<WeeklyProgressSummary>>
DashboardRepositoryImpl::getWeeklyProgress(std::optional<QString> exchangeIds, QString from,
                                           std::optional<qint64> profileId, QString to) {
    // The dates are trimmed but not checked, so the caller must already have them in the form the
    // server takes.
    const QString url =
        DashboardEndpoints(m_endpoints)
            .reportsWeeklyProgress(exchangeIds.value_or(QString()).trimmed(), from.trimmed(), profileId, to.trimmed());
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    co_return dashboard_readers::weeklyProgress(reply.data);
}

QCoro::Task<Result<QList<DashboardSymbolRecord>>>
DashboardRepositoryImpl::getSymbolReport(std::optional<QString> exchangeIds, std::optional<qint64> profileId, int top) {
    // `top` and the sort key go to the server as a request; the records are passed on in the order
    // they arrive, and ranking them is left to the caller.
    PositionsSummaryReportOptions options;
    options.exchangeIds = exchangeIds.value_or(QString()).trimmed();
    options.top = top;
    options.sortBy = QStringLiteral("total");
    options.profileId = profileId;
    const QString url = m_endpoints.reportsPositionsSummary(QStringLiteral("symbol"), options);
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    co_return dashboard_readers::symbolReport(reply.data);
}

QCoro::Task<Result<QList<DashboardExchange>>> DashboardRepositoryImpl::getExchanges() {
    // The page callback captures these two pointers instead of `this`, so fetching a page does not
    // reach through the repository.
    ApiType* api = &m_api;
    const Api* endpoints = &m_endpoints;
    PagedListLoader<KeptExchange, int>::Options options;
    options.pageSize = kExchangePageSize;
    options.pageCap = kExchangePageCap;
    // There is nothing to query by: the loader's int parameter is ignored, the key is fixed, and
    // the 0 given to loadFirst is a placeholder.
    options.queryKey = [](const int&) { return QStringLiteral("dashboard-exchanges"); };
    auto pages = std::make_unique<PagedListLoader<KeptExchange, int>>(
        [api, endpoints](int, int page) {
            ExchangeSettingsListOptions query;
            query.pageNumber = page;
            query.pageSize = kExchangePageSize;
            query.search = QString();
            return fetchDashboardExchangePage(api, MarketSetupEndpoints(*endpoints).exchangeSettingsList(query));
        },
        options, this);
    // Becomes null if this object is destroyed while a page is awaited. It is tested before the
    // loader's status or rows are read.
    QPointer<DashboardRepositoryImpl> self(this);
    auto first = pages->loadFirst(0);
    bool ok = co_await first;
    // The remaining pages are asked for only after the first one succeeded.
    if (ok && self) {
        auto rest = pages->loadAll();
        ok = co_await rest;
    }
    if (!self)
        co_return Failure(ServerFailure(kExchangesFailed));
    if (!ok) {
        // The loader's own failure is passed on when it has one, so a server message survives; the
        // fixed text covers the rest.
        const std::optional<Failure> failure = pages->status().failure;
        co_return Failure(failure ? *failure : Failure(ServerFailure(kExchangesFailed)));
    }
    // By id, first place kept, a later record's values.
    std::vector<KeptExchange> kept;
    // Maps an id to its position in `kept`. Rows (7, A), (3, B), (7, C) end as C at position 0 and
    // B at position 1. The positions hold only while `kept` is appended to, so the sort must come
    // after this loop.
    QHash<qint64, size_t> indexById;
    for (const KeptExchange& row : pages->rows()) {
        if (auto it = indexById.constFind(row.exchange.id); it != indexById.constEnd()) {
            kept[*it] = row;
        } else {
            indexById.insert(row.exchange.id, kept.size());
            kept.push_back(row);
        }
    }
    // Orders by sequence, then by name without regard to case: (2, b), (1, z), (2, A) becomes z,
    // A, b. Full ties keep their merged order.
    std::stable_sort(kept.begin(), kept.end(), [](const KeptExchange& a, const KeptExchange& b) {
        if (a.sequence != b.sequence)
            return a.sequence < b.sequence;
        return a.exchange.name.toLower() < b.exchange.name.toLower();
    });
    QList<DashboardExchange> out;
    for (const KeptExchange& row : kept)
        out.append(row.exchange);
    co_return out;
}

} // namespace brakenvale
