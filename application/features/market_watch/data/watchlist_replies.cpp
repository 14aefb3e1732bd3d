// The readers of the watchlist replies, apart from the requests that fetch them: they need no
// request layer, so they build alone (the fuzz targets link them without it).
#include "features/market_watch/data/watchlist_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "core/utils/url_opener.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/market_watch/domain/market_item_json.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// Used for ordering alone: the row built from such an entry gets a sequence from its position
// instead, never this value.
constexpr qint64 kWlsMissingSequence = 1073741824; // sorts entries without a sequence last

// The reply's own message ("message", else "error"."message"), else the fixed text.
QString wlsMessage(const QJsonValue& body, const QString& fallback) {
    if (body.isObject()) {
        if (std::optional<QString> message = ApiJsonHelpers::apiMessage(body.toObject()))
            return *message;
    }
    return fallback;
}

QString wlsText(const QJsonValue& value) {
    // Missing and null both become an empty string, so callers need one isEmpty() check to detect
    // an absent field.
    if (value.isUndefined() || value.isNull())
        return QString();
    return stringIdFromJson(value);
}

// A sequence or symbol id: an integer, a real truncated, a trimmed text parsed.
std::optional<qint64> wlsWhole(const QJsonValue& value) {
    return lenientWholeNumberFromJson(value);
}

} // namespace

namespace watchlist_replies {

// The reply's object when it says "success" true; otherwise the failure to report.
Result<QJsonObject> wlsReadReply(const QJsonValue& reply, const QString& fallback) {
    if (!reply.isObject())
        return CacheFailure(ApiJsonHelpers::notAnObjectText(reply));
    const QJsonObject body = reply.toObject();
    // Strict comparison with JSON true: a missing field, the number 1 or the text "true" all count
    // as not successful. The readers in this namespace rely on this check before they look at
    // "data".
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        return CacheFailure(wlsMessage(body, fallback));
    return body;
}

Result<QJsonObject> wlsDataObject(const QJsonObject& body) {
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        return CacheFailure(ApiJsonHelpers::notAnObjectText(data));
    return data.toObject();
}

Result<QList<Watchlist>> wlsReadWatchlists(const QJsonValue& reply) {
    Result<QJsonObject> body = wlsReadReply(reply, QStringLiteral("Failed to fetch watchlists."));
    if (!body)
        return body.failure();
    Result<QJsonObject> data = wlsDataObject(body.value());
    if (!data)
        return data.failure();
    QList<Watchlist> lists;
    // One unusable record is dropped without failing the list. Names arrive here already trimmed,
    // so a name made of spaces counts as empty.
    for (Watchlist& list :
         jsonObjectList(data.value().value(QLatin1String("records")), WatchlistRemoteDataSourceImpl::watchlistFromJson))
        if (!list.id.isEmpty() && !list.name.isEmpty() && !list.deleted)
            lists.append(std::move(list));
    return lists;
}

Result<Watchlist> wlsReadWatchlist(const QJsonValue& reply, const QString& fallback, const QString& invalid) {
    Result<QJsonObject> body = wlsReadReply(reply, fallback);
    if (!body)
        return body.failure();
    Result<QJsonObject> data = wlsDataObject(body.value());
    if (!data)
        return data.failure();
    const Watchlist list = WatchlistRemoteDataSourceImpl::watchlistFromJson(data.value());
    // Unlike the list reader, which skips such a record, this fails: the caller needs the one
    // record the reply was meant to hold.
    if (list.id.isEmpty() || list.name.isEmpty())
        return CacheFailure(invalid);
    return list;
}

Result<bool> wlsReadConfirmation(const QJsonValue& reply, const QString& fallback) {
    // Only the success flag matters; "data" is not looked at, so it may be absent.
    Result<QJsonObject> body = wlsReadReply(reply, fallback);
    if (!body)
        return body.failure();
    return true;
}

Result<bool> wlsReadSymbolChange(int status, const QJsonValue& reply, const QString& fallback, int heldStatus) {
    // The held status goes down the same path as a status below 400. When adding (held status
    // 409), a 422 with the message "Limit reached" becomes a ServerFailure, while a 409 with the
    // same body becomes a CacheFailure with the same words, and a 500 without a message becomes a
    // CacheFailure with the fallback.
    if (status < 400 || status == heldStatus)
        return wlsReadConfirmation(reply, fallback);
    const std::optional<QString> words =
        reply.isObject() ? ApiJsonHelpers::apiMessage(reply.toObject()) : std::optional<QString>();
    if (!words)
        return CacheFailure(fallback);
    return ServerFailure(*words);
}

Result<WlsPage> wlsReadSymbolPage(const QJsonValue& reply, int pageNumber) {
    const QString fallback = QStringLiteral("Failed to fetch watchlist symbols.");
    Result<QJsonObject> body = wlsReadReply(reply, fallback);
    if (!body)
        return body.failure();
    const QJsonValue dataValue = body.value().value(QLatin1String("data"));
    QJsonValue records;
    QJsonObject paging;
    // "data" may be the array of records itself or an object holding "records" beside the paging
    // fields. In the array form `paging` stays empty, so the page size alone decides below whether
    // another page follows.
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
    // An object without a "records" array is a successful empty page with hasNext false, which
    // ends the caller's walk.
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
        // Sort keys are worked out once per entry and kept beside its JSON. A missing symbol id
        // counts as 0 and so comes before positive ids of the same sequence.
        entries.push_back({json,
                           wlsWhole(jsonFirstGiven(json, {"sequence", "seq", "order"})).value_or(kWlsMissingSequence),
                           wlsWhole(json.value(QLatin1String("symbol_id"))).value_or(0)});
    }
    // The stable sort keeps the server's order where both keys are equal. Entries with sequences
    // 2, none and 1 come out as 1, 2, none.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.symbolId < b.symbolId;
    });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Position in the whole watchlist, counted from 1 after sorting: the third entry of page 2
        // gets (2 - 1) * 100 + 2 + 1 = 103. Widening to qint64 before the multiplication keeps it
        // from overflowing int.
        const qint64 fallbackSequence =
            qint64(pageNumber - 1) * WatchlistRemoteDataSourceImpl::kPageSize + qint64(i) + 1;
        page.rows.append(WatchlistRemoteDataSourceImpl::watchlistSymbolFromJson(entries[i].json, fallbackSequence));
    }
    // Three sources are tried in turn: a boolean flag, then a total page count, then whether this
    // page was full. A flag of any other type is ignored.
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
    // With a total of 3, page 2 has a successor and page 3 has none. Without a usable total, 100
    // records mean another page may follow and 99 mean the end. The raw list is counted, so
    // elements skipped for not being objects still make a page full.
    page.hasNext = totalPages ? pageNumber < *totalPages : list.size() >= WatchlistRemoteDataSourceImpl::kPageSize;
    return page;
}

} // namespace watchlist_replies

