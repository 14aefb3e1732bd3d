// The readers of the book filters' exchange and symbol lists, apart from their requests: they
// need no request layer, so they build alone (the fuzz targets link them without it).
#include "features/account_stream/data/exchange_symbol_filter_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "features/account_stream/domain/stream_json.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

// The page's failure message: the reply's message, else its "error" text, else `fallback`.
QString filterReplyMessage(const QJsonValue& body, const QString& fallback) {
    const QJsonObject map = body.toObject();
    if (std::optional<QString> message = ApiJsonHelpers::apiMessage(map))
        return *message;
    const QString error = map.value(QLatin1String("error")).toString().trimmed();
    return error.isEmpty() ? fallback : error;
}

} // namespace

Result<FilterPageRecords> readFilterPageRecords(int status, const QJsonValue& reply, const QString& fallback,
                                                int pageSize) {
    if (!reply.isObject())
        return ServerFailure(status == 200 ? QStringLiteral("API must return a JSON object.")
                                           : filterReplyMessage(reply, fallback));
    const QJsonObject body = reply.toObject();
    if (body.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(filterReplyMessage(body, fallback));
    const QJsonObject data = streamjson::mapOf(body.value(QLatin1String("data")));
    const QJsonArray list = data.value(QLatin1String("records")).toArray();
    FilterPageRecords page;
    if (list.isEmpty())
        return page;
    for (const QJsonValue& element : list)
        if (element.isObject())
            page.records.append(element.toObject());
    const std::optional<bool> hasNext = pagedHasNextFromApi(data);
    page.hasNextPage = hasNext ? *hasNext : list.size() >= pageSize;
    // A page of nothing readable adds nothing: stop rather than walk on.
    if (page.records.isEmpty())
        page.hasNextPage = false;
    return page;
}

SymbolFilterOption readSymbolFilterOption(const QJsonObject& map) {
    SymbolFilterOption option;
    option.symbol = streamjson::textOf(map.value(QLatin1String("symbol"))).trimmed();
    option.title =
        streamjson::textOf(streamjson::firstPresent(map, {"symbol_title", "symbolTitle", "title"})).trimmed();
    const QJsonValue id = streamjson::firstPresent(map, {"symbol_id", "id"});
    option.id = streamjson::strictWholeOf(id);
    return option;
}

} // namespace brakenvale
