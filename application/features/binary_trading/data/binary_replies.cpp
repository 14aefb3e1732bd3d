// The readers of the binary trading replies, apart from the requests that fetch them: they need
// no request layer, so they build alone (the fuzz targets link them without it).
#include "features/binary_trading/data/binary_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "features/binary_trading/domain/binary_json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale::binary {

namespace {

using binary_readers::replyMessageOr;
using binary_readers::replySucceeded;
using json::firstOf;
using json::present;
using json::textOf;

// The first three are shown when a refused reply brings no message of its own; the last is for an
// accepted reply whose "data" is neither a list nor an object.
constexpr QLatin1StringView kTimeframesFailed{"Failed to fetch binary timeframes."};
constexpr QLatin1StringView kTradesFailed{"Failed to fetch binary trades."};
constexpr QLatin1StringView kPlaceFailed{"Failed to place binary trade."};
constexpr QLatin1StringView kMissingData{"Binary response is missing data."};

Failure cacheFailure(const QString& message) {
    return CacheFailure(message);
}

// A reply whose "success" is true, or its failure: a body that is no object is an unexpected
// error, another reply fails with the server's message or `fallback`.
Result<QJsonObject> successfulRoot(const QJsonValue& body, const QString& fallback) {
    // Checked before toObject(), which would turn a list or a string into an empty object and hide
    // the real cause behind the fallback text.
    if (!body.isObject())
        return cacheFailure(QStringLiteral("Unexpected error: ") + ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    if (!replySucceeded(root))
        return cacheFailure(replyMessageOr(root, fallback));
    return root;
}

// Accepts both shapes of "data". A plain list is taken as the complete result, so it is page 1
// with no next page; entries that aren't objects are skipped and not counted, so three objects and
// a null give a total of 3. An object goes through BinaryPagedPayload, which supplies the paging
// values. A missing or null "data" is a failure, not an empty page.
template <class T, class Reader>
Result<BinaryPage<T>> pageFromRoot(const QJsonObject& root, Reader readItem) {
    const QJsonValue data = root.value(QLatin1String("data"));
    if (data.isArray()) {
        BinaryPage<T> page;
        for (const QJsonValue& item : data.toArray()) {
            if (item.isObject())
                page.items.append(readItem(item.toObject()));
        }
        page.pageNumber = 1;
        page.pageSize = page.items.size();
        page.totalRecords = page.items.size();
        page.hasNextPage = false;
        return page;
    }
    if (data.isObject())
        return BinaryPagedPayload::fromDataMap(data.toObject()).toPage<T>(readItem);
    return cacheFailure(kMissingData);
}

// Recognises a 404 from the HTTP status, from a numeric error.code of 404, or from a message that
// is exactly "not found" once trimmed and lowercased. A string code "404" or a message such as
// "Trade not found" doesn't count.
bool isMissingResource(int status, const QJsonValue& body) {
    if (status == 404)
        return true;
    if (!body.isObject())
        return false;
    const QJsonObject root = body.toObject();
    const QJsonValue error = root.value(QLatin1String("error"));
    if (error.isObject() && error.toObject().value(QLatin1String("code")) == QJsonValue(404))
        return true;
    return root.value(QLatin1String("message")).toString().trimmed().toLower() == u"not found";
}

BinaryTimeframe readTimeframe(const QJsonObject& map) {
    return BinaryTimeframeModel::fromJson(map).toEntity();
}
BinaryTrade readTrade(const QJsonObject& map) {
    return BinaryTradeModel::fromJson(map).toEntity();
}

// Differs from looseBool in having no fallback: a missing value or an unknown word is simply not a
// success.
bool lenientSuccess(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed().toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

} // namespace

namespace binary_readers {

// The fallback covers both an absent value and an unrecognised word. With a fallback of true, "no"
// gives false, 0 gives false, and "off" gives true.
bool looseBool(const QJsonValue& value, bool fallback) {
    if (!present(value))
        return fallback;
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = textOf(value).toLower();
    if (text == u"true" || text == u"1" || text == u"yes")
        return true;
    if (text == u"false" || text == u"0" || text == u"no")
        return false;
    return fallback;
}

bool replySucceeded(const QJsonObject& root) {
    // QJsonValue compares type as well as value, so 1 and "true" are not accepted here, and
    // neither is a missing key.
    return root.value(QLatin1String("success")) == QJsonValue(true);
}

QString replyMessageOr(const QJsonObject& root, const QString& fallback) {
    return ApiJsonHelpers::apiMessage(root).value_or(fallback);
}

// Reads one record whose keys may be spelled in snake case or camel case.
BinarySymbolSetting symbolSettingFromJson(const QJsonObject& m) {
    BinarySymbolSetting s;
    s.symbolId = parseBinaryInt(firstOf(m, {"symbol_id", "symbolId", "id"}));
    s.symbol = textOf(m.value(QLatin1String("symbol")));
    s.title = textOf(firstOf(m, {"symbol_title", "title", "symbolTitle"}));
    const qint64 exchange = parseBinaryInt(firstOf(m, {"exchange_id", "exchangeId"}));
    // Zero or a negative id leaves the field empty, which lets getSymbols put in the id it
    // resolved.
    if (exchange > 0)
        s.exchangeId = exchange;
    s.exchangeName = textOf(firstOf(m, {"exchange_name", "exchangeName", "exchange"}));
    // A record that doesn't mention trading counts as tradable, while one that doesn't mention the
    // watchlist stays out of it.
    s.allowTrade = looseBool(firstOf(m, {"allow_trade", "allowTrade"}), true);
    s.status = textOf(m.value(QLatin1String("status")));
    s.showInWatchlist = looseBool(firstOf(m, {"show_in_watchlist", "showInWatchlist"}), false);
    s.imageUrl = textOf(firstOf(m, {"image_url", "imageUrl"}));
    return s;
}

Result<BinaryExchangeCandidates> binaryExchangeCandidates(const QJsonValue& body, int status) {
    if (status != 200)
        return cacheFailure(QStringLiteral("Failed to resolve BINARY exchange (%1).").arg(status));
    // A body that is no object becomes an empty object here, which fails the success check and so
    // gets the fallback message.
    const QJsonObject root = body.toObject();
    if (!replySucceeded(root))
        return cacheFailure(replyMessageOr(root, QStringLiteral("Failed to resolve BINARY exchange.")));
    const QJsonValue data = root.value(QLatin1String("data"));
    // Without a "data" object there are no records: the result is a success with a count of 0,
    // which also ends the caller's paging.
    const QJsonValue records = data.isObject() ? data.toObject().value(QLatin1String("records")) : QJsonValue();
    BinaryExchangeCandidates found;
    for (const QJsonValue& item : records.toArray()) {
        if (!item.isObject())
            continue;
        // Counted before the filters below, because the caller compares this number with the page
        // size. If 40 inactive exchanges were left out of a full page of 100, the count of 60
        // would look like the last page and end the search too early.
        ++found.recordCount;
        const QJsonObject e = item.toObject();
        const qint64 id = parseBinaryInt(e.value(QLatin1String("id")));
        if (id < 1)
            continue;
        // Absent flags mean not deleted and active, so a record with neither key remains a
        // candidate.
        const bool deleted = looseBool(firstOf(e, {"is_deleted", "isDeleted"}), false);
        const bool active = looseBool(firstOf(e, {"is_active", "isActive"}), true);
        if (deleted || !active)
            continue;
        const QString name = textOf(e.value(QLatin1String("name")));
        const bool nameMatch = !name.isEmpty() && isBinaryExchangeName(name);
        const bool flag = looseBool(firstOf(e, {"is_binary_trade", "isBinaryTrade"}), false);
        if (!nameMatch && !flag)
            continue;
        // A named exchange can fill both fields. With a flagged id 4 followed by a named id 9,
        // first is 4 and named is 9; the caller decides between them after it has read the
        // remaining pages.
        if (!found.first)
            found.first = id;
        if (nameMatch && !found.named)
            found.named = id;
    }
    return found;
}

Result<BinaryCataloguePage> catalogueSymbolPage(const QJsonValue& body) {
    const QJsonObject root = body.toObject();
    if (!body.isObject() || !replySucceeded(root))
        return Failure(ServerFailure(replyMessageOr(root, QStringLiteral("Failed to fetch symbols."))));
    const QJsonValue data = root.value(QLatin1String("data"));
    // A success without a "data" object gives a page with no symbols, at which the catalogue's
    // loop stops.
    const BinaryPagedPayload payload =
        data.isObject() ? BinaryPagedPayload::fromDataMap(data.toObject()) : BinaryPagedPayload{};
    BinaryCataloguePage page;
    page.symbols.reserve(payload.records.size());
    for (const QJsonObject& record : payload.records)
        page.symbols.append(symbolSettingFromJson(record));
    page.hasNextPage = payload.hasNextPage;
    return page;
}

Result<AdminBinarySymbolPage> adminSymbolPage(const QJsonValue& body, int status) {
    const QJsonObject root = body.toObject();
    if (status != 200 || !body.isObject() || !replySucceeded(root))
        return Failure(ServerFailure(replyMessageOr(root, QStringLiteral("Failed to fetch symbols."))));
    AdminBinarySymbolPage page;
    const QJsonValue data = root.value(QLatin1String("data"));
    // A successful reply without a "data" object is an empty page, not a failure.
    if (!data.isObject())
        return page;
    const QJsonObject map = data.toObject();
    const QJsonValue records = map.value(QLatin1String("records"));
    if (records.isArray())
        for (const QJsonValue& item : records.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject record = item.toObject();
            const BinarySymbolSetting setting = symbolSettingFromJson(record);
            // The pair keeps the record's own id next to the setting, since the setting's symbolId
            // may come from "symbol_id" instead. The symbolId is handed over as the default for a
            // record without a usable "id".
            const qint64 id = parseBinaryInt(record.value(QLatin1String("id")), setting.symbolId);
            page.records.append(qMakePair(id, setting));
        }
    page.hasNextPage = pagedHasNextFromApi(map);
    // The total is looked for under four spellings and the first one present wins; with none of
    // them, totalCount keeps its default.
    for (const char* key : {"totalRecordCount", "total_record_count", "totalRecords", "total_records"})
        if (present(map.value(QLatin1String(key)))) {
            page.totalCount = int(parseBinaryInt(map.value(QLatin1String(key)), 0));
            break;
        }
    return page;
}

Result<BinaryPage<BinaryTimeframe>> timeframesPage(const QJsonValue& body) {
    Result<QJsonObject> read = successfulRoot(body, kTimeframesFailed);
    if (read.isFailure())
        return read.failure();
    const QJsonObject root = read.value();
    return pageFromRoot<BinaryTimeframe>(root, readTimeframe);
}

Result<BinaryPage<BinaryTrade>> tradesPage(const QJsonValue& body, std::optional<int> status, int page) {
    // This must come before the success check, which would turn a "not found" reply into a
    // failure. A missing status is passed as 0, leaving the decision to the body. The empty page
    // reports the requested page number and a fixed size of 20.
    if (isMissingResource(status.value_or(0), body))
        return BinaryPage<BinaryTrade>{{}, page, 20, 0, false};
    Result<QJsonObject> read = successfulRoot(body, kTradesFailed);
    if (read.isFailure())
        return read.failure();
    const QJsonObject root = read.value();
    return pageFromRoot<BinaryTrade>(root, readTrade);
}

Result<BinaryTrade> placedTrade(const QJsonValue& body) {
    Result<QJsonObject> read = successfulRoot(body, kPlaceFailed);
    if (read.isFailure())
        return read.failure();
    const QJsonObject root = read.value();
    const QJsonValue data = root.value(QLatin1String("data"));
    // Only a single object will do here, because one placed trade is expected; a list is refused,
    // unlike in the page readers.
    if (!data.isObject())
        return cacheFailure(QStringLiteral("Binary trade response is missing payload."));
    return readTrade(data.toObject());
}

// Follows the same two shapes as pageFromRoot, but its failures are ServerFailures and "success"
// may also be a number or a word, so 1 and "yes" pass here though tradesPage would refuse them.
Result<BinaryPage<BinaryTrade>> adminTradesPage(const QJsonValue& body) {
    if (!body.isObject())
        return Failure(ServerFailure(ApiJsonHelpers::notAnObjectText(body)));
    const QJsonObject root = body.toObject();
    if (!lenientSuccess(root.value(QLatin1String("success"))))
        return Failure(ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch admin binary trades."))));
    const QJsonValue data = root.value(QLatin1String("data"));
    if (data.isArray()) {
        BinaryPage<BinaryTrade> page;
        for (const QJsonValue& item : data.toArray()) {
            if (item.isObject())
                page.items.append(readTrade(item.toObject()));
        }
        // A plain list counts as the whole result, so the size and the total both equal the number
        // of objects read.
        page.pageNumber = 1;
        page.pageSize = page.items.size();
        page.totalRecords = page.items.size();
        return page;
    }
    if (data.isObject())
        return BinaryPagedPayload::fromDataMap(data.toObject()).toPage<BinaryTrade>(readTrade);
    return Failure(ServerFailure(QStringLiteral("Admin binary trades response is missing data.")));
}

} // namespace binary_readers

} // namespace brakenvale::binary