Watchlist WatchlistRemoteDataSourceImpl::watchlistFromJson(const QJsonObject& json) {
    Watchlist list;
    list.id = wlsText(json.value(QLatin1String("id")));
    list.name = wlsText(json.value(QLatin1String("name"))).trimmed();
    const QJsonValue deleted = json.value(QLatin1String("is_deleted"));
    // The flag is accepted as a boolean, a number or a text: 1 and " Yes " mean deleted, 0 and
    // "no" do not. A missing or null flag leaves the default of Watchlist.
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
    // Set before the id below, which may contain it.
    row.sequence = wlsWhole(jsonFirstGiven(json, {"sequence", "seq", "order"})).value_or(fallbackSequence);
    const QString ownId =
        wlsText(jsonFirstGiven(json, {"id", "watchlist_symbol_id", "user_watchlist_symbol_id"})).trimmed();
    if (!ownId.isEmpty()) {
        // The record's own id is preferred: 57 gives "wls_57". Without one, symbol id 812 at
        // sequence 3 gives "812_3", and a record lacking a symbol id too uses its symbol, as in
        // "GOLD_3". Ids of that second form change when the sequence does.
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
        // The bound is tested before the conversion, so a number from 9e15 up gives 0, as does a
        // negative one.
        row.lotSize = d < 9e15 ? std::max<qint64>(checkedWholeNumber(d).value_or(0), 0) : 0;
    } else if (lot.isString()) {
        bool ok = false;
        const qint64 n = lot.toString().trimmed().toLongLong(&ok);
        // The whole trimmed text has to be a number: " 50 " gives 50, "50 lots" gives 0.
        row.lotSize = ok ? n : 0;
    }
    // Either field bans the row, but only as JSON true; a number or a text does not count.
    row.banned = json.value(QLatin1String("banned")) == QJsonValue(true) ||
                 json.value(QLatin1String("is_banned")) == QJsonValue(true);
    row.banBy = wlsText(jsonFirstGiven(json, {"ban_by", "banBy"})).trimmed();
    const QJsonValue expiry = json.value(QLatin1String("expiry_date"));
    if (!expiry.isUndefined() && !expiry.isNull())
        row.expiry = DateFormatter::parseApiDate(expiry.toVariant());
    const QJsonValue strike = json.value(QLatin1String("strike_price"));
    // Text that is not a number gives 0; a missing, null or otherwise typed strike leaves the
    // row's default.
    if (strike.isDouble() || strike.isString())
        row.strikePrice = realFromJson(strike).value_or(0);
    // The time of this reading, not a value from the record, so reading the same record again
    // gives a different one.
    row.lut = QDateTime::currentDateTimeUtc();
    return row;
}

} // namespace brakenvale
