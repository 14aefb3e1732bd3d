#include "features/dashboard/data/dashboard_repository_impl.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/state/paged_list_loader.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/dashboard/data/dashboard_endpoints.h"

#include <QJsonArray>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kTradeReportsFailed{"Failed to fetch trade reports."};
constexpr QLatin1StringView kWeeklyProgressFailed{"Failed to fetch weekly progress."};
constexpr QLatin1StringView kSymbolReportFailed{"Failed to fetch symbol wise report."};
constexpr QLatin1StringView kExchangesFailed{"Failed to fetch exchanges."};

qint64 dashInteger(const QJsonValue& value) {
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    bool ok = false;
    const qint64 parsed = jsonScalarText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

// The "data" object's list under `key` of a successful reply, or the failure.
Result<QJsonArray> dashList(const QJsonValue& body, const char* key, const QString& fallback) {
    if (!body.isObject())
        return ServerFailure(fallback);
    const QJsonObject map = body.toObject();
    if (map.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(map).value_or(fallback));
    const QJsonValue data = map.value(QLatin1String("data"));
    const QJsonValue list = data.isObject() ? data.toObject().value(QLatin1String(key)) : QJsonValue();
    return list.isArray() ? list.toArray() : QJsonArray();
}

bool dashFlag(const QJsonValue& value, bool fallback) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = jsonScalarText(value).trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return fallback;
}

struct KeptExchange {
    DashboardExchange exchange;
    int sequence = 0;
};

