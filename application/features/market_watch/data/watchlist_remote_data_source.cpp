#include "features/market_watch/data/watchlist_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/url_opener.h"
#include "features/market_watch/data/market_item_json.h"
#include "features/market_watch/data/market_watch_endpoints.h"
#include "features/market_watch/domain/watchlist_id_utils.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace brakenvale {

namespace {

constexpr qint64 kWlsMissingSequence = 1073741824; // sorts entries without a sequence last

// The reply's own message ("message", else "error"."message"), else the fixed text.
QString wlsMessage(const QJsonValue& body, const QString& fallback) {
    if (body.isObject()) {
        if (std::optional<QString> message = ApiJsonHelpers::apiMessage(body.toObject()))
            return *message;
    }
    return fallback;
}

// The reply's object when it says "success" true; otherwise the failure to report.
Result<QJsonObject> wlsReadReply(const ApiResponse& reply, const QString& fallback) {
    if (!reply.data.isObject())
        return CacheFailure(QStringLiteral("API must return a JSON object (got ") +
                            ApiJsonHelpers::typeName(reply.data) + QStringLiteral(")."));
    const QJsonObject body = reply.data.toObject();
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        return CacheFailure(wlsMessage(body, fallback));
    return body;
}

Result<QJsonObject> wlsDataObject(const QJsonObject& body) {
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        return CacheFailure(QStringLiteral("API must return a JSON object (got ") + ApiJsonHelpers::typeName(data) +
                            QStringLiteral(")."));
    return data.toObject();
}

QString wlsText(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return QString();
    return stringIdFromJson(value);
}

// A sequence or symbol id: an integer, a real truncated, a trimmed text parsed.
std::optional<qint64> wlsWhole(const QJsonValue& value) {
    return lenientWholeNumberFromJson(value);
}

Result<Watchlist> wlsReadWatchlist(const ApiResponse& reply, const QString& fallback, const QString& invalid) {
    Result<QJsonObject> body = wlsReadReply(reply, fallback);
    if (!body)
        return body.failure();
    Result<QJsonObject> data = wlsDataObject(body.value());
    if (!data)
        return data.failure();
    const Watchlist list = WatchlistRemoteDataSourceImpl::watchlistFromJson(data.value());
    if (list.id.isEmpty() || list.name.isEmpty())
        return CacheFailure(invalid);
    return list;
}

Result<bool> wlsReadConfirmation(const ApiResponse& reply, const QString& fallback) {
    Result<QJsonObject> body = wlsReadReply(reply, fallback);
    if (!body)
        return body.failure();
    return true;
}

QJsonObject wlsSymbolBody(qint64 symbolId, std::optional<int> sequence) {
    QJsonObject body;
    body.insert(QStringLiteral("symbol_id"), symbolId);
    if (sequence)
        body.insert(QStringLiteral("sequence"), *sequence);
    return body;
}

struct WlsPage {
    QList<MarketItem> rows;
    bool hasNext = false;
};

Result<WlsPage> wlsReadSymbolPage(const ApiResponse& reply, int pageNumber) {
    const QString fallback = QStringLiteral("Failed to fetch watchlist symbols.");
    Result<QJsonObject> body = wlsReadReply(reply, fallback);
    if (!body)
        return body.failure();
    const QJsonValue dataValue = body.value().value(QLatin1String("data"));
    QJsonValue records;
    QJsonObject paging;
    if (dataValue.isArray()) {
        records = dataValue;
    } else {
        Result<QJsonObject> data = wlsDataObject(body.value());
        if (!data)
            return data.failure();
        paging = data.value();
        records = paging.value(QLatin1String("records"));
    }
    WlsPage page;
    if (!records.isArray())
        return page;
    const QJsonArray list = records.toArray();
    struct Entry {
        QJsonObject json;
        qint64 sequence;
        qint64 symbolId;
    };
    std::vector<Entry> entries;
    entries.reserve(list.size());
    for (const QJsonValue& element : list) {
        if (!element.isObject())
            continue;
        const QJsonObject json = element.toObject();
        entries.push_back({json,
                           wlsWhole(jsonFirstGiven(json, {"sequence", "seq", "order"})).value_or(kWlsMissingSequence),
                           wlsWhole(json.value(QLatin1String("symbol_id"))).value_or(0)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.symbolId < b.symbolId;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const qint64 fallbackSequence =
            qint64(pageNumber - 1) * WatchlistRemoteDataSourceImpl::kPageSize + qint64(i) + 1;
        page.rows.append(WatchlistRemoteDataSourceImpl::watchlistSymbolFromJson(entries[i].json, fallbackSequence));
    }
    const QJsonValue hasNext = jsonFirstGiven(paging, {"hasNextPage", "has_next_page"});
    if (hasNext.isBool()) {
        page.hasNext = hasNext.toBool();
        return page;
    }
    const QJsonValue total = jsonFirstGiven(paging, {"totalPageCount", "total_page_count"});
    std::optional<qint64> totalPages;
    if (total.isDouble())
        totalPages = checkedExactWholeNumber(total.toDouble());
    else if (total.isString()) {
        bool ok = false;
        const qint64 n = total.toString().trimmed().toLongLong(&ok);
        if (ok)
            totalPages = n;
    }
    page.hasNext = totalPages ? pageNumber < *totalPages : list.size() >= WatchlistRemoteDataSourceImpl::kPageSize;
    return page;
}

} // namespace

Watchlist WatchlistRemoteDataSourceImpl::watchlistFromJson(const QJsonObject& json) {
    Watchlist list;
    list.id = wlsText(json.value(QLatin1String("id")));
    list.name = wlsText(json.value(QLatin1String("name"))).trimmed();
    const QJsonValue deleted = json.value(QLatin1String("is_deleted"));
    if (deleted.isBool()) {
        list.deleted = deleted.toBool();
    } else if (deleted.isDouble()) {
        list.deleted = deleted.toDouble() != 0;
    } else if (!deleted.isUndefined() && !deleted.isNull()) {
        const QString text = wlsText(deleted).trimmed().toLower();
        list.deleted = text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
    }
    return list;
}

MarketItem WatchlistRemoteDataSourceImpl::watchlistSymbolFromJson(const QJsonObject& json, qint64 fallbackSequence) {
    MarketItem row;
    row.title = wlsText(jsonFirstGiven(json, {"symbol_title", "title"})).trimmed();
    row.symbol = wlsText(json.value(QLatin1String("symbol"))).trimmed();
    if (row.symbol.isEmpty())
        row.symbol = row.title;
    row.exchange = wlsText(jsonFirstGiven(json, {"exchange_name", "exchange", "segment"})).trimmed();
    const QJsonValue symbolId = json.value(QLatin1String("symbol_id"));
    row.symbolId = wlsWhole(symbolId);
    row.sequence = wlsWhole(jsonFirstGiven(json, {"sequence", "seq", "order"})).value_or(fallbackSequence);
    const QString ownId =
        wlsText(jsonFirstGiven(json, {"id", "watchlist_symbol_id", "user_watchlist_symbol_id"})).trimmed();
    if (!ownId.isEmpty()) {
        row.id = QStringLiteral("wls_") + ownId;
    } else {
        const QString idPart = symbolId.isUndefined() || symbolId.isNull() ? row.symbol : wlsText(symbolId);
        row.id = idPart + u'_' + QString::number(row.sequence);
    }
    const QJsonValue image = jsonFirstGiven(json, {"image_url", "imageUrl"});
    if (!image.isUndefined())
        row.imageUrl = normalizeRemoteImageUrl(wlsText(image));
    const QJsonValue lot = jsonFirstGiven(json, {"lot_size", "lotSize"});
    if (lot.isDouble()) {
        const double d = lot.toDouble();
        row.lotSize = d < 9e15 ? std::max<qint64>(checkedWholeNumber(d).value_or(0), 0) : 0;
    } else if (lot.isString()) {
        bool ok = false;
        const qint64 n = lot.toString().trimmed().toLongLong(&ok);
        row.lotSize = ok ? n : 0;
    }
    row.banned = json.value(QLatin1String("banned")) == QJsonValue(true) ||
                 json.value(QLatin1String("is_banned")) == QJsonValue(true);
    row.banBy = wlsText(jsonFirstGiven(json, {"ban_by", "banBy"})).trimmed();
    const QJsonValue expiry = json.value(QLatin1String("expiry_date"));
    if (!expiry.isUndefined() && !expiry.isNull())
        row.expiry = DateFormatter::parseApiDate(expiry.toVariant());
    const QJsonValue strike = json.value(QLatin1String("strike_price"));
    if (strike.isDouble()) {
        row.strikePrice = strike.toDouble();
    } else if (strike.isString()) {
        bool ok = false;
        const double d = strike.toString().trimmed().toDouble(&ok);
        row.strikePrice = ok && std::isfinite(d) ? d : 0;
    }
    row.lut = QDateTime::currentDateTimeUtc();
    return row;
}

QCoro::Task<Result<QList<Watchlist>>> WatchlistRemoteDataSourceImpl::getWatchlists() {
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistsList();
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    Result<QJsonObject> body = wlsReadReply(reply, QStringLiteral("Failed to fetch watchlists."));
    if (!body)
        co_return Result<QList<Watchlist>>(body.failure());
    Result<QJsonObject> data = wlsDataObject(body.value());
    if (!data)
        co_return Result<QList<Watchlist>>(data.failure());
    QList<Watchlist> lists;
    for (Watchlist& list : jsonObjectList(data.value().value(QLatin1String("records")), watchlistFromJson))
        if (!list.id.isEmpty() && !list.name.isEmpty() && !list.deleted)
            lists.append(std::move(list));
    co_return Result<QList<Watchlist>>(lists);
}

QCoro::Task<Result<Watchlist>> WatchlistRemoteDataSourceImpl::createWatchlist(QString name) {
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlists();
    auto request = m_api.postApi(url, QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return wlsReadWatchlist(reply, QStringLiteral("Failed to create watchlist."),
                               QStringLiteral("Watchlist created but response is invalid."));
}

QCoro::Task<Result<Watchlist>> WatchlistRemoteDataSourceImpl::updateWatchlist(QString watchlistId, QString name) {
    const std::optional<qint64> number = watchlist_id_utils::serverWatchlistNumber(watchlistId);
    if (!number)
        co_return Result<Watchlist>(CacheFailure(QStringLiteral("Failed to update watchlist.")));
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistById(*number);
    auto request = m_api.putApi(url, QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return wlsReadWatchlist(reply, QStringLiteral("Failed to update watchlist."),
                               QStringLiteral("Watchlist updated but response is invalid."));
}

QCoro::Task<Result<bool>> WatchlistRemoteDataSourceImpl::deleteWatchlist(QString watchlistId) {
    const std::optional<qint64> number = watchlist_id_utils::serverWatchlistNumber(watchlistId);
    if (!number)
        co_return Result<bool>(CacheFailure(QStringLiteral("Failed to delete watchlist.")));
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistDeleteById(*number);
    auto request = m_api.deleteApi(url);
    const ApiResponse reply = co_await request;
    co_return wlsReadConfirmation(reply, QStringLiteral("Failed to delete watchlist."));
}

QCoro::Task<Result<QList<MarketItem>>> WatchlistRemoteDataSourceImpl::listWatchlistSymbols(QString watchlistId) {
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        co_return Result<QList<MarketItem>>(CacheFailure(QStringLiteral("Failed to fetch watchlist symbols.")));
    QList<MarketItem> rows;
    for (int page = 1; page <= kSymbolPageCeiling; ++page) {
        const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistSymbolsList(watchlistId, page);
        auto request = m_api.getApi(url);
        const ApiResponse reply = co_await request;
        Result<WlsPage> read = wlsReadSymbolPage(reply, page);
        if (!read)
            co_return Result<QList<MarketItem>>(read.failure());
        rows.append(read.value().rows);
        if (!read.value().hasNext || read.value().rows.isEmpty())
            break; // a page that adds nothing ends the walk too
        // Still going on at the bound: a watchlist shown without some of its symbols would be
        // reordered and edited as if whole, so the read fails saying how many it read.
        if (page == kSymbolPageCeiling)
            co_return Result<QList<MarketItem>>(
                ServerFailure(cutShortText(u"The list holds", rows.size(), u"symbols")));
    }
    co_return Result<QList<MarketItem>>(rows);
}

QCoro::Task<Result<bool>> WatchlistRemoteDataSourceImpl::addWatchlistSymbol(QString watchlistId, qint64 symbolId,
                                                                            int sequence) {
    const QString fallback = QStringLiteral("Failed to add symbol to watchlist.");
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        co_return Result<bool>(CacheFailure(fallback));
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistSymbols(watchlistId);
    auto request = m_api.postApi(url, QJsonValue(wlsSymbolBody(symbolId, sequence)));
    const ApiResponse reply = co_await request;
    co_return wlsReadConfirmation(reply, fallback);
}

QCoro::Task<Result<bool>> WatchlistRemoteDataSourceImpl::removeWatchlistSymbol(QString watchlistId, qint64 symbolId) {
    const QString fallback = QStringLiteral("Failed to remove symbol from watchlist.");
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        co_return Result<bool>(CacheFailure(fallback));
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistSymbols(watchlistId);
    // The symbol travels in the DELETE's JSON body.
    auto request = m_api.deleteApi(url, QJsonValue(wlsSymbolBody(symbolId, std::nullopt)));
    const ApiResponse reply = co_await request;
    co_return wlsReadConfirmation(reply, fallback);
}

QCoro::Task<Result<bool>> WatchlistRemoteDataSourceImpl::updateWatchlistSymbolSequence(QString watchlistId,
                                                                                       qint64 symbolId, int sequence) {
    const QString fallback = QStringLiteral("Failed to update symbol sequence.");
    if (!watchlist_id_utils::isServerWatchlistId(watchlistId))
        co_return Result<bool>(CacheFailure(fallback));
    const QString url = MarketWatchEndpoints(m_endpoints).userWatchlistSymbols(watchlistId);
    auto request = m_api.updateSpecificApi(url, QJsonValue(wlsSymbolBody(symbolId, sequence)));
    const ApiResponse reply = co_await request;
    co_return wlsReadConfirmation(reply, fallback);
}

} // namespace brakenvale