QCoro::Task<Result<ListPage<KeptExchange>>> fetchDashboardExchangePage(ApiType* api, QString url) {
    auto request = api->getApi(url);
    ApiResponse reply = co_await request;
    Result<dashboard_readers::ExchangePageRead> read = dashboard_readers::exchangePage(reply.data);
    if (read.isFailure())
        co_return Failure(read.failure());
    ListPage<KeptExchange> page;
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

namespace dashboard_readers {

Result<OrderStatusSummary> orderStatusSummary(const QJsonValue& body) {
    Result<QJsonArray> list = dashList(body, "buckets", kTradeReportsFailed);
    if (list.isFailure())
        return list.failure();
    OrderStatusSummary out;
    for (const QJsonValue& item : list.value()) {
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        out.buckets.append(OrderStatusBucket{
            jsonScalarText(m.value(QLatin1String("bucket_label"))), dashInteger(m.value(QLatin1String("success"))),
            dashInteger(m.value(QLatin1String("cancelled"))), dashInteger(m.value(QLatin1String("deleted")))});
    }
    return out;
}

Result<WeeklyProgressSummary> weeklyProgress(const QJsonValue& body) {
    Result<QJsonArray> list = dashList(body, "buckets", kWeeklyProgressFailed);
    if (list.isFailure())
        return list.failure();
    WeeklyProgressSummary out;
    for (const QJsonValue& item : list.value()) {
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        QJsonValue value = m.value(QLatin1String("trades_count"));
        if (value.isUndefined() || value.isNull())
            value = m.value(QLatin1String("value"));
        out.buckets.append(
            WeeklyProgressBucket{jsonScalarText(m.value(QLatin1String("week_label"))), lenientRealFromJson(value)});
    }
    return out;
}

Result<QList<DashboardSymbolRecord>> symbolReport(const QJsonValue& body) {
    Result<QJsonArray> list = dashList(body, "records", kSymbolReportFailed);
    if (list.isFailure())
        return list.failure();
    QList<DashboardSymbolRecord> out;
    for (const QJsonValue& item : list.value()) {
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        out.append(DashboardSymbolRecord{jsonScalarText(m.value(QLatin1String("symbol"))),
                                         jsonScalarText(m.value(QLatin1String("symbol_title"))),
                                         lenientRealFromJson(m.value(QLatin1String("total")))});
    }
    return out;
}

Result<ExchangePageRead> exchangePage(const QJsonValue& body) {
    Result<QJsonArray> list = dashList(body, "records", kExchangesFailed);
    if (list.isFailure())
        return list.failure();
    ExchangePageRead out;
    out.rawCount = int(list.value().size());
    const QJsonValue data = body.toObject().value(QLatin1String("data"));
    if (data.isObject())
        out.hasNextPage = pagedHasNextFromApi(data.toObject());
    for (const QJsonValue& item : list.value()) {
        if (!item.isObject())
            continue;
        const QJsonObject m = item.toObject();
        const qint64 id = dashInteger(m.value(QLatin1String("id")));
        const QString name = jsonScalarText(m.value(QLatin1String("name"))).trimmed();
        if (dashFlag(m.value(QLatin1String("is_deleted")), false) ||
            !dashFlag(m.value(QLatin1String("is_active")), true) || id == 0 || name.isEmpty())
            continue;
        out.kept.append(DashboardExchange{id, name});
        out.keptSequence.append(int(dashInteger(m.value(QLatin1String("sequence")))));
    }
    return out;
}

} // namespace dashboard_readers

DashboardRepositoryImpl::DashboardRepositoryImpl(ApiType& api, const Api& endpoints, QObject* parent)
    : QObject(parent), m_api(api), m_endpoints(endpoints) {}

QCoro::Task<Result<OrderStatusSummary>>
DashboardRepositoryImpl::getOrderStatusSummary(std::optional<QString> exchangeIds, QString period,
                                               std::optional<qint64> profileId) {
    const QString url = DashboardEndpoints(m_endpoints)
                            .reportsOrderStatusSummary(exchangeIds.value_or(QString()).trimmed(), period, profileId);
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    co_return dashboard_readers::orderStatusSummary(reply.data);
}

QCoro::Task<Result<WeeklyProgressSummary>>
DashboardRepositoryImpl::getWeeklyProgress(std::optional<QString> exchangeIds, QString from,
                                           std::optional<qint64> profileId, QString to) {
    const QString url =
        DashboardEndpoints(m_endpoints)
            .reportsWeeklyProgress(exchangeIds.value_or(QString()).trimmed(), from.trimmed(), profileId, to.trimmed());
    auto request = m_api.getApi(url);
    ApiResponse reply = co_await request;
    co_return dashboard_readers::weeklyProgress(reply.data);
}

QCoro::Task<Result<QList<DashboardSymbolRecord>>>
DashboardRepositoryImpl::getSymbolReport(std::optional<QString> exchangeIds, std::optional<qint64> profileId, int top) {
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
    ApiType* api = &m_api;
    const Api* endpoints = &m_endpoints;
    PagedListLoader<KeptExchange, int>::Options options;
    options.pageSize = kExchangePageSize;
    options.pageCap = kExchangePageCap;
    options.queryKey = [](const int&) { return QStringLiteral("dashboard-exchanges"); };
    auto pages = std::make_unique<PagedListLoader<KeptExchange, int>>(
        [api, endpoints](int, int page) {
            ExchangeSettingsListOptions query;
            query.pageNumber = page;
            query.pageSize = kExchangePageSize;
            query.search = QString();
            return fetchDashboardExchangePage(api, endpoints->exchangeSettingsList(query));
        },
        options, this);
    QPointer<DashboardRepositoryImpl> self(this);
    auto first = pages->loadFirst(0);
    bool ok = co_await first;
    if (ok && self) {
        auto rest = pages->loadAll();
        ok = co_await rest;
    }
    if (!self)
        co_return Failure(ServerFailure(kExchangesFailed));
    if (!ok) {
        const std::optional<Failure> failure = pages->status().failure;
        co_return Failure(failure ? *failure : Failure(ServerFailure(kExchangesFailed)));
    }
    // By id, first place kept, a later record's values.
    std::vector<KeptExchange> kept;
    QHash<qint64, size_t> indexById;
    for (const KeptExchange& row : pages->rows()) {
        if (auto it = indexById.constFind(row.exchange.id); it != indexById.constEnd()) {
            kept[*it] = row;
        } else {
            indexById.insert(row.exchange.id, kept.size());
            kept.push_back(row);
        }
    }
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
